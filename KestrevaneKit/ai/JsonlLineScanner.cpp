#include "ai/JsonlLineScanner.h"

#include <algorithm>
#include <cstring>

namespace kestrevane {

bool bytesContainNeedle(std::string_view needle, std::string_view bytes) {
    if (needle.empty()) {
        return true;
    }
    if (bytes.size() < needle.size()) {
        return false;
    }
    return ::memmem(bytes.data(), bytes.size(), needle.data(), needle.size()) != nullptr;
}

bool bytesContainAnyNeedle(std::string_view bytes, const std::vector<std::string>& needles) {
    for (const std::string& needle : needles) {
        if (bytesContainNeedle(needle, bytes)) {
            return true;
        }
    }
    return false;
}

bool lineMatchesAnyNeedle(std::string_view line, const std::vector<std::string>& needles,
                          std::optional<std::size_t> window) {
    if (needles.empty()) {
        return true;
    }
    if (window) {
        line = line.substr(0, std::min(*window, line.size()));
    }
    return bytesContainAnyNeedle(line, needles);
}

namespace {

// How much of a line start is searched for the needles: the window, or without one the
// needleless-line limit, so that a line is judged alike whether or not it crossed a chunk.
std::size_t searchedPrefix(const JsonlLineFilter& filter) { return filter.window.value_or(filter.needlelessLineBytes); }

void clearCarry(JsonlWalkState& state) {
    state.carry.clear();
    state.carrySearched = 0;
    state.carryHoldsNeedle = false;
}

void abandonLine(JsonlWalkState& state) {
    state.dropNextLine = false;
    state.skipRestOfLine = true;
    clearCarry(state);
    // Give the memory of a huge abandoned line back instead of keeping it for the next one.
    if (state.carry.capacity() > 4 * kJsonlChunkBytes) {
        std::string().swap(state.carry);
    }
}

} // namespace

void forEachJSONLLine(std::string_view chunk, std::uint64_t chunkStart, JsonlWalkState& state,
                      const JsonlLineFilter& filter, const std::function<void(std::string_view)>& body) {
    const char* const base = chunk.data();
    const std::size_t length = chunk.size();
    std::size_t pos = 0;
    while (pos < length) {
        const void* hit = std::memchr(base + pos, '\n', length - pos);
        if (hit != nullptr) {
            const std::size_t i = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
            if (state.skipRestOfLine) {
                state.skipRestOfLine = false;
            } else {
                std::string_view line(base + pos, i - pos);
                if (!state.carry.empty()) {
                    state.carry.append(line);
                    line = state.carry;
                }
                if (state.dropNextLine) {
                    state.dropNextLine = false;
                } else if (line.size() <= filter.maxLineBytes &&
                           lineMatchesAnyNeedle(line, filter.needles, searchedPrefix(filter))) {
                    body(line);
                }
                clearCarry(state);
            }
            state.committedOffset = chunkStart + i + 1;
            pos = i + 1;
            continue;
        }
        // No newline in the rest of the chunk.
        if (!state.skipRestOfLine) {
            state.carry.append(base + pos, length - pos);
            if (state.carry.size() > filter.maxLineBytes) {
                abandonLine(state);
            } else if (!filter.window && !filter.needles.empty() && !state.carryHoldsNeedle) {
                // Search only the new bytes within the limit (with room for a needle that
                // straddles the seam).
                std::size_t overlap = 0;
                for (const std::string& needle : filter.needles) {
                    overlap = std::max(overlap, needle.size());
                }
                const std::size_t from = state.carrySearched > overlap ? state.carrySearched - overlap : 0;
                const std::size_t end = std::min(state.carry.size(), filter.needlelessLineBytes);
                state.carryHoldsNeedle =
                    bytesContainAnyNeedle(std::string_view(state.carry).substr(from, end - from), filter.needles);
                state.carrySearched = end;
                if (!state.carryHoldsNeedle && state.carry.size() >= filter.needlelessLineBytes) {
                    abandonLine(state);
                }
            } else if (filter.window && state.carry.size() >= *filter.window) {
                const std::size_t n = *filter.window;
                if (state.dropNextLine) {
                    abandonLine(state);
                } else if (!filter.needles.empty() &&
                           !bytesContainAnyNeedle(std::string_view(state.carry).substr(0, n), filter.needles)) {
                    abandonLine(state);
                }
            }
        }
        break;
    }
}

bool JsonlWalkState::deliverFinalLine(const JsonlLineFilter& filter,
                                      const std::function<void(std::string_view)>& body) {
    if (carry.empty() || skipRestOfLine || dropNextLine || carry.size() > filter.maxLineBytes ||
        !lineMatchesAnyNeedle(carry, filter.needles, searchedPrefix(filter))) {
        return false;
    }
    body(carry);
    carry.clear();
    carrySearched = 0;
    carryHoldsNeedle = false;
    return true;
}

} // namespace kestrevane
