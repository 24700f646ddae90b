#pragma once
// Turns one rollout line into a decoded event for the event and rate-limit readers.
#include "ai/codex/CodexLimitWindow.h"
#include "ai/codex/CodexLineDecoder.h"
#include "ai/codex/CodexTokenEvent.h"
#include "core/AITokenBreakdown.h"

#include <optional>
#include <string_view>

namespace kestrevane::codex {

// A turn context with a string "model" gives a model event; an event_msg whose payload "type" is
// "token_count" always gives a token event (possibly with nothing in it). Anything else, and a
// line that is not a JSON object or whose "payload" is no object, gives nothing.
std::optional<CodexEvent> parseEventLine(std::string_view line, CodexLineDecoder& decoder);

// The breakdown of a usage object: all of "input_tokens", "cached_input_tokens" and
// "output_tokens" must be numbers; input is input − cached (0 when negative).
std::optional<AITokenBreakdown> parseTokenUsage(const CodexUsageFields& usage);

// A window object (even an empty one) gives a window; anything else none.
std::optional<CodexLimitWindow> limitWindow(const CodexWindowFields& window);

} // namespace kestrevane::codex
