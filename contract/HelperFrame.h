#pragma once
// Framing of the helper's socket: a 4-byte big-endian length followed by one JSON message.
#include <QByteArray>
#include <QIODevice>
#include <cstdint>

namespace kestrevane {

struct HelperFrame {
    // Largest request body the helper reads.
    static constexpr qint64 requestLimit = 64 * 1024;
    static constexpr qint64 headerSize = 4;

    enum class Status {
        incomplete,  // not all of the next frame has arrived yet
        complete,    // `payload` holds the next frame's body
        oversized,   // the announced length exceeds the limit
    };

    struct Next {
        Status status = Status::incomplete;
        QByteArray payload;
        quint32 announcedLength = 0;
    };

    // The header and `payload`.
    static QByteArray wrap(const QByteArray& payload);

    // Takes the next complete frame from `device` (reading nothing while it is incomplete, and
    // nothing at all when it is oversized).
    static Next take(QIODevice& device, qint64 limit);
};

} // namespace kestrevane
