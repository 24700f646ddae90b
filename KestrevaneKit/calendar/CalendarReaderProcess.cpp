/*
 * Starts the reader program on one end of a socket pair, measures and limits its CPU time, and
 * collects it when it ends. pid_ carries the state: it is positive from a successful spawn until
 * reap, which saves the exit status and the final CPU time before setting it to -1. The CPU
 * figures therefore stay available after the process is gone.
 */
#include "calendar/CalendarReaderProcess.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrevane {

namespace {

const qint64 ticksPerSecond = ::sysconf(_SC_CLK_TCK);

qint64 timevalNs(const timeval& t) { return qint64(t.tv_sec) * 1'000'000'000 + qint64(t.tv_usec) * 1000; }

// A process's CPU time from /proc/<pid>/stat (user and system, in clock ticks).
std::optional<qint64> statCpuNs(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0 || ticksPerSecond <= 0) {
        return std::nullopt;
    }
    text[n] = '\0';
    const char* at = std::strrchr(text, ')');  // the name may hold anything but its closing parenthesis
    if (at == nullptr) {
        return std::nullopt;
    }
    // After the name: state (field 3) … utime (14), stime (15).
    ++at;
    long long values[2] = {0, 0};
    // Fields 3 to 13 are skipped as words; 14 and 15 are parsed into values[0] and values[1]. A
    // line that ends early gives no result rather than a partial sum.
    for (int field = 3; field <= 15; ++field) {
        while (*at == ' ') {
            ++at;
        }
        if (*at == '\0') {
            return std::nullopt;
        }
        char* end = nullptr;
        if (field >= 14) {
            values[field - 14] = std::strtoll(at, &end, 10);
            if (end == at) {
                return std::nullopt;
            }
            at = end;
        } else {
            while (*at != ' ' && *at != '\0') {
                ++at;
            }
        }
    }
    // At 100 ticks per second a tick is 10,000,000 ns, so 150 user and 50 system ticks make 2 s.
    return (values[0] + values[1]) * (1'000'000'000 / ticksPerSecond);
}

// Signals a reader gets from what it does itself: a fault, an abort, its own CPU limit.
bool ownFault(int signal) {
    // SIGKILL is left out, so a reader ended from outside, for example by the kernel when memory
    // runs out, does not count as at fault.
    return signal == SIGXCPU || signal == SIGSEGV || signal == SIGABRT || signal == SIGBUS || signal == SIGILL ||
           signal == SIGFPE || signal == SIGSYS;
}

} // namespace


CalendarReaderProcess::CalendarReaderProcess(const QString& program, qint64 addressSpace) {
    int pair[2];
    // Close-on-exec keeps both ends out of other programs the app starts. The dup2 copies on the
    // reader's stdin and stdout do not carry the flag, so they survive its exec.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Blocked and ignored signals are inherited across exec, so the mask is emptied and these
    // signals go back to their default actions; a SIGXCPU blocked in the app would otherwise stay
    // blocked in the reader.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int number : {SIGPIPE, SIGHUP, SIGINT, SIGTERM, SIGCHLD, SIGXCPU, SIGUSR1, SIGUSR2}) {
        sigaddset(&defaults, number);
    }
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const QByteArray path = QFile::encodeName(program);
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    char* envp[] = {nullptr};  // the reader needs nothing from the app's environment
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    // The reader's end is closed next, whether or not the spawn worked: while the app held it
    // open, the reader's exit would not show as end of file on the app's end.
    posix_spawnattr_destroy(&attributes);
    ::close(pair[1]);
    if (failed != 0) {
        ::close(pair[0]);
        return;
    }
    pid_ = pid;
    // Only the app's end becomes non-blocking; each end has its own status flags, so the reader
    // can still block while waiting for input.
    fd_ = pair[0];
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    wall_.start();
    if (::clock_getcpuclockid(pid_, &clock_) != 0) {
        clockKnown_ = false;
    }
    // Limited before it is given anything to read; a limit that cannot be set: not used.
    if (addressSpace > 0) {
        // The hard limit equals the soft one, so an unprivileged reader cannot raise it again.
        const rlimit memory{rlim_t(addressSpace), rlim_t(addressSpace)};
        if (::prlimit(pid_, RLIMIT_AS, &memory, nullptr) != 0) {
            kill();
        }
    }
}

CalendarReaderProcess::~CalendarReaderProcess() {
    // This waits until the process is collected, so no zombie outlives the object.
    kill();
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

qint64 CalendarReaderProcess::cpuNs() {
    if (pid_ <= 0) {
        return endedCpuNs_;
    }
    timespec now{};
    // The sources go from finest to coarsest: the process's CPU clock in nanoseconds, then /proc
    // in whole ticks, then wall time since the start.
    if (clockKnown_ && ::clock_gettime(clock_, &now) == 0) {
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    if (const std::optional<qint64> stat = statCpuNs(pid_)) {
        return *stat;
    }
    return wall_.nsecsElapsed();
}

qint64 CalendarReaderProcess::takeUncounted() {
    const qint64 now = cpuNs();
    const qint64 uncounted = std::max<qint64>(0, now - counted_);
    // counted_ only grows. Readings of 30 and then 50 give 30 and 20; a later 45 from a coarser
    // source gives 0 and leaves 50 in place.
    counted_ = std::max(counted_, now);
    return uncounted;
}

bool CalendarReaderProcess::limitCpu(qint64 allowanceNs) {
    // RLIMIT_CPU counts from the start of the process in whole seconds, so what is already spent
    // is added. With 1.5 s spent and 0.7 s allowed, 2.2 is cut to 2 and the soft limit becomes 4
    // s, the hard one 6 s.
    const qint64 seconds = (cpuNs() + std::max<qint64>(0, allowanceNs)) / 1'000'000'000 + 2;
    const rlimit cpu{rlim_t(seconds), rlim_t(seconds + 2)};
    return pid_ > 0 && ::prlimit(pid_, RLIMIT_CPU, &cpu, nullptr) == 0;
}

void CalendarReaderProcess::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // From here endedOfOwnFault is false, even if the reader had crashed just before and was
        // not yet reaped.
        killedByApp_ = true;
        reap(0);
    }
}

bool CalendarReaderProcess::reap(int flags) {
    if (pid_ <= 0) {
        return true;
    }
    int status = 0;
    rusage usage{};
    pid_t got = -1;
    while ((got = ::wait4(pid_, &status, flags, &usage)) < 0 && errno == EINTR) {
    }
    // Zero comes only with WNOHANG, while the process still runs.
    if (got == 0) {
        return false;
    }
    // If wait4 fails, the exit status is lost: the end is recorded as status 0, which is no fault,
    // and the CPU time is estimated.
    endedCpuNs_ = got == pid_ ? timevalNs(usage.ru_utime) + timevalNs(usage.ru_stime) : cpuNsBeforeLoss();
    status_ = got == pid_ ? status : 0;
    // Once collected, the number may be given to another process, so it must not be signalled or
    // measured again.
    pid_ = -1;
    return true;
}

bool CalendarReaderProcess::endedOfOwnFault() const {
    return !killedByApp_ && WIFSIGNALED(status_) && ownFault(WTERMSIG(status_));
}

// Never below what was already counted, so the total does not fall when the real usage is lost.
qint64 CalendarReaderProcess::cpuNsBeforeLoss() const { return std::max(counted_, wall_.nsecsElapsed()); }

} // namespace kestrevane
