#include "ai/codex/CodexCostLedger.h"

#include "ai/LogFile.h"
#include "core/DataFile.h"
#include "core/Log.h"
#include "core/Persistence.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kestrevane {

namespace {

using OrderedJson = nlohmann::ordered_json;
using Json = OrderedJson;

constexpr int kFormatVersion = 2;

// Reading: every required member must be present with its type, else the stored file is skipped
// (and read again from its start); unknown members are ignored.
std::optional<std::uint64_t> readUnsigned(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return std::nullopt;
    }
    if (it->is_number_unsigned()) {
        return it->get<std::uint64_t>();
    }
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(it->get<std::int64_t>());
    }
    return std::nullopt;
}

std::optional<double> readNumber(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) {
        return std::nullopt;
    }
    const double value = it->get<double>();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<QString> readString(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    const std::string& text = it->get_ref<const std::string&>();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<bool> readBool(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) {
        return std::nullopt;
    }
    return it->get<bool>();
}

std::optional<CodexCostLedger::Entry> entryFromJson(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const std::optional<QString> id = readString(json, "id");
    const std::optional<double> date = readNumber(json, "date");
    const std::optional<QString> model = readString(json, "model");
    const std::optional<QString> project = readString(json, "project");
    const std::optional<double> recorded = readNumber(json, "recordedTokens");
    if (!id || !date || !model || !project || !recorded) {
        return std::nullopt;
    }
    CodexCostLedger::Entry entry{*id, Date{*date}, *model, *project, *recorded, std::nullopt};
    const auto tokens = json.find("tokens");
    if (tokens != json.end()) {
        if (!tokens->is_object()) {
            return std::nullopt;
        }
        const auto input = readNumber(*tokens, "input");
        const auto output = readNumber(*tokens, "output");
        const auto cacheWrite = readNumber(*tokens, "cacheWrite");
        const auto cacheRead = readNumber(*tokens, "cacheRead");
        if (!input || !output || !cacheWrite || !cacheRead) {
            return std::nullopt;
        }
        entry.tokens = AITokenBreakdown{*input, *output, *cacheWrite, *cacheRead};
    }
    return entry;
}

std::optional<CodexCostLedger::FileCache> fileFromJson(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    CodexCostLedger::FileCache file;
    const auto inode = readUnsigned(json, "inode");
    const auto size = readUnsigned(json, "size");
    const auto offset = readUnsigned(json, "offset");
    const auto modified = readNumber(json, "modified");
    const auto model = readString(json, "model");
    const auto project = readString(json, "project");
    const auto complete = readBool(json, "complete");
    const auto entries = json.find("entries");
    if (!inode || !size || !offset || !modified || !model || !project || !complete || entries == json.end() ||
        !entries->is_array()) {
        return std::nullopt;
    }
    file.inode = *inode;
    file.size = *size;
    file.offset = *offset;
    file.modified = Date{*modified};
    file.model = *model;
    file.project = *project;
    file.complete = *complete;
    if (json.contains("cumulative")) {
        file.cumulative = readNumber(json, "cumulative");
        if (!file.cumulative) {
            return std::nullopt;
        }
    }
    if (json.contains("incompleteAt")) {
        const auto at = readNumber(json, "incompleteAt");
        if (!at) {
            return std::nullopt;
        }
        file.incompleteAt = Date{*at};
    }
    if (json.contains("inheritsHistory")) {
        const auto inherits = readBool(json, "inheritsHistory");
        if (!inherits) {
            return std::nullopt;
        }
        file.inheritsHistory = *inherits;
    }
    file.entries.reserve(static_cast<qsizetype>(entries->size()));
    for (const Json& item : *entries) {
        std::optional<CodexCostLedger::Entry> entry = entryFromJson(item);
        if (!entry) {
            return std::nullopt;
        }
        file.entries.push_back(std::move(*entry));
    }
    return file;
}

// Non-finite numbers are written as 0 so one bad value cannot make the file unreadable.
double finite(double value) { return std::isfinite(value) ? value : 0; }

std::string utf8(const QString& text) { return text.toStdString(); }

OrderedJson entryToJson(const CodexCostLedger::Entry& entry) {
    OrderedJson json;
    json["id"] = utf8(entry.id);
    json["date"] = finite(entry.date.secondsSinceReference);
    json["model"] = utf8(entry.model);
    json["project"] = utf8(entry.project);
    json["recordedTokens"] = finite(entry.recordedTokens);
    if (entry.tokens) {
        OrderedJson tokens;
        tokens["input"] = finite(entry.tokens->input);
        tokens["output"] = finite(entry.tokens->output);
        tokens["cacheWrite"] = finite(entry.tokens->cacheWrite);
        tokens["cacheRead"] = finite(entry.tokens->cacheRead);
        json["tokens"] = std::move(tokens);
    }
    return json;
}

OrderedJson fileToJson(const CodexCostLedger::FileCache& file) {
    OrderedJson json;
    json["inode"] = file.inode;
    json["size"] = file.size;
    json["offset"] = file.offset;
    json["modified"] = finite(file.modified.secondsSinceReference);
    json["model"] = utf8(file.model);
    json["project"] = utf8(file.project);
    if (file.cumulative) {
        json["cumulative"] = finite(*file.cumulative);
    }
    OrderedJson entries = OrderedJson::array();
    for (const CodexCostLedger::Entry& entry : file.entries) {
        entries.push_back(entryToJson(entry));
    }
    json["entries"] = std::move(entries);
    json["complete"] = file.complete;
    json["inheritsHistory"] = file.inheritsHistory;
    if (file.incompleteAt) {
        json["incompleteAt"] = finite(file.incompleteAt->secondsSinceReference);
    }
    return json;
}

// The stored document when it is a version 2 ledger file of at most the size cap.
std::optional<OrderedJson> readDocument(const QString& file) {
    const QString what = QStringLiteral("Codex cost ledger");
    const std::optional<QByteArray> bytes = readRebuildableFile(file, qint64(CodexCostLedger::kMaxFileBytes), what);
    if (!bytes) {
        return std::nullopt;
    }
    OrderedJson document = OrderedJson::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        logRebuildableFileDropped(file, what, QStringLiteral("it is not a JSON object"));
        return std::nullopt;
    }
    const auto version = document.find("version");
    const auto roots = document.find("roots");
    if (version == document.end() || !version->is_number_integer() || version->get<std::int64_t>() != kFormatVersion ||
        roots == document.end() || !roots->is_object()) {
        logRebuildableFileDropped(file, what, QStringLiteral("another format version, or no roots"));
        return std::nullopt;
    }
    return document;
}

} // namespace

QString CodexCostLedger::fileURL() {
    return PersistencePaths::standard().currentFolder() + QLatin1String("/codex-cost-ledger.json");
}

CodexCostLedger::Files CodexCostLedger::load(const QString& file, const QString& rootPath) {
    Files files;
    const std::optional<OrderedJson> document = readDocument(file);
    if (!document) {
        return files;
    }
    const OrderedJson& roots = (*document)["roots"];
    const auto root = roots.find(rootPath.toStdString());
    if (root == roots.end() || !root->is_object()) {
        return files;
    }
    for (auto it = root->begin(); it != root->end(); ++it) {
        if (std::optional<FileCache> cache = fileFromJson(it.value())) {
            files.emplace(QString::fromStdString(it.key()), std::move(*cache));
        }
    }
    return files;
}

bool CodexCostLedger::save(const Files& files, const QString& file, const QString& rootPath) {
    OrderedJson roots = OrderedJson::object();
    if (std::optional<OrderedJson> existing = readDocument(file)) {
        roots = std::move((*existing)["roots"]);
    }
    OrderedJson mine = OrderedJson::object();
    for (const auto& [path, cache] : files) {
        mine[path.toStdString()] = fileToJson(cache);
    }
    roots[rootPath.toStdString()] = std::move(mine);
    OrderedJson document;
    document["version"] = kFormatVersion;
    document["roots"] = std::move(roots);

    if (const std::optional<QString> error = makeDataFolder(QFileInfo(file).absolutePath())) {
        logLine(CodexTexts::ledgerSaveFailed(*error));
        return false;
    }
    std::string bytes;
    try {
        bytes = document.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    } catch (const std::exception& error) {
        logLine(CodexTexts::ledgerSaveFailed(QString::fromUtf8(error.what())));
        return false;
    }
    const DataFileWrite written = writeDataFile(file, QByteArray::fromStdString(bytes));
    if (!written.ok && !written.refused) {  // a refusal is logged once by the writer
        logLine(CodexTexts::ledgerSaveFailed(written.error));
    }
    return written.ok;
}

} // namespace kestrevane
