#pragma once
// Runs a slow hardware read on a worker and hands its result back to the main thread, where
// `apply` runs only while `owner` still exists (a late result for a destroyed sampler is
// dropped). The work must not touch the owner: it gets copies.
//
// The hardware reads have pools of their own so that a read stuck in a driver (or a D-Bus call
// waiting for its timeout) never holds up the application's other background work, nor the
// other samplers.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace kestrevane::samplerwork {

// sysfs reads of the battery, sensors, drives and GPU.
inline QThreadPool* hardwarePool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(4);
        pool.setExpiryTimeout(-1); // kept between reads, as the application's other workers
        return true;
    }();
    (void)configured;
    return &pool;
}

// D-Bus reads (peripheral batteries), which may wait for their timeout.
inline QThreadPool* busPool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setExpiryTimeout(-1); // one read every few minutes: kept rather than started anew
        return true;
    }();
    (void)configured;
    return &pool;
}

template <typename Work, typename Apply>
void runInBackground(QObject* owner, Work work, Apply apply, QThreadPool* pool = hardwarePool())
{
    QPointer<QObject> guard(owner);
    pool->start([guard, work = std::move(work), apply = std::move(apply)]() mutable {
        auto result = work();
        QObject* mainThreadObject = QCoreApplication::instance();
        if (mainThreadObject == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            mainThreadObject,
            [guard, apply = std::move(apply), result = std::move(result)]() mutable {
                if (guard) {
                    apply(std::move(result));
                }
            },
            Qt::QueuedConnection);
    });
}

// How long a sampler's first read is waited for, so the first reading shows real figures.
constexpr int firstReadWaitMs = 1000;

// Like runInBackground, but waits up to `waitMs` for the result: one that comes in time is
// applied before this returns; a later one is applied from the event loop as usual (once).
template <typename Work, typename Apply>
void runInBackgroundAwaiting(QObject* owner, Work work, Apply apply, int waitMs, QThreadPool* pool = hardwarePool())
{
    using Result = std::invoke_result_t<Work&>;
    struct Handoff {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<Result> result;
        bool taken = false;
        // Hands the result over to exactly one taker; nothing when it was taken already.
        std::optional<Result> take()
        {
            std::lock_guard lock(mutex);
            if (taken || !result) return std::nullopt;
            taken = true;
            return std::move(result);
        }
    };
    auto handoff = std::make_shared<Handoff>();
    auto sharedApply = std::make_shared<Apply>(std::move(apply));
    QPointer<QObject> guard(owner);
    pool->start([guard, handoff, sharedApply, work = std::move(work)]() mutable {
        {
            Result result = work();
            std::lock_guard lock(handoff->mutex);
            handoff->result = std::move(result);
        }
        handoff->ready.notify_all();
        QObject* mainThreadObject = QCoreApplication::instance();
        if (mainThreadObject == nullptr) {
            return;
        }
        QMetaObject::invokeMethod(
            mainThreadObject,
            [guard, handoff, sharedApply] {
                std::optional<Result> result = handoff->take();
                if (result && guard) {
                    (*sharedApply)(std::move(*result));
                }
            },
            Qt::QueuedConnection);
    });
    {
        std::unique_lock lock(handoff->mutex);
        handoff->ready.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return handoff->result.has_value(); });
    }
    if (std::optional<Result> result = handoff->take()) {
        (*sharedApply)(std::move(*result));
    }
}

// A hardware sampler's read: the first one (when `firstStarted` is still false) awaited for
// firstReadWaitMs, every later one in the background.
template <typename Work, typename Apply>
void runReadAwaitingTheFirst(QObject* owner, bool& firstStarted, Work work, Apply apply)
{
    if (!firstStarted) {
        firstStarted = true;
        runInBackgroundAwaiting(owner, std::move(work), std::move(apply), firstReadWaitMs);
    } else {
        runInBackground(owner, std::move(work), std::move(apply));
    }
}

} // namespace kestrevane::samplerwork
