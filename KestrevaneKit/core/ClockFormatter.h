#pragma once
// The one layer over ICU's date formatting that the clock and the AI texts share. A
// `ClockFormatter` is an immutable handle to one ICU date formatter with a fixed pattern, locale
// and time zone; copies share the formatter, and `format` may be called from any thread.
//
// Locales are ICU identifiers ("en_US", "de_DE", "ko_KR"); time zones are IANA identifiers
// ("UTC", "Europe/Berlin"). An identifier ICU does not know falls back to the host's zone.
#include "core/Date.h"

#include <QString>

#include <memory>

namespace kestrevane {

class ClockFormatter {
public:
    // A formatter that formats every date as "" (what a failed build hands out).
    ClockFormatter() = default;

    // The locale's own pattern for a date-format template ("jm", "jms", "EEE d", "dM",
    // "EEE d MMM", "yMMMM" …), as ICU's DateTimePatternGenerator picks it. With `withoutAMPM`
    // the AM and PM symbols are empty strings, so "h:mm a" formats as "9:41 " (callers collapse
    // the leftover whitespace).
    static ClockFormatter fromTemplate(const QString& dateTemplate, const QString& locale,
                                       const QString& timeZone, bool withoutAMPM = false);
    // A fixed pattern ("h:mm a", "MMM d" …) in the locale's symbols.
    static ClockFormatter fromPattern(const QString& pattern, const QString& locale, const QString& timeZone);
    // The full date with the time, for speech: medium time style with seconds, short without.
    static ClockFormatter spoken(bool seconds, const QString& locale, const QString& timeZone);

    // The date in this formatter's pattern, locale and zone; "" for a formatter that failed.
    QString format(Date date) const;
    // The pattern in ICU's syntax ("h:mm\u202Fa"); "" for a formatter that failed.
    QString pattern() const;
    // The zone the formatter was built for, as passed in.
    QString timeZone() const;

    // True when both handles share one formatter.
    bool sharesFormatterWith(const ClockFormatter& other) const { return impl_ && impl_ == other.impl_; }

    struct Impl;

private:
    explicit ClockFormatter(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

// The locale the clock follows: the first of LC_ALL, LC_TIME and LANG that is set and not
// empty, without its encoding and modifier ("de_DE.UTF-8@euro" → "de_DE"); "C", "POSIX" or
// nothing set → "en_US_POSIX" (ICU's name for the C locale). Read on every call; tests pin it
// with testsupport::ScopedEnv("LC_ALL", …).
QString currentClockLocale();

// The host's current time zone (TZ when set, else /etc/localtime), as an IANA identifier.
QString currentClockTimeZone();

} // namespace kestrevane
