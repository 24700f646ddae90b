#include "ai/JsonlLineScanner.h"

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

void abandonLine(JsonlWalkState& state) {
    state.dropNextLine = false;
    state.skipRestOfLine = true;
    state.carry.clear();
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
                           lineMatchesAnyNeedle(line, filter.needles, filter.window)) {
                    body(line);
                }
                state.carry.clear();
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
        !lineMatchesAnyNeedle(carry, filter.needles, filter.window)) {
        return false;
    }
    body(carry);
    carry.clear();
    return true;
}

} // namespace kestrevane
