// history.json bytes through the strict decoder and the alignment; a decoded history must survive
// the encoder and a second decode unchanged.
#include "FuzzSupport.h"

#include "history/HistoryFile.h"

#include <cstdint>

using namespace kestrevane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    (void)ready;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    HistoryDecoded decoded = decodeHistoryFile(bytes);
    if (!decoded.value) {
        if (decoded.error.isEmpty()) {
            __builtin_trap();  // a rejection always says why
        }
        return 0;
    }
    HistoryPersisted record = *decoded.value;
    alignHistorySeries(record.day);
    alignHistorySeries(record.week);
    record.closedCleanly = record.closedCleanly.value_or(false);
    const HistoryEncoded encoded = encodeHistoryFile(record);
    if (!encoded.bytes) {
        __builtin_trap();  // everything the decoder accepts is finite and writable
    }
    const HistoryDecoded again = decodeHistoryFile(*encoded.bytes);
    if (!again.value || !(*again.value == record)) {
        __builtin_trap();  // a saved history reads back differently
    }
    return 0;
}
