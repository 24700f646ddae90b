// Loading history.json once, at creation: the current file, or the legacy file imported once.
#include "history/HistoryStore.h"

#include "core/DataFile.h"
#include "core/Log.h"
#include "core/SetAsideName.h"
#include "history/HistoryFile.h"
#include "history/HistoryFileWriter.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace kestrevane {

// Puts the set-aside name in the file's own folder, so a rename to it stays within that folder.
// The name is built from the store's clock, so two calls close together can give the same path.
QString HistoryStore::asidePath(const QString& file, const QString& reason) const
{
    const QFileInfo info(file);
    return info.absolutePath() + QLatin1Char('/') + setAsideName(info.fileName(), reason, clock_->now());
}

// Writes the bytes load() already read, not a second read of the file, so the copy holds exactly
// what was judged bad. When no copy can be made, the current file is the only one left, and
// closeSaving keeps a later save from replacing it. A legacy file needs no such guard, because
// saves never go to it.
void HistoryStore::preserveUnreadableFile(const QString& file, const QByteArray& bytes, bool isCurrent,
                                          const QString& reason)
{
    // As the copy's name says: "unreadable" or "out-of-range".
    const bool unreadable = reason == QLatin1String("unreadable");
    const QString noCopy = unreadable ? QStringLiteral("the unreadable history.json has no copy yet")
                                      : QStringLiteral("the history.json with points out of range has no copy yet");
    const QString target = asidePath(file, reason);
    struct stat st {};
    // lstat does not follow links, so even a dangling symbolic link under this name counts as
    // taken.
    if (::lstat(QFile::encodeName(target).constData(), &st) == 0) {
        // A copy of this second is already there: nothing is copied, and the file stays unsaved over.
        if (isCurrent)
            writer_->closeSaving(noCopy);
        return;
    }
    // Mode 0600 leaves the copy readable and writable by its owner alone.
    const DataFileWrite written = writeDataFile(target, bytes, 0600, false);
    if (written.ok) {
        logLine((unreadable ? QStringLiteral("kept the unreadable history file at ")
                            : QStringLiteral("kept the history file with points out of range at ")) +
                QFileInfo(target).fileName());
        return;
    }
    logLine((unreadable ? QStringLiteral("unreadable history could not be preserved: ")
                        : QStringLiteral("history with points out of range could not be preserved: ")) +
            (written.refused ? QStringLiteral("the name is taken") : written.error));
    if (isCurrent)
        writer_->closeSaving(noCopy);
}

// Moves the current file away under its set-aside name, which needs none of its content in memory.
// After a successful rename the old name is free and saving stays open; after a failed one saving
// is closed, since a save would overwrite the history still there.
void HistoryStore::setAsideOversized(const QString& file)
{
    const QString target = asidePath(file, QStringLiteral("oversized"));
    if (const std::optional<QString> error = renameDataFileAside(file, target)) {
        logLine(QStringLiteral("unreadable history could not be preserved: ") + *error);
        writer_->closeSaving(QStringLiteral("the oversized history.json could not be set aside"));
        return;
    }
    logLine(QStringLiteral("kept the unreadable history file at ") + QFileInfo(target).fileName());
}

// Picks a source, reads and decodes it, drops points out of range, and only then moves the two
// series into state_. A return before that move leaves the history empty, so a half-checked file
// never reaches the readers. The one-second rings are not filled here.
void HistoryStore::load()
{
    const QString& current = locations_.file;
    QString source = current;
    bool isCurrent = true;
    DataFileRead read = readDataFile(current, historyFileMaxBytes);
    // Only a missing current file leads to the legacy one; a current file that exists but cannot
    // be read does not. Once the import has written the current file, later starts find it and
    // leave the legacy file alone.
    if (read.status == DataFileRead::Status::missing) {
        if (!locations_.legacyFile)
            return;
        source = *locations_.legacyFile;
        isCurrent = false;
        read = readDataFile(source, historyFileMaxBytes);
        if (read.status == DataFileRead::Status::missing)
            return;
    }
    const QString label = isCurrent ? QStringLiteral("history load") : QStringLiteral("legacy history import");
    if (!read.ok()) {
        logLine(label + QStringLiteral(" failed: ") + read.reason(QFileInfo(source).fileName(), historyFileMaxBytes));
        if (!isCurrent)
            return; // the earlier product's file is only ever read
        // Of these three outcomes only a successful rename leaves saving open. In the other two
        // the file is still in place and has no copy, so the writer is closed with the reason.
        if (read.status == DataFileRead::Status::tooLarge)
            setAsideOversized(source); // renamed, never read whole or copied
        else if (read.refused())
            writer_->closeSaving(read.reason(QFileInfo(source).fileName(), historyFileMaxBytes));
        else
            writer_->closeSaving(QStringLiteral("the unreadable history.json has no copy yet"));
        return;
    }

    HistoryDecoded decoded = decodeHistoryFile(read.bytes);
    if (!decoded.value) {
        logLine(label + QStringLiteral(" failed: ") + decoded.error);
        // Nothing of an undecodable file is used. If its copy succeeds, saving stays open and the
        // next save may replace the original.
        preserveUnreadableFile(source, read.bytes, isCurrent, QStringLiteral("unreadable"));
        return;
    }
    HistoryPersisted& record = *decoded.value;
    alignHistorySeries(record.day);
    alignHistorySeries(record.week);
    // The file's modification time is passed along with the clock, turned from nanoseconds into
    // seconds: 1500000000 becomes 1.5.
    std::optional<Date> reference =
        historyAheadReference(record, clock_->now(), Date::fromUnix(double(read.modifiedNs) / 1e9));
    if (!reference) {
        // Kept, new points would go in behind every one of them: the file is set aside whole and
        // the history starts again from the clock.
        logLine(label + QStringLiteral(": every point is more than a day ahead of the clock; the file is set aside"));
        reference = clock_->now();
    }
    // Both series are checked against the same reference and their counts added, so 2 points
    // dropped from the day and 3 from the week give one log line with 5 and one copy. Unlike a
    // decoding failure this does not return: the points that remain are loaded.
    if (const std::size_t dropped = dropOutOfRangeHistoryPoints(record.day, reference) +
                                    dropOutOfRangeHistoryPoints(record.week, reference)) {
        // Damage like any other: the original is kept aside before a save can replace it.
        logLine(label + QStringLiteral(" dropped %1 points out of range").arg(dropped));
        preserveUnreadableFile(source, read.bytes, isCurrent, QStringLiteral("out-of-range"));
    }
    state_.day = std::move(record.day);
    state_.week = std::move(record.week);
    // A missing flag counts as an unclean close. After a clean close the question of a gap is left
    // open through restartGapCheckPending; otherwise a break is noted as pending at once for each
    // metric that has earlier points.
    if (record.closedCleanly.value_or(false)) {
        state_.restartGapCheckPending = true;
    } else {
        for (const auto& [metric, values] : state_.day.averages) {
            if (!values.empty())
                state_.pending24hBreak.insert(metric);
        }
        // Day and week are judged separately: a metric with week buckets but no day buckets is put
        // in pending7dBreak only.
        for (const auto& [metric, values] : state_.week.averages) {
            if (!values.empty())
                state_.pending7dBreak.insert(metric);
        }
    }
    if (isCurrent)
        return;

    // The one-time import: the legacy bytes, unchanged, become the current file.
    std::optional<QString> error = makeDataFolder(QFileInfo(current).absolutePath());
    if (!error) {
        // These are the bytes as read, so points dropped above are still in the new file, and a
        // load before the next save would have to drop them again.
        const DataFileWrite written = writeDataFile(current, read.bytes, 0600, false);
        if (!written.ok)
            error = written.refused ? QStringLiteral("the name is taken") : written.error;
    }
    if (error)
        logLine(QStringLiteral("imported history could not be saved: ") + *error);
    else
        logLine(QStringLiteral("imported history from the previous Brenso data location"));
}

} // namespace kestrevane
