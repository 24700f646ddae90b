#include "calendar/CalendarReaderChild.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrevane {

namespace {

constexpr const char* readerName = "kestrevane-calendar-reader";
// The most events with occurrences and notes one job may give (a 4 MiB file holds fewer).
constexpr std::size_t maxEventsPerJob = 200'000;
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
    return (values[0] + values[1]) * (1'000'000'000 / ticksPerSecond);
}

// Signals a reader gets from what it does itself: a fault, an abort, its own CPU limit.
bool ownFault(int signal) {
    return signal == SIGXCPU || signal == SIGSEGV || signal == SIGABRT || signal == SIGBUS || signal == SIGILL ||
           signal == SIGFPE || signal == SIGSYS;
}

} // namespace

// One reader process: started, limited, measured and always reaped.
class CalendarReaderChild::Process {
public:
    Process(const QString& program, qint64 addressSpace) {
        int pair[2];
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
        posix_spawnattr_destroy(&attributes);
        ::close(pair[1]);
        if (failed != 0) {
            ::close(pair[0]);
            return;
        }
        pid_ = pid;
        fd_ = pair[0];
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        wall_.start();
        if (::clock_getcpuclockid(pid_, &clock_) != 0) {
            clockKnown_ = false;
        }
        // Limited before it is given anything to read; a limit that cannot be set: not used.
        if (addressSpace > 0) {
            const rlimit memory{rlim_t(addressSpace), rlim_t(addressSpace)};
            if (::prlimit(pid_, RLIMIT_AS, &memory, nullptr) != 0) {
                kill();
            }
        }
    }
    ~Process() {
        kill();
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool alive() const { return pid_ > 0; }
    int fd() const { return fd_; }

    // Its CPU time so far; once reaped, all it took. Its wall time since it started where no CPU
    // time can be read (never less than it spent).
    qint64 cpuNs() {
        if (pid_ <= 0) {
            return endedCpuNs_;
        }
        timespec now{};
        if (clockKnown_ && ::clock_gettime(clock_, &now) == 0) {
            return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
        }
        if (const std::optional<qint64> stat = statCpuNs(pid_)) {
            return *stat;
        }
        return wall_.nsecsElapsed();
    }
    // CPU not yet counted in a run, and counts it.
    qint64 takeUncounted() {
        const qint64 now = cpuNs();
        const qint64 uncounted = std::max<qint64>(0, now - counted_);
        counted_ = std::max(counted_, now);
        return uncounted;
    }
    // Sets its CPU limit to what it has spent and `allowanceNs` more (whole seconds, with a margin
    // the app's own measure stops it within).
    bool limitCpu(qint64 allowanceNs) {
        const qint64 seconds = (cpuNs() + std::max<qint64>(0, allowanceNs)) / 1'000'000'000 + 2;
        const rlimit cpu{rlim_t(seconds), rlim_t(seconds + 2)};
        return pid_ > 0 && ::prlimit(pid_, RLIMIT_CPU, &cpu, nullptr) == 0;
    }
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            killedByApp_ = true;
            reap(0);
        }
    }
    // Reaps it when it has ended (`flags` 0: waits for it). True once it is reaped.
    bool reap(int flags) {
        if (pid_ <= 0) {
            return true;
        }
        int status = 0;
        rusage usage{};
        pid_t got = -1;
        while ((got = ::wait4(pid_, &status, flags, &usage)) < 0 && errno == EINTR) {
        }
        if (got == 0) {
            return false;
        }
        endedCpuNs_ = got == pid_ ? timevalNs(usage.ru_utime) + timevalNs(usage.ru_stime) : cpuNsBeforeLoss();
        status_ = got == pid_ ? status : 0;
        pid_ = -1;
        return true;
    }
    // Whether it ended of a fault of its own (not a signal the app sent, nor an exit).
    bool endedOfOwnFault() const {
        return !killedByApp_ && WIFSIGNALED(status_) && ownFault(WTERMSIG(status_));
    }

private:
    qint64 cpuNsBeforeLoss() const { return std::max(counted_, wall_.nsecsElapsed()); }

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

QString CalendarReaderChild::besideExecutable() {
    const QString folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty()) {
        return {};
    }
    const QFileInfo info(QDir(folder).filePath(QString::fromLatin1(readerName)));
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

CalendarReaderChild::CalendarReaderChild(Options options) : options_(std::move(options)) {}

CalendarReaderChild::~CalendarReaderChild() = default;

std::vector<CalendarJobOutcome> CalendarReaderChild::run(const calendarreader::Request& request,
                                                         const std::vector<CalendarJob>& jobs, qint64 allowanceNs,
                                                         const std::atomic<bool>* cancelled) {
    using namespace calendarreader;
    std::vector<CalendarJobOutcome> outcomes(jobs.size());
    runs_ = 0;
    spentNs_ = 0;
    failure_ = Failure::none;
    qint64 outputBytes = 0;  // taken from the reader in this run
    std::vector<bool> retried(jobs.size(), false);
    bool restartedBetweenJobs = false;
    const auto isCancelled = [&] { return cancelled != nullptr && cancelled->load(); };
    const auto deferFrom = [&](std::size_t first, bool underWay = false) {
        for (std::size_t i = first; i < jobs.size(); ++i) {
            outcomes[i].status = CalendarJobOutcome::Status::deferred;
            outcomes[i].events = IcsFileEvents{};
            outcomes[i].cut = underWay && i == first;
        }
    };
    // What the run spent with the readers it is done with, and what the one in use has spent in it.
    const auto finish = [&](std::unique_ptr<Process>& process) {
        if (process) {
            process->kill();
            spentNs_ += process->takeUncounted();
            process.reset();
        }
    };
    // The kept reader, when it lives and serves this zone and address.
    if (kept_ && (!kept_->alive() || kept_->reap(WNOHANG) || keptZone_ != request.zone || keptEmail_ != request.email)) {
        finish(kept_);
    }
    std::unique_ptr<Process> child = std::move(kept_);
    if (child) {
        child->takeUncounted();  // counted in the run before
    }

    std::size_t from = 0;
    while (from < jobs.size() && !options_.program.isEmpty() && !isCancelled()) {
        if (allowanceNs - spentNs_ <= 0) {
            deferFrom(from);
            break;
        }
        std::deque<QByteArray> output;  // what is still to be written to the reader
        const bool reused = child != nullptr;
        if (!child) {
            child = std::make_unique<Process>(options_.program, options_.addressSpaceBytes);
            if (!child->alive()) {
                child.reset();
                failure_ = Failure::notStarted;
                break;
            }
            ++runs_;
            output.push_back(requestHeader(request));
        } else {
            output.push_back(windowLine(request.windowStart, request.windowEnd));
        }
        if (!child->limitCpu(allowanceNs - spentNs_)) {
            finish(child);
            failure_ = Failure::notStarted;
            break;
        }
        for (std::size_t i = from; i < jobs.size(); ++i) {
            // The text itself, not a copy: a read's texts are in memory once however large.
            output.push_back(jobHead(jobs[i].text.size()));
            if (!jobs[i].text.isEmpty()) {
                output.push_back(jobs[i].text);
            }
        }
        qsizetype written = 0;  // of output.front()
        QByteArray pending;     // the reader's output not yet cut into lines
        std::optional<std::size_t> current;  // the job under way
        std::size_t expected = from;         // the next job the reader must start
        qint64 jobCpuStart = 0;
        qint64 jobOutput = 0;
        QElapsedTimer wall;  // of the job under way, or since the last job ended
        wall.start();
        int lastEvent = -1;
        // Where the next reader starts (its first job); nothing while this one goes on.
        std::optional<std::size_t> next;
        bool stop = false;
        bool done = false;  // every job answered: the reader is kept
        const auto tooCostly = [&] {
            finish(child);
            outcomes[*current].status = CalendarJobOutcome::Status::tooCostly;
            outcomes[*current].events = IcsFileEvents{};
            next = *current + 1;
        };
        // Once more in a new reader, the first time; then too costly.
        const auto retry = [&] {
            if (retried[*current]) {
                tooCostly();
                return;
            }
            retried[*current] = true;
            finish(child);
            outcomes[*current].events = IcsFileEvents{};
            next = *current;
        };
        const auto violation = [&] {
            finish(child);
            if (current) {
                outcomes[*current].status = CalendarJobOutcome::Status::read;
                outcomes[*current].events = IcsFileEvents{};
                outcomes[*current].events.ok = false;
                outcomes[*current].events.error = QStringLiteral("the calendar reader's answer could not be read");
                next = *current + 1;
            } else if (!restartedBetweenJobs) {
                restartedBetweenJobs = true;  // no job's: the next one goes to a new reader
                next = expected;
            } else {
                failure_ = Failure::outsideProtocol;
                stop = true;
            }
        };
        const auto take = [&](QByteArrayView line) {
            const std::optional<Reply> reply = parseReaderLine(line);
            if (!reply) {
                violation();
                return;
            }
            if (const auto* started = std::get_if<FileStarted>(&*reply)) {
                if (current || from + std::size_t(started->job) != expected || expected >= jobs.size()) {
                    violation();
                    return;
                }
                current = expected;
                outcomes[*current].events = IcsFileEvents{};
                lastEvent = -1;
                jobOutput = 0;
                jobCpuStart = child->cpuNs();
                wall.start();
                return;
            }
            if (!current) {
                violation();
                return;
            }
            IcsFileEvents& events = outcomes[*current].events;
            if (auto* event = std::get_if<EventRead>(&*reply)) {
                if (event->event.index <= lastEvent || events.events.size() >= maxEventsPerJob) {
                    violation();
                    return;
                }
                lastEvent = event->event.index;
                if (event->event.capped) {
                    events.cappedFrom = events.capped ? std::min(events.cappedFrom, event->event.cappedFrom)
                                                      : event->event.cappedFrom;
                    events.capped = true;
                }
                events.events.push_back(std::move(event->event));
            } else if (const auto* note = std::get_if<Note>(&*reply)) {
                if (std::size_t(events.notes.size()) >= maxEventsPerJob) {
                    violation();
                    return;
                }
                events.notes.append(note->text);
            } else if (const auto* error = std::get_if<FileError>(&*reply)) {
                events.ok = false;
                events.error = error->text;
            } else if (const auto* finished = std::get_if<FileDone>(&*reply)) {
                if (from + std::size_t(finished->job) != *current || finished->events <= lastEvent) {
                    violation();
                    return;
                }
                events.eventCount = finished->events;
                events.complete = finished->complete;
                if (!events.ok) {
                    events.events.clear();
                }
                outcomes[*current].status = CalendarJobOutcome::Status::read;
                current.reset();
                wall.start();
                ++expected;
                done = expected == jobs.size();
            }
        };

        while (!next && !stop && !done) {
            if (isCancelled()) {
                finish(child);
                stop = true;
                break;
            }
            pollfd watch{child->fd(), short(POLLIN | (output.empty() ? 0 : POLLOUT)), 0};
            const int ready = ::poll(&watch, 1, options_.pollMs);
            if (ready < 0 && errno != EINTR) {
                finish(child);
                stop = true;
                break;
            }
            bool ended = false;
            if (ready > 0 && (watch.revents & POLLOUT) != 0) {
                while (!output.empty()) {
                    const QByteArray& block = output.front();
                    const ssize_t n = ::send(child->fd(), block.constData() + written, std::size_t(block.size() - written),
                                             MSG_NOSIGNAL | MSG_DONTWAIT);
                    if (n < 0) {
                        break;  // full for now, or the reader is gone (seen on reading)
                    }
                    written += n;
                    if (written == block.size()) {
                        output.pop_front();
                        written = 0;
                    }
                }
            }
            if (ready > 0 && (watch.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                char block[65536];
                for (;;) {
                    const ssize_t n = ::recv(child->fd(), block, sizeof block, MSG_DONTWAIT);
                    if (n > 0) {
                        pending.append(block, n);
                        outputBytes += n;
                        jobOutput += current ? n : 0;
                        if (pending.size() > maxLineBytes + qsizetype(sizeof block)) {
                            break;  // cut into lines first
                        }
                        continue;
                    }
                    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                        ended = true;
                    }
                    break;
                }
                qsizetype at = 0;
                for (qsizetype end = 0; !next && !stop && !done && (end = pending.indexOf('\n', at)) >= 0; at = end + 1) {
                    take(QByteArrayView(pending).sliced(at, end - at));
                }
                pending.remove(0, at);
                if (!next && !stop && !done && pending.size() > maxLineBytes) {
                    violation();
                }
            }
            if (next || stop || done) {
                break;
            }
            if (current && jobOutput > maxJobOutputBytes(jobs[*current].text.size())) {
                tooCostly();  // its answer alone is past what its size may give
                break;
            }
            if (outputBytes > options_.maxOutputBytes) {
                finish(child);
                deferFrom(current.value_or(expected));
                stop = true;
                break;
            }
            if (ended) {
                child->reap(0);
                if (current) {
                    if (child->endedOfOwnFault()) {
                        tooCostly();  // a fault or a limit of its own on this job
                    } else {
                        retry();  // ended from outside: not the job's doing, perhaps
                    }
                } else if (expected < jobs.size() && reused && !restartedBetweenJobs) {
                    restartedBetweenJobs = true;  // the kept reader ended as it was given work
                    finish(child);
                    next = expected;
                } else {
                    finish(child);
                    failure_ = Failure::notStarted;  // it ended between jobs: not a reader that works
                    stop = true;
                }
                break;
            }
            spentNs_ += child->takeUncounted();
            if (current) {
                const qint64 cpu = child->cpuNs() - jobCpuStart;
                if (cpu > jobs[*current].cpuBudgetNs) {
                    tooCostly();
                } else if (spentNs_ > allowanceNs) {
                    finish(child);
                    deferFrom(*current, true);
                    stop = true;
                } else if (wall.elapsed() > options_.wallDeadlineMs) {
                    if (cpu < jobs[*current].cpuBudgetNs / 2) {
                        retry();  // stopped or starved from outside, not busy on it
                    } else {
                        tooCostly();
                    }
                }
            } else if (spentNs_ > allowanceNs) {
                finish(child);
                deferFrom(expected);
                stop = true;
            } else if (wall.elapsed() > options_.wallDeadlineMs) {
                finish(child);  // stalled between jobs
                if (!restartedBetweenJobs) {
                    restartedBetweenJobs = true;
                    next = expected;
                } else {
                    failure_ = Failure::notStarted;
                    stop = true;
                }
            }
        }
        if (done) {
            break;
        }
        if (stop || !next) {
            break;
        }
        from = *next;
    }
    if (child) {
        spentNs_ += child->takeUncounted();
        kept_ = std::move(child);  // kept for the next run while it lives
        keptZone_ = request.zone;
        keptEmail_ = request.email;
    }
    return outcomes;
}

} // namespace kestrevane
