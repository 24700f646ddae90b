#include "ai/LogFile.h"

#include "core/Date.h"
#include "ai/AITexts.h"
#include "core/Log.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrevane {

namespace {

std::atomic<std::uint64_t> bytesReadTotal{0};

QString errnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

LogFileInfo infoFromStat(const struct stat& st) {
    LogFileInfo info;
    info.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    const double unixSeconds = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    info.mtime = Date::fromUnix(unixSeconds).secondsSinceReference;
    info.inode = static_cast<std::uint64_t>(st.st_ino);
    return info;
}

} // namespace

std::optional<LogFileInfo> statRegularLogFile(const QString& path) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return infoFromStat(st);
}

void closeLogHandle(int fd) {
    if (fd < 0) {
        return;
    }
    if (::close(fd) != 0) {
        logLine(aitexts::logHandleCloseFailed(errnoText(errno)));
    }
}

LogFile::~LogFile() { close(); }

LogFile::LogFile(LogFile&& other) noexcept : fd_(other.fd_), info_(other.info_) { other.fd_ = -1; }

LogFile& LogFile::operator=(LogFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        info_ = other.info_;
        other.fd_ = -1;
    }
    return *this;
}

void LogFile::close() {
    closeLogHandle(fd_);
    fd_ = -1;
}

LogFile LogFile::open(const QString& path, QString* error) {
    LogFile file;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error) {
            *error = QStringLiteral("%1: %2").arg(path, errnoText(errno));
        }
        return file;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int code = errno;
        closeLogHandle(fd);
        if (error) {
            *error = QStringLiteral("%1: %2").arg(path, errnoText(code));
        }
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        closeLogHandle(fd);
        if (error) {
            *error = QStringLiteral("%1: not a regular file").arg(path);
        }
        return file;
    }
    file.fd_ = fd;
    file.info_ = infoFromStat(st);
    return file;
}

long long LogFile::readAt(std::uint64_t offset, char* buffer, std::size_t count, QString* error) {
    if (fd_ < 0) {
        if (error) {
            *error = QStringLiteral("file is not open");
        }
        return -1;
    }
    if (offset >= info_.size) {
        return 0;
    }
    count = static_cast<std::size_t>(std::min<std::uint64_t>(count, info_.size - offset));
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, count, static_cast<off_t>(offset));
        if (n >= 0) {
            return n;
        }
        if (errno == EINTR) {
            continue;
        }
        if (error) {
            *error = errnoText(errno);
        }
        return -1;
    }
}

std::uint64_t jsonlBytesReadTotal() { return bytesReadTotal.load(std::memory_order_relaxed); }

std::optional<std::string> readWholeRegularFile(const QString& path, std::uint64_t maxBytes) {
    QString error;
    LogFile file = LogFile::open(path, &error);
    if (!file.isOpen() || file.infoAtOpen().size > maxBytes) {
        return std::nullopt;
    }
    std::string data(static_cast<std::size_t>(file.infoAtOpen().size), '\0');
    std::size_t done = 0;
    while (done < data.size()) {
        const long long n = file.readAt(done, data.data() + done, data.size() - done, &error);
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    return data;
}

JsonlReadOutcome readJsonlFile(const QString& path, std::uint64_t startOffset,
                               std::optional<std::uint64_t> maxBytes, bool dropFirstLine,
                               const JsonlLineFilter& filter, const CancellationToken* cancel,
                               const std::function<void(std::string_view)>& body) {
    JsonlReadOutcome outcome;
    outcome.state = JsonlWalkState::startingAt(startOffset, dropFirstLine);
    outcome.endOffset = startOffset;
    QString error;
    LogFile file = LogFile::open(path, &error);
    if (!file.isOpen()) {
        outcome.status = JsonlReadOutcome::Status::failed;
        outcome.error = error;
        return outcome;
    }
    outcome.infoAtOpen = file.infoAtOpen();
    std::uint64_t left = file.infoAtOpen().size > startOffset ? file.infoAtOpen().size - startOffset : 0;
    if (maxBytes) {
        left = std::min(left, *maxBytes);
    }
    std::unique_ptr<char[]> buffer(new char[kJsonlChunkBytes]);
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kJsonlChunkBytes, left));
        const long long n = file.readAt(outcome.endOffset, buffer.get(), want, &error);
        if (n < 0) {
            outcome.status = JsonlReadOutcome::Status::failed;
            outcome.error = QStringLiteral("%1: %2").arg(path, error);
            break;
        }
        if (n == 0) {
            break;
        }
        if (cancel && cancel->isCancelled()) {
            outcome.status = JsonlReadOutcome::Status::cancelled;
            break;
        }
        bytesReadTotal.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
        forEachJSONLLine(std::string_view(buffer.get(), static_cast<std::size_t>(n)), outcome.endOffset,
                         outcome.state, filter, body);
        outcome.endOffset += static_cast<std::uint64_t>(n);
        left -= static_cast<std::uint64_t>(n);
    }
    file.close();
    return outcome;
}

NextLineStart seekToNextLineStart(const QString& path, std::uint64_t offset) {
    NextLineStart result;
    QString error;
    LogFile file = LogFile::open(path, &error);
    if (!file.isOpen()) {
        result.ok = false;
        result.error = error;
        return result;
    }
    std::unique_ptr<char[]> buffer(new char[kJsonlChunkBytes]);
    for (;;) {
        const long long n = file.readAt(offset, buffer.get(), kJsonlChunkBytes, &error);
        if (n < 0) {
            result.ok = false;
            result.error = QStringLiteral("%1: %2").arg(path, error);
            return result;
        }
        if (n == 0) {
            return result;
        }
        const void* hit = std::memchr(buffer.get(), '\n', static_cast<std::size_t>(n));
        if (hit != nullptr) {
            result.offset = offset + static_cast<std::uint64_t>(static_cast<const char*>(hit) - buffer.get()) + 1;
            return result;
        }
        offset += static_cast<std::uint64_t>(n);
    }
}

} // namespace kestrevane
