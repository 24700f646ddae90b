#pragma once
// The background writer of history.json: saves run one at a time on a worker of their own, in the
// order they were asked for, each with the copy of the history taken when it was asked. A save
// still waiting when a newer one is asked for is replaced by it (the file only ever needs the
// newest copy), so a slow disk never builds a queue. Quitting waits for the last one. Once
// loading found a file it may not replace (unreadable without a copy aside, or a link or folder
// under its name), saving stays closed for the rest of the run.
#include "core/PendingWriter.h"
#include "core/SerialTaskQueue.h"
#include "history/HistorySeries.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace kestrevane {

class HistoryFileWriter : public PendingWriter {
public:
    explicit HistoryFileWriter(QString file);

    const QString& file() const { return file_; }

    // Queues one write of `record`; returns at once.
    void save(HistoryPersisted record);

    void closeSaving(const QString& reason);
    std::optional<QString> savingClosedReason() const;

    // What startFinalSave runs (the store's clean close), set by the store.
    void setFinalSave(std::function<void()> finalSave) { finalSave_ = std::move(finalSave); }

    void startFinalSave() override;
    bool isFinished() const override { return queue_.isIdle(); }
    bool waitFor(int timeoutMs) override { return queue_.waitForIdle(timeoutMs); }

private:
    QString file_;
    mutable std::mutex gateMutex_;
    std::optional<QString> savingClosed_;
    bool skipLogged_ = false;
    std::function<void()> finalSave_;
    // The copy the next write takes; set while a write is queued and not yet started.
    struct Waiting {
        std::mutex mutex;
        std::optional<HistoryPersisted> record;
    };
    std::shared_ptr<Waiting> waiting_ = std::make_shared<Waiting>();
    SerialTaskQueue queue_;
};

} // namespace kestrevane
