#pragma once
// User-visible texts of the history: the battery time-left figure.
#include <QString>

namespace kestrevane::historytexts {

// Under an hour: minutes ("45m").
inline QString minutesOnly(long long minutes) { return QStringLiteral("%1m").arg(minutes); }
// An hour or more: hours and two-digit minutes ("2h05").
inline QString hoursAndMinutes(long long hours, long long minutes) {
    return QStringLiteral("%1h%2").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
}

} // namespace kestrevane::historytexts
