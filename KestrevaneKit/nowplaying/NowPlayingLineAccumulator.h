#pragma once
// The buffer between the media adapter's output and the line parser: bytes in, complete lines out.
// An unfinished line longer than the limit is thrown away, which bounds what the stream can hold;
// what is left of it when its line feed comes forms a line of its own that the parser rejects.
// Safe to call from any thread: the buffer is guarded by its own lock.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <mutex>
#include <vector>

namespace kestrevane {

class NowPlayingLineAccumulator {
public:
    // The limit the stream reader passes: 1 MiB.
    static constexpr qsizetype lineLimit = 1'048'576;

    // Appends the bytes and returns the complete lines they finish, in order, without their line
    // feeds. Lines that are not valid UTF-8 are dropped.
    std::vector<QString> append(QByteArrayView bytes, qsizetype limit = lineLimit);
    qsizetype pendingBytes() const;

private:
    mutable std::mutex mutex_;
    QByteArray buffer_;
};

} // namespace kestrevane
