#include "core/ClockFormatter.h"

#include "core/TimeZoneId.h"

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/fieldpos.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace kestrevane {

struct ClockFormatter::Impl {
    std::unique_ptr<icu::DateFormat> format;
    QString pattern;
    QString timeZone;
    // True when the pattern shows nothing finer than minutes: the text then depends only on the
    // local minute and the zone's offset, and is remembered for the rest of that minute.
    bool minuteResolution = false;

    // The last text and what it was made from (the clock asks once a second for a text that
    // changes once a minute, and formatting is by far the dearest part of making it).
    struct Last {
        bool valid = false;
        double key = 0;
        std::int32_t offset = 0;
        QString text;
    };
    mutable std::mutex lastLock;
    mutable Last last;
    // The formatter's calendar, copied once and set to each date under `lastLock` (formatting a
    // bare instant copies the calendar and its zone on every call).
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

// True when an ICU pattern has a field finer than minutes: seconds ("s"), fractions ("S") or
// the milliseconds of the day ("A"). Quoted literal text doesn't count.
bool showsSeconds(const QString& pattern) {
    bool quoted = false;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && (c == QLatin1Char('s') || c == QLatin1Char('S') || c == QLatin1Char('A'))) {
            return true;
        }
    }
    return false;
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
        impl->minuteResolution = !showsSeconds(impl->pattern);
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
    const icu::Locale loc = icuLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(loc, status));
    if (U_FAILURE(status) || !generator) {
        return {};
    }
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(dateTemplate), status);
    if (U_FAILURE(status)) {
        return {};
    }
    auto format = simpleFormat(pattern, loc);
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
    // Formatting runs under the formatter's lock, so concurrent calls on one shared formatter are
    // safe; the zone's offset is read outside it (the formatter's zone is never changed).
    const UDate when = date.toUnix() * 1000.0;
    double key = when;
    std::int32_t offset = 0;
    if (impl_->minuteResolution) {
        // The local minute, in the zone's offset at that instant (which may be any number of
        // seconds in historical zones), and the offset itself for patterns that name the zone.
        std::int32_t raw = 0;
        std::int32_t dst = 0;
        UErrorCode status = U_ZERO_ERROR;
        impl_->format->getTimeZone().getOffset(when, false, raw, dst, status);
        if (U_SUCCESS(status)) {
            offset = raw + dst;
            key = std::floor((when + offset) / 60000.0);
        } else {
            offset = INT32_MIN; // keyed by the instant, like a pattern with seconds
        }
    }
    {
        std::lock_guard guard(impl_->lastLock);
        const Impl::Last& last = impl_->last;
        if (last.valid && last.key == key && last.offset == offset) {
            return last.text;
        }
    }
    std::lock_guard guard(impl_->lastLock);
    icu::UnicodeString out;
    if (!impl_->calendar && impl_->format->getCalendar() != nullptr) {
        impl_->calendar.reset(impl_->format->getCalendar()->clone());
    }
    UErrorCode status = U_ZERO_ERROR;
    if (impl_->calendar) {
        impl_->calendar->setTime(when, status);
    }
    if (impl_->calendar && U_SUCCESS(status)) {
        icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
        impl_->format->format(*impl_->calendar, out, position);
    } else {
        impl_->format->format(when, out);
    }
    QString text = fromIcu(out);
    impl_->last = {true, key, offset, text};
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
