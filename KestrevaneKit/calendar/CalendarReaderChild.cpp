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

// The CPU time a process has run, in nanoseconds (its main thread's; the reader has no other).
std::optional<qint64> cpuNs(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/schedstat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) {
        return std::nullopt;
    }
    text[n] = '\0';
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end == text ? std::nullopt : std::optional<qint64>(value);
}

// One run of the reader: started, fed, read and always reaped.
class Run {
public:
    Run(const QString& program, qint64 cpuSeconds, qint64 addressSpace) {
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
        // Limited before it is given anything to read.
        const rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds + 2)};
        ::prlimit(pid_, RLIMIT_CPU, &cpu, nullptr);
        if (addressSpace > 0) {
            const rlimit memory{rlim_t(addressSpace), rlim_t(addressSpace)};
            ::prlimit(pid_, RLIMIT_AS, &memory, nullptr);
        }
    }
    ~Run() {
        kill();
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    int fd() const { return fd_; }
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            reap();
        }
    }
    void reap() {
        if (pid_ > 0) {
            while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

} // namespace

QString CalendarReaderChild::besideExecutable() {
    const QString folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty()) {
        return {};
    }
    const QFileInfo info(QDir(folder).filePath(QString::fromLatin1(readerName)));
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

std::vector<CalendarJobOutcome> CalendarReaderChild::run(const calendarreader::Request& request,
                                                         const std::vector<CalendarJob>& jobs,
                                                         const std::atomic<bool>* cancelled) const {
    using namespace calendarreader;
    std::vector<CalendarJobOutcome> outcomes(jobs.size());
    runs_ = 0;
    std::size_t from = 0;
    const auto isCancelled = [&] { return cancelled != nullptr && cancelled->load(); };
    while (from < jobs.size() && !options_.program.isEmpty() && !isCancelled()) {
        qint64 budgetNs = 0;
        for (std::size_t i = from; i < jobs.size(); ++i) {
            budgetNs += jobs[i].cpuBudgetNs;
        }
        Run child(options_.program, budgetNs / 1'000'000'000 + 2, options_.addressSpaceBytes);
        if (!child.started()) {
            break;
        }
        ++runs_;
        // What is still to be written: the header and the jobs from `from`.
        std::deque<QByteArray> output;
        output.push_back(requestHeader(request));
        for (std::size_t i = from; i < jobs.size(); ++i) {
            output.push_back(jobBlock(jobs[i].text));
        }
        qsizetype written = 0;  // of output.front()
        bool inputClosed = false;
        QByteArray pending;     // the reader's output not yet cut into lines
        std::optional<std::size_t> current;  // the job under way
        std::size_t expected = from;         // the next job the reader must start
        qint64 jobCpuStart = 0;
        QElapsedTimer jobWall;
        int lastEvent = -1;
        // Where the next run starts; nothing while this one goes on.
        std::optional<std::size_t> next;
        bool stop = false;
        const auto leaveOutCurrent = [&] {
            outcomes[*current].status = CalendarJobOutcome::Status::tooCostly;
            outcomes[*current].events = IcsFileEvents{};
            next = *current + 1;
        };
        const auto violation = [&] {
            child.kill();
            if (current) {
                outcomes[*current].status = CalendarJobOutcome::Status::read;
                outcomes[*current].events = IcsFileEvents{};
                outcomes[*current].events.ok = false;
                outcomes[*current].events.error = QStringLiteral("the calendar reader's answer could not be read");
                next = *current + 1;
            } else {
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
                if (current || from + std::size_t(started->job) != expected) {
                    violation();
                    return;
                }
                current = expected;
                outcomes[*current].events = IcsFileEvents{};
                lastEvent = -1;
                jobCpuStart = cpuNs(child.pid()).value_or(0);
                jobWall.start();
                return;
            }
            if (!current) {
                violation();
                return;
            }
            IcsFileEvents& events = outcomes[*current].events;
            if (auto* event = std::get_if<EventRead>(&*reply)) {
                if (event->event.index <= lastEvent ||
                    events.events.size() >= maxEventsPerJob) {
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
            } else if (const auto* done = std::get_if<FileDone>(&*reply)) {
                if (from + std::size_t(done->job) != *current || done->events <= lastEvent) {
                    violation();
                    return;
                }
                events.eventCount = done->events;
                events.complete = done->complete;
                if (!events.ok) {
                    events.events.clear();
                }
                outcomes[*current].status = CalendarJobOutcome::Status::read;
                current.reset();
                ++expected;
            }
        };

        while (!next && !stop) {
            if (isCancelled()) {
                child.kill();
                stop = true;
                break;
            }
            pollfd watch{child.fd(), short(POLLIN | (output.empty() ? 0 : POLLOUT)), 0};
            const int ready = ::poll(&watch, 1, options_.pollMs);
            if (ready < 0 && errno != EINTR) {
                child.kill();
                stop = true;
                break;
            }
            bool ended = false;
            if (ready > 0 && (watch.revents & POLLOUT) != 0) {
                while (!output.empty()) {
                    const QByteArray& block = output.front();
                    const ssize_t n = ::send(child.fd(), block.constData() + written, std::size_t(block.size() - written),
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
            if (output.empty() && !inputClosed) {
                ::shutdown(child.fd(), SHUT_WR);  // the reader ends after the last job
                inputClosed = true;
            }
            if (ready > 0 && (watch.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                char block[65536];
                for (;;) {
                    const ssize_t n = ::recv(child.fd(), block, sizeof block, MSG_DONTWAIT);
                    if (n > 0) {
                        pending.append(block, n);
                        continue;
                    }
                    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                        ended = true;
                    }
                    break;
                }
                qsizetype at = 0;
                for (qsizetype end = 0; !next && !stop && (end = pending.indexOf('\n', at)) >= 0; at = end + 1) {
                    take(QByteArrayView(pending).sliced(at, end - at));
                }
                pending.remove(0, at);
                if (!next && !stop && pending.size() > maxLineBytes) {
                    violation();
                }
            }
            if (next || stop) {
                break;
            }
            if (ended) {
                child.reap();
                if (current) {
                    leaveOutCurrent();  // it ended on this job: a crash or one of its limits
                } else if (expected == jobs.size()) {
                    next = jobs.size();
                } else {
                    stop = true;  // it ended between jobs: not a reader that works
                }
                break;
            }
            if (current) {
                const qint64 cpu = cpuNs(child.pid()).value_or(jobCpuStart) - jobCpuStart;
                if (cpu > jobs[*current].cpuBudgetNs || jobWall.elapsed() > options_.wallDeadlineMs) {
                    child.kill();
                    leaveOutCurrent();
                }
            }
        }
        if (stop || !next) {
            break;
        }
        from = *next;
    }
    return outcomes;
}

} // namespace kestrevane
