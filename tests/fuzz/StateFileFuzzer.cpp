// state.json bytes through the JSON reader and the snapshot decoder; a decoded snapshot must
// survive a write and a second read unchanged.
#include "FuzzSupport.h"

#include "core/JsonValues.h"
#include "core/StateSnapshot.h"

#include <cstdint>

using namespace kestrevane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    (void)ready;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<Json> parsed = json::parse(bytes);
    if (!parsed) {
        return 0;
    }
    const std::optional<StateSnapshot> snapshot = StateSnapshot::fromJson(*parsed);
    if (!snapshot) {
        return 0;
    }
    const QByteArray written = json::dumpCompact(snapshot->toJson());
    const std::optional<Json> reparsed = json::parse(written);
    if (!reparsed) {
        __builtin_trap();  // the writer produced bytes its own reader refuses
    }
    const std::optional<StateSnapshot> again = StateSnapshot::fromJson(*reparsed);
    if (!again || json::dumpCompact(again->toJson()) != written) {
        __builtin_trap();  // a saved state reads back differently
    }
    if (json::firstLoss(*reparsed, again->toJson())) {
        __builtin_trap();  // a saved state would be taken for one whose values had to be replaced
    }
    return 0;
}
