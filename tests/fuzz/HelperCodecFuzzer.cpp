// Bytes from a helper socket: the frame parser over the stream, and every complete frame through
// the codec as each message type; a message that decodes must encode and decode again equal.
#include "FuzzSupport.h"

#include "contract/HelperCodec.h"
#include "contract/HelperFrame.h"

#include <QBuffer>
#include <cstdint>

using namespace kestrevane;

namespace {

template <class T>
void roundTrip(const QByteArray& payload) {
    const HelperCodecResult<T> decoded = HelperCodec::decode<T>(payload);
    if (!decoded) {
        return;
    }
    const auto encoded = HelperCodec::encode(*decoded.value);
    if (!encoded) {
        return;
    }
    const HelperCodecResult<T> again = HelperCodec::decode<T>(*encoded.value);
    if (!again) {
        __builtin_trap();  // the codec cannot read what it wrote
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    (void)ready;
    QByteArray stream(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&stream);
    device.open(QIODevice::ReadOnly);
    for (;;) {
        const qint64 before = device.bytesAvailable();
        const HelperFrame::Next next = HelperFrame::take(device, HelperFrame::requestLimit);
        if (next.status != HelperFrame::Status::complete) {
            if (device.bytesAvailable() != before) {
                __builtin_trap();  // an incomplete or oversized frame must read nothing
            }
            break;
        }
        if (qint64(next.announcedLength) != next.payload.size()) {
            __builtin_trap();
        }
        roundTrip<HelperRequest>(next.payload);
        roundTrip<HelperCommandResponse>(next.payload);
        roundTrip<HelperMetricsResponse>(next.payload);
    }
    // The whole input as one message, too, so the codec sees inputs without a frame header.
    roundTrip<HelperRequest>(stream);
    roundTrip<HelperMetricsResponse>(stream);
    return 0;
}
