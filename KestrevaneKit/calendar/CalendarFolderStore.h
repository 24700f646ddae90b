#pragma once
// The calendar store over a granted folder of iCalendar files: one sub-folder per calendar (as
// calendar sync tools write them) or single files such as Evolution's calendar.ics.
//
// Access: no folder → not determined; a folder that is not a readable real directory → denied;
// otherwise authorized. Only regular files named *.ics are read, at most 3 levels deep (files in
// the folder itself are level 1), at most 4 MiB each; symbolic links are never followed. A file
// that cannot be read or parsed is skipped with one log line and never stops the others.
#include "calendar/CalendarOccurrence.h"
#include "calendar/CalendarStore.h"

#include <functional>
#include <vector>

namespace kestrevane {

class CalendarFolderStore : public CalendarStore {
public:
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
    static constexpr int maxDepth = 3;

    struct Environment {
        std::function<QString()> locale;     // ICU locale of the labels
        std::function<QString()> timeZone;   // the local zone
        QString email;                       // the current user's address
    };
    // The user's: the clock's locale and zone, $EMAIL.
    static Environment systemEnvironment();

    explicit CalendarFolderStore(Environment environment = systemEnvironment());

    CalendarReadOutcome read(const CalendarReadRequest& request) override;

    // Every occurrence in [start, end) of the folder's files, in file and event order; the folder is
    // assumed readable. Also the paths the walk went through.
    std::vector<CalendarOccurrence> occurrences(const QString& folder, Date start, Date end, QStringList* watched,
                                                const std::atomic<bool>* cancelled = nullptr) const;

    // The end of the reading window: the same local time 7 calendar days after `now`.
    static Date windowEnd(Date now, const QString& zone);

private:
    Environment environment_;
};

} // namespace kestrevane
