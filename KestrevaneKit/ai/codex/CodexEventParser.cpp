/*
 * Sorts one log line into a model event or a token event, or drops it. The caller's decoder splits
 * the line into fields, parseEventLine picks the case by the line's type, and limitWindow and
 * parseTokenUsage convert the nested objects. Texts are copied into QStrings, so an event does not
 * depend on the line's buffer.
 */
#include "ai/codex/CodexEventParser.h"

#include "ai/RFC3339.h"

namespace kestrevane::codex {

namespace {

std::optional<QString> text(std::optional<std::string_view> value) {
    if (!value) {
        return std::nullopt;
    }
    return QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()));
}

} // namespace

std::optional<AITokenBreakdown> parseTokenUsage(const CodexUsageFields& usage) {
    // One missing count voids the whole breakdown, so a partial object is never taken for zero
    // usage.
    if (!usage.isObject || !usage.input || !usage.cached || !usage.output) {
        return std::nullopt;
    }
    const double input = *usage.input;
    const double cached = *usage.cached;
    AITokenBreakdown breakdown;
    // The cached tokens are part of input and are split off here so that they are not counted
    // twice: input 1200 with cached 1000 gives input 200 and cacheRead 1000. With input 100 and
    // cached 300, input becomes 0 while cacheRead stays 300.
    breakdown.input = input - cached >= 0 ? input - cached : 0;
    breakdown.output = *usage.output;
    breakdown.cacheWrite = 0;
    breakdown.cacheRead = cached;
    return breakdown;
}

std::optional<CodexLimitWindow> limitWindow(const CodexWindowFields& window) {
    if (!window.isObject) {
        return std::nullopt;
    }
    CodexLimitWindow result;
    result.usedPercent = CodexValues::number(window.usedPercent);
    result.windowMinutes = CodexValues::integer(window.windowMinutes);
    result.resetsAt = CodexValues::unixTime(window.resetsAt);
    return result;
}

std::optional<CodexEvent> parseEventLine(std::string_view line, CodexLineDecoder& decoder) {
    const std::optional<CodexDecodedLine> decoded = decoder.decode(line, CodexLineDecoder::Wants{false, true});
    if (!decoded || !decoded->payloadIsObject || !decoded->type) {
        return std::nullopt;
    }
    if (*decoded->type == "turn_context") {
        if (!decoded->model) {
            return std::nullopt;
        }
        CodexEvent event;
        event.model = text(decoded->model);
        return event;
    }
    if (*decoded->type != "event_msg" || !decoded->payloadType || *decoded->payloadType != "token_count") {
        return std::nullopt;
    }
    CodexTokenEvent usage;
    if (decoded->timestamp) {
        usage.timestamp = parseRFC3339(*decoded->timestamp);
    }
    // Limits and usage are filled independently, so an event may carry either one without the
    // other.
    if (decoded->rateLimitsIsObject) {
        usage.planType = text(decoded->planType);
        usage.limitID = text(decoded->limitId);
        usage.primary = limitWindow(decoded->primary);
        usage.secondary = limitWindow(decoded->secondary);
    }
    if (decoded->infoIsObject) {
        if (decoded->totalUsage.isObject) {
            // Set by the presence of the object alone, so a total without usable numbers still
            // differs from no total at all.
            usage.hasCumulative = true;
            usage.cumulativeTotal = CodexValues::number(decoded->totalUsage.total);
            usage.cumulativeInput = CodexValues::number(decoded->totalUsage.input);
            usage.cumulativeCached = CodexValues::number(decoded->totalUsage.cached);
        }
        if (decoded->lastUsage.isObject) {
            usage.lastTotal = CodexValues::number(decoded->lastUsage.total);
            // May be absent while lastTotal is set, since the breakdown needs its three counts and
            // the total does not.
            usage.lastBreakdown = parseTokenUsage(decoded->lastUsage);
        }
    }
    CodexEvent event;
    event.usage = usage;
    return event;
}

} // namespace kestrevane::codex
