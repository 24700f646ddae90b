#pragma once
// The process-wide cache of the clock's date formatters and measured clock widths. The clock
// item is drawn every second and its width is needed before layout, so formatters are built once
// per (style, locale, time zone) and widths measured once per key (see ClockWidth.h). Both caches
// are emptied when `invalidate` is called: the application calls it whenever the system time zone
// changes (/etc/localtime or timedated, watched by platform::TimeZoneWatch on its thread).
//
// Thread safety: every method may be called from any thread; one mutex guards both caches.
// Formatters handed out before a flush stay valid for their holders.
#include "core/ClockFormatter.h"

#include <QString>

#include <cstddef>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace kestrevane {

class ClockFormatters {
public:
    // How a formatter is configured.
    struct Style {
        enum class Kind { localizedTemplate, withoutAMPM, spoken, fixedPattern };
        Kind kind = Kind::localizedTemplate;
        QString dateTemplate;  // the template (localizedTemplate, withoutAMPM) or the pattern (fixedPattern)
        bool seconds = false;  // spoken only

        // The locale's pattern for the template ("jm", "EEE d MMM" …).
        static Style localized(const QString& dateTemplate) { return {Kind::localizedTemplate, dateTemplate, false}; }
        // The same with empty AM and PM symbols.
        static Style withoutAMPM(const QString& dateTemplate) { return {Kind::withoutAMPM, dateTemplate, false}; }
        // The full date with the time (medium time with seconds, short without), for speech.
        static Style spoken(bool seconds) { return {Kind::spoken, QString(), seconds}; }
        // A fixed pattern ("h:mm a", "MMM d" …) in the locale's symbols.
        static Style fixedPattern(const QString& pattern) { return {Kind::fixedPattern, pattern, false}; }

        friend bool operator==(const Style&, const Style&) = default;
    };

    // Formatters are equal when style, locale identifier and zone identifier are equal.
    struct Key {
        Style style;
        QString locale;
        QString timeZone;
        friend bool operator==(const Key&, const Key&) = default;
    };

    // The one instance, created on first use and kept for the life of the process. Creating it
    // starts the time-zone watch when an application object exists.
    static ClockFormatters& shared();

    // The cached formatter for the key, built (under the lock, so never twice) on a miss.
    // Never fails: a formatter ICU cannot build formats every date as "".
    ClockFormatter formatter(const Style& style, const QString& locale, const QString& timeZone);

    // The width cache that clockWidth reads and writes; measuring happens outside the lock.
    std::optional<double> cachedWidth(const QString& key) const;
    void storeWidth(const QString& key, double width);

    // Empties both caches and forgets the kept system zone (forgetSystemTimeZoneId). Safe from any
    // thread, also while other threads format.
    void invalidate();

    // Entries currently cached (diagnostics and tests).
    std::size_t formatterCount() const;
    std::size_t widthCount() const;

    ClockFormatters(const ClockFormatters&) = delete;
    ClockFormatters& operator=(const ClockFormatters&) = delete;

private:
    ClockFormatters() = default;

    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    mutable std::mutex lock_;
    std::unordered_map<Key, ClockFormatter, KeyHash> formatters_;
    std::unordered_map<QString, double> widths_;
};

} // namespace kestrevane
