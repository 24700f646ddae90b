/*
 * Collects raw bytes under a lock and cuts them at line feeds. Text is decoded only once a line is
 * whole, so a character split between two appends still arrives intact.
 */
#include "nowplaying/NowPlayingLineAccumulator.h"

#include <QStringDecoder>

namespace kestrevane {

namespace {

bool decodeUtf8(QByteArrayView bytes, QString& out) {
    // Stateless makes a sequence cut off at the end of a line an error instead of input awaiting
    // more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

std::vector<QString> NowPlayingLineAccumulator::append(QByteArrayView bytes, qsizetype limit) {
    std::vector<QString> lines;
    std::lock_guard lock(mutex_);
    buffer_.append(bytes);
    qsizetype start = 0;
    for (;;) {
        const qsizetype feed = buffer_.indexOf('\n', start);
        if (feed < 0) {
            break;
        }
        QString line;
        if (decodeUtf8(QByteArrayView(buffer_).sliced(start, feed - start), line)) {
            lines.push_back(std::move(line));
        }
        start = feed + 1;
    }
    buffer_.remove(0, start);
    // Checked after the finished lines are taken out, so only the unfinished tail counts; a tail
    // of exactly `limit` bytes is kept.
    if (buffer_.size() > limit) {
        buffer_.clear();
        buffer_.squeeze();
    }
    return lines;
}

qsizetype NowPlayingLineAccumulator::pendingBytes() const {
    std::lock_guard lock(mutex_);
    return buffer_.size();
}

} // namespace kestrevane
