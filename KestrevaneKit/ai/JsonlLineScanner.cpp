#include "ai/JsonlLineScanner.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KESTREVANE_NEEDLE_AVX2 1
#include <immintrin.h>
#endif

namespace kestrevane {

namespace {

// How common a byte is in log text: letters, digits and spaces fill tool output; quotes,
// underscores and other punctuation are far rarer.
int commonness(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || c == ' ') {
        return 2;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return 1;
    }
    return 0;
}

// Where in `needle` its rarest byte is (the first of the rarest kind).
std::size_t anchorIndex(std::string_view needle) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < needle.size(); ++i) {
        if (commonness(static_cast<unsigned char>(needle[i])) < commonness(static_cast<unsigned char>(needle[best]))) {
            best = i;
        }
    }
    return best;
}

// No place: the needle does not occur.
constexpr std::size_t kNoPlace = std::string_view::npos;

// The place in `bytes` of `hit` (a result of memmem), or kNoPlace for none.
std::size_t placeIn(std::string_view bytes, const void* hit) {
    return hit == nullptr ? kNoPlace : static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data());
}

#if defined(KESTREVANE_NEEDLE_AVX2)
bool processorHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}

// The search for needles of three bytes or more on processors with AVX2: it looks for the
// needle's first, middle and last bytes at their distances from each other, 32 places at a time,
// and compares the whole needle only where all three are in place. Three bytes together are rare
// even in text dense in each of them (the quotes of JSON, the letters of prose), so the text is
// passed over at a few instructions per 32 bytes. Should candidates turn out to be common in
// `bytes`, the rest is handed to memmem, whose cost does not depend on the text.
__attribute__((target("avx2"))) std::size_t findNeedleAvx2(std::string_view needle, std::string_view bytes) {
    const std::size_t size = needle.size();
    const std::size_t middle = size / 2;
    const std::size_t last = size - 1;
    const char* const start = bytes.data();
    const std::size_t length = bytes.size();
    if (length < size) {
        return kNoPlace;
    }
    std::size_t candidates = 0;
    const std::size_t candidateLimit = 16 + length / 32;
    const __m256i firstBytes = _mm256_set1_epi8(needle[0]);
    const __m256i middleBytes = _mm256_set1_epi8(needle[middle]);
    const __m256i lastBytes = _mm256_set1_epi8(needle[last]);
    std::size_t place = 0;
    for (; place + 32 + last <= length; place += 32) {  // 32 places whose bytes all lie inside
        const __m256i atFirst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(start + place));
        const __m256i atMiddle = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(start + place + middle));
        const __m256i atLast = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(start + place + last));
        const __m256i hits = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(atFirst, firstBytes), _mm256_cmpeq_epi8(atMiddle, middleBytes)),
            _mm256_cmpeq_epi8(atLast, lastBytes));
        for (auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hits)); mask != 0; mask &= mask - 1) {
            const std::size_t at = place + static_cast<std::size_t>(std::countr_zero(mask));
            if (std::memcmp(start + at, needle.data(), size) == 0) {
                return at;
            }
            if (++candidates > candidateLimit) {
                return placeIn(bytes, ::memmem(start + at + 1, length - at - 1, needle.data(), size));
            }
        }
    }
    for (; place + size <= length; ++place) {  // the last places, one by one
        if (start[place] == needle[0] && std::memcmp(start + place, needle.data(), size) == 0) {
            return place;
        }
    }
    return kNoPlace;
}
#endif

// The search looks for the needle's rarest byte and the byte next to it together, sixteen places
// at a time, and compares the whole needle only where both are in place; a stretch without the
// rarest byte is passed over with memchr, which runs at memory speed on log text. So text dense
// in that byte (the quotes of JSON) costs no call per occurrence. Should the pair turn out to be
// common in `bytes`, the rest is handed to memmem, whose cost does not depend on the text.
// `anchor` is anchorIndex(needle). Returns the place of the first occurrence, or kNoPlace.
std::size_t findNeedleAnchoredAt(std::string_view needle, std::size_t anchor, std::string_view bytes) {
    if (needle.empty()) {
        return 0;
    }
    if (bytes.size() < needle.size()) {
        return kNoPlace;
    }
#if defined(KESTREVANE_NEEDLE_AVX2)
    // A needle whose rarest byte is a quote, of which JSON is full, goes to the search of three
    // bytes together; a rarer one (the underscore of a marker) is found faster by jumping to it.
    if (needle.size() >= 3 && needle[anchor] == '"' && processorHasAvx2()) {
        return findNeedleAvx2(needle, bytes);
    }
#endif
    const std::size_t size = needle.size();
    const char* const start = bytes.data();
    const std::size_t last = bytes.size() - size;  // the last place where the needle can start
    std::size_t candidates = 0;
    const std::size_t candidateLimit = 16 + bytes.size() / 32;
    // Compares the needle at `place`; true once the answer is known (found, or settled by memmem).
    std::size_t found = kNoPlace;
    const auto settles = [&](std::size_t place) {
        if (std::memcmp(start + place, needle.data(), size) == 0) {
            found = place;
            return true;
        }
        if (++candidates > candidateLimit) {
            const char* const from = start + place + 1;
            found = placeIn(bytes, ::memmem(from, static_cast<std::size_t>(start + bytes.size() - from), needle.data(), size));
            return true;
        }
        return false;
    };
    std::size_t place = 0;  // every place before this one is ruled out
#if defined(__SSE2__)
    if (size >= 2) {
        const std::size_t partner = anchor + 1 < size ? anchor + 1 : anchor - 1;
        const __m128i anchorBytes = _mm_set1_epi8(needle[anchor]);
        const __m128i partnerBytes = _mm_set1_epi8(needle[partner]);
        while (place + 15 <= last) {  // sixteen places, whose bytes all lie inside `bytes`
            const __m128i atAnchor = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + place + anchor));
            auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(atAnchor, anchorBytes)));
            if (hits == 0) {
                if (place + 16 > last) {
                    return kNoPlace;
                }
                const char* const from = start + place + 16 + anchor;
                const void* next = std::memchr(from, needle[anchor], last - place - 15);
                if (next == nullptr) {
                    return kNoPlace;
                }
                place = static_cast<std::size_t>(static_cast<const char*>(next) - start) - anchor;
                continue;
            }
            const __m128i atPartner = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + place + partner));
            hits &= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(atPartner, partnerBytes)));
            for (; hits != 0; hits &= hits - 1) {
                if (settles(place + static_cast<std::size_t>(std::countr_zero(hits)))) {
                    return found;
                }
            }
            place += 16;
        }
    }
#endif
    // The places left (all of them without SSE2): jump from one rarest byte to the next.
    const char* p = start + place + anchor;
    const char* const lastAnchor = start + last + anchor;
    while (p <= lastAnchor) {
        p = static_cast<const char*>(std::memchr(p, needle[anchor], static_cast<std::size_t>(lastAnchor - p) + 1));
        if (p == nullptr) {
            return kNoPlace;
        }
        if (settles(static_cast<std::size_t>(p - anchor - start))) {
            return found;
        }
        ++p;
    }
    return kNoPlace;
}

// Whether `needle` occurs in `bytes` (`anchor` is anchorIndex(needle)).
bool containsNeedleAnchoredAt(std::string_view needle, std::size_t anchor, std::string_view bytes) {
    return findNeedleAnchoredAt(needle, anchor, bytes) != kNoPlace;
}

} // namespace

bool bytesContainNeedle(std::string_view needle, std::string_view bytes) {
    return containsNeedleAnchoredAt(needle, anchorIndex(needle), bytes);
}

bool bytesContainAnyNeedle(std::string_view bytes, const std::vector<std::string>& needles) {
    for (const std::string& needle : needles) {
        if (bytesContainNeedle(needle, bytes)) {
            return true;
        }
    }
    return false;
}

JsonlNeedles::JsonlNeedles(std::vector<std::string> needles) : texts_(std::move(needles)) {
    anchors_.reserve(texts_.size());
    for (const std::string& needle : texts_) {
        anchors_.push_back(anchorIndex(needle));
        longest_ = std::max(longest_, needle.size());
    }
    sharedAnchor_ = texts_.size() > 1;
    for (std::size_t i = 0; i < texts_.size() && sharedAnchor_; ++i) {
        sharedAnchor_ = !texts_[i].empty() && texts_[i][anchors_[i]] == texts_[0][anchors_[0]] &&
                        commonness(static_cast<unsigned char>(texts_[i][anchors_[i]])) == 0;
    }
}

bool JsonlNeedles::anyAtSharedAnchor(std::string_view bytes) const {
    const char anchor = texts_[0][anchors_[0]];
    const char* const start = bytes.data();
    const char* const end = start + bytes.size();
    for (const char* p = start; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, anchor, static_cast<std::size_t>(end - p)));
        if (p == nullptr) {
            return false;
        }
        const auto at = static_cast<std::size_t>(p - start);
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            const std::string& needle = texts_[i];
            if (at >= anchors_[i] && at - anchors_[i] + needle.size() <= bytes.size() &&
                std::memcmp(start + at - anchors_[i], needle.data(), needle.size()) == 0) {
                return true;
            }
        }
    }
    return false;
}

std::size_t JsonlNeedles::firstIn(std::string_view bytes) const {
    std::size_t first = kNoPlace;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        // Only an occurrence that starts before the first one found so far can come first.
        const std::size_t reach = first == kNoPlace ? bytes.size() : std::min(bytes.size(), first + texts_[i].size());
        first = std::min(first, findNeedleAnchoredAt(texts_[i], anchors_[i], bytes.substr(0, reach)));
    }
    return first;
}

bool JsonlNeedles::anyIn(std::string_view bytes) const {
    if (sharedAnchor_) {
        return anyAtSharedAnchor(bytes);
    }
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        if (containsNeedleAnchoredAt(texts_[i], anchors_[i], bytes)) {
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

// lineMatchesAnyNeedle with the filter's needles over its searched prefix.
bool lineMatchesFilter(std::string_view line, const JsonlLineFilter& filter) {
    return filter.needles.empty() || filter.needles.anyIn(line.substr(0, std::min(searchedPrefix(filter), line.size())));
}

// Without a window: whether a needle lies in the first needlelessLineBytes of `line` when its
// first `searched` bytes (at most that many, and at most the line) are known to hold none; the
// search starts early enough to find a needle that straddles that seam.
bool containsNeedleFrom(std::string_view line, std::size_t searched, const JsonlLineFilter& filter) {
    const std::size_t overlap = filter.needles.longest();
    const std::size_t from = searched > overlap ? searched - overlap : 0;
    const std::size_t end = std::min(line.size(), filter.needlelessLineBytes);
    return filter.needles.anyIn(line.substr(from, end - from));
}

void clearCarry(JsonlWalkState& state) {
    state.carry.clear();
    state.carrySearched = 0;
    state.carryHoldsNeedle = false;
    state.compacted = false;
    state.lineBytes = 0;
    state.compactor.reset();
}

void abandonLine(JsonlWalkState& state) {
    state.dropNextLine = false;
    state.skipRestOfLine = true;
    clearCarry(state);
    // Give the memory of a huge abandoned line back instead of keeping it for the next one.
    if (state.carry.capacity() > kJsonlCompactedLineBytes) {
        std::string().swap(state.carry);
    }
}

// From here on the carry holds the line compacted; `raw` is the line as read so far (it may be
// the carry itself).
void startCompacting(JsonlWalkState& state, std::string_view raw) {
    std::string owned;
    if (raw.data() == state.carry.data()) {
        owned.swap(state.carry);  // the raw bytes go once they are compacted
        raw = owned;
    }
    state.carry.clear();
    state.compacted = true;
    state.lineBytes = raw.size();
    state.compactor.reset();
    state.compactor.append(raw, state.carry);
}

// The length of the buffered line as read.
std::uint64_t bufferedLineBytes(const JsonlWalkState& state) {
    return state.compacted ? state.lineBytes : state.carry.size();
}

void appendToCarry(JsonlWalkState& state, std::string_view bytes) {
    if (state.compacted) {
        state.lineBytes += bytes.size();
        state.compactor.append(bytes, state.carry);
    } else {
        state.carry.append(bytes);
    }
}

// An unfinished line that stays buffered: whether it is still wanted is known (a needle was found
// in its searched start, or it needs none).
bool wantedSoFar(const JsonlWalkState& state, const JsonlLineFilter& filter) {
    if (filter.needles.empty()) {
        return true;
    }
    return filter.window ? state.carry.size() >= *filter.window : state.carryHoldsNeedle;
}

// The buffered line, with kJsonlLinePadding bytes of spare capacity after it.
std::string_view paddedCarry(JsonlWalkState& state) {
    if (state.carry.capacity() - state.carry.size() < kJsonlLinePadding) {
        state.carry.reserve(state.carry.size() + kJsonlLinePadding);
    }
    return state.carry;
}

// The last piece of an unfinished line has arrived: the whole line to judge, compacted when it is
// long. `wanted` says whether it holds a needle where one is looked for.
// `needleKnown`: nothing is buffered and the piece is known to hold a needle in its searched start.
std::string_view finishLine(JsonlWalkState& state, std::string_view piece, const JsonlLineFilter& filter,
                            std::uint64_t& length, bool& wanted, bool needleKnown = false) {
    if (state.compacted) {
        appendToCarry(state, piece);
        length = state.lineBytes;
        wanted = true;  // settled before it was compacted
        return paddedCarry(state);
    }
    std::string_view line = piece;
    if (state.carry.empty()) {
        wanted = needleKnown || lineMatchesFilter(line, filter);
    } else {
        state.carry.reserve(state.carry.size() + piece.size() + kJsonlLinePadding);
        state.carry.append(piece);
        line = state.carry;
        if (!filter.window && !filter.needles.empty()) {
            // The carry was searched as it grew: search only what it did not cover.
            wanted = state.carryHoldsNeedle || containsNeedleFrom(line, state.carrySearched, filter);
        } else {
            wanted = lineMatchesFilter(line, filter);
        }
    }
    length = line.size();
    if (wanted && length > filter.compactedLineBytes && length <= filter.maxLineBytes && !state.dropNextLine) {
        startCompacting(state, line);
        return paddedCarry(state);
    }
    return line.data() == state.carry.data() ? paddedCarry(state) : line;
}

} // namespace

void forEachJSONLLine(std::string_view chunk, std::uint64_t chunkStart, JsonlWalkState& state,
                      const JsonlLineFilter& filter, const std::function<void(std::string_view)>& body) {
    const char* const base = chunk.data();
    const std::size_t length = chunk.size();
    // Without a window, a line without the needle is never delivered, so such lines are passed
    // over together: the rest of the chunk is searched for the next needle once, and every line
    // that ends before it is consumed without being looked at on its own. The line found that way
    // is then known to be wanted when the needle lies well within its searched start, and its end
    // is looked for from the needle on. (With one needle only: the search for several would
    // start over after each line for those that occur later, if at all.)
    const bool passesOverNeedlelessLines = filter.needles.count() == 1 && !filter.window;
    std::size_t pos = 0;
    while (pos < length) {
        std::size_t needleEnd = 0;  // when not 0: a needle of the line at `pos` ends by here
        std::size_t newlineFrom = 0;  // the line at `pos` has no newline before this
        if (passesOverNeedlelessLines && state.carry.empty() && !state.skipRestOfLine && !state.dropNextLine) {
            const std::size_t from = pos;
            const std::size_t next = filter.needles.firstIn(std::string_view(base + from, length - from));
            const std::size_t searched = next == std::string_view::npos ? length - from : next;
            if (const void* newline = ::memrchr(base + from, '\n', searched)) {
                const std::size_t i = static_cast<std::size_t>(static_cast<const char*>(newline) - base);
                state.committedOffset = chunkStart + i + 1;
                pos = i + 1;
                if (pos == length) {
                    break;
                }
            }
            if (next != std::string_view::npos) {
                newlineFrom = from + next;
                needleEnd = from + next + filter.needles.longest();
            }
        }
        newlineFrom = std::max(newlineFrom, pos);
        const void* hit = std::memchr(base + newlineFrom, '\n', length - newlineFrom);
        if (hit != nullptr) {
            const std::size_t i = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
            if (state.skipRestOfLine) {
                state.skipRestOfLine = false;
            } else {
                std::uint64_t lineBytes = 0;
                bool wanted = false;
                const bool needleKnown = needleEnd != 0 && needleEnd <= i && needleEnd - pos <= searchedPrefix(filter);
                const std::string_view line =
                    finishLine(state, std::string_view(base + pos, i - pos), filter, lineBytes, wanted, needleKnown);
                if (state.dropNextLine) {
                    state.dropNextLine = false;
                } else if (wanted && lineBytes <= filter.maxLineBytes && line.size() <= filter.compactedLineBytes) {
                    body(line);
                }
                clearCarry(state);
            }
            state.committedOffset = chunkStart + i + 1;
            pos = i + 1;
            continue;
        }
        // No newline in the rest of the chunk.
        if (state.skipRestOfLine) {
            break;
        }
        if (state.dropNextLine) {
            abandonLine(state);  // nothing of it is delivered: skip it unbuffered
            break;
        }
        if (state.carry.empty()) {
            const std::string_view rest(base + pos, length - pos);
            if (filter.window && !filter.needles.empty() && rest.size() >= *filter.window &&
                !filter.needles.anyIn(rest.substr(0, *filter.window))) {
                abandonLine(state);  // judged by its window already: skip it unbuffered
                break;
            }
            if (state.leaveTailAfter && chunkStart + pos > *state.leaveTailAfter) {
                state.tailLeft = true;  // read again whole from committedOffset
                break;
            }
        }
        appendToCarry(state, std::string_view(base + pos, length - pos));
        if (bufferedLineBytes(state) > filter.maxLineBytes) {
            abandonLine(state);
            break;
        }
        if (state.compacted) {
            if (state.carry.size() > filter.compactedLineBytes) {
                abandonLine(state);
            }
            break;
        }
        if (!filter.window && !filter.needles.empty() && !state.carryHoldsNeedle) {
            state.carryHoldsNeedle = containsNeedleFrom(state.carry, state.carrySearched, filter);
            state.carrySearched = std::min(state.carry.size(), filter.needlelessLineBytes);
            if (!state.carryHoldsNeedle && state.carry.size() >= filter.needlelessLineBytes) {
                abandonLine(state);
                break;
            }
        } else if (filter.window && state.carry.size() >= *filter.window && !filter.needles.empty() &&
                   !filter.needles.anyIn(std::string_view(state.carry).substr(0, *filter.window))) {
            abandonLine(state);
            break;
        }
        if (state.carry.size() > filter.compactedLineBytes && wantedSoFar(state, filter)) {
            startCompacting(state, state.carry);
            if (state.carry.size() > filter.compactedLineBytes) {
                abandonLine(state);
            }
        }
        break;
    }
}

bool JsonlWalkState::deliverFinalLine(const JsonlLineFilter& filter,
                                      const std::function<void(std::string_view)>& body) {
    if (carry.empty() || skipRestOfLine || dropNextLine) {
        return false;
    }
    std::uint64_t length = 0;
    bool wanted = false;
    const std::string_view line = finishLine(*this, {}, filter, length, wanted);
    const bool delivered = wanted && length <= filter.maxLineBytes && line.size() <= filter.compactedLineBytes;
    if (delivered) {
        body(line);
        clearCarry(*this);
    }
    return delivered;
}

} // namespace kestrevane
