#include "core/ClockFormatter.h"

#include "core/DatePatternGenerators.h"
#include "core/TimeZoneId.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/fieldpos.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/udat.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace kestrevane {

struct ClockFormatter::Impl {
    std::unique_ptr<icu::DateFormat> format;
    QString pattern;
    QString timeZone;
    // How the text changes with time. With nothing finer than minutes it depends only on the local
    // minute and the zone's offsets; with one field of whole seconds, all but that field does, and
    // the field's own text only on the second; with more (fractions, the milliseconds of the day,
    // two fields of seconds) each instant is formatted.
    enum class Resolution { minute, seconds, exact };
    Resolution resolution = Resolution::exact;

    // The zone's offsets at an instant: the text is remembered only while they stay the same.
    struct Offsets {
        std::int32_t raw = 0;
        std::int32_t dst = 0;
        friend bool operator==(const Offsets&, const Offsets&) = default;
    };
    // The last text and what it was made from (the clock asks once a second for a text that
    // changes once a minute, and formatting is by far the dearest part of making it).
    struct Last {
        bool valid = false;
        double key = 0;
        std::optional<Offsets> offsets; // none: keyed by the instant alone
        QString text;
    };
    // With `seconds`: the text on either side of the seconds field in one local minute, and the
    // field's text for each second as the formatter wrote it (the same in every minute).
    struct Minute {
        bool valid = false;
        double key = 0;
        Offsets offsets;
        QString before;
        QString after;
    };
    mutable std::mutex lock; // guards everything below
    mutable Last last;
    mutable Minute minute;
    mutable std::array<std::optional<QString>, 60> secondTexts;
    // The formatter's calendar, copied once and set to each date (formatting a bare instant
    // copies the calendar and its zone on every call).
    mutable std::unique_ptr<icu::Calendar> calendar;
};

namespace {

icu::UnicodeString toIcu(const QString& text) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QString& locale) { return icu::Locale(locale.toUtf8().constData()); }

// The zone of that identifier; the host's zone when ICU does not know it.
icu::TimeZone* icuTimeZone(const QString& id) {
    icu::TimeZone* zone = icu::TimeZone::createTimeZone(toIcu(id));
    if (zone == nullptr || *zone == icu::TimeZone::getUnknown()) {
        delete zone;
        // ICU's host-zone lookup keeps a process-wide buffer; one caller at a time.
        static std::mutex hostLookup;
        std::lock_guard guard(hostLookup);
        zone = icu::TimeZone::detectHostTimeZone();
    }
    return zone;
}

// How an ICU pattern's text changes with time: fractions of a second ("S"), the milliseconds of
// the day ("A") or more than one field of seconds ("s") need the instant, one field of seconds
// the second, anything else the minute. Quoted literal text doesn't count.
ClockFormatter::Impl::Resolution resolutionOf(const QString& pattern) {
    using Resolution = ClockFormatter::Impl::Resolution;
    bool quoted = false;
    int secondsFields = 0;
    QChar previous;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && (c == QLatin1Char('S') || c == QLatin1Char('A'))) {
            return Resolution::exact;
        } else if (!quoted && c == QLatin1Char('s') && previous != QLatin1Char('s')) {
            ++secondsFields;
        }
        previous = quoted ? QChar() : c;
    }
    if (secondsFields == 0) {
        return Resolution::minute;
    }
    return secondsFields == 1 ? Resolution::seconds : Resolution::exact;
}

std::shared_ptr<const ClockFormatter::Impl> finish(std::unique_ptr<icu::DateFormat> format, const QString& timeZone) {
    if (!format) {
        return nullptr;
    }
    format->adoptTimeZone(icuTimeZone(timeZone));
    auto impl = std::make_shared<ClockFormatter::Impl>();
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get())) {
        icu::UnicodeString pattern;
        simple->toPattern(pattern);
        impl->pattern = fromIcu(pattern);
        impl->resolution = resolutionOf(impl->pattern);
    }
    impl->format = std::move(format);
    impl->timeZone = timeZone;
    return impl;
}

std::unique_ptr<icu::SimpleDateFormat> simpleFormat(const icu::UnicodeString& pattern, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    return format;
}

} // namespace

ClockFormatter ClockFormatter::fromTemplate(const QString& dateTemplate, const QString& locale,
                                            const QString& timeZone, bool withoutAMPM) {
    const std::optional<QString> pattern = DatePatternGenerators::shared().bestPattern(dateTemplate, locale);
    if (!pattern) {
        return {};
    }
    const icu::Locale loc = icuLocale(locale);
    auto format = simpleFormat(toIcu(*pattern), loc);
    if (format && withoutAMPM) {
        auto symbols = std::make_unique<icu::DateFormatSymbols>(*format->getDateFormatSymbols());
        const icu::UnicodeString empty[2];
        symbols->setAmPmStrings(empty, 2);
        format->adoptDateFormatSymbols(symbols.release());
    }
    return ClockFormatter(finish(std::move(format), timeZone));
}

ClockFormatter ClockFormatter::fromPattern(const QString& pattern, const QString& locale, const QString& timeZone) {
    return ClockFormatter(finish(simpleFormat(toIcu(pattern), icuLocale(locale)), timeZone));
}

ClockFormatter ClockFormatter::spoken(bool seconds, const QString& locale, const QString& timeZone) {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kFull, seconds ? icu::DateFormat::kMedium : icu::DateFormat::kShort, icuLocale(locale)));
    return ClockFormatter(finish(std::move(format), timeZone));
}

QString ClockFormatter::format(Date date) const {
    if (!impl_) {
        return {};
    }
    using Resolution = Impl::Resolution;
    const UDate when = date.toUnix() * 1000.0;
    // The zone's offsets at that instant (which may be any number of seconds in historical zones);
    // the formatter's zone is never changed, so they are read outside the lock.
    std::optional<Impl::Offsets> offsets;
    if (impl_->resolution != Resolution::exact) {
        Impl::Offsets read;
        UErrorCode status = U_ZERO_ERROR;
        impl_->format->getTimeZone().getOffset(when, false, read.raw, read.dst, status);
        if (U_SUCCESS(status)) {
            offsets = read;
        }
    }
    const double local = offsets ? when + offsets->raw + offsets->dst : when;
    const double minuteKey = std::floor(local / 60000.0);
    const int second = static_cast<int>(std::floor(local / 1000.0) - minuteKey * 60.0);
    const bool splices = offsets && impl_->resolution == Resolution::seconds && second >= 0 && second < 60;
    // Formatting runs under the formatter's lock, so concurrent calls on one shared formatter are
    // safe.
    std::lock_guard guard(impl_->lock);
    const double key = offsets && impl_->resolution == Resolution::minute ? minuteKey : when;
    if (!splices) {
        const Impl::Last& last = impl_->last;
        if (last.valid && last.key == key && last.offsets == offsets) {
            return last.text;
        }
    } else {
        const Impl::Minute& minute = impl_->minute;
        const std::optional<QString>& secondText = impl_->secondTexts[static_cast<std::size_t>(second)];
        if (minute.valid && minute.key == minuteKey && minute.offsets == *offsets && secondText) {
            return minute.before + *secondText + minute.after;
        }
    }
    if (!impl_->calendar && impl_->format->getCalendar() != nullptr) {
        impl_->calendar.reset(impl_->format->getCalendar()->clone());
    }
    UErrorCode status = U_ZERO_ERROR;
    if (impl_->calendar) {
        impl_->calendar->setTime(when, status);
    }
    icu::UnicodeString out;
    icu::FieldPosition position(UDAT_SECOND_FIELD);
    if (impl_->calendar && U_SUCCESS(status)) {
        impl_->format->format(*impl_->calendar, out, position);
    } else {
        impl_->format->format(when, out, position);
    }
    QString text = fromIcu(out);
    if (!splices) {
        impl_->last = {true, key, offsets, text};
        return text;
    }
    const qsizetype begin = position.getBeginIndex();
    const qsizetype end = position.getEndIndex();
    if (begin >= 0 && begin < end && end <= text.size()) {
        impl_->minute = {true, minuteKey, *offsets, text.left(begin), text.mid(end)};
        impl_->secondTexts[static_cast<std::size_t>(second)] = text.mid(begin, end - begin);
    } else {
        impl_->minute.valid = false;
    }
    return text;
}

QString ClockFormatter::pattern() const { return impl_ ? impl_->pattern : QString(); }

QString ClockFormatter::timeZone() const { return impl_ ? impl_->timeZone : QString(); }

QString currentClockLocale() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        QString id = QString::fromLocal8Bit(value);
        for (const QChar stop : {QLatin1Char('.'), QLatin1Char('@')}) {
            if (const qsizetype cut = id.indexOf(stop); cut >= 0) {
                id.truncate(cut);
            }
        }
        if (id.isEmpty() || id == QLatin1String("C") || id == QLatin1String("POSIX")) {
            break;
        }
        return id;
    }
    return QStringLiteral("en_US_POSIX");
}

QString currentClockTimeZone() { return currentTimeZoneId(); }

} // namespace kestrevane
