// Codex rollout bytes, one line at a time, through the line decoder (both ways the readers ask)
// and the cost ledger's line handling.
#include "FuzzSupport.h"

#include "ai/codex/CodexCostLedger.h"
#include "ai/codex/CodexLineDecoder.h"
#include "core/Date.h"

#include <cstdint>
#include <string_view>

using namespace kestrevane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    static CodexLineDecoder decoder;
    (void)ready;
    const Date now = Date::fromSecondsSinceReference(787406400);  // 2025-12-14 12:00 UTC
    CodexCostLedger::FileCache file = CodexCostLedger::FileCache::fresh(7);
    CodexCostLedger::LineContext context{now.adding(-30 * 86400), 64, now, &decoder};
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    while (pos <= bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        const std::string_view line = bytes.substr(pos, end - pos);
        (void)decoder.decode(line, CodexLineDecoder::Wants{false, true});
        (void)decoder.decode(line, CodexLineDecoder::Wants{true, false});
        CodexCostLedger::handleLine(line, file, context);
        pos = end + 1;
    }
    if (file.entries.size() > 64) {
        __builtin_trap();  // more entries than the room it was given
    }
    return 0;
}
