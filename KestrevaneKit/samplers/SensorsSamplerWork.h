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
#include <utility>

namespace kestrevane::samplerwork {

// sysfs reads of the battery, sensors, drives and GPU.
inline QThreadPool* hardwarePool()
{
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(4);
        return true;
    }();
    (void)configured;
    return &pool;
}

// D-Bus reads (peripheral batteries), which may wait for their timeout.
inline QThreadPool* busPool()
{
    static QThreadPool pool;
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

} // namespace kestrevane::samplerwork
