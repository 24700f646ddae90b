#pragma once
// Reads a large JSON document from a file in chunks through one small buffer, for walking its
// outer objects member by member: each value of interest is taken out whole (and parsed on its
// own with a small, reused parser) and everything else is passed over. Memory stays at the buffer
// and the largest value taken out, however large the file is, and no fresh memory the size of the
// file is touched. Strings, escapes and nesting are followed exactly; the bytes of a value are
// not validated here (the parser of the value does that).
#include "ai/LogFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrevane {

class JsonStreamReader {
public:
    static constexpr std::size_t kBufferBytes = 256 * 1024;
    // Readable bytes kept after the end of every value handed out by `valueView`, so that a parser
    // that reads a little past the end of its input (simdjson) can parse it where it lies.
    static constexpr std::size_t kPaddingBytes = 64;

    // Reads the open `file` from its start, `bufferBytes` at a time.
    explicit JsonStreamReader(LogFile file, std::size_t bufferBytes = kBufferBytes);

    // The next byte after white space, without consuming it; -1 at the end (or when a read failed).
    int peek();
    // Consumes the next byte after white space when it is `expected`.
    bool consume(char expected);
    // Consumes one whole value (string, object, array, number or literal), appending its bytes to
    // `out` when given. False when the input ends first.
    bool value(std::string* out);
    // Consumes one whole value and gives its bytes: in place in the buffer when the value lies in
    // it whole, else gathered in `scratch`. Either way at least kPaddingBytes readable bytes follow
    // the view; it stays valid until the next call. Absent when the input ends first.
    std::optional<std::string_view> valueView(std::string& scratch);
    // The same for a value of at most `maxBytes`: a longer one is consumed whole without being
    // gathered past that (`tooLarge` set, an empty view given), so it costs no memory of its size.
    std::optional<std::string_view> valueView(std::string& scratch, std::size_t maxBytes, bool& tooLarge);
    // Consumes one whole value, handing its bytes to `sink` piece by piece as they pass (at most a
    // buffer at a time), so that a value of any size is copied without being held. Once `sink`
    // answers false it gets no more, and the rest of the value is passed over. False when the input
    // ends first.
    bool copy(const std::function<bool(std::string_view bytes)>& sink);
    // Walks the members of the object that comes next: `member` gets each key as JSON text (with
    // its quotes) and must consume the member's value; returning false stops the walk. False when
    // the object is malformed, ends early or `member` stopped.
    bool members(const std::function<bool(std::string_view key)>& member);
    // Walks the elements of the array that comes next: `element` must consume each one; returning
    // false stops the walk. False when the array is malformed, ends early or `element` stopped.
    bool elements(const std::function<bool()>& element);

    bool readFailed() const { return failed_; }

private:
    struct ContainerScan;

    bool fill();
    bool string(std::string* out);
    bool container(std::string* out);
    bool scalar(std::string* out);
    void take(std::size_t end, std::string* out);

    LogFile file_;
    std::size_t capacity_;
    std::unique_ptr<char[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t offset_ = 0;
    bool failed_ = false;
    std::string* gather_ = nullptr;  // where `fill` saves the scanned part of a value (valueView)
    std::size_t gatherFrom_ = 0;
    std::size_t gatherLimit_ = 0;    // gathering stops past this many bytes (0: no limit)
    bool gatherOver_ = false;
    const std::function<bool(std::string_view)>* sink_ = nullptr;  // where `take` hands bytes (copy)
    bool sinkRefused_ = false;
};

} // namespace kestrevane
