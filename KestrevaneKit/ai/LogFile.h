#pragma once
// Safe access to the session logs of the AI tools: only regular files are opened, never through a
// symbolic link, never blocking on a FIFO or device, and never read past the size seen at open.
#include "ai/CancellationToken.h"
#include "ai/JsonlLineScanner.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kestrevane {

// What lstat says about a log file. Dates are seconds since 2001-01-01 00:00:00 UTC.
struct LogFileInfo {
    std::uint64_t size = 0;
    double mtime = 0;
    std::uint64_t inode = 0;
};

// lstat of `path`: absent when it cannot be read or is not a regular file (a symbolic link, FIFO,
// socket or device named like a log is never treated as one).
std::optional<LogFileInfo> statRegularLogFile(const QString& path);

// An open log (read only). Opened with O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC and checked with fstat
// to be a regular file; reads stop at the size the file had when it was opened.
class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    LogFile(LogFile&& other) noexcept;
    LogFile& operator=(LogFile&& other) noexcept;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens `path`; on failure the result is not open and `error` says why.
    static LogFile open(const QString& path, QString* error);

    bool isOpen() const { return fd_ >= 0; }
    const LogFileInfo& infoAtOpen() const { return info_; }

    // Reads up to `count` bytes at `offset` (never beyond the size at open). Returns the number of
    // bytes read (0 at the end) or -1 with `error` set.
    long long readAt(std::uint64_t offset, char* buffer, std::size_t count, QString* error);

    // Closes the handle; a failing close is logged ("log handle close failed") and otherwise ignored.
    void close();

private:
    int fd_ = -1;
    LogFileInfo info_;
};

// Bytes read by readJsonlFile in this process so far (a diagnostic for benchmarks and tests).
std::uint64_t jsonlBytesReadTotal();

// Reads a whole regular file (opened as above) of at most `maxBytes` bytes; absent when it cannot
// be opened or read, is no regular file, or is larger (a file of exactly maxBytes is read).
std::optional<std::string> readWholeRegularFile(const QString& path, std::uint64_t maxBytes);

// Closes a raw log descriptor, logging "Kestrevane: log handle close failed: ..." on failure.
void closeLogHandle(int fd);

// The result of one chunked read of a log.
struct JsonlReadOutcome {
    enum class Status { finished, cancelled, failed };
    Status status = Status::finished;
    QString error;                 // set when failed
    std::uint64_t endOffset = 0;   // start offset + bytes scanned (where the next chunk would start)
    JsonlWalkState state;          // the walk state at the end (committedOffset, carry, flags)
    LogFileInfo infoAtOpen;        // fstat of the opened file (zeros when it could not be opened)
};

// The chunked read loop shared by the readers: opens `path` safely, reads from `startOffset` in
// chunks of kJsonlChunkBytes (into a buffer its thread keeps, see LogReadPass) up to `maxBytes`
// (absent: up to the size at open), hands every chunk to forEachJSONLLine and checks `cancel` before
// each kJsonlCancelCheckBytes of it (at a line's end). A line that a chunk leaves unfinished is read
// again from its start by the next chunk (one that began with its chunk is carried as the
// scanner carries it), so most lines are never copied aside. Every delivered line is followed in memory by
// kJsonlLinePadding readable bytes (no part of it). Lines delivered before a failure or a
// cancellation stay delivered; `state.committedOffset` is just past the last consumed newline.
// The caller applies its end-of-input rule to the returned state.
JsonlReadOutcome readJsonlFile(const QString& path, std::uint64_t startOffset,
                               std::optional<std::uint64_t> maxBytes, bool dropFirstLine,
                               const JsonlLineFilter& filter, const CancellationToken* cancel,
                               const std::function<void(std::string_view)>& body);

// A worker's pass over the logs (a scan, a poll). The chunk buffer a thread's reads share is kept
// from one read to the next, since fresh memory is slow to touch (every page faults in); when the
// pass ends, the buffer goes back to the kernel, so a reader thread at rest holds none. A thread
// that reads outside any pass keeps its buffer until it ends.
class LogReadPass {
public:
    LogReadPass() = default;
    ~LogReadPass();
    LogReadPass(const LogReadPass&) = delete;
    LogReadPass& operator=(const LogReadPass&) = delete;
};

// The offset just past the first newline at or after `offset` (the line holding `offset` is
// always passed over). `found` false when the file (as of opening) ends before a newline.
struct NextLineStart {
    bool ok = true;                        // false: open or read failed, `error` says why
    QString error;
    std::optional<std::uint64_t> offset;   // absent: no newline before the end
};
NextLineStart seekToNextLineStart(const QString& path, std::uint64_t offset);

} // namespace kestrevane
