#include "ai/codex/CodexCostLedger.h"

#include "ai/LogFile.h"
#include "core/DataFile.h"
#include "core/Log.h"
#include "core/Persistence.h"

#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <simdjson.h>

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

std::optional<QString> readString(dom::object object, std::string_view key) {
    std::string_view text;
    if (object.at_key(key).get_string().get(text) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<bool> readBool(dom::object object, std::string_view key) {
    bool value = false;
    if (object.at_key(key).get_bool().get(value) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return value;
}

bool has(dom::object object, std::string_view key) { return object.at_key(key).error() == simdjson::SUCCESS; }

std::optional<CodexCostLedger::Entry> entryFromJson(dom::element json) {
    dom::object object;
    if (json.get_object().get(object) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    const std::optional<QString> id = readString(object, "id");
    const std::optional<double> date = readNumber(object, "date");
    const std::optional<QString> model = readString(object, "model");
    const std::optional<QString> project = readString(object, "project");
    const std::optional<double> recorded = readNumber(object, "recordedTokens");
    if (!id || !date || !model || !project || !recorded) {
        return std::nullopt;
    }
    CodexCostLedger::Entry entry{*id, Date{*date}, *model, *project, *recorded, std::nullopt};
    dom::element tokensValue;
    if (object.at_key("tokens").get(tokensValue) == simdjson::SUCCESS) {
        dom::object tokens;
        if (tokensValue.get_object().get(tokens) != simdjson::SUCCESS) {
            return std::nullopt;
        }
        const auto input = readNumber(tokens, "input");
        const auto output = readNumber(tokens, "output");
        const auto cacheWrite = readNumber(tokens, "cacheWrite");
        const auto cacheRead = readNumber(tokens, "cacheRead");
        if (!input || !output || !cacheWrite || !cacheRead) {
            return std::nullopt;
        }
        entry.tokens = AITokenBreakdown{*input, *output, *cacheWrite, *cacheRead};
    }
    return entry;
}

std::optional<CodexCostLedger::FileCache> fileFromJson(dom::element json) {
    dom::object object;
    if (json.get_object().get(object) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    CodexCostLedger::FileCache file;
    const auto inode = readUnsigned(object, "inode");
    const auto size = readUnsigned(object, "size");
    const auto offset = readUnsigned(object, "offset");
    const auto modified = readNumber(object, "modified");
    const auto model = readString(object, "model");
    const auto project = readString(object, "project");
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
        std::optional<CodexCostLedger::Entry> entry = entryFromJson(item);
        if (!entry) {
            return std::nullopt;
        }
        file.entries.push_back(std::move(*entry));
    }
    return file;
}

// The compact JSON text of the file, written member by member.
class Writer {
public:
    std::string text;

    void raw(std::string_view bytes) { text.append(bytes); }
    void key(std::string_view name) {
        appendCodexJsonString(text, name);
        text.push_back(':');
    }
    void string(const QString& value) {
        const QByteArray bytes = value.toUtf8();
        appendCodexJsonString(text, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    void unsignedNumber(std::uint64_t value) {
        char buffer[32];
        const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        text.append(buffer, static_cast<std::size_t>(end - buffer));
    }
    // The shortest text that reads back as the same double, always with a fraction or an
    // exponent so that it reads back as a floating-point number. Non-finite numbers are written
    // as 0 so one bad value cannot make the file unreadable.
    void number(double value) {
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
    void boolean(bool value) { text.append(value ? "true" : "false"); }
};

void writeEntry(Writer& out, const CodexCostLedger::Entry& entry) {
    out.raw("{");
    out.key("id");
    out.string(entry.id);
    out.raw(",");
    out.key("date");
    out.number(entry.date.secondsSinceReference);
    out.raw(",");
    out.key("model");
    out.string(entry.model);
    out.raw(",");
    out.key("project");
    out.string(entry.project);
    out.raw(",");
    out.key("recordedTokens");
    out.number(entry.recordedTokens);
    if (entry.tokens) {
        out.raw(",");
        out.key("tokens");
        out.raw("{");
        out.key("input");
        out.number(entry.tokens->input);
        out.raw(",");
        out.key("output");
        out.number(entry.tokens->output);
        out.raw(",");
        out.key("cacheWrite");
        out.number(entry.tokens->cacheWrite);
        out.raw(",");
        out.key("cacheRead");
        out.number(entry.tokens->cacheRead);
        out.raw("}");
    }
    out.raw("}");
}

void writeFileCache(Writer& out, const CodexCostLedger::FileCache& file) {
    out.raw("{");
    out.key("inode");
    out.unsignedNumber(file.inode);
    out.raw(",");
    out.key("size");
    out.unsignedNumber(file.size);
    out.raw(",");
    out.key("offset");
    out.unsignedNumber(file.offset);
    out.raw(",");
    out.key("modified");
    out.number(file.modified.secondsSinceReference);
    out.raw(",");
    out.key("model");
    out.string(file.model);
    out.raw(",");
    out.key("project");
    out.string(file.project);
    if (file.cumulative) {
        out.raw(",");
        out.key("cumulative");
        out.number(*file.cumulative);
    }
    out.raw(",");
    out.key("entries");
    out.raw("[");
    bool first = true;
    for (const CodexCostLedger::Entry& entry : file.entries) {
        if (!first) {
            out.raw(",");
        }
        first = false;
        writeEntry(out, entry);
    }
    out.raw("]");
    out.raw(",");
    out.key("complete");
    out.boolean(file.complete);
    out.raw(",");
    out.key("inheritsHistory");
    out.boolean(file.inheritsHistory);
    if (file.incompleteAt) {
        out.raw(",");
        out.key("incompleteAt");
        out.number(file.incompleteAt->secondsSinceReference);
    }
    out.raw("}");
}

// The "roots" object of the stored document when it is a version 2 ledger file of at most the
// size cap. The parser must outlive the result.
std::optional<dom::object> readRoots(const QString& file, dom::parser& parser) {
    const QString what = QStringLiteral("Codex cost ledger");
    const std::optional<QByteArray> bytes = readRebuildableFile(file, qint64(CodexCostLedger::kMaxFileBytes), what);
    if (!bytes) {
        return std::nullopt;
    }
    dom::object document;
    if (parser.parse(bytes->constData(), static_cast<std::size_t>(bytes->size()), true).get_object().get(document) !=
        simdjson::SUCCESS) {
        logRebuildableFileDropped(file, what, QStringLiteral("it is not a JSON object"));
        return std::nullopt;
    }
    dom::element version;
    dom::object roots;
    if (document.at_key("version").get(version) != simdjson::SUCCESS || !(version.is_int64() || version.is_uint64()) ||
        version.get_double().value_unsafe() != kFormatVersion ||
        document.at_key("roots").get_object().get(roots) != simdjson::SUCCESS) {
        logRebuildableFileDropped(file, what, QStringLiteral("another format version, or no roots"));
        return std::nullopt;
    }
    return roots;
}

} // namespace

QString CodexCostLedger::fileURL() {
    return PersistencePaths::standard().currentFolder() + QLatin1String("/codex-cost-ledger.json");
}

CodexCostLedger::Files CodexCostLedger::load(const QString& file, const QString& rootPath) {
    Files files;
    dom::parser parser;
    const std::optional<dom::object> roots = readRoots(file, parser);
    if (!roots) {
        return files;
    }
    const QByteArray rootKey = rootPath.toUtf8();
    dom::object root;
    if (roots->at_key(std::string_view(rootKey.constData(), static_cast<std::size_t>(rootKey.size())))
            .get_object()
            .get(root) != simdjson::SUCCESS) {
        return files;
    }
    for (const dom::key_value_pair item : root) {
        if (std::optional<FileCache> cache = fileFromJson(item.value)) {
            files.emplace(QString::fromUtf8(item.key.data(), static_cast<qsizetype>(item.key.size())), std::move(*cache));
        }
    }
    return files;
}

bool CodexCostLedger::save(const Files& files, const QString& file, const QString& rootPath) {
    const QByteArray rootBytes = rootPath.toUtf8();
    const std::string_view rootKey(rootBytes.constData(), static_cast<std::size_t>(rootBytes.size()));
    Writer out;
    out.raw("{");
    out.key("version");
    out.unsignedNumber(kFormatVersion);
    out.raw(",");
    out.key("roots");
    out.raw("{");
    // The other roots of the stored file are kept as they are.
    dom::parser parser;
    if (const std::optional<dom::object> existing = readRoots(file, parser)) {
        for (const dom::key_value_pair item : *existing) {
            if (item.key != rootKey) {
                out.key(item.key);
                out.raw(simdjson::minify(item.value));
                out.raw(",");
            }
        }
    }
    out.key(rootKey);
    out.raw("{");
    bool first = true;
    for (const auto& [path, cache] : files) {
        if (!first) {
            out.raw(",");
        }
        first = false;
        const QByteArray pathBytes = path.toUtf8();
        out.key(std::string_view(pathBytes.constData(), static_cast<std::size_t>(pathBytes.size())));
        writeFileCache(out, cache);
    }
    out.raw("}}}");
    const std::string& bytes = out.text;

    if (const std::optional<QString> error = makeDataFolder(QFileInfo(file).absolutePath())) {
        logLine(CodexTexts::ledgerSaveFailed(*error));
        return false;
    }
    const DataFileWrite written = writeDataFile(file, QByteArray::fromStdString(bytes));
    if (!written.ok && !written.refused) {  // a refusal is logged once by the writer
        logLine(CodexTexts::ledgerSaveFailed(written.error));
    }
    return written.ok;
}

} // namespace kestrevane
