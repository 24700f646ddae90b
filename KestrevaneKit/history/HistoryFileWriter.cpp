/*
 * Writes copies of the history on a queue's worker and logs failures instead of returning them.
 * save puts the record in a shared slot and queues a task only if the slot was empty; the task
 * empties the slot before it encodes, so a copy handed over during a write gets a task of its own.
 * Once closeSaving has stored a reason, save drops what it is given.
 */
#include "history/HistoryFileWriter.h"

#include "core/DataFile.h"
#include "core/Log.h"
#include "history/HistoryFile.h"

#include <QFileInfo>

namespace kestrevane {

HistoryFileWriter::HistoryFileWriter(QString file) : file_(std::move(file)) {}

void HistoryFileWriter::closeSaving(const QString& reason)
{
    std::lock_guard lock(gateMutex_);
    // The first reason stays; later ones are ignored.
    if (!savingClosed_)
        savingClosed_ = reason;
}

std::optional<QString> HistoryFileWriter::savingClosedReason() const
{
    std::lock_guard lock(gateMutex_);
    return savingClosed_;
}

void HistoryFileWriter::save(HistoryPersisted record)
{
    if (const std::optional<QString> reason = savingClosedReason()) {
        // Said once: the reason stays for the rest of the run.
        if (!skipLogged_) {
            skipLogged_ = true;
            logLine(QStringLiteral("history save skipped — ") + *reason);
        }
        return;
    }
    {
        std::lock_guard lock(waiting_->mutex);
        const bool writeQueued = waiting_->record.has_value();
        waiting_->record = std::move(record);
        if (writeQueued)
            return;
    }
    // The task captures the path and the shared slot, not the writer itself.
    queue_.enqueue([file = file_, waiting = waiting_] {
        std::optional<HistoryPersisted> record;
        {
            std::lock_guard lock(waiting->mutex);
            record.swap(waiting->record);
        }
        const HistoryEncoded encoded = encodeHistoryFile(*record);
        if (!encoded.bytes) {
            logLine(QStringLiteral("history save failed: ") + encoded.error);
            return;
        }
        std::optional<QString> error = makeDataFolder(QFileInfo(file).absolutePath());
        if (!error) {
            const DataFileWrite written = writeDataFile(file, *encoded.bytes);
            // A refused write is not logged here.
            if (!written.ok && !written.refused)
                error = written.error;
        }
        if (error)
            logLine(QStringLiteral("history save failed: ") + *error);
    });
}

void HistoryFileWriter::startFinalSave()
{
    if (finalSave_)
        finalSave_();
}

} // namespace kestrevane
