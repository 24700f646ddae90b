#pragma once
// The scheduling priority of a log reader's worker thread, set only when it differs: the readers'
// threads keep their priority from one poll to the next, and setting it costs system calls.
#include <QThread>

namespace kestrevane {

inline void setWorkerPriority(QThread::Priority priority) {
    QThread* thread = QThread::currentThread();
    if (thread->priority() != priority) {
        thread->setPriority(priority);
    }
}

} // namespace kestrevane
