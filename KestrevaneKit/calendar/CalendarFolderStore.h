#pragma once
// The calendar store over a granted folder of iCalendar files: one sub-folder per calendar (as
// calendar sync tools write them) or single files such as Evolution's calendar.ics.
//
// Access: no folder → not determined; a folder that is not a readable real directory → denied;
// otherwise authorized. Only regular files named *.ics are read, at most 3 levels deep (files in
// the folder itself are level 1), at most 4 MiB each; symbolic links are never followed. A file
// that cannot be read or parsed is skipped with one log line and never stops the others.
//
// A read of the whole folder is bounded too: by the bytes of its files, the events in them and the
// recurrence steps spent on them; files past the bound are left out with one log line. A file
// whose identity (device and inode), size and modification time are unchanged since the last read
// is not parsed again: its occurrences are kept, read for a window a day longer than asked, and
// reused while the asked window lies inside it. The parse memory goes back to the system after a
// read that parsed files.
#include "calendar/CalendarOccurrence.h"
#include "calendar/CalendarStore.h"

#include <QHash>

#include <functional>
#include <mutex>
#include <sys/types.h>
#include <vector>

namespace kestrevane {

class CalendarFolderStore : public CalendarStore {
public:
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;
    static constexpr int maxDepth = 3;
    // The bounds of one read of the whole folder.
    static constexpr qint64 maxFolderBytes = 24 * 1024 * 1024;
    static constexpr long maxFolderEvents = 50000;
    static constexpr long maxFolderSteps = 1000000;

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
                                                const std::atomic<bool>* cancelled = nullptr);

    // The end of the reading window: the same local time 7 calendar days after `now`.
    static Date windowEnd(Date now, const QString& zone);

    // Files parsed by the last read (the others were kept from the read before).
    int filesParsedLastRead() const { return parsedLastRead_; }

private:
    // What one file gave, and the state of the file it was read from.
    struct FileEntry {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        double windowStart = 0;  // the window it was read for
        double windowEnd = 0;
        long events = 0;         // what it took from the read's bounds
        long steps = 0;
        bool reusable = false;   // complete, and no event had more occurrences than are kept
        std::vector<CalendarOccurrence> occurrences;
    };

    Environment environment_;
    std::mutex mutex_;  // one read at a time over the kept files
    QHash<QString, FileEntry> files_;
    QString filesZone_;  // the local zone the kept files were read in
    int parsedLastRead_ = 0;
};

} // namespace kestrevane
