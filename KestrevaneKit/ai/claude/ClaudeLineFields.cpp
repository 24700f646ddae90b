#include "ai/claude/ClaudeLineFields.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrevane {

namespace {

using jsonline::numberMember;
using jsonline::objectMember;
using jsonline::stringMember;

void decodeUsageFully(jsonline::dom::object usage, ClaudeLineFields& line) {
    line.input = numberMember(usage, "input_tokens");
    line.output = numberMember(usage, "output_tokens");
    line.cacheRead = numberMember(usage, "cache_read_input_tokens");
    line.cacheCreation = numberMember(usage, "cache_creation_input_tokens");
    if (const auto creation = objectMember(usage, "cache_creation")) {
        line.oneHour = numberMember(*creation, "ephemeral_1h_input_tokens");
    }
    const auto speed = stringMember(usage, "speed");
    line.fast = speed && *speed == "fast";
}

void decodeMessageFully(jsonline::dom::object message, ClaudeLineFields& line) {
    line.model = stringMember(message, "model");
    line.messageId = stringMember(message, "id").value_or(std::string_view());
    if (const auto usage = objectMember(message, "usage")) {
        line.usageIsObject = true;
        decodeUsageFully(*usage, line);
    }
}

// --- The quick pass ---------------------------------------------------------------------------

// The objects whose keys the quick pass reads.
enum class Holder { root, message, usage, cacheCreation, other };

// What a read key holds: a text, a number or an object (anything else of the line is only checked).
enum class Slot {
    none,
    type, requestId, timestamp, cwd, message,            // root
    model, messageId, usage,                             // message
    input, output, cacheRead, cacheCreation, creation, speed,  // usage
    oneHour,                                             // usage.cache_creation
};

Slot slotOf(Holder holder, std::string_view key) {
    switch (holder) {
    case Holder::root:
        if (key == "type") return Slot::type;
        if (key == "requestId") return Slot::requestId;
        if (key == "timestamp") return Slot::timestamp;
        if (key == "cwd") return Slot::cwd;
        if (key == "message") return Slot::message;
        return Slot::none;
    case Holder::message:
        if (key == "model") return Slot::model;
        if (key == "id") return Slot::messageId;
        if (key == "usage") return Slot::usage;
        return Slot::none;
    case Holder::usage:
        if (key == "input_tokens") return Slot::input;
        if (key == "output_tokens") return Slot::output;
        if (key == "cache_read_input_tokens") return Slot::cacheRead;
        if (key == "cache_creation_input_tokens") return Slot::cacheCreation;
        if (key == "cache_creation") return Slot::creation;
        if (key == "speed") return Slot::speed;
        return Slot::none;
    case Holder::cacheCreation:
        return key == "ephemeral_1h_input_tokens" ? Slot::oneHour : Slot::none;
    case Holder::other:
        return Slot::none;
    }
    return Slot::none;
}

constexpr int kQuickMaxDepth = 64;

// What may follow a backslash: 1 for the one-letter escapes, 2 for "u", kBadEscape for the rest.
constexpr std::uint8_t kBadEscape = 4;
constexpr auto kEscapeKinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    kinds.fill(kBadEscape);
    for (const char c : std::string_view("\"\\/bfnrt")) {
        kinds[static_cast<unsigned char>(c)] = 1;
    }
    kinds['u'] = 2;
    return kinds;
}();

// A strict one-pass reader of one line. Every method returns false when the pass cannot vouch
// for the line (invalid JSON, or a form it leaves to the full parse); the fields are then
// meaningless.
class QuickPass {
public:
    explicit QuickPass(std::string_view line) : p_(line.data()), end_(line.data() + line.size()) {}

    bool run(ClaudeLineFields& fields) {
        fields_ = &fields;
        skipSpace();
        if (p_ == end_ || *p_ != '{') {
            return false;
        }
        ++p_;
        if (!object(Holder::root, 1)) {
            return false;
        }
        skipSpace();
        return p_ == end_;
    }

private:
    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) {
            ++p_;
        }
    }

    // Which of 64 bytes are quotes, backslashes and control bytes (bit i for byte i).
    struct Block {
        std::uint64_t quote = 0;
        std::uint64_t backslash = 0;
        std::uint64_t control = 0;
    };

    static Block classify(const char* p) {
        Block block;
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i control = _mm_set1_epi8(0x1f);
        for (int k = 0; k < 4; ++k) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const auto bits = [&](__m128i hits) {
                return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (16 * k);
            };
            block.quote |= bits(_mm_cmpeq_epi8(bytes, quote));
            block.backslash |= bits(_mm_cmpeq_epi8(bytes, backslash));
            block.control |= bits(_mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control));
        }
#else
        for (int i = 0; i < 64; ++i) {
            const auto c = static_cast<unsigned char>(p[i]);
            block.quote |= static_cast<std::uint64_t>(c == '"') << i;
            block.backslash |= static_cast<std::uint64_t>(c == '\\') << i;
            block.control |= static_cast<std::uint64_t>(c < 0x20) << i;
        }
#endif
        return block;
    }

    // The bytes of a block that a backslash escapes, from its backslashes; `carry` says whether
    // the block's first byte is escaped and receives whether the next block's first one is (a
    // run of backslashes escapes every second byte of it and the byte after an odd run).
    static std::uint64_t escapedBytes(std::uint64_t backslash, std::uint64_t& carry) {
        if (backslash == 0) {
            const std::uint64_t escaped = carry;
            carry = 0;
            return escaped;
        }
        backslash &= ~carry;
        const std::uint64_t followsBackslash = backslash << 1 | carry;
        constexpr std::uint64_t evenBits = 0x5555555555555555ULL;
        const std::uint64_t oddRunStarts = backslash & ~evenBits & ~followsBackslash;
        std::uint64_t evenRunEnds = 0;
        carry = __builtin_add_overflow(oddRunStarts, backslash, &evenRunEnds) ? 1 : 0;
        return (evenBits ^ (evenRunEnds << 1)) & followsBackslash;
    }

    // Past the opening quote: moves past the closing one. `escaped` tells whether the text held
    // an escape (its raw bytes then differ from its value). The text is read 64 bytes at a time;
    // only its escapes are visited one by one.
    bool string(std::string_view& raw, bool& escaped) {
        const char* const start = p_;
        const char* p = p_;
        std::uint64_t carry = 0;
        const char* pairedLow = nullptr;  // the second escape of the last surrogate pair
        escaped = false;
#if defined(__SSE2__)
        // Most texts (keys, ids, names) are short and plain: one look at their first 16 bytes.
        if (end_ - p >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i control = _mm_set1_epi8(0x1f);
            const auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
            const auto others = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control))));
            if (quotes != 0 && (others & ((quotes & (0u - quotes)) - 1)) == 0) {
                const char* const quote = p + std::countr_zero(quotes);
                raw = std::string_view(start, static_cast<std::size_t>(quote - start));
                p_ = quote + 1;
                return true;
            }
        }
#endif
        char tail[64];
        for (;;) {
            const auto left = static_cast<std::size_t>(end_ - p);
            const char* bytes = p;
            std::uint64_t valid = ~std::uint64_t{0};
            if (left < 64) {
                // The line's last bytes, followed by spaces (neither quotes, backslashes nor controls).
                std::memset(tail, ' ', sizeof tail);
                std::memcpy(tail, p, left);
                bytes = tail;
                valid = (std::uint64_t{1} << left) - 1;
            }
            const Block block = classify(bytes);
            const std::uint64_t escapes = escapedBytes(block.backslash, carry);
            const std::uint64_t closing = block.quote & ~escapes & valid;
            const std::uint64_t inside = closing != 0 ? (closing & (0 - closing)) - 1 : valid;
            if ((block.control & inside) != 0) {
                return false;  // a raw control byte
            }
            std::uint64_t visit = escapes & inside;
            if (visit != 0) {
                escaped = true;
                // Every escaped byte must be one of "\/bfnrtu; the "\u" escapes are then read.
                std::uint8_t kinds = 0;
                std::uint64_t unicode = 0;
                for (std::uint64_t rest = visit; rest != 0; rest &= rest - 1) {
                    const int i = std::countr_zero(rest);
                    const std::uint8_t kind = kEscapeKinds[static_cast<unsigned char>(bytes[i])];
                    kinds |= kind;
                    unicode |= static_cast<std::uint64_t>(kind >> 1) << i;
                }
                if ((kinds & kBadEscape) != 0) {
                    return false;
                }
                for (; unicode != 0; unicode &= unicode - 1) {
                    const char* const backslash = p + std::countr_zero(unicode) - 1;
                    if (backslash == pairedLow) {
                        continue;
                    }
                    const char* const after = unicodeEscape(backslash, end_);
                    if (after == nullptr) {
                        return false;
                    }
                    if (after - backslash == 12) {
                        pairedLow = backslash + 6;
                    }
                }
            }
            if (closing != 0) {
                const char* const quote = p + std::countr_zero(closing);
                raw = std::string_view(start, static_cast<std::size_t>(quote - start));
                p_ = quote + 1;
                return true;
            }
            if (left <= 64) {
                return false;  // cut short
            }
            p += 64;
        }
    }

    // The value of the four hex digits at `p`, or -1.
    static long hex4(const char* p) {
        long code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = p[i];
            long digit = 0;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                return -1;
            }
            code = code * 16 + digit;
        }
        return code;
    }

    // At the backslash of a "\u" escape: the byte past it, or null when it is bad or a surrogate
    // that does not come as a pair (a high one escaped right before a low one).
    static const char* unicodeEscape(const char* p, const char* end) {
        if (end - p < 6) {
            return nullptr;
        }
        const long code = hex4(p + 2);
        if (code < 0xd800 || code > 0xdfff) {
            return code < 0 ? nullptr : p + 6;
        }
        if (code >= 0xdc00 || end - p < 12 || p[6] != '\\' || p[7] != 'u') {
            return nullptr;  // a stray low surrogate, or a high one without its partner
        }
        const long low = hex4(p + 8);
        if (low < 0xdc00 || low > 0xdfff) {
            return nullptr;
        }
        return p + 12;
    }

    // A number; `whole` receives its value when it is a plain whole number (no sign, fraction or
    // exponent).
    bool number(std::optional<double>& whole) {
        const char* const start = p_;
        bool plain = true;
        if (*p_ == '-') {
            plain = false;
            ++p_;
        }
        const char* const digits = p_;
        if (p_ == end_ || *p_ < '0' || *p_ > '9') {
            return false;
        }
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
                ++p_;
            }
        }
        if (p_ - digits > 18) {
            return false;
        }
        if (p_ != end_ && *p_ == '.') {
            plain = false;
            ++p_;
            const char* const fraction = p_;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
                ++p_;
            }
            if (p_ == fraction) {
                return false;
            }
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            return false;
        }
        if (plain) {
            std::uint64_t value = 0;
            for (const char* d = start; d != p_; ++d) {
                value = value * 10 + static_cast<std::uint64_t>(*d - '0');
            }
            whole = static_cast<double>(static_cast<std::int64_t>(value));
        }
        return true;
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) {
            return false;
        }
        p_ += word.size();
        return true;
    }

    // Any value (checked only) at the current byte, which is not space.
    bool value(int depth) {
        if (p_ == end_) {
            return false;
        }
        std::string_view raw;
        bool escaped = false;
        std::optional<double> ignored;
        switch (*p_) {
        case '"':
            ++p_;
            return string(raw, escaped);
        case '{':
            ++p_;
            return object(Holder::other, depth + 1);
        case '[':
            ++p_;
            return array(depth + 1);
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number(ignored);
        }
    }

    bool array(int depth) {
        if (depth > kQuickMaxDepth) {
            return false;
        }
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            skipSpace();
            if (!value(depth)) {
                return false;
            }
            skipSpace();
            if (p_ == end_) {
                return false;
            }
            if (*p_ == ']') {
                ++p_;
                return true;
            }
            if (*p_ != ',') {
                return false;
            }
            ++p_;
        }
    }

    // Past the opening brace: moves past the closing one, reading the keys of `holder`.
    bool object(Holder holder, int depth) {
        if (depth > kQuickMaxDepth) {
            return false;
        }
        unsigned seen = 0;  // the read keys met so far (a repeated key keeps its first value)
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            skipSpace();
            if (p_ == end_ || *p_ != '"') {
                return false;
            }
            ++p_;
            std::string_view key;
            bool escaped = false;
            if (!string(key, escaped)) {
                return false;
            }
            if (escaped && holder != Holder::other) {
                return false;  // a key written with escapes could be a read one
            }
            skipSpace();
            if (p_ == end_ || *p_ != ':') {
                return false;
            }
            ++p_;
            skipSpace();
            Slot slot = holder == Holder::other ? Slot::none : slotOf(holder, key);
            if (slot != Slot::none) {
                const unsigned bit = 1u << static_cast<unsigned>(slot);
                if ((seen & bit) != 0) {
                    slot = Slot::none;
                }
                seen |= bit;
            }
            if (!(slot == Slot::none ? value(depth) : readValue(slot, depth))) {
                return false;
            }
            skipSpace();
            if (p_ == end_) {
                return false;
            }
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') {
                return false;
            }
            ++p_;
        }
    }

    // The first value of a read key.
    bool readValue(Slot slot, int depth) {
        if (p_ == end_) {
            return false;
        }
        ClaudeLineFields& f = *fields_;
        switch (slot) {
        case Slot::message:
        case Slot::usage:
        case Slot::creation:
            if (*p_ != '{') {
                return value(depth);  // another type: absent
            }
            ++p_;
            if (slot == Slot::message) {
                f.messageIsObject = true;
                return object(Holder::message, depth + 1);
            }
            if (slot == Slot::usage) {
                f.usageIsObject = true;
                return object(Holder::usage, depth + 1);
            }
            return object(Holder::cacheCreation, depth + 1);
        case Slot::input:
        case Slot::output:
        case Slot::cacheRead:
        case Slot::cacheCreation:
        case Slot::oneHour: {
            if (*p_ != '-' && (*p_ < '0' || *p_ > '9')) {
                return value(depth);  // another type: absent
            }
            std::optional<double> whole;
            if (!number(whole) || !whole) {
                return false;  // a number in a form left to the full parse
            }
            ClaudeMaybeNumber& target = slot == Slot::input         ? f.input
                                        : slot == Slot::output      ? f.output
                                        : slot == Slot::cacheRead   ? f.cacheRead
                                        : slot == Slot::cacheCreation ? f.cacheCreation
                                                                      : f.oneHour;
            target = whole;
            return true;
        }
        default:
            break;
        }
        // A text.
        if (*p_ != '"') {
            return value(depth);  // another type: absent
        }
        ++p_;
        std::string_view text;
        bool escaped = false;
        if (!string(text, escaped) || escaped) {
            return false;
        }
        switch (slot) {
        case Slot::type:
            f.isAssistant = text == "assistant";
            break;
        case Slot::requestId:
            f.requestId = text;
            break;
        case Slot::timestamp:
            f.timestamp = text;
            break;
        case Slot::cwd:
            f.cwd = text;
            break;
        case Slot::model:
            f.model = text;
            break;
        case Slot::messageId:
            f.messageId = text;
            break;
        case Slot::speed:
            f.fast = text == "fast";
            break;
        default:
            break;
        }
        return true;
    }

    const char* p_;
    const char* const end_;
    ClaudeLineFields* fields_ = nullptr;
};

} // namespace

std::optional<ClaudeLineFields> decodeClaudeLineFully(std::string_view bytes, jsonline::LineDocumentParser& parser) {
    const std::optional<jsonline::dom::object> root = parser.parseObject(bytes);
    if (!root) {
        return std::nullopt;
    }
    ClaudeLineFields line;
    line.cwd = stringMember(*root, "cwd");
    if (const auto message = objectMember(*root, "message")) {
        line.messageIsObject = true;
        decodeMessageFully(*message, line);
    }
    line.requestId = stringMember(*root, "requestId").value_or(std::string_view());
    const auto type = stringMember(*root, "type");
    line.isAssistant = type && *type == "assistant";
    line.timestamp = stringMember(*root, "timestamp");
    return line;
}

std::optional<ClaudeLineFields> decodeClaudeLineQuickly(std::string_view line) {
    if (!simdjson::validate_utf8(line.data(), line.size())) {
        return std::nullopt;
    }
    ClaudeLineFields fields;
    if (!QuickPass(line).run(fields)) {
        return std::nullopt;
    }
    return fields;
}

} // namespace kestrevane
