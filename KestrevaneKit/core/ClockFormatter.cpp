#include "core/ClockFormatter.h"

#include "core/TimeZoneId.h"

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <mutex>

namespace kestrevane {

struct ClockFormatter::Impl {
    std::unique_ptr<icu::DateFormat> format;
    QString pattern;
    QString timeZone;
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
    // DateFormat::format(UDate) works on a copy of the formatter's calendar, so concurrent calls
    // on one shared formatter are safe.
    icu::UnicodeString out;
    impl_->format->format(date.toUnix() * 1000.0, out);
    return fromIcu(out);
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
