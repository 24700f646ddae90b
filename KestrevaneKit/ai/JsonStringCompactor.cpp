#include "ai/JsonStringCompactor.h"

#include <cstring>

namespace kestrevane {

namespace {

// The offset of the first '"' or '\\' in `bytes`, or its size when there is none.
std::size_t nextQuoteOrBackslash(std::string_view bytes) {
    const void* quote = std::memchr(bytes.data(), '"', bytes.size());
    const std::size_t end = quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - bytes.data()) : bytes.size();
    const void* backslash = std::memchr(bytes.data(), '\\', end);
    return backslash ? static_cast<std::size_t>(static_cast<const char*>(backslash) - bytes.data()) : end;
}

} // namespace

void JsonStringCompactor::append(std::string_view raw, std::string& out) {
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
            taken = nextQuoteOrBackslash(raw);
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
