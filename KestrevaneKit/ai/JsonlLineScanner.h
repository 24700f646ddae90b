#pragma once
// Streaming JSON Lines splitter shared by the log readers (Claude Code and Codex).
//
// A reader feeds the chunks of one read of one file, in order, into forEachJSONLLine with one
// JsonlWalkState. The scanner cuts the chunks at newline bytes, carries an unfinished line into
// the next chunk, rejects lines that hold none of the needles before anything decodes them, and
// tracks the file offset just past the last newline it consumed (committedOffset), which is a safe
// place to resume a later read. It knows nothing about JSON.
//
//   JsonlWalkState state = JsonlWalkState::startingAt(offset);
//   for each chunk: forEachJSONLLine(chunk, chunkStart, state, filter, body); chunkStart += size;
//   at the end:    resume = state.resumeOffset(chunkStart);   // unfinished last line rule
//              or  state.deliverFinalLine(filter, body);      // complete last line rule
//
// Memory is bounded: an unfinished line is abandoned (its remaining bytes skipped unbuffered)
// once it reaches the filter's window without a needle, once it exceeds kMaxJsonlLineBytes, or,
// without a window, once kJsonlNeedlelessLineBytes of it are buffered without any needle: a line
// that long with no needle at its start is tool output, not a line the reader wants. Lines are
// judged alike whether or not they cross a chunk: without a window, a needle must lie within the
// first kJsonlNeedlelessLineBytes of a line. A wanted line longer than kJsonlCompactedLineBytes
// is buffered compacted (JsonStringCompactor: the contents of its long strings are dropped) and
// abandoned when even that grows past kJsonlCompactedLineBytes, so no line ever holds more than
// about that much memory, however long it is.
#include "ai/JsonStringCompactor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrevane {

// Longest line that is buffered; a longer line is abandoned and never delivered.
inline constexpr std::size_t kMaxJsonlLineBytes = 64u * 1024u * 1024u;

// Without a window: a needle must lie within this many bytes of a line's start (an unfinished
// line without one is abandoned there instead of being buffered on).
inline constexpr std::size_t kJsonlNeedlelessLineBytes = 1024u * 1024u;

// Lines longer than this are buffered compacted, and abandoned when the compacted form is longer.
inline constexpr std::size_t kJsonlCompactedLineBytes = 1024u * 1024u;

// Size of the reads that the readers make.
inline constexpr std::size_t kJsonlChunkBytes = 1048576;

// Readable bytes that follow every delivered line in memory when the chunks handed in are followed
// by as many (as readJsonlFile's are), so a decoder may parse a line where it lies instead of
// copying it first. They are no part of the line: a line inside a chunk is followed by the rest of
// the chunk, a buffered line by spare capacity of its buffer.
inline constexpr std::size_t kJsonlLinePadding = 64;

// A read checks for cancellation about every this many bytes, always between two lines (a line
// that is longer is scanned to its end first).
inline constexpr std::size_t kJsonlCancelCheckBytes = 65536;

// The needles of a filter, each stored with the place of its rarest byte (which the search
// looks for first), so that is worked out once per filter rather than per line.
class JsonlNeedles {
public:
    JsonlNeedles() = default;
    JsonlNeedles(std::initializer_list<std::string> needles) : JsonlNeedles(std::vector<std::string>(needles)) {}
    JsonlNeedles(std::vector<std::string> needles);  // implicit, so filters stay brace-built

    bool empty() const { return texts_.empty(); }
    std::size_t count() const { return texts_.size(); }
    // The length of the longest needle (0 without needles).
    std::size_t longest() const { return longest_; }
    // True when one needle occurs in `bytes`, as bytesContainAnyNeedle.
    bool anyIn(std::string_view bytes) const;
    // Where the first occurrence of any needle in `bytes` starts (npos when none occurs).
    std::size_t firstIn(std::string_view bytes) const;

private:
    bool anyAtSharedAnchor(std::string_view bytes) const;

    std::vector<std::string> texts_;
    std::vector<std::size_t> anchors_;  // per needle: where its rarest byte is
    std::size_t longest_ = 0;
    // Several needles whose rarest bytes are the same byte (as the underscore of the Codex line
    // markers): `bytes` is searched once for that byte, each needle compared where it lines up.
    bool sharedAnchor_ = false;
};

// Which lines are delivered. An empty needle list lets every line through; otherwise a line is
// delivered when one needle occurs in it (in its first `window` bytes when a window is set).
struct JsonlLineFilter {
    JsonlNeedles needles;
    std::optional<std::size_t> window;
    // Lines whose buffered length exceeds this are abandoned (tests lower it).
    std::size_t maxLineBytes = kMaxJsonlLineBytes;
    // Without a window: a needle must lie within this many bytes of a line's start.
    std::size_t needlelessLineBytes = kJsonlNeedlelessLineBytes;
    // Lines longer than this are buffered compacted (tests lower it).
    std::size_t compactedLineBytes = kJsonlCompactedLineBytes;
};

// The state of one read of one file, owned by the reader and passed to every chunk.
struct JsonlWalkState {
    std::string carry;            // bytes of the line left unfinished by the previous chunk
    bool skipRestOfLine = false;  // discard up to and including the next newline, deliver nothing
    bool dropNextLine = false;    // the current line is consumed but not delivered
    std::uint64_t committedOffset = 0;  // file offset just past the last newline consumed
    // Without a window: how many bytes of `carry` were searched for the needles, and whether one
    // was found there (so each byte of a long line is searched once while it grows).
    std::size_t carrySearched = 0;
    bool carryHoldsNeedle = false;
    // A long line: `carry` holds its compacted form, `lineBytes` its length as read.
    bool compacted = false;
    std::uint64_t lineBytes = 0;
    JsonStringCompactor compactor;
    // Set by a reader that reads on after the chunk it hands in: a line that begins after this
    // offset and is unfinished at the chunk's end is left unread rather than copied aside
    // (`tailLeft` then says so), and the reader reads on from committedOffset, where that line
    // begins, so the line lies whole in its next chunk.
    std::optional<std::uint64_t> leaveTailAfter;
    bool tailLeft = false;

    static JsonlWalkState startingAt(std::uint64_t offset, bool dropFirstLine = false) {
        JsonlWalkState s;
        s.dropNextLine = dropFirstLine;
        s.committedOffset = offset;
        return s;
    }

    // True when the input ended inside a line (buffered or being skipped).
    bool endsInsideLine() const { return !carry.empty() || skipRestOfLine; }

    // "Unfinished last line" rule: where the next read of the file starts when the data read so
    // far ended at `endOffset`. Inside a line (also one that was abandoned) that is the start of
    // that line, so it is read again whole once finished; otherwise the end of the data.
    // (A read that started inside a line with dropFirstLine and found no newline at all resumes
    // at its own start offset, which is then still inside that line.)
    std::uint64_t resumeOffset(std::uint64_t endOffset) const {
        return endsInsideLine() ? committedOffset : endOffset;
    }

    // "Complete last line" rule: delivers the carried bytes as a last line when they pass the
    // filter and the line was neither abandoned nor marked to be dropped. Returns whether it did.
    bool deliverFinalLine(const JsonlLineFilter& filter,
                          const std::function<void(std::string_view)>& body);
};

// Delivers each complete line of `chunk` that passes `filter` to `body` (without its newline;
// a carriage return before the newline stays). The view is valid only during the call. A line is
// followed by kJsonlLinePadding readable bytes when `chunk` is (see there).
void forEachJSONLLine(std::string_view chunk, std::uint64_t chunkStart, JsonlWalkState& state,
                      const JsonlLineFilter& filter, const std::function<void(std::string_view)>& body);

// The prefilter: true when `needles` is empty, else bytesContainAnyNeedle over the whole line or
// its first min(window, length) bytes.
bool lineMatchesAnyNeedle(std::string_view line, const std::vector<std::string>& needles,
                          std::optional<std::size_t> window);

// True when one needle occurs in `bytes` (plain byte search). An empty needle matches anything,
// also an empty range; a non-empty needle never matches an empty range; no needles: false.
bool bytesContainAnyNeedle(std::string_view bytes, const std::vector<std::string>& needles);
bool bytesContainNeedle(std::string_view needle, std::string_view bytes);

} // namespace kestrevane
