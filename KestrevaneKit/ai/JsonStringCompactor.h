#pragma once
// Keeps what a reader needs of a very long JSON line while it is buffered: the line's structure and
// its short strings. The contents of a string longer than kKeptStringBytes are dropped as they
// arrive (the string stays, empty), so a line that is long because of one large value (tool
// output, file contents) is buffered in a few kilobytes. Short strings, keys, numbers and the
// nesting are kept byte for byte, so the compacted line reads the same for every short field and
// stays valid JSON when the line was. Bytes are fed in order, in pieces of any size.
#include <cstddef>
#include <string>
#include <string_view>

namespace kestrevane {

class JsonStringCompactor {
public:
    // Strings up to this many bytes (escapes counted as written) are kept whole.
    static constexpr std::size_t kKeptStringBytes = 16 * 1024;

    // Appends the compacted form of the next `raw` bytes of the line to `out`, which holds the
    // compacted form of the bytes fed before (and nothing else).
    void append(std::string_view raw, std::string& out);

    void reset() { *this = JsonStringCompactor{}; }

private:
    bool inString_ = false;
    bool escaped_ = false;      // the previous byte in the string was a backslash
    bool dropping_ = false;     // the current string is long: its bytes are not kept
    std::size_t stringStart_ = 0;  // where the current string's contents start in `out`
};

} // namespace kestrevane
