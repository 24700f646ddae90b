// battery-history.json bytes through the decoder and the merge; what the merge keeps must write
// and read back unchanged, and anything decoded must write bytes its own reader takes.
#include "FuzzSupport.h"

#include "history/BatteryHistoryArchive.h"

#include <cstdint>

using namespace kestrevane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    (void)ready;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<BatteryHistoryArchive> decoded = BatteryHistoryArchive::decode(bytes);
    if (!decoded) {
        return 0;
    }
    if (!BatteryHistoryArchive::decode(decoded->encode())) {
        __builtin_trap();  // the writer produced bytes its own reader refuses
    }
    const BatteryHistoryArchive kept = BatteryHistoryArchive::merged(*decoded, {});
    const std::optional<BatteryHistoryArchive> again = BatteryHistoryArchive::decode(kept.encode());
    if (!again || !(*again == kept)) {
        __builtin_trap();  // a saved history reads back differently
    }
    return 0;
}
