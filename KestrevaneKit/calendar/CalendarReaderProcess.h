#pragma once
// One process of the calendar reader program: started with nothing from the app's environment,
// its input and output one socket, its address space limited before it is given anything; its CPU
// time measured (clock_getcpuclockid, else /proc/<pid>/stat, else its wall time); always reaped.
#include <QElapsedTimer>
#include <QString>

#include <ctime>
#include <sys/types.h>

namespace kestrevane {

class CalendarReaderProcess {
public:
    // `addressSpace`: its RLIMIT_AS in bytes (0: none).
    CalendarReaderProcess(const QString& program, qint64 addressSpace);
    ~CalendarReaderProcess();
    CalendarReaderProcess(const CalendarReaderProcess&) = delete;
    CalendarReaderProcess& operator=(const CalendarReaderProcess&) = delete;

    bool alive() const { return pid_ > 0; }
    int fd() const { return fd_; }

    // Its CPU time so far; once reaped, all it took.
    qint64 cpuNs();
    // CPU not yet counted in a run, and counts it.
    qint64 takeUncounted();
    // Sets its CPU limit to what it has spent and `allowanceNs` more (whole seconds, with a margin
    // the app's own measure stops it within).
    bool limitCpu(qint64 allowanceNs);
    // SIGKILL, then reaped.
    void kill();
    // Reaps it when it has ended (`flags` 0: waits for it). True once it is reaped.
    bool reap(int flags);
    // Whether it ended of a fault of its own (not a signal the app sent, nor an exit).
    bool endedOfOwnFault() const;

private:
    qint64 cpuNsBeforeLoss() const;

    pid_t pid_ = -1;
    int fd_ = -1;
    clockid_t clock_{};
    bool clockKnown_ = true;
    QElapsedTimer wall_;
    qint64 counted_ = 0;
    qint64 endedCpuNs_ = 0;
    int status_ = 0;
    bool killedByApp_ = false;
};

} // namespace kestrevane
