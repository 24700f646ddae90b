// kestrevane-calendar-reader: reads the calendar texts the app writes to its input (the request
// of calendar/CalendarReaderProtocol.h) and answers with their events, one JSON line each. It opens
// no file: the app reads the files (no links followed, regular files only, size-capped) and hands
// over their bytes. It runs under the limits the app sets (CPU time and address space), ends with
// the app, and the app kills it when one job costs too much: it says which job it starts before
// each, so the app knows which one it was. It waits for more jobs while the app keeps its input
// open, and ends after a few seconds without any.
#include "calendar/CalendarReaderProtocol.h"
#include "calendar/IcsEventReader.h"

#include <cerrno>
#include <cmath>
#include <csignal>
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
    const auto readerFor = [&](const std::pair<double, double>& w) {
        return IcsEventReader(IcsEventReader::Options{Date{w.first}, Date{w.second}, QString::fromUtf8(*zone),
                                                      QString::fromUtf8(*email)});
    };
    IcsEventReader reader = readerFor(*bounds);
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
        const std::optional<QByteArray> text = blockOf(input, *line, "job", calendarreader::maxJobBytes);
        if (!text) {
            return fail("not a calendar job");
        }
        say(calendarreader::fileLine(job));
        const IcsFileEvents events = reader.read(*text);
        for (const QString& note : events.notes) {
            say(calendarreader::noteLine(note));
        }
        if (!events.ok) {
            say(calendarreader::errorLine(events.error));
        }
        for (const IcsEventResult& event : events.events) {
            say(calendarreader::eventLine(event));
        }
        say(calendarreader::doneLine(job, events.eventCount, events.complete));
        ++job;
    }
}
