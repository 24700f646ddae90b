/*
 * Keeps recently formatted times so that repeated requests for the same second skip
 * formatHistoryTime. An entry matches on the second and both flags, and a change of locale or time
 * zone empties the cache first, because the old texts would be wrong.
 */
#include "history/HistoryTimeFormatCache.h"

#include "core/ClockFormatter.h"
#include "history/HistoryInvestigation.h"

#include <cmath>

namespace kestrevane {

QString HistoryTimeFormatCache::format(const Date& date, bool withDay, bool withSeconds)
{
    const QString locale = currentClockLocale();
    const QString timeZone = currentClockTimeZone();
    if (locale != locale_ || timeZone != timeZone_) {
        locale_ = locale;
        timeZone_ = timeZone;
        entries_ = {};
    }
    // The patterns show no fraction of a second: a date's text is that of its whole second.
    const auto second = static_cast<long long>(std::floor(date.secondsSinceReference));
    for (const std::optional<Entry>& entry : entries_) {
        if (entry && entry->second == second && entry->withDay == withDay && entry->withSeconds == withSeconds)
            return entry->text;
    }
    Entry entry{second, withDay, withSeconds, formatHistoryTime(date, withDay, withSeconds)};
    QString text = entry.text;
    // The slots are filled in turn, so once all are used the oldest text is replaced.
    entries_[next_] = std::move(entry);
    next_ = (next_ + 1) % entries_.size();
    return text;
}

} // namespace kestrevane
