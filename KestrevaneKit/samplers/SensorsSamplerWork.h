#pragma once
// Runs a slow hardware read on the shared thread pool and hands its result back to the main
// thread, where `apply` runs only while `owner` still exists (a late result for a destroyed
// sampler is dropped). The work must not touch the owner: it gets copies.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <utility>

namespace kestrevane::samplerwork {

template <typename Work, typename Apply>
void runInBackground(QObject* owner, Work work, Apply apply)
{
    QPointer<QObject> guard(owner);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), apply = std::move(apply)]() mutable {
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
