#include "ai/codex/CodexCostLedger.h"

#include "ai/JsonStreamReader.h"
#include "ai/LogFile.h"
#include "core/DataFile.h"
#include "core/Log.h"
#include "core/Persistence.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <functional>
#include <vector>
#include <simdjson.h>
#include <unistd.h>

namespace kestrevane {

namespace {

namespace dom = simdjson::dom;

constexpr int kFormatVersion = 2;

// Reading: every required member must be present with its type, else the stored file is skipped
// (and read again from its start); unknown members are ignored. The file is parsed with simdjson
// and written by hand below: at tens of thousands of entries a generic JSON tree costs ten times
// more in both directions.
std::optional<std::uint64_t> readUnsigned(dom::object object, std::string_view key) {
    dom::element value;
    if (object.at_key(key).get(value) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    if (value.is_uint64()) {
        return value.get_uint64().value_unsafe();
    }
    if (value.is_int64() && value.get_int64().value_unsafe() >= 0) {
        return static_cast<std::uint64_t>(value.get_int64().value_unsafe());
    }
    return std::nullopt;
}

std::optional<double> readNumber(dom::object object, std::string_view key) {
    double value = 0;
    if (object.at_key(key).get_double().get(value) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<bool> readBool(dom::object object, std::string_view key) {
    bool value = false;
    if (object.at_key(key).get_bool().get(value) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return value;
}

// Model and project names repeat from entry to entry (and mostly from file to file): equal names
// read in a row share one string, as they do in a ledger built from the logs, instead of costing an
// allocation each.
class RepeatedString {
public:
    QString get(std::string_view text) {
        if (!valid_ || text != last_) {
            last_.assign(text);
            value_ = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            valid_ = true;
        }
        return value_;
    }
    std::optional<QString> read(dom::object object, std::string_view key) {
        std::string_view text;
        if (object.at_key(key).get_string().get(text) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        return get(text);
    }

private:
    std::string last_;
    QString value_;
    bool valid_ = false;
};

struct StringReuse {
    RepeatedString model;
    RepeatedString project;
};

bool has(dom::object object, std::string_view key) { return object.at_key(key).error() == simdjson::SUCCESS; }

// The first value of each of `keys` in `object` (as a key lookup finds it), found in one pass
// over its members: entries are read by the ten thousand.
template <std::size_t N>
std::array<std::optional<dom::element>, N> firstValues(dom::object object, const std::array<std::string_view, N>& keys) {
    std::array<std::optional<dom::element>, N> found;
    for (const dom::key_value_pair field : object) {
        for (std::size_t k = 0; k < N; ++k) {
            if (field.key == keys[k]) {
                if (!found[k]) {
                    found[k] = field.value;
                }
                break;
            }
        }
    }
    return found;
}

std::optional<double> numberOf(const std::optional<dom::element>& value) {
    double number = 0;
    if (!value || value->get_double().get(number) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

std::optional<std::string_view> textOf(const std::optional<dom::element>& value) {
    std::string_view text;
    if (!value || value->get_string().get(text) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return text;
}

std::optional<CodexCostLedger::Entry> entryFromJson(dom::element json, StringReuse& reuse) {
    dom::object object;
    if (json.get_object().get(object) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    static constexpr std::array<std::string_view, 6> kKeys{"id", "date", "model", "project", "recordedTokens", "tokens"};
    const auto values = firstValues(object, kKeys);
    const std::optional<std::string_view> id = textOf(values[0]);
    const std::optional<double> date = numberOf(values[1]);
    const std::optional<std::string_view> model = textOf(values[2]);
    const std::optional<std::string_view> project = textOf(values[3]);
    const std::optional<double> recorded = numberOf(values[4]);
    if (!id || !date || !model || !project || !recorded) {
        return std::nullopt;
    }
    CodexCostLedger::Entry entry{std::string(*id), Date{*date},
                                 reuse.model.get(*model), reuse.project.get(*project), *recorded, std::nullopt};
    if (values[5]) {
        dom::object tokens;
        if (values[5]->get_object().get(tokens) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        static constexpr std::array<std::string_view, 4> kTokenKeys{"input", "output", "cacheWrite", "cacheRead"};
        const auto counts = firstValues(tokens, kTokenKeys);
        const auto input = numberOf(counts[0]);
        const auto output = numberOf(counts[1]);
        const auto cacheWrite = numberOf(counts[2]);
        const auto cacheRead = numberOf(counts[3]);
        if (!input || !output || !cacheWrite || !cacheRead) {
            return std::nullopt;
        }
        entry.tokens = AITokenBreakdown{*input, *output, *cacheWrite, *cacheRead};
    }
    return entry;
}

std::optional<CodexCostLedger::FileCache> fileFromJson(dom::element json, StringReuse& reuse) {
    dom::object object;
    if (json.get_object().get(object) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    CodexCostLedger::FileCache file;
    const auto inode = readUnsigned(object, "inode");
    const auto size = readUnsigned(object, "size");
    const auto offset = readUnsigned(object, "offset");
    const auto modified = readNumber(object, "modified");
    const auto model = reuse.model.read(object, "model");
    const auto project = reuse.project.read(object, "project");
    const auto complete = readBool(object, "complete");
    dom::array entries;
    if (!inode || !size || !offset || !modified || !model || !project || !complete ||
        object.at_key("entries").get_array().get(entries) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    file.inode = *inode;
    file.size = *size;
    file.offset = *offset;
    file.modified = Date{*modified};
    file.model = *model;
    file.project = *project;
    file.complete = *complete;
    if (has(object, "cumulative")) {
        file.cumulative = readNumber(object, "cumulative");
        if (!file.cumulative) {
            return std::nullopt;
        }
    }
    if (has(object, "incompleteAt")) {
        const auto at = readNumber(object, "incompleteAt");
        if (!at) {
            return std::nullopt;
        }
        file.incompleteAt = Date{*at};
    }
    if (has(object, "inheritsHistory")) {
        const auto inherits = readBool(object, "inheritsHistory");
        if (!inherits) {
            return std::nullopt;
        }
        file.inheritsHistory = *inherits;
    }
    file.entries.reserve(static_cast<qsizetype>(entries.size()));
    for (const dom::element item : entries) {
        std::optional<CodexCostLedger::Entry> entry = entryFromJson(item, reuse);
        if (!entry) {
            return std::nullopt;
        }
        file.entries.push_back(std::move(*entry));
    }
    return file;
}

// The compact JSON text of the file, written member by member into a buffer that goes to the new
// file `fd` a block at a time: the whole text (up to the file's cap) never sits in memory. A comma
// goes before every member and array element but the first of its object or array. What was
// written since a `position` can be taken back (`rollBack`), from the buffer or from the file.
class Writer {
public:
    explicit Writer(int fd) : fd_(fd) { text.reserve(kBlock + kBlock / 8); }

    std::string text;  // what is not in the file yet

    // A place in the text: the bytes before it, and the last of them.
    struct Mark {
        std::uint64_t at = 0;
        char last = 0;
    };
    Mark mark() const { return {flushed_ + text.size(), last()}; }
    // Takes back what was written after `mark`, from the buffer or from the file.
    bool rollBack(const Mark& mark) {
        if (mark.at >= flushed_) {
            text.resize(std::size_t(mark.at - flushed_));
            return true;
        }
        text.clear();
        if (::ftruncate(fd_, off_t(mark.at)) != 0 || ::lseek(fd_, off_t(mark.at), SEEK_SET) < 0) {
            error_ = errno;
            return false;
        }
        flushed_ = mark.at;
        last_ = mark.last;
        return true;
    }
    // Writes the buffer once it holds a block. False after a failed write or past the file's cap.
    bool flushIfFull() { return text.size() < kBlock || flush(); }
    bool flush() {
        if (error_ != 0) {
            return false;
        }
        if (flushed_ + text.size() > CodexCostLedger::kMaxFileBytes) {
            error_ = EFBIG;
            return false;
        }
        if (!text.empty()) {
            last_ = text.back();
        }
        error_ = writeToDataFile(fd_, text);
        flushed_ += text.size();
        text.clear();
        return error_ == 0;
    }
    int error() const { return error_; }

    void raw(std::string_view bytes) { text.append(bytes); }
    // Opens an object or array (`bracket` is '{' or '['), as the next element of its parent.
    void open(char bracket) {
        separate();
        text.push_back(bracket);
    }
    void close(char bracket) { text.push_back(bracket); }
    // Opens an object or array as the value of member `name`.
    void open(std::string_view name, char bracket) {
        separate();
        key(name);
        text.push_back(bracket);
    }
    // One member: the separator, the key and the value.
    template <typename Value>
    void field(std::string_view name, const Value& value) {
        separate();
        key(name);
        write(value);
    }
    // A member's key, its value to follow.
    void member(std::string_view name) {
        separate();
        key(name);
    }

private:
    static constexpr std::size_t kBlock = std::size_t(1) << 18;

    std::string utf8_;  // scratch for the UTF-8 form of a string
    int fd_;
    std::uint64_t flushed_ = 0;
    char last_ = 0;  // the last byte in the file
    int error_ = 0;

    char last() const { return text.empty() ? last_ : text.back(); }
    void separate() {
        const char before = last();
        if (before != 0 && before != '{' && before != '[') {
            text.push_back(',');
        }
    }
    void key(std::string_view name) {
        appendCodexJsonString(text, name);
        text.push_back(':');
    }
    void write(const QString& value) {
        // Most strings are ASCII: they are copied as they are, without building a QByteArray.
        utf8_.clear();
        const qsizetype size = value.size();
        const QChar* chars = value.constData();
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t unit = chars[i].unicode();
            if (unit >= 0x80) {
                const QByteArray bytes = value.toUtf8();
                utf8_.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
                break;
            }
            utf8_.push_back(static_cast<char>(unit));
        }
        appendCodexJsonString(text, utf8_);
    }
    void write(std::string_view value) { appendCodexJsonString(text, value); }
    void write(std::uint64_t value) {
        char buffer[32];
        const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        text.append(buffer, static_cast<std::size_t>(end - buffer));
    }
    // The shortest text that reads back as the same double, always with a fraction or an
    // exponent so that it reads back as a floating-point number. Non-finite numbers are written
    // as 0 so one bad value cannot make the file unreadable.
    void write(double value) {
        if (!std::isfinite(value)) {
            value = 0;
        }
        char buffer[64];
        char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        const std::string_view written(buffer, static_cast<std::size_t>(end - buffer));
        text.append(written);
        if (written.find_first_of(".e") == std::string_view::npos) {
            text.append(".0");
        }
    }
    void write(Date value) { write(value.secondsSinceReference); }
    void write(bool value) { text.append(value ? "true" : "false"); }
};

void writeEntry(Writer& out, const CodexCostLedger::Entry& entry) {
    out.open('{');
    out.field("id", entry.id);
    out.field("date", entry.date);
    out.field("model", entry.model);
    out.field("project", entry.project);
    out.field("recordedTokens", entry.recordedTokens);
    if (entry.tokens) {
        out.open("tokens", '{');
        out.field("input", entry.tokens->input);
        out.field("output", entry.tokens->output);
        out.field("cacheWrite", entry.tokens->cacheWrite);
        out.field("cacheRead", entry.tokens->cacheRead);
        out.close('}');
    }
    out.close('}');
}

void writeFileCache(Writer& out, const QString& path, const CodexCostLedger::FileCache& file) {
    const QByteArray pathBytes = path.toUtf8();
    out.open(std::string_view(pathBytes.constData(), static_cast<std::size_t>(pathBytes.size())), '{');
    out.field("inode", file.inode);
    out.field("size", file.size);
    out.field("offset", file.offset);
    out.field("modified", file.modified);
    out.field("model", file.model);
    out.field("project", file.project);
    if (file.cumulative) {
        out.field("cumulative", *file.cumulative);
    }
    out.open("entries", '[');
    for (const CodexCostLedger::Entry& entry : file.entries) {
        writeEntry(out, entry);
    }
    out.close(']');
    out.field("complete", file.complete);
    out.field("inheritsHistory", file.inheritsHistory);
    if (file.incompleteAt) {
        out.field("incompleteAt", *file.incompleteAt);
    }
    out.close('}');
}

// The string a JSON string text (with its quotes) stands for.
std::optional<std::string> decodedString(std::string_view text, dom::parser& parser) {
    std::string_view value;
    if (parser.parse(text.data(), text.size(), true).get_string().get(value) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return std::string(value);
}

// The members of a rollout's state other than its turns; the first of each is read.
constexpr std::array<std::string_view, 10> kRolloutScalars{"inode",    "size",       "offset",       "modified",
                                                          "model",    "project",    "complete",     "cumulative",
                                                          "incompleteAt", "inheritsHistory"};

// One rollout's state read from the stream, its turns one at a time: the turns are counted as they
// come (`turns`, every one met, in any array of that name), and the read stops at the first beyond
// `room` (with `overRoom` set) before it is built. Nothing (the value consumed) when the value is no
// rollout state; false when the stream is malformed or the read stopped.
bool readRolloutState(JsonStreamReader& in, dom::parser& parser, StringReuse& reuse, qsizetype room, bool& overRoom,
                      qsizetype& turns, std::optional<CodexCostLedger::FileCache>& result) {
    result.reset();
    turns = 0;
    const auto countTurn = [&] {
        if (turns >= room) {
            overRoom = true;
            return false;
        }
        ++turns;
        return true;
    };
    if (in.peek() != '{') {
        return in.value(nullptr);
    }
    std::string scalars = "{";  // the first of each scalar member, as JSON text
    std::array<bool, kRolloutScalars.size()> seen{};
    QList<CodexCostLedger::Entry> entries;
    bool entriesSeen = false;
    bool usable = true;
    std::string scratch;
    const bool read = in.members([&](std::string_view keyText) {
        const std::optional<std::string> key = decodedString(keyText, parser);
        if (!key) {
            return false;
        }
        if (*key == "entries" && !entriesSeen) {
            entriesSeen = true;
            if (in.peek() != '[') {
                usable = false;
                return in.value(nullptr);
            }
            return in.elements([&] {
                if (!countTurn()) {
                    return false;
                }
                const std::optional<std::string_view> value = in.valueView(scratch);
                if (!value) {
                    return false;
                }
                dom::element json;
                std::optional<CodexCostLedger::Entry> entry;
                if (usable && parser.parse(value->data(), value->size(), false).get(json) == simdjson::SUCCESS) {
                    entry = entryFromJson(json, reuse);
                }
                if (entry) {
                    entries.push_back(std::move(*entry));
                } else {
                    usable = false;  // read on to the end of the rollout, building nothing more
                    entries.clear();
                }
                return true;
            });
        }
        if (*key == "entries" && in.peek() == '[') {
            return in.elements([&] { return countTurn() && in.value(nullptr); });
        }
        const auto known = std::find(kRolloutScalars.begin(), kRolloutScalars.end(), *key);
        if (known == kRolloutScalars.end() || seen[std::size_t(known - kRolloutScalars.begin())]) {
            return in.value(nullptr);
        }
        seen[std::size_t(known - kRolloutScalars.begin())] = true;
        const std::optional<std::string_view> value = in.valueView(scratch);
        if (!value) {
            return false;
        }
        if (scalars.size() > 1) {
            scalars += ',';
        }
        scalars.append(keyText);
        scalars += ':';
        scalars.append(*value);
        return true;
    });
    if (!read) {
        return false;
    }
    scalars += ",\"entries\":[]}";
    dom::element json;
    if (!usable || !entriesSeen || parser.parse(scalars.data(), scalars.size(), true).get(json) != simdjson::SUCCESS) {
        return true;
    }
    result = fileFromJson(json, reuse);
    if (result) {
        result->entries = std::move(entries);
    }
    return true;
}

// `value` is followed by at least JsonStreamReader::kPaddingBytes readable bytes, so it is parsed
// where it lies.
static_assert(JsonStreamReader::kPaddingBytes >= simdjson::SIMDJSON_PADDING);
// A member whose value is read from the stream itself: it must consume the value; false stops
// the walk (the file is then not used).
using StreamedMember = std::function<bool(std::string_view key, JsonStreamReader& in)>;

// Appends `value` minified to `out` when it parses; false when it does not.
bool appendMinified(std::string& out, std::string_view value, dom::parser& parser) {
    dom::element json;
    if (parser.parse(value.data(), value.size(), false).get(json) != simdjson::SUCCESS) {
        return false;
    }
    out += simdjson::minify(json);
    return true;
}

// What the roots of a stored file hold, counted as a read meets them.
struct StoredCounts {
    int roots = 0;
    qsizetype rollouts = 0;
    qsizetype turns = 0;
};

// The reason a count over the whole file is past what a load takes, or none.
std::optional<QString> pastTheFilesBounds(const StoredCounts& inAll) {
    if (inAll.roots > CodexCostLedger::kMaxStoredRoots) {
        return QStringLiteral("it holds more than %1 roots").arg(CodexCostLedger::kMaxStoredRoots);
    }
    if (inAll.rollouts > CodexCostLedger::kMaxStoredFiles) {
        return QStringLiteral("its roots hold more than %1 rollout files in all").arg(CodexCostLedger::kMaxStoredFiles);
    }
    if (inAll.turns > CodexCostLedger::kMaxStoredEntries) {
        return QStringLiteral("its roots hold more than %1 turns in all").arg(CodexCostLedger::kMaxStoredEntries);
    }
    return std::nullopt;
}

// The largest value of another root a save copies: a turn, a rollout's member. A root holding a
// longer one (no reader writes one) is left out of the file, so that copying it never costs memory
// or time of its size.
constexpr std::size_t kMaxCopiedValueBytes = std::size_t(1) << 20;

// One root's rollouts as the stream passes them, counted (rollouts and turns, into `root` and
// `inAll`) as they come: no update of any root keeps more than kMaxFiles rollouts or kMaxEntries
// turns, and no file of the reader holds more than its bounds in all, so a file past either stops
// the read at the first one beyond (`tooMany` set), before it costs more. With `copy`, the root's
// text is written there, each value minified, `usable` cleared when one does not parse or is longer
// than kMaxCopiedValueBytes (`oversized` set; nothing more of the root is copied); without, nothing
// is built at all. False when the stream is malformed, stopped or the copy failed.
bool passRoot(JsonStreamReader& in, dom::parser& parser, Writer* copy, StoredCounts& inAll, StoredCounts& root,
              bool& usable, std::optional<QString>& tooMany, bool* oversized = nullptr) {
    if (in.peek() != '{') {
        usable = false;
        return in.value(nullptr);
    }
    std::string scratch;
    const auto copying = [&] { return copy != nullptr && usable; };
    const auto pass = [&]() {
        if (!copying()) {
            return in.value(nullptr);
        }
        bool tooLarge = false;
        const std::optional<std::string_view> value = in.valueView(scratch, kMaxCopiedValueBytes, tooLarge);
        if (!value) {
            return false;
        }
        if (tooLarge) {
            usable = false;
            if (oversized != nullptr) {
                *oversized = true;
            }
            return true;
        }
        usable = appendMinified(copy->text, *value, parser);
        return copy->flushIfFull();
    };
    const auto append = [&](std::string_view text) {
        if (copying()) {
            copy->text.append(text);
        }
    };
    // One more rollout or turn: within the root's bound and the file's.
    const auto count = [&](qsizetype StoredCounts::*field, qsizetype rootBound, const char* name) {
        if (++(root.*field) > rootBound) {
            tooMany = QStringLiteral("a root holds more than %1 %2").arg(rootBound).arg(QLatin1String(name));
            return false;
        }
        ++(inAll.*field);
        tooMany = pastTheFilesBounds(inAll);
        return !tooMany;
    };
    bool firstRollout = true;
    append("{");
    const bool read = in.members([&](std::string_view pathText) {
        if (!count(&StoredCounts::rollouts, CodexCostLedger::kMaxFiles, "rollout files")) {
            return false;
        }
        append(firstRollout ? "" : ",");
        firstRollout = false;
        usable = usable && (copy == nullptr || decodedString(pathText, parser));
        append(pathText);
        append(":");
        if (in.peek() != '{') {
            return pass();
        }
        bool firstMember = true;
        append("{");
        const bool members = in.members([&](std::string_view keyText) {
            append(firstMember ? "" : ",");
            firstMember = false;
            append(keyText);
            append(":");
            const std::optional<std::string> key = decodedString(keyText, parser);
            if (!key) {
                return false;
            }
            if (*key != "entries" || in.peek() != '[') {
                return pass();
            }
            bool firstTurn = true;
            append("[");
            const bool elements = in.elements([&] {
                if (!count(&StoredCounts::turns, CodexCostLedger::kMaxEntries, "turns")) {
                    return false;
                }
                append(firstTurn ? "" : ",");
                firstTurn = false;
                return pass();
            });
            append("]");
            return elements;
        });
        append("}");
        return members;
    });
    append("}");
    return read;
}

// Walks the stored ledger `file` when it is a version 2 ledger file of at most the size cap:
// `ours` gets each member of the root `rootKey` (a rollout's path, to read its value from the
// stream) and `others` every other root (its key, to read its value from the stream); either may
// be absent to pass them over, and either may stop the walk. The roots are counted into `inAll`;
// one past kMaxStoredRoots stops the walk with `tooMany` set.
// The file is streamed (JsonStreamReader) and each value parsed on its own with `parser`, so
// loading touches little more memory than the largest file's entries. False (with one log line
// when the file is there but unusable) when nothing can be used; the callers then drop whatever
// the callbacks collected.
bool walkStoredLedger(const QString& file, std::string_view rootKey, dom::parser& parser, const StreamedMember* ours,
                      const StreamedMember* others, StoredCounts& inAll, std::optional<QString>& tooMany,
                      const CancellationToken* cancel = nullptr, const ReadStep& step = {}) {
    const QString what = QStringLiteral("Codex cost ledger");
    // A read with room for no byte: the file's kind and size, checked and logged as every
    // rebuildable file is.
    const DataFileRead probe = readDataFile(file, 0);
    if (probe.status == DataFileRead::Status::missing) {
        return false;
    }
    if ((probe.status != DataFileRead::Status::ok && probe.status != DataFileRead::Status::tooLarge) ||
        probe.size > qint64(CodexCostLedger::kMaxFileBytes)) {
        logRebuildableFileDropped(file, what,
                                  probe.reason(QFileInfo(file).fileName(), qint64(CodexCostLedger::kMaxFileBytes)));
        return false;
    }
    QString error;
    LogFile handle = LogFile::open(file, &error);
    if (!handle.isOpen()) {
        logRebuildableFileDropped(file, what, error);
        return false;
    }
    JsonStreamReader in(std::move(handle));
    bool versionSeen = false;
    bool versionOk = false;
    bool rootsSeen = false;
    bool rootsIsObject = false;
    bool ownSeen = false;
    bool stopped = false;
    // Checked at every member, wherever it lies.
    const auto cancelled = [&] {
        stopped = stopped || (cancel != nullptr && cancel->isCancelled());
        if (!stopped && step) {
            step();
        }
        return stopped;
    };
    std::string text;
    const auto walkOwnRoot = [&] {
        return in.members([&](std::string_view pathText) {
            if (cancelled()) {
                return false;
            }
            const std::optional<std::string> path = decodedString(pathText, parser);
            if (!path) {
                return false;
            }
            stopped = !(*ours)(*path, in);
            return !stopped;
        });
    };
    const auto walkRoots = [&] {
        return in.members([&](std::string_view keyText) {
            if (cancelled()) {
                return false;
            }
            const std::optional<std::string> key = decodedString(keyText, parser);
            if (!key) {
                return false;
            }
            ++inAll.roots;
            if ((tooMany = pastTheFilesBounds(inAll))) {
                stopped = true;
                return false;
            }
            if (*key == rootKey && !ownSeen) {
                ownSeen = true;
                return ours != nullptr && in.peek() == '{' ? walkOwnRoot() : in.value(nullptr);
            }
            if (*key == rootKey || others == nullptr) {
                return in.value(nullptr);
            }
            stopped = !(*others)(*key, in);
            return !stopped;
        });
    };
    const bool parsed = in.members([&](std::string_view keyText) {
        if (cancelled()) {
            return false;
        }
        const std::optional<std::string> key = decodedString(keyText, parser);
        if (!key) {
            return false;
        }
        if (*key == "version" && !versionSeen) {
            versionSeen = true;
            text.clear();
            if (!in.value(&text)) {
                return false;
            }
            dom::element version;
            versionOk = parser.parse(text.data(), text.size(), true).get(version) == simdjson::SUCCESS &&
                        (version.is_int64() || version.is_uint64()) &&
                        version.get_double().value_unsafe() == kFormatVersion;
            return true;
        }
        if (*key == "roots" && !rootsSeen) {
            rootsSeen = true;
            rootsIsObject = in.peek() == '{';
            return rootsIsObject ? walkRoots() : in.value(nullptr);
        }
        return in.value(nullptr);
    });
    if (stopped) {
        return false;
    }
    if (!parsed || in.peek() != -1 || in.readFailed()) {
        logRebuildableFileDropped(file, what, QStringLiteral("it is not a JSON object"));
        return false;
    }
    if (!versionOk || !rootsIsObject) {
        logRebuildableFileDropped(file, what, QStringLiteral("another format version, or no roots"));
        return false;
    }
    return true;
}

} // namespace

QString CodexCostLedger::fileURL() {
    return PersistencePaths::standard().currentFolder() + QLatin1String("/codex-cost-ledger.json");
}

CodexCostLedger::Files CodexCostLedger::load(const QString& file, const QString& rootPath,
                                             const CancellationToken* cancel, const ReadStep& step) {
    Files files;
    dom::parser parser;
    StringReuse reuse;
    const QByteArray rootKey = rootPath.toUtf8();
    qsizetype entries = 0;
    StoredCounts inAll;
    std::optional<QString> tooMany;
    const StreamedMember ours = [&](std::string_view path, JsonStreamReader& in) {
        // No update keeps more files or entries than this, and no file of the reader holds more in
        // all: a file that claims more is not ours.
        if (files.size() >= std::size_t(kMaxFiles)) {
            tooMany = QStringLiteral("it holds more than %1 rollout files").arg(kMaxFiles);
            return false;
        }
        ++inAll.rollouts;
        if ((tooMany = pastTheFilesBounds(inAll))) {
            return false;
        }
        const qsizetype ownRoom = kMaxEntries - entries;
        const qsizetype roomInAll = kMaxStoredEntries - inAll.turns;
        bool overRoom = false;
        qsizetype turns = 0;
        std::optional<FileCache> cache;
        const bool read = readRolloutState(in, parser, reuse, std::min(ownRoom, roomInAll), overRoom, turns, cache);
        inAll.turns += turns;
        if (!read) {
            if (overRoom) {
                tooMany = ownRoom <= roomInAll
                              ? QStringLiteral("it holds more than %1 turns").arg(kMaxEntries)
                              : QStringLiteral("its roots hold more than %1 turns in all").arg(kMaxStoredEntries);
            }
            return false;
        }
        if (cache) {
            entries += cache->entries.size();
            // The file is written in path order: each path goes in at the end.
            files.emplace_hint(files.end(), QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())), std::move(*cache));
        }
        return true;
    };
    // Every other root is held to the same bounds as it streams past, building nothing: a file
    // that holds more is not of this reader, whichever root holds it.
    const StreamedMember others = [&](std::string_view, JsonStreamReader& in) {
        StoredCounts root;
        bool usable = true;
        return passRoot(in, parser, nullptr, inAll, root, usable, tooMany);
    };
    if (!walkStoredLedger(file, std::string_view(rootKey.constData(), static_cast<std::size_t>(rootKey.size())), parser,
                          &ours, &others, inAll, tooMany, cancel, step)) {
        if (tooMany && !(cancel != nullptr && cancel->isCancelled())) {
            logRebuildableFileDropped(file, QStringLiteral("Codex cost ledger"), *tooMany);
        }
        return {};
    }
    return files;
}

bool CodexCostLedger::save(const Files& files, const QString& file, const QString& rootPath) {
    const QByteArray rootBytes = rootPath.toUtf8();
    const std::string_view rootKey(rootBytes.constData(), static_cast<std::size_t>(rootBytes.size()));
    // What this root holds; the other roots are kept beside it only while the file stays within
    // what a load takes.
    StoredCounts ours{1, qsizetype(files.size()), 0};
    for (const auto& [path, cache] : files) {
        ours.turns += cache.entries.size();
    }
    if (const std::optional<QString> error = makeDataFolder(QFileInfo(file).absolutePath())) {
        logLine(CodexTexts::ledgerSaveFailed(*error));
        return false;
    }
    std::optional<QString> tooMany;
    const DataFileWrite written = writeDataFileFrom(file, [&](int fd) {
        Writer out(fd);
        out.open('{');
        out.field("version", static_cast<std::uint64_t>(kFormatVersion));
        out.open("roots", '{');
        // The other roots of the stored file are kept as they are (minified), copied a value at a
        // time as they stream past, in the file's order; one that does not parse, or would take
        // the file past what a load takes, is taken back out. A stored file past the bounds of an
        // update or of a file keeps none.
        const Writer::Mark othersStart = out.mark();
        dom::parser parser;
        StoredCounts inAll;
        StoredCounts kept = ours;
        const StreamedMember others = [&](std::string_view key, JsonStreamReader& in) {
            const Writer::Mark rootStart = out.mark();
            out.member(key);
            StoredCounts root;
            bool usable = true;
            bool oversized = false;
            if (!passRoot(in, parser, &out, inAll, root, usable, tooMany, &oversized)) {
                return false;
            }
            if (oversized) {
                logLine(QStringLiteral("Codex cost ledger: the root %1 holds a value of more than %2 bytes; that root "
                                       "is left out of the file (its reader rebuilds it from its logs)")
                            .arg(QString::fromUtf8(key.data(), qsizetype(key.size())).left(4096))
                            .arg(kMaxCopiedValueBytes));
            }
            const StoredCounts with{kept.roots + 1, kept.rollouts + root.rollouts, kept.turns + root.turns};
            if (usable && !pastTheFilesBounds(with)) {
                kept = with;
                return true;
            }
            return out.rollBack(rootStart);
        };
        if (!walkStoredLedger(file, rootKey, parser, nullptr, &others, inAll, tooMany)) {
            if (out.error() != 0 || !out.rollBack(othersStart)) {
                return out.error();
            }
        }
        out.open(rootKey, '{');
        for (const auto& [path, cache] : files) {
            writeFileCache(out, path, cache);
            if (!out.flushIfFull()) {
                return out.error();
            }
        }
        out.raw("}}}");
        return out.flush() ? 0 : out.error();
    });
    if (tooMany) {
        logRebuildableFileDropped(file, QStringLiteral("Codex cost ledger"), *tooMany);
    }
    if (!written.ok && !written.refused) {  // a refusal is logged once by the writer
        logLine(CodexTexts::ledgerSaveFailed(written.error));
    }
    return written.ok;
}

} // namespace kestrevane
