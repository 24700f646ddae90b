#pragma once
// Runs pure work on the shared worker pool and hands the result back to the main thread.
#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <functional>
#include <utility>

namespace kestrevane {

template <class Result>
void runOffMainThread(std::function<Result()> work, std::function<void(Result)> done) {
    QThreadPool::globalInstance()->start([work = std::move(work), done = std::move(done)] {
        Result result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done, result = std::move(result)] { done(result); }, Qt::QueuedConnection);
    });
}

} // namespace kestrevane
