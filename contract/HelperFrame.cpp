/*
 * Puts a length header in front of a message and takes it off again on the receiving side. The
 * reader only peeks at the header until the whole frame is there, so it can be called again on the
 * same device as more bytes arrive.
 */
#include "contract/HelperFrame.h"

namespace kestrevane {

QByteArray HelperFrame::wrap(const QByteArray& payload) {
    const auto length = quint32(payload.size());
    QByteArray frame;
    frame.reserve(headerSize + payload.size());
    // Highest byte first: a payload of 300 bytes gets the header 00 00 01 2C.
    frame.append(char((length >> 24) & 0xFF));
    frame.append(char((length >> 16) & 0xFF));
    frame.append(char((length >> 8) & 0xFF));
    frame.append(char(length & 0xFF));
    frame.append(payload);
    return frame;
}

HelperFrame::Next HelperFrame::take(QIODevice& device, qint64 limit) {
    Next next;
    if (device.bytesAvailable() < headerSize) {
        return next;
    }
    const QByteArray header = device.peek(headerSize);
    if (header.size() < headerSize) {
        return next;
    }
    // Goes through quint8 first, because a signed char of 0x80 or more would sign-extend and spoil
    // the higher bytes.
    const auto byte = [&](int i) { return quint32(quint8(header[i])); };
    next.announcedLength = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
    // Tested before waiting for the body, so an oversized frame is reported as soon as its header
    // is in. A length equal to the limit still passes.
    if (qint64(next.announcedLength) > limit) {
        next.status = Status::oversized;
        return next;
    }
    if (device.bytesAvailable() < headerSize + qint64(next.announcedLength)) {
        return next;
    }
    device.skip(headerSize);
    next.payload = device.read(qint64(next.announcedLength));
    next.status = Status::complete;
    return next;
}

} // namespace kestrevane
