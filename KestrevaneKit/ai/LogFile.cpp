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
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kestrevane {

namespace {

std::atomic<std::uint64_t> bytesReadTotal{0};

constexpr std::size_t kChunkBufferBytes = kJsonlChunkBytes + kJsonlLinePadding;

// The chunk buffer a thread keeps between reads, mapped on its own so that giving it back (at the
// end of a LogReadPass, or of the thread) returns its pages to the kernel whatever the heap holds.
class ThreadChunkBuffer {
public:
    ThreadChunkBuffer() = default;
    ~ThreadChunkBuffer() { release(); }
    ThreadChunkBuffer(const ThreadChunkBuffer&) = delete;
    ThreadChunkBuffer& operator=(const ThreadChunkBuffer&) = delete;

    // The buffer, mapped on first use; null when no memory could be mapped.
    char* data() {
        if (data_ == nullptr) {
            void* mapped =
                ::mmap(nullptr, kChunkBufferBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            data_ = mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
        }
        return data_;
    }
    void release() {
        if (data_ != nullptr) {
            ::munmap(data_, kChunkBufferBytes);
            data_ = nullptr;
        }
    }
    bool inUse = false;

private:
    char* data_ = nullptr;
};

thread_local ThreadChunkBuffer threadChunkBuffer;

// The chunk buffer of a read, kJsonlChunkBytes followed by kJsonlLinePadding bytes that are never
// filled (so a line that ends the chunk can be decoded where it lies): its thread's, or one of its
// own for a read that starts while its thread's buffer is in use (one made from inside a line
// handler) or when no buffer could be mapped.
class ChunkBuffer {
public:
    ChunkBuffer() {
        if (!threadChunkBuffer.inUse) {
            data_ = threadChunkBuffer.data();
        }
        if (data_ == nullptr) {
            own_.reset(new char[kChunkBufferBytes]);
            data_ = own_.get();
            return;
        }
        threadChunkBuffer.inUse = true;
    }
    ~ChunkBuffer() {
        if (!own_) {
            threadChunkBuffer.inUse = false;
        }
    }
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;

    char* data() const { return data_; }

private:
    std::unique_ptr<char[]> own_;
    char* data_ = nullptr;
};

// Where the piece of `chunk` that starts at `from` ends: just past the last newline within
// kJsonlCancelCheckBytes, else just past the first one after that, else at the chunk's end.
std::size_t pieceEnd(std::string_view chunk, std::size_t from) {
    if (chunk.size() - from <= kJsonlCancelCheckBytes) {
        return chunk.size();
    }
    if (const void* last = ::memrchr(chunk.data() + from, '\n', kJsonlCancelCheckBytes)) {
        return static_cast<std::size_t>(static_cast<const char*>(last) - chunk.data()) + 1;
    }
    const std::size_t after = from + kJsonlCancelCheckBytes;
    if (const void* next = std::memchr(chunk.data() + after, '\n', chunk.size() - after)) {
        return static_cast<std::size_t>(static_cast<const char*>(next) - chunk.data()) + 1;
    }
    return chunk.size();
}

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

LogReadPass::~LogReadPass() {
    if (!threadChunkBuffer.inUse) {
        threadChunkBuffer.release();
    }
}

std::uint64_t jsonlBytesReadTotal() { return bytesReadTotal.load(std::memory_order_relaxed); }

std::optional<std::string> readWholeRegularFile(const QString& path, std::uint64_t maxBytes) {
    // No error text is made: the callers only need to know that there is no file (the price file
    // is usually absent, and wording the reason costs more than looking for the file).
    LogFile file = LogFile::open(path, nullptr);
    if (!file.isOpen() || file.infoAtOpen().size > maxBytes) {
        return std::nullopt;
    }
    std::string data(static_cast<std::size_t>(file.infoAtOpen().size), '\0');
    std::size_t done = 0;
    while (done < data.size()) {
        const long long n = file.readAt(done, data.data() + done, data.size() - done, nullptr);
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
    const ChunkBuffer buffer;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kJsonlChunkBytes, left));
        const long long n = file.readAt(outcome.endOffset, buffer.data(), want, &error);
        if (n < 0) {
            outcome.status = JsonlReadOutcome::Status::failed;
            outcome.error = QStringLiteral("%1: %2").arg(path, error);
            break;
        }
        if (n == 0) {
            break;
        }
        // The chunk is scanned in pieces of about kJsonlCancelCheckBytes that end at a newline
        // (so no line is split on their account), checking `cancel` before each. A line that the
        // chunk leaves unfinished is read again from its start by the next chunk, unless it began
        // with the chunk (it would not fit in the next one either).
        const std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
        const std::uint64_t chunkStart = outcome.endOffset;
        if (left > static_cast<std::uint64_t>(n)) {
            outcome.state.leaveTailAfter = chunkStart;
        } else {
            outcome.state.leaveTailAfter.reset();
        }
        std::size_t scanned = 0;
        while (scanned < chunk.size()) {
            if (cancel && cancel->isCancelled()) {
                outcome.status = JsonlReadOutcome::Status::cancelled;
                break;
            }
            const std::size_t end = pieceEnd(chunk, scanned);
            forEachJSONLLine(chunk.substr(scanned, end - scanned), outcome.endOffset, outcome.state, filter, body);
            bytesReadTotal.fetch_add(end - scanned, std::memory_order_relaxed);
            outcome.endOffset += end - scanned;
            scanned = end;
        }
        if (outcome.status == JsonlReadOutcome::Status::cancelled) {
            break;
        }
        left -= static_cast<std::uint64_t>(n);
        if (std::exchange(outcome.state.tailLeft, false)) {
            const std::uint64_t again = outcome.endOffset - outcome.state.committedOffset;
            bytesReadTotal.fetch_sub(again, std::memory_order_relaxed);  // counted when read whole
            outcome.endOffset = outcome.state.committedOffset;
            left += again;
        }
    }
    outcome.state.leaveTailAfter.reset();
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
    const ChunkBuffer buffer;
    for (;;) {
        const long long n = file.readAt(offset, buffer.data(), kJsonlChunkBytes, &error);
        if (n < 0) {
            result.ok = false;
            result.error = QStringLiteral("%1: %2").arg(path, error);
            return result;
        }
        if (n == 0) {
            return result;
        }
        const void* hit = std::memchr(buffer.data(), '\n', static_cast<std::size_t>(n));
        if (hit != nullptr) {
            result.offset = offset + static_cast<std::uint64_t>(static_cast<const char*>(hit) - buffer.data()) + 1;
            return result;
        }
        offset += static_cast<std::uint64_t>(n);
    }
}

} // namespace kestrevane
