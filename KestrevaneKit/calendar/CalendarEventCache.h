#pragma once
// What the last reads of the calendar folder gave, kept across starts in "calendar-events.json" in
// the data folder: for each file, its identity when it was read, the window it was read for and its
// events' occurrences in it. A start shows them at once and reads again only the files whose
// identity changed or whose window went stale. What it holds is what the store keeps (within the
// folder's kept bounds), so the file is bounded by them.
//
// One JSON object a line: a header naming the granted folder and the zone the files were read in,
// then each file's line followed by its events' lines (as the calendar reader writes them). The file
// is written as every data file is (a new file renamed over the old one) and read as one (no link
// followed, a regular file, size-capped); a line that does not hold drops the whole file, which only
// costs a read of the folder.
#include "calendar/CalendarKeptFile.h"

#include <QHash>
#include <QString>

#include <optional>

namespace kestrevane {

struct CalendarEventCache {
    static constexpr const char* fileName = "calendar-events.json";
    static constexpr qint64 maxFileBytes = qint64(96) << 20;

    struct Contents {
        QString folder;
        QString zone;
        QHash<QString, CalendarKeptFile> files;  // by path
    };

    // What the file at `path` holds; nothing when there is none or it cannot be used (logged once).
    static std::optional<Contents> load(const QString& path);
    // Writes `contents` to `path`; false when it could not be written (logged once).
    static bool save(const QString& path, const Contents& contents);
};

} // namespace kestrevane
