/*
 * Performs real saves and keeps a copy of each snapshot, so a test can check what was written, how
 * often, and whether two saves ran at once. The list is guarded by a mutex and the rest is atomic,
 * as saves and queries may come from different threads.
 */
#pragma once
// A state file that records what it was asked to write (and still writes it).
#include "core/Persistence.h"

#include <QThread>
#include <atomic>
#include <mutex>
#include <vector>

namespace testsupport {

class RecordingPersistence : public kestrevane::Persistence {
public:
    explicit RecordingPersistence(kestrevane::PersistencePaths paths) : Persistence(std::move(paths)) {}

    void save(const Snapshot& snapshot) override {
        // fetch_add returns the earlier value, so anything but 0 means another save has entered
        // and not yet left.
        if (active_.fetch_add(1) != 0) {
            overlapped_ = true;
        }
        if (delayMs > 0) {
            QThread::msleep(static_cast<unsigned long>(delayMs));
        }
        Persistence::save(snapshot);
        {
            std::lock_guard lock(mutex_);
            saved_.push_back(snapshot);
        }
        active_.fetch_sub(1);
    }

    std::vector<Snapshot> saved() const {
        std::lock_guard lock(mutex_);
        return saved_;
    }
    std::size_t count() const { return saved().size(); }
    bool overlapped() const { return overlapped_; }

    std::atomic<int> delayMs{0};

private:
    mutable std::mutex mutex_;
    std::vector<Snapshot> saved_;
    std::atomic<int> active_{0};
    std::atomic<bool> overlapped_{false};
};

} // namespace testsupport
