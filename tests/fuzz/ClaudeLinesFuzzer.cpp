// Claude Code log bytes through the line scanner into the line accounting, in chunks whose size
// the input chooses, as a read of a log would deliver them.
#include "FuzzSupport.h"

#include "ai/AICalendar.h"
#include "ai/JsonlLineScanner.h"
#include "ai/claude/ClaudeLineParser.h"
#include "core/Date.h"

#include <cstdint>

using namespace kestrevane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (fuzzsupport::silenceLog(), true);
    static ClaudeParseCtx ctx(Date::fromSecondsSinceReference(762523200), AICalendar{}, 8000000);
    (void)ready;
    if (size == 0) {
        return 0;
    }
    // The first byte picks the chunk size and whether the prefilter window applies.
    const std::size_t chunk = 1 + (data[0] & 0x3f) * 7;
    const bool windowed = (data[0] & 0x40) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    JsonlLineFilter filter{{std::string(kClaudeLineNeedle)}, windowed ? std::optional<std::size_t>(64) : std::nullopt};
    filter.maxLineBytes = 4096;
    ClaudeFileAgg record;
    ClaudeSeenIDs seen;
    const auto body = [&](std::string_view line) { parseClaudeLine(line, record, seen, ctx); };
    JsonlWalkState state = JsonlWalkState::startingAt(0, (data[0] & 0x80) != 0);
    std::uint64_t offset = 0;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        const std::string_view piece = bytes.substr(at, chunk);
        forEachJSONLLine(piece, offset, state, filter, body);
        offset += piece.size();
    }
    state.deliverFinalLine(filter, body);
    if (state.committedOffset > offset || state.resumeOffset(offset) > offset) {
        __builtin_trap();  // a resume point past the data read
    }
    return 0;
}
