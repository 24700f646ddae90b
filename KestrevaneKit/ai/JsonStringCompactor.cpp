#include "ai/JsonStringCompactor.h"

#include <cstring>

namespace kestrevane {

namespace {

// Finds the next '"' or '\\' of a string's contents in one forward pass over a piece: the quote
// found last is remembered while it lies ahead, so a run of escapes before it does not search
// the rest of the piece for it again.
class QuoteOrBackslashFinder {
public:
    explicit QuoteOrBackslashFinder(std::string_view piece) : end_(piece.data() + piece.size()) {}

    // The offset of the first '"' or '\\' in `bytes` (a suffix of the piece), or its size when
    // there is none.
    std::size_t next(std::string_view bytes) {
        if (quote_ == nullptr || quote_ < bytes.data()) {
            const void* found = std::memchr(bytes.data(), '"', bytes.size());
            quote_ = found ? static_cast<const char*>(found) : end_;
        }
        const std::size_t until = static_cast<std::size_t>(quote_ - bytes.data());
        const void* backslash = std::memchr(bytes.data(), '\\', until);
        return backslash ? static_cast<std::size_t>(static_cast<const char*>(backslash) - bytes.data()) : until;
    }

private:
    const char* end_;
    const char* quote_ = nullptr;  // the first '"' at or after the last search start, or end_
};

} // namespace

void JsonStringCompactor::append(std::string_view raw, std::string& out) {
    QuoteOrBackslashFinder finder(raw);
    while (!raw.empty()) {
        if (!inString_) {
            const void* quote = std::memchr(raw.data(), '"', raw.size());
            if (quote == nullptr) {
                out.append(raw);
                return;
            }
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(quote) - raw.data());
            out.append(raw.substr(0, at + 1));
            raw.remove_prefix(at + 1);
            inString_ = true;
            escaped_ = false;
            dropping_ = false;
            stringStart_ = out.size();
            continue;
        }
        std::size_t taken = 0;  // bytes of `raw` that belong to the string's contents
        if (escaped_) {
            escaped_ = false;
            taken = 1;
        } else {
            taken = finder.next(raw);
            if (taken < raw.size() && raw[taken] == '\\') {
                escaped_ = true;
                taken += 1;
            }
        }
        if (!dropping_) {
            out.append(raw.substr(0, taken));
            if (out.size() - stringStart_ > kKeptStringBytes) {
                out.resize(stringStart_);  // whole escapes and characters only: the string is emptied
                dropping_ = true;
            }
        }
        raw.remove_prefix(taken);
        if (!escaped_ && !raw.empty() && raw.front() == '"') {
            out.push_back('"');
            raw.remove_prefix(1);
            inString_ = false;
        }
    }
}

} // namespace kestrevane
