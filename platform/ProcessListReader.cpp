/*
 * Lists processes with their CPU ticks and thread counts, and finds the name of one on request.
 * read gets the ids from currentIds, which reuses the last listing while the mark taken from
 * loadavg stays the same, then runs one pass of the kept stat descriptors over them and parses
 * each text. listedIds shares that kept listing, so either call may refresh it for the other. name
 * opens its files by path and uses neither the listing nor the kept descriptors.
 */
#include "platform/ProcessListReader.h"

#include "platform/ProcText.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace kestrevane::platform {
namespace {

bool isPidName(const char* name, std::int32_t& pid) {
    if (*name == 0) return false;
    std::int64_t value = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        // Checking after each digit keeps value far below 64-bit overflow however long the name
        // is, and makes the narrowing below exact.
        if (value > 0x7fffffff) return false;
    }
    pid = static_cast<std::int32_t>(value);
    return pid > 0;
}

// Reads a small file into `buffer`; returns the length, or -errno.
ssize_t readSmall(const char* path, char* buffer, std::size_t size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -errno;
    std::size_t total = 0;
    // A single read may return less than asked, so reading goes on until the end of the file or a
    // full buffer. A longer file is cut at size without an error.
    while (total < size) {
        const ssize_t n = ::read(fd, buffer + total, size - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first because close may overwrite errno.
            const int e = errno;
            ::close(fd);
            return -e;
        }
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return static_cast<ssize_t>(total);
}

} // namespace

// Members are initialised in the order the class declares them, so root_ must be declared before
// procDir_ and loadavg_, and procDir_ before stats_. The parameter is moved from at once, which is
// why the later ones use root_.
ProcessListReader::ProcessListReader(QString root)
    : root_(std::move(root)),
      procDir_(rootedPath(root_, QStringLiteral("proc")).toLocal8Bit()),
      stats_(std::make_unique<ProcFileHandles>(procDir_, QByteArrayLiteral("stat"))),
      loadavg_(rootedPath(root_, QStringLiteral("proc/loadavg"))) {}

ProcessListReader::~ProcessListReader() = default;

long ProcessListReader::ticksPerSecond() {
    static const long ticks = [] {
        const long v = ::sysconf(_SC_CLK_TCK);
        return v > 0 ? v : 100L;
    }();
    return ticks;
}

std::optional<ProcessListReader::TableMark> ProcessListReader::parseTableMark(QByteArrayView loadavg) {
    const auto fields = splitFields(loadavg.trimmed());
    if (fields.size() < 5) return std::nullopt;
    const qsizetype slash = fields[3].indexOf('/');
    if (slash < 0) return std::nullopt;
    // From "0.10 0.20 0.30 2/345 6789" this takes 345 tasks and last id 6789. The 2 is the number
    // of runnable tasks, which changes without any process starting or ending, so it is left out
    // of the mark.
    const auto tasks = parseUnsigned(fields[3].sliced(slash + 1));
    const auto lastId = parseUnsigned(fields[4]);
    if (!tasks || !lastId) return std::nullopt;
    return TableMark{*tasks, *lastId};
}

std::vector<ProcessListReader::ListedId> ProcessListReader::listedIds() {
    // A folder that cannot be listed looks like an empty one here, whereas read reports it as
    // nothing.
    return currentIds().value_or(std::vector<ListedId>());
}

std::optional<std::vector<ProcessListReader::ListedId>> ProcessListReader::currentIds() {
    // The mark is read before the listing: a task made while the folder is listed moves the mark
    // the next pass compares with.
    TableMark mark;
    bool marked = false;
    if (const auto text = loadavg_.readBytes(4096)) {
        if (const auto parsed = parseTableMark(*text)) {
            mark = *parsed;
            marked = true;
        }
    }
    // An unchanged mark saves listing the folder, but for at most kListingReuses calls in a row;
    // after that the folder is listed even if the mark still matches.
    if (marked && last_ && last_->mark == mark && last_->reuses < kListingReuses) {
        ++last_->reuses;
        return last_->ids;
    }
    // Dropped before listing, so that a failed listing or an unreadable mark leaves nothing old to
    // reuse. Without a mark every call lists the folder.
    last_.reset();
    std::optional<std::vector<ListedId>> ids = listFolder();
    if (ids && marked) last_ = Listing{mark, *ids, 0};
    return ids;
}

std::optional<std::vector<ProcessListReader::ListedId>> ProcessListReader::listFolder() const {
    DIR* dir = ::opendir(procDir_.constData());
    if (!dir) return std::nullopt;
    std::vector<ListedId> ids;
    struct statfs where {};
    // The inode number is passed on only when the folder really is procfs; in a plain directory
    // tree it says nothing about a process, so 0 is given.
    const bool procFileSystem = ::fstatfs(::dirfd(dir), &where) == 0 && where.f_type == PROC_SUPER_MAGIC;
    while (const dirent* entry = ::readdir(dir)) {
        std::int32_t pid = 0;
        if (isPidName(entry->d_name, pid)) ids.push_back({pid, procFileSystem ? static_cast<std::uint64_t>(entry->d_ino) : 0});
    }
    ::closedir(dir);
    return ids;
}

std::optional<ProcessCpu> ProcessListReader::parseStat(std::int32_t pid, const char* text,
                                                       std::size_t length) {
    // "pid (comm) state ppid ..." where comm may itself hold spaces and parentheses.
    const char* end = text + length;
    const char* close = nullptr;
    // Searching back from the end finds the parenthesis that closes the name: in "7 (a) b) S 1" it
    // is the one after b, and the fields start at S.
    for (const char* p = end; p > text; --p) {
        if (p[-1] == ')') { close = p - 1; break; }
    }
    if (!close) return std::nullopt;
    // Fields after ")" start with field 3 (state); utime is 14, stime 15, num_threads 20. Fields 16
    // to 19 (children's times, priority, nice) are signed: a niced or real-time process has a
    // negative priority or nice value there.
    std::int64_t values[18] = {};
    int index = 0; // index 0 = field 3
    const char* p = close + 1;
    while (p < end && index < 18) {
        while (p < end && (*p == ' ' || *p == '\n')) ++p;
        if (p >= end) break;
        const char* start = p;
        while (p < end && *p != ' ' && *p != '\n') ++p;
        // Earlier fields are counted but not parsed, since the state is a letter and none of them
        // is needed. Index is the field number less 3, so 11 and 12 are the two times and 17 is
        // the thread count.
        if (index >= 11) {
            const QByteArrayView token(start, p - start);
            const bool isTime = index == 11 || index == 12;
            if (isTime) {
                const auto v = parseUnsigned(token);
                // A larger value would turn negative in the signed array.
                if (!v || *v > std::uint64_t(INT64_MAX)) return std::nullopt;
                values[index] = static_cast<std::int64_t>(*v);
            } else {
                const auto v = parseSigned(token);
                if (!v) return std::nullopt;
                values[index] = *v;
            }
        }
        ++index;
    }
    // A text that ends before the thread count is refused whole rather than returned with zeros.
    if (index < 18 || values[17] < 0) return std::nullopt;
    ProcessCpu process;
    process.pid = pid;
    // Added as unsigned: two values of at most INT64_MAX sum to no more than 2^64 - 2, which still
    // fits.
    process.cpuTicks = static_cast<std::uint64_t>(values[11]) + static_cast<std::uint64_t>(values[12]);
    process.threads = static_cast<int>(std::min<std::int64_t>(values[17], 1 << 30));
    return process;
}

std::optional<ProcessListing> ProcessListReader::read() {
    const std::optional<std::vector<ListedId>> ids = currentIds();
    // Returning before beginPass leaves the kept descriptors as they were when the folder cannot
    // be listed.
    if (!ids) return std::nullopt;
    ProcessListing listing;
    listing.processes.reserve(ids->size());
    char buffer[1024];
    stats_->beginPass();
    for (const auto& [pid, folder] : *ids) {
        // Counted before the read, so listed can exceed the number of processes returned when some
        // are gone or unreadable.
        ++listing.listed;
        // The parser needs nothing after the thread count, so a line longer than the buffer may
        // lose its tail.
        const ssize_t n = stats_->read(pid, buffer, sizeof buffer);
        if (n < 0) {
            if (n == -EACCES || n == -EPERM) listing.permissionDenied = true;
            continue; // gone (ENOENT/ESRCH) or unreadable: skipped quietly
        }
        if (const auto process = parseStat(pid, buffer, static_cast<std::size_t>(n))) {
            listing.processes.push_back(*process);
        }
    }
    stats_->endPass();
    return listing;
}

std::optional<QString> ProcessListReader::name(std::int32_t pid) const {
    char path[512];
    char buffer[1024];
    std::snprintf(path, sizeof path, "%s/%d/comm", procDir_.constData(), pid);
    ssize_t n = readSmall(path, buffer, sizeof buffer);
    if (n > 0) {
        const QString name = QString::fromUtf8(buffer, n).trimmed();
        // A blank name falls through to the stat file below.
        if (!name.isEmpty()) return name;
    }
    std::snprintf(path, sizeof path, "%s/%d/stat", procDir_.constData(), pid);
    n = readSmall(path, buffer, sizeof buffer);
    if (n > 0) {
        const QByteArrayView text(buffer, n);
        const qsizetype open = text.indexOf('(');
        const qsizetype close = text.lastIndexOf(')');
        // The first opening and last closing parenthesis enclose the name, so "7 (a) b) S" gives
        // "a) b". The + 1 refuses an empty pair.
        if (open >= 0 && close > open + 1) {
            return QString::fromUtf8(text.sliced(open + 1, close - open - 1));
        }
    }
    return std::nullopt;
}

} // namespace kestrevane::platform
