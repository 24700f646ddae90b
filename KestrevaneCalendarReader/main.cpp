// kestrevane-calendar-reader: reads the calendar texts the app writes to its input (the request
// of calendar/CalendarReaderProtocol.h) and answers with their events, one JSON line each. It opens
// no file: the app reads the files (no links followed, regular files only, size-capped) and hands
// over their bytes. It runs under the limits the app sets (CPU time and address space), ends with
// the app, and the app kills it when one job costs too much: it says which job it starts before
// each, so the app knows which one it was. It waits for more jobs while the app keeps its input
// open, and ends after a few seconds without any.
#include "calendar/CalendarReaderProtocol.h"
#include "calendar/IcsEventReader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <utility>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace kestrevane;

namespace {

// Input read in blocks, taken line by line or by byte count.
class Input {
public:
    // A line without its newline, at most `most` bytes; nothing at the end or past the bound.
    std::optional<QByteArray> line(qsizetype most) {
        for (;;) {
            const qsizetype at = buffer_.indexOf('\n', offset_);
            if (at >= 0) {
                QByteArray line = buffer_.mid(offset_, at - offset_);
                offset_ = at + 1;
                return line.size() <= most ? std::optional(line) : std::nullopt;
            }
            if (buffer_.size() - offset_ > most || !fill()) {
                return std::nullopt;
            }
        }
    }
    // Exactly `count` bytes, or nothing when the input ends first.
    std::optional<QByteArray> bytes(qsizetype count) {
        while (buffer_.size() - offset_ < count) {
            if (!fill()) {
                return std::nullopt;
            }
        }
        QByteArray bytes = buffer_.mid(offset_, count);
        offset_ += count;
        return bytes;
    }

private:
    bool fill() {
        if (offset_ > 0) {
            buffer_.remove(0, offset_);
            offset_ = 0;
        }
        char block[65536];
        for (;;) {
            // Idle for long: no more work is coming.
            pollfd watch{STDIN_FILENO, POLLIN, 0};
            const int ready = ::poll(&watch, 1, calendarreader::readerIdleMs);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                return false;
            }
            const ssize_t n = ::read(STDIN_FILENO, block, sizeof block);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            buffer_.append(block, n);
            return true;
        }
    }
    QByteArray buffer_;
    qsizetype offset_ = 0;
};

// The bytes of a block whose first line, "<name> <count>", was read: that many bytes.
std::optional<QByteArray> blockOf(Input& input, const QByteArray& line, const QByteArray& name, qsizetype most) {
    if (!line.startsWith(name + ' ')) {
        return std::nullopt;
    }
    bool ok = false;
    const qsizetype count = line.mid(name.size() + 1).toLongLong(&ok);
    if (!ok || count < 0 || count > most) {
        return std::nullopt;
    }
    return input.bytes(count);
}

// A field of the header: "<name> <count>\n" and that many bytes.
std::optional<QByteArray> field(Input& input, const QByteArray& name, qsizetype most) {
    const std::optional<QByteArray> line = input.line(64);
    return line ? blockOf(input, *line, name, most) : std::nullopt;
}

// "window <start> <end>": finite bounds.
std::optional<std::pair<double, double>> windowOf(const QByteArray& line) {
    if (!line.startsWith("window ")) {
        return std::nullopt;
    }
    const QList<QByteArray> bounds = line.mid(7).split(' ');
    bool startOk = false;
    bool endOk = false;
    const double start = bounds.size() == 2 ? bounds[0].toDouble(&startOk) : 0;
    const double end = bounds.size() == 2 ? bounds[1].toDouble(&endOk) : 0;
    if (!startOk || !endOk || !std::isfinite(start) || !std::isfinite(end)) {
        return std::nullopt;
    }
    return std::pair(start, end);
}

void say(const QByteArray& line) {
    const QByteArray out = line + '\n';
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, out.constData() + done, std::size_t(out.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            std::_Exit(1);  // the app is gone
        }
        done += n;
    }
}

// A job's slice of CPU: once the reading thread has spent it, `cut` is set and the read stops at its
// next check (between events, and every so many steps of a rule).
class SliceWatch {
public:
    SliceWatch() {
        if (::pthread_getcpuclockid(::pthread_self(), &clock_) != 0) {
            clock_ = CLOCK_PROCESS_CPUTIME_ID;
        }
        thread_ = std::thread([this] { watch(); });
    }
    ~SliceWatch() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    SliceWatch(const SliceWatch&) = delete;
    SliceWatch& operator=(const SliceWatch&) = delete;

    // From now, `sliceNs` more of the reading thread's CPU (0: no slice).
    void start(qint64 sliceNs) {
        cut_.store(false);
        {
            std::lock_guard lock(mutex_);
            armed_ = sliceNs > 0;
            deadlineNs_ = cpuNs() + sliceNs;
        }
        wake_.notify_one();
    }
    void stop() {
        std::lock_guard lock(mutex_);
        armed_ = false;
    }
    const std::atomic<bool>* flag() const { return &cut_; }
    bool cut() const { return cut_.load(); }

private:
    qint64 cpuNs() const {
        timespec now{};
        ::clock_gettime(clock_, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    void watch() {
        std::unique_lock lock(mutex_);
        while (!quit_) {
            if (!armed_) {
                wake_.wait(lock);
            } else if (const qint64 left = deadlineNs_ - cpuNs(); left <= 0) {
                cut_.store(true);
                armed_ = false;
            } else {
                // One thread's CPU time runs no faster than the wall clock: what is left of the
                // slice is the earliest it can run out, so the watch wakes no more often than that.
                wake_.wait_for(lock, std::chrono::nanoseconds(std::max<qint64>(left, 20'000)));
            }
        }
    }

    clockid_t clock_{};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool armed_ = false;
    bool quit_ = false;
    qint64 deadlineNs_ = 0;
    std::atomic<bool> cut_{false};
    std::thread thread_;
};

int fail(const char* message) {
    std::fprintf(stderr, "kestrevane-calendar-reader: %s\n", message);
    return 2;
}

} // namespace

int main(int argc, char**) {
    if (argc != 1) {
        return fail("reads a request on its input; takes no arguments");
    }
    // It serves the process that started it and ends with it.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        return 0;
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGPIPE, SIG_DFL);

    Input input;
    const std::optional<QByteArray> first = input.line(64);
    const std::optional<QByteArray> window = input.line(128);
    if (!first || *first != calendarreader::magic || !window || !window->startsWith("window ")) {
        return fail("not a calendar request");
    }
    std::optional<std::pair<double, double>> bounds = windowOf(*window);
    const std::optional<QByteArray> zone = field(input, "zone", calendarreader::maxFieldBytes);
    const std::optional<QByteArray> email = field(input, "email", calendarreader::maxFieldBytes);
    if (!bounds || !zone || !email) {
        return fail("not a calendar request");
    }
    SliceWatch slice;
    const auto readerFor = [&](const std::pair<double, double>& w) {
        return IcsEventReader(IcsEventReader::Options{Date{w.first}, Date{w.second}, QString::fromUtf8(*zone),
                                                      QString::fromUtf8(*email), slice.flag()});
    };
    IcsEventReader reader = readerFor(*bounds);
    // What the first read of any text sets up (the parser, the zones) is done before the first job,
    // so that it counts against the reader's start, not against that job's slice.
    reader.read("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:start\r\nDTSTART:20000101T000000Z\r\n"
                "DURATION:PT1H\r\nRRULE:FREQ=DAILY;COUNT=2\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    // Jobs are counted from the last window line (a run of the app's).
    for (int job = 0;;) {
        const std::optional<QByteArray> line = input.line(128);
        if (!line) {
            return 0;  // the input ends after the last job, or no more work came
        }
        if (line->startsWith("window ")) {
            bounds = windowOf(*line);
            if (!bounds) {
                return fail("not a calendar window");
            }
            reader = readerFor(*bounds);
            job = 0;
            continue;
        }
        const auto head = calendarreader::parseJobHead(*line);
        const std::optional<QByteArray> text = head ? input.bytes(head->first) : std::nullopt;
        if (!text) {
            return fail("not a calendar job");
        }
        say(calendarreader::fileLine(job));
        slice.start(head->second);
        const IcsFileEvents events = reader.read(*text);
        slice.stop();
        const bool cut = slice.cut() && !events.complete;
        for (const QString& note : events.notes) {
            say(calendarreader::noteLine(note));
        }
        if (!events.ok) {
            say(calendarreader::errorLine(events.error));
        }
        for (const IcsEventResult& event : events.events) {
            say(calendarreader::eventLine(event));
        }
        say(calendarreader::doneLine(job, events.eventCount, events.complete, cut, events.reached));
        ++job;
    }
}
