/*
 * Reads typed values out of JSON without throwing on a wrong type, and parses text under a filter
 * and a depth limit. The parser's events drive a FilteredBuilder, which fills a sorted tree and
 * leaves out what the filter refuses; the bytes come from one block or piece by piece. The parse
 * functions then rebuild that tree in the ordered form, while the parseSorted family returns it as
 * it is. firstLoss compares two trees and names the first place where the second lacks something
 * of the first.
 */
#include "core/JsonValues.h"

#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace kestrevane::json {

// Null means that the value is no object or has no such key; a member holding JSON null still
// gives a pointer. The pointer leads into `object` and lasts only as long as that member stays in
// place.
const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    auto found = object.find(key);
    if (found == object.end()) {
        return nullptr;
    }
    return &*found;
}

std::optional<bool> boolValue(const Json& value) {
    if (!value.is_boolean()) {
        return std::nullopt;
    }
    return value.get<bool>();
}

std::optional<qint64> intValue(const Json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto unsignedValue = value.get<std::uint64_t>();
            // The parser stores non-negative integers as unsigned, so 9223372036854775808 arrives
            // here intact and would turn negative in the cast below.
            if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
                return std::nullopt;
            }
            return static_cast<qint64>(unsignedValue);
        }
        return value.get<std::int64_t>();
    }
    // A whole number written as a float counts as an integer: 3.0 and 1e3 give 3 and 1000, while
    // 3.5 gives nothing.
    if (value.is_number_float()) {
        double real = value.get<double>();
        // 2^63 is the first double that no longer fits.
        if (!std::isfinite(real) || std::trunc(real) != real || real < -9223372036854775808.0 ||
            real >= 9223372036854775808.0) {
            return std::nullopt;
        }
        return static_cast<qint64>(real);
    }
    return std::nullopt;
}

// Accepts integers too; beyond 2^53 they may be rounded to the nearest double.
std::optional<double> doubleValue(const Json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    return value.get<double>();
}

std::optional<QString> stringValue(const Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    return fromStdString(value.get_ref<const std::string&>());
}

std::optional<QByteArray> base64Value(const Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    const auto& encoded = value.get_ref<const std::string&>();
    // Without the abort option Qt skips characters outside the alphabet and would return bytes for
    // damaged text.
    auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(encoded),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return result.decoded;
}

namespace {
// An absent key and a value of the wrong type give the same empty result, so callers cannot tell
// them apart.
template <typename T, typename Fn>
std::optional<T> readWith(const Json& object, std::string_view key, Fn fn) {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return fn(*value);
}
} // namespace

std::optional<bool> readBool(const Json& object, std::string_view key) {
    return readWith<bool>(object, key, boolValue);
}
std::optional<qint64> readInt(const Json& object, std::string_view key) {
    return readWith<qint64>(object, key, intValue);
}
std::optional<double> readDouble(const Json& object, std::string_view key) {
    return readWith<double>(object, key, doubleValue);
}
std::optional<QString> readString(const Json& object, std::string_view key) {
    return readWith<QString>(object, key, stringValue);
}
std::optional<QByteArray> readBase64(const Json& object, std::string_view key) {
    return readWith<QByteArray>(object, key, base64Value);
}

Json text(const QString& value) { return Json(toStdString(value)); }
Json text(QStringView value) { return Json(value.toUtf8().toStdString()); }
Json base64(const QByteArray& bytes) { return Json(bytes.toBase64().toStdString()); }

std::string toStdString(const QString& value) { return value.toUtf8().toStdString(); }
// The size is passed along so that text with a zero byte inside is not cut short there.
QString fromStdString(const std::string& value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// Indent -1 keeps everything on one line. Invalid UTF-8 in a string becomes the replacement
// character; the default handler would throw.
QByteArray dumpCompact(const Json& value) {
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The null filter is empty, which the builder takes as keeping everything.
std::optional<nlohmann::json> parseSorted(std::string_view bytes, int maxDepth) {
    return parseSortedFiltered(bytes, nullptr, maxDepth);
}

namespace {

// Builds the parsed value as nlohmann's parser with a callback does, and drops a value the filter
// refuses straight from where it was put. (That parser looks through all the members beside a
// container that ends, to find the one to drop: a container of n containers cost n squared.)
// The depth handed to the filter is the number of containers open; a key's event comes whether or
// not its container is kept, a value's and a start's only inside a kept container, and an end's only
// for a kept container.
class FilteredBuilder {
public:
    using Sorted = nlohmann::json;
    using Event = Sorted::parse_event_t;

    FilteredBuilder(const ParseFilter& keep, int maxDepth) : keep_(keep), maxDepth_(maxDepth) {}

    // The parser calls these handlers in document order, and a false result stops it. Scalars go
    // through value(), containers through open() and close().
    bool null() { return value(Sorted(nullptr)); }
    bool boolean(bool v) { return value(Sorted(v)); }
    bool number_integer(Sorted::number_integer_t v) { return value(Sorted(v)); }
    bool number_unsigned(Sorted::number_unsigned_t v) { return value(Sorted(v)); }
    bool number_float(Sorted::number_float_t v, const std::string&) { return value(Sorted(v)); }
    bool string(std::string& v) { return value(Sorted(std::move(v))); }
    bool binary(Sorted::binary_t& v) { return value(Sorted(std::move(v))); }
    bool start_object(std::size_t) { return open(Sorted::value_t::object, Event::object_start); }
    bool start_array(std::size_t) { return open(Sorted::value_t::array, Event::array_start); }
    bool end_object() { return close(Event::object_end); }
    bool end_array() { return close(Event::array_end); }
    bool key(std::string& name) {
        Sorted parsed(name);
        // The filter sees a copy of the name, asked for before the move below. Refusing a key does
        // not silence its value: the filter is still asked about that value, and place() then
        // discards it.
        const bool kept = !keep_ || keep_(depth(), Event::key, parsed);
        Frame& frame = frames_.back();
        frame.key = std::move(name);
        frame.keyKept = kept;
        return true;
    }
    template <typename Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        // Ends the parse with a false result instead of an exception.
        return false;
    }

    // The value read, unless it was dropped or the document was too deep.
    std::optional<Sorted> take() {
        if (!rootSet_ || tooDeep_) {
            return std::nullopt;
        }
        return std::move(root_);
    }

private:
    struct Frame {
        // Points into the parent's array or map, or at root_. New items go only into the innermost
        // container, so an array never grows, and never moves its elements, while one of them is
        // still open.
        Sorted* value = nullptr;  // null: not kept
        std::string key;          // an object's member being read
        bool keyKept = true;
    };

    int depth() const { return int(frames_.size()); }
    bool insideKept() const { return frames_.empty() || frames_.back().value != nullptr; }

    // Where a new value of the innermost container goes; null when it is not kept.
    Sorted* place(Sorted&& item) {
        if (frames_.empty()) {
            root_ = std::move(item);
            rootSet_ = true;
            return &root_;
        }
        // Callers check insideKept() first, so the parent's value is not null here.
        Frame& parent = frames_.back();
        if (parent.value->is_array()) {
            auto& elements = parent.value->get_ref<Sorted::array_t&>();
            elements.push_back(std::move(item));
            return &elements.back();
        }
        if (!parent.keyKept) {
            return nullptr;
        }
        auto& members = parent.value->get_ref<Sorted::object_t&>();
        // A repeated key overwrites the earlier member: {"a":1,"a":2} leaves 2. The key is copied,
        // not moved, because close() may need it to erase the member.
        return &members.insert_or_assign(parent.key, std::move(item)).first->second;
    }

    bool value(Sorted&& item) {
        // Returning true lets the parser read on past the contents of a dropped container.
        if (!insideKept()) {
            return true;
        }
        if (!keep_ || keep_(depth(), Event::value, item)) {
            place(std::move(item));
        }
        return true;
    }

    bool open(Sorted::value_t type, Event event) {
        // Checked before the push and for dropped containers too, which bounds the stack whatever
        // the filter says. With a limit of 2, [[1]] passes and a third opening bracket ends the
        // parse.
        if (depth() >= maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        Sorted* slot = nullptr;
        if (insideKept()) {
            // The contents are not known yet, so the filter gets a discarded value as a
            // placeholder.
            Sorted unset(Sorted::value_t::discarded);
            if (!keep_ || keep_(depth(), event, unset)) {
                slot = place(Sorted(type));
            }
        }
        // A dropped container gets a frame as well, with a null value; otherwise its end would pop
        // the parent's frame and the depth would be wrong.
        frames_.push_back(Frame{slot, {}, true});
        return true;
    }

    bool close(Event event) {
        Sorted* closed = frames_.back().value;
        // The start was reported before the push, so one is taken off here to give both events the
        // same depth: 0 for the root. A container already dropped is not put to the filter again.
        const bool kept = closed == nullptr || !keep_ || keep_(depth() - 1, event, *closed);
        frames_.pop_back();
        if (kept) {
            return true;
        }
        // The refused container is the last thing its parent received, so it is the array's last
        // element or the member under parent.key, which no later key has replaced yet. The parent
        // itself is kept, or the child would have had no value.
        if (frames_.empty()) {
            // The parse still succeeds, but take() then returns nothing.
            rootSet_ = false;
        } else if (Frame& parent = frames_.back(); parent.value->is_array()) {
            parent.value->get_ref<Sorted::array_t&>().pop_back();
        } else {
            parent.value->get_ref<Sorted::object_t&>().erase(parent.key);
        }
        return true;
    }

    const ParseFilter& keep_;
    const int maxDepth_;
    std::vector<Frame> frames_;
    Sorted root_;
    bool rootSet_ = false;
    bool tooDeep_ = false;
};

} // namespace

std::optional<nlohmann::json> parseSortedFiltered(std::string_view bytes, const ParseFilter& keep, int maxDepth) {
    FilteredBuilder builder(keep, maxDepth);
    try {
        // The parser is strict by default, so anything but white space after the first value makes
        // the whole input fail.
        if (!nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &builder)) {
            return std::nullopt;
        }
    } catch (const StopParse&) {
        return std::nullopt;
    }
    return builder.take();
}

namespace {

// An input iterator over the pieces `next` hands over, for nlohmann's parser: it asks for the next
// piece when the one it holds is used up.
class PieceIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    PieceIterator() = default;  // the end
    explicit PieceIterator(const NextBytes* next) : next_(next) {}

    // Valid only after a comparison with the end has found a byte, since the comparison is what
    // fetches a piece.
    reference operator*() const { return *pos_; }
    PieceIterator& operator++() {
        ++pos_;
        return *this;
    }
    // Only ever compared with the end, by the parser's input adapter.
    bool operator!=(const PieceIterator& end) const { return !(atEnd() && end.atEnd()); }
    bool operator==(const PieceIterator& end) const { return !(*this != end); }

private:
    bool atEnd() const {
        // Both pointers start out null and equal, so the first comparison fetches the first piece.
        while (pos_ == end_) {
            if (next_ == nullptr) {
                return true;
            }
            const std::string_view piece = (*next_)();
            // An empty piece means the end of the input. Clearing next_ ensures that this iterator
            // does not call the source again after that.
            if (piece.empty()) {
                next_ = nullptr;
                return true;
            }
            // The piece is not copied: its bytes must stay valid until the source is called again.
            pos_ = piece.data();
            end_ = piece.data() + piece.size();
        }
        return false;
    }

    // Moved on when the piece is used up, from the comparison the parser makes before each byte.
    mutable const NextBytes* next_ = nullptr;
    mutable const char* pos_ = nullptr;
    mutable const char* end_ = nullptr;
};

} // namespace

// Same rules and results as parseSortedFiltered, with the input drawn from `next` on demand. An
// empty first piece is empty input and gives nothing.
std::optional<nlohmann::json> parseSortedFilteredStream(const NextBytes& next, const ParseFilter& keep, int maxDepth) {
    FilteredBuilder builder(keep, maxDepth);
    try {
        if (!nlohmann::json::sax_parse(PieceIterator(&next), PieceIterator(), &builder)) {
            return std::nullopt;
        }
    } catch (const StopParse&) {
        return std::nullopt;
    }
    return builder.take();
}

namespace {
// The same value in the ordered form. Members arrive unique and sorted, so they are appended
// without the ordered form's linear search for an existing key. Recurses at most kMaxDepth deep.
Json toOrdered(nlohmann::json&& value) {
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        Json result = Json::object();
        // Views the ordered object as the plain container beneath it, which can reserve and
        // append.
        auto& members = static_cast<Json::object_t::Container&>(result.get_ref<Json::object_t&>());
        auto& source = value.get_ref<nlohmann::json::object_t&>();
        members.reserve(source.size());
        for (auto& [key, member] : source) {
            members.emplace_back(key, toOrdered(std::move(member)));
        }
        return result;
    }
    case nlohmann::json::value_t::array: {
        Json result = Json::array();
        auto& elements = result.get_ref<Json::array_t&>();
        auto& source = value.get_ref<nlohmann::json::array_t&>();
        elements.reserve(source.size());
        for (auto& element : source) {
            elements.push_back(toOrdered(std::move(element)));
        }
        return result;
    }
    case nlohmann::json::value_t::string:
        return Json(std::move(value.get_ref<std::string&>()));
    case nlohmann::json::value_t::boolean:
        return Json(value.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return Json(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
        return Json(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
        return Json(value.get<double>());
    // JSON null arrives here and stays null.
    default:
        return Json();
    }
}
} // namespace

// No result means nothing was lost; empty text means that the two values themselves differ, and
// each caller up the recursion puts its key or index in front. {"a":{"b":1}} against {"a":{"b":2}}
// gives "a.b", and {"a":[1,2]} against {"a":[1,3]} gives "a.[1]". Members found only in `written`
// are ignored.
std::optional<std::string> firstLoss(const Json& original, const Json& written) {
    if (original.is_object() && written.is_object()) {
        for (const auto& [key, value] : original.items()) {
            const auto found = written.find(key);
            if (found == written.end()) {
                return key;
            }
            if (std::optional<std::string> inner = firstLoss(value, *found)) {
                return inner->empty() ? key : key + "." + *inner;
            }
        }
        return std::nullopt;
    }
    if (original.is_array() && written.is_array()) {
        // Arrays of different length are reported as a whole, without looking for the element that
        // differs.
        if (original.size() != written.size()) {
            return std::string("[]");
        }
        for (std::size_t index = 0; index < original.size(); ++index) {
            if (std::optional<std::string> inner = firstLoss(original[index], written[index])) {
                std::string path = "[";
                path.append(std::to_string(index)).append("]");
                if (!inner->empty()) {
                    path.append(".").append(*inner);
                }
                return path;
            }
        }
        return std::nullopt;
    }
    // Scalars and values of different kinds end up here. Numbers compare by value, so 1 and 1.0
    // count as equal.
    if (original == written) {
        return std::nullopt;
    }
    return std::string();
}

std::optional<Json> parse(const QByteArray& bytes) { return parse(bytes, nullptr); }

// Members come out sorted by key, not in the order of the text, because the sorted tree is built
// first: {"b":1,"a":2} yields a before b.
std::optional<Json> parse(const QByteArray& bytes, const ParseFilter& keep) {
    std::optional<nlohmann::json> sorted =
        parseSortedFiltered(std::string_view(bytes.constData(), std::size_t(bytes.size())), keep);
    if (!sorted) {
        return std::nullopt;
    }
    return toOrdered(std::move(*sorted));
}

} // namespace kestrevane::json
