#include "ai/JsonStreamReader.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrevane {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes that matter to the scan of a container: outside strings the brackets and the quote,
// inside strings the quote and the backslash. Every other byte is passed over in a tight loop.
struct ScanTables {
    std::array<bool, 256> outside{};
    std::array<bool, 256> inside{};
    constexpr ScanTables() {
        for (const unsigned char c : {'"', '{', '}', '[', ']'}) {
            outside[c] = true;
        }
        inside['"'] = true;
        inside['\\'] = true;
    }
};
constexpr ScanTables kScan;

} // namespace

JsonStreamReader::JsonStreamReader(LogFile file, std::size_t bufferBytes)
    : file_(std::move(file)), capacity_(bufferBytes > 0 ? bufferBytes : 1),
      buffer_(new char[capacity_ + kPaddingBytes]()) {}

bool JsonStreamReader::fill() {
    if (pos_ < end_) {
        return true;
    }
    if (failed_ || !file_.isOpen()) {
        return false;
    }
    if (gather_ != nullptr) {
        if (gatherLimit_ > 0 && gather_->size() + (end_ - gatherFrom_) > gatherLimit_) {
            // Too large to be taken out: the rest is scanned without being kept.
            gather_->clear();
            gather_->shrink_to_fit();
            gather_ = nullptr;
            gatherOver_ = true;
        } else {
            gather_->append(buffer_.get() + gatherFrom_, end_ - gatherFrom_);
            gatherFrom_ = 0;
        }
    }
    QString error;
    const long long n = file_.readAt(offset_, buffer_.get(), capacity_, &error);
    if (n <= 0) {
        failed_ = n < 0;
        return false;
    }
    offset_ += static_cast<std::uint64_t>(n);
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
}

void JsonStreamReader::take(std::size_t end, std::string* out) {
    if (out != nullptr) {
        out->append(buffer_.get() + pos_, end - pos_);
    }
    if (sink_ != nullptr && !sinkRefused_ && end > pos_) {
        sinkRefused_ = !(*sink_)(std::string_view(buffer_.get() + pos_, end - pos_));
    }
    pos_ = end;
}

int JsonStreamReader::peek() {
    while (fill()) {
        while (pos_ < end_ && isSpace(buffer_[pos_])) {
            ++pos_;
        }
        if (pos_ < end_) {
            return static_cast<unsigned char>(buffer_[pos_]);
        }
    }
    return -1;
}

bool JsonStreamReader::consume(char expected) {
    if (peek() != static_cast<unsigned char>(expected)) {
        return false;
    }
    ++pos_;
    return true;
}

bool JsonStreamReader::value(std::string* out) {
    const int first = peek();
    if (first < 0) {
        return false;
    }
    if (first == '"') {
        return string(out);
    }
    if (first == '{' || first == '[') {
        return container(out);
    }
    return scalar(out);
}

std::optional<std::string_view> JsonStreamReader::valueView(std::string& scratch) {
    if (peek() < 0) {
        return std::nullopt;
    }
    // Nothing is copied unless the value crosses a refill: `fill` then saves the part already
    // scanned into `scratch` before the buffer is overwritten.
    scratch.clear();
    const std::size_t start = pos_;
    gather_ = &scratch;
    gatherFrom_ = start;
    const bool whole = value(nullptr);
    gather_ = nullptr;
    if (!whole) {
        return std::nullopt;
    }
    if (gatherOver_) {
        return std::string_view();  // too large; not kept (the caller of the bounded form says so)
    }
    if (scratch.empty()) {
        return std::string_view(buffer_.get() + start, pos_ - start);
    }
    scratch.append(buffer_.get(), pos_);
    const std::size_t size = scratch.size();
    scratch.append(kPaddingBytes, ' ');
    return std::string_view(scratch.data(), size);
}

std::optional<std::string_view> JsonStreamReader::valueView(std::string& scratch, std::size_t maxBytes,
                                                           bool& tooLarge) {
    gatherLimit_ = maxBytes;
    gatherOver_ = false;
    const std::optional<std::string_view> view = valueView(scratch);
    tooLarge = gatherOver_ || (view && view->size() > maxBytes);
    gatherLimit_ = 0;
    gatherOver_ = false;
    if (view && tooLarge) {
        scratch.clear();
        return std::string_view();
    }
    return view;
}

bool JsonStreamReader::copy(const std::function<bool(std::string_view bytes)>& sink) {
    if (peek() < 0) {
        return false;
    }
    sink_ = &sink;
    sinkRefused_ = false;
    const bool whole = value(nullptr);
    sink_ = nullptr;
    return whole;
}

// From the opening quote through the closing one.
bool JsonStreamReader::string(std::string* out) {
    std::size_t i = pos_ + 1;
    bool escaped = false;
    for (;;) {
        const char* bytes = buffer_.get();
        for (; i < end_; ++i) {
            if (escaped) {
                escaped = false;
                continue;
            }
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (!kScan.inside[c]) {
                continue;
            }
            if (c == '\\') {
                escaped = true;
            } else {
                take(i + 1, out);
                return true;
            }
        }
        take(end_, out);
        if (!fill()) {
            return false;
        }
        i = pos_;
    }
}

// The scan of a container, carried from byte to byte and from block to block.
struct JsonStreamReader::ContainerScan {
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    // One byte; true when it closes the container.
    bool step(unsigned char c) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (kScan.inside[c]) {
                escaped = c == '\\';
                inString = c != '"';
            }
        } else if (kScan.outside[c]) {
            if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (--depth == 0) {
                return true;
            }
        }
        return false;
    }

#if defined(__SSE2__)
    // 64 bytes at once, when they hold no backslash and no escape is pending (backslashes are
    // rare in the files read this way; a block with one goes byte by byte). The bytes inside
    // strings are found from the quotes alone, and only the brackets outside strings are visited.
    // The index of the closing byte when the block closes the container, else -1.
    int block(const char* bytes) {
        std::uint64_t quotes = 0;
        std::uint64_t backslashes = 0;
        std::uint64_t opens = 0;
        std::uint64_t closes = 0;
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i lower = _mm_set1_epi8(0x20);  // '[' | 0x20 is '{', ']' | 0x20 is '}'
        const __m128i open = _mm_set1_epi8('{');
        const __m128i close = _mm_set1_epi8('}');
        for (int part = 0; part < 4; ++part) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
            const __m128i folded = _mm_or_si128(chunk, lower);
            const auto mask = [&](__m128i equal) {
                return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(equal))) << (16 * part);
            };
            quotes |= mask(_mm_cmpeq_epi8(chunk, quote));
            backslashes |= mask(_mm_cmpeq_epi8(chunk, backslash));
            opens |= mask(_mm_cmpeq_epi8(folded, open));
            closes |= mask(_mm_cmpeq_epi8(folded, close));
        }
        if (backslashes != 0 || escaped) {
            for (int i = 0; i < 64; ++i) {
                if (step(static_cast<unsigned char>(bytes[i]))) {
                    return i;
                }
            }
            return -1;
        }
        // Bit i of `strings` is set when byte i lies after an opening quote and up to (not
        // including) its closing quote: the running parity of the quotes so far.
        std::uint64_t strings = quotes;
        for (int shift = 1; shift < 64; shift *= 2) {
            strings ^= strings << shift;
        }
        if (inString) {
            strings = ~strings;
        }
        inString = (strings >> 63) != 0;
        const std::uint64_t structural = (opens | closes) & ~strings;
        for (std::uint64_t left = structural; left != 0; left &= left - 1) {
            const int i = __builtin_ctzll(left);
            if ((opens >> i) & 1) {
                ++depth;
            } else if (--depth == 0) {
                return i;
            }
        }
        return -1;
    }
#endif
};

// From the opening bracket through the matching closing one. The bytes are scanned through the
// buffer and taken out a whole buffer at a time.
bool JsonStreamReader::container(std::string* out) {
    ContainerScan scan;
    std::size_t i = pos_;
    for (;;) {
        const char* bytes = buffer_.get();
#if defined(__SSE2__)
        while (end_ - i >= 64) {
            const int closing = scan.block(bytes + i);
            if (closing >= 0) {
                take(i + static_cast<std::size_t>(closing) + 1, out);
                return true;
            }
            i += 64;
        }
#endif
        while (i < end_) {
            if (scan.step(static_cast<unsigned char>(bytes[i++]))) {
                take(i, out);
                return true;
            }
        }
        take(end_, out);
        if (!fill()) {
            return false;
        }
        i = pos_;
    }
}

bool JsonStreamReader::scalar(std::string* out) {
    bool any = false;
    while (fill()) {
        std::size_t i = pos_;
        while (i < end_ && !isSpace(buffer_[i]) && buffer_[i] != ',' && buffer_[i] != '}' && buffer_[i] != ']') {
            ++i;
        }
        any = any || i > pos_;
        take(i, out);
        if (i < end_) {
            break;
        }
    }
    return any;
}

bool JsonStreamReader::members(const std::function<bool(std::string_view key)>& member) {
    if (!consume('{')) {
        return false;
    }
    if (consume('}')) {
        return true;
    }
    std::string key;
    for (;;) {
        key.clear();
        if (peek() != '"' || !string(&key) || !consume(':')) {
            return false;
        }
        if (!member(key)) {
            return false;
        }
        if (consume('}')) {
            return true;
        }
        if (!consume(',')) {
            return false;
        }
    }
}

bool JsonStreamReader::elements(const std::function<bool()>& element) {
    if (!consume('[')) {
        return false;
    }
    if (consume(']')) {
        return true;
    }
    for (;;) {
        if (!element()) {
            return false;
        }
        if (consume(']')) {
            return true;
        }
        if (!consume(',')) {
            return false;
        }
    }
}

} // namespace kestrevane
