#include "platform/ProcessMemoryReader.h"

#include "platform/ProcText.h"
#include "platform/ProcessListReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kestrevane::platform {
namespace {

ssize_t readInto(const char* path, char* buffer, std::size_t size) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    std::size_t total = 0;
    while (total < size) {
        const ssize_t n = ::read(fd, buffer + total, size - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return -1;
        }
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return static_cast<ssize_t>(total);
}

} // namespace

ProcessMemoryReader::ProcessMemoryReader(QString root)
    : root_(std::move(root)), procDir_(rootedPath(root_, QStringLiteral("proc")).toLocal8Bit()) {}

std::optional<std::uint64_t> ProcessMemoryReader::parseKiBField(const char* text, std::size_t length,
                                                                const char* key) {
    const QByteArrayView all(text, static_cast<qsizetype>(length));
    const QByteArrayView wanted(key);
    std::optional<std::uint64_t> result;
    forEachLine(all, [&](QByteArrayView line) {
        if (result || !line.startsWith(wanted)) return;
        const QByteArrayView rest = line.sliced(wanted.size());
        if (!rest.startsWith(':')) return;
        const auto parts = splitFields(rest.sliced(1));
        if (parts.size() != 2 || parts[1] != "kB") return;
        const auto value = parseUnsigned(parts[0]);
        if (value && *value <= UINT64_MAX / 1024) result = *value * 1024;
    });
    return result;
}

std::vector<ProcessResident> ProcessMemoryReader::residents() const {
    std::vector<ProcessResident> list;
    char path[512];
    char buffer[4096];
    for (const std::int32_t pid : ProcessListReader(root_).pids()) {
        std::snprintf(path, sizeof path, "%s/%d/status", procDir_.constData(), pid);
        const ssize_t n = readInto(path, buffer, sizeof buffer);
        if (n <= 0) continue;
        const auto rss = parseKiBField(buffer, static_cast<std::size_t>(n), "VmRSS");
        if (rss && *rss > 0) list.push_back({pid, *rss});
    }
    return list;
}

std::optional<std::uint64_t> ProcessMemoryReader::proportional(std::int32_t pid) const {
    char path[512];
    char buffer[4096];
    std::snprintf(path, sizeof path, "%s/%d/smaps_rollup", procDir_.constData(), pid);
    const ssize_t n = readInto(path, buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    return parseKiBField(buffer, static_cast<std::size_t>(n), "Pss");
}

} // namespace kestrevane::platform
