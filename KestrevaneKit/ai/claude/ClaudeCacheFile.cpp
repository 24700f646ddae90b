#include "ai/claude/ClaudeCacheFile.h"

#include "ai/LogFile.h"
#include "ai/AITexts.h"
#include "core/DataFile.h"
#include "core/JsonValues.h"
#include "core/Log.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace kestrevane {

namespace {

// Sorted objects: the file holds one member per log, tens of thousands of them, which an ordered
// object would look up and insert linearly.
using SortedJson = nlohmann::json;

constexpr int kVersion = 1;

// ---- strict decoding ----

struct DecodeError {};

const SortedJson& member(const SortedJson& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) {
        throw DecodeError{};
    }
    return *it;
}

std::uint64_t asUnsigned(const SortedJson& value) {
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>();
    }
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    }
    throw DecodeError{};
}

std::int64_t asSigned(const SortedJson& value) {
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw DecodeError{};
        }
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    throw DecodeError{};
}

double asNumber(const SortedJson& value) {
    if (!value.is_number()) {
        throw DecodeError{};
    }
    return value.get<double>();
}

bool asBool(const SortedJson& value) {
    if (!value.is_boolean()) {
        throw DecodeError{};
    }
    return value.get<bool>();
}

const std::string& asString(const SortedJson& value) {
    if (!value.is_string()) {
        throw DecodeError{};
    }
    return value.get_ref<const std::string&>();
}

const SortedJson& asArray(const SortedJson& value) {
    if (!value.is_array()) {
        throw DecodeError{};
    }
    return value;
}

const SortedJson& asObject(const SortedJson& value) {
    if (!value.is_object()) {
        throw DecodeError{};
    }
    return value;
}

ClaudeTokens decodeTokens(const SortedJson& j) {
    asObject(j);
    ClaudeTokens t;
    t.input = asNumber(member(j, "input"));
    t.output = asNumber(member(j, "output"));
    t.cacheCreate = asNumber(member(j, "cacheCreate"));
    t.cacheCreate1h = asNumber(member(j, "cacheCreate1h"));
    t.cacheRead = asNumber(member(j, "cacheRead"));
    t.pricingComplete = asBool(member(j, "pricingComplete"));
    return t;
}

ClaudeFileAgg decodeRecord(const SortedJson& j) {
    asObject(j);
    ClaudeFileAgg r;
    r.size = asSigned(member(j, "size"));
    r.mtime = asNumber(member(j, "mtime"));
    r.inode = asUnsigned(member(j, "inode"));
    r.offset = asUnsigned(member(j, "offset"));
    r.truncated = asBool(member(j, "truncated"));
    r.headOffset = asUnsigned(member(j, "headOffset"));
    r.headEnd = asUnsigned(member(j, "headEnd"));
    r.project = QString::fromStdString(asString(member(j, "project")));
    r.projectResolved = asBool(member(j, "projectResolved"));
    const SortedJson& days = asArray(member(j, "byDayModel"));
    if (days.size() % 2 != 0) {
        throw DecodeError{};
    }
    for (std::size_t i = 0; i < days.size(); i += 2) {
        ClaudeDayBuckets& buckets = r.byDayModel[Date::fromSecondsSinceReference(asNumber(days[i]))];
        for (const auto& [model, tokens] : asObject(days[i + 1]).items()) {
            buckets[model] = decodeTokens(tokens);
        }
    }
    for (const SortedJson& sample : asArray(member(j, "recent"))) {
        asObject(sample);
        r.recent.push_back(ClaudeRecent{Date::fromSecondsSinceReference(asNumber(member(sample, "date"))),
                                        asNumber(member(sample, "tokens"))});
    }
    for (const SortedJson& id : asArray(member(j, "ids"))) {
        r.ids.insert(asUnsigned(id));
    }
    const SortedJson& claims = asArray(member(j, "claims"));
    if (claims.size() % 2 != 0) {
        throw DecodeError{};
    }
    for (std::size_t i = 0; i < claims.size(); i += 2) {
        const SortedJson& claim = asObject(claims[i + 1]);
        r.claims[asUnsigned(claims[i])] =
            ClaudeClaim{Date::fromSecondsSinceReference(asNumber(member(claim, "day"))), asString(member(claim, "model")),
                        asNumber(member(claim, "output"))};
    }
    return r;
}

// A log path from the file is used only when it lies inside its root and names a log.
bool isLogPathInside(const QString& path, const QString& rootPath) {
    if (!path.endsWith(QLatin1String(".jsonl")) || QDir::cleanPath(path) != path) {
        return false;
    }
    const QString prefix = rootPath.endsWith(QLatin1Char('/')) ? rootPath : rootPath + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}

// The decoded "roots" of a file of this version and zone (as raw JSON per root), or nothing.
std::optional<SortedJson> readRoots(const QString& file, const QString& timeZone) {
    const QString what = QStringLiteral("Claude usage cache");
    const std::optional<QByteArray> data = readRebuildableFile(file, qint64(kClaudeCacheMaxBytes), what);
    if (!data) {
        return std::nullopt;
    }
    std::optional<SortedJson> parsed = json::parseSorted(std::string_view(data->constData(), std::size_t(data->size())));
    if (!parsed || !parsed->is_object()) {
        logRebuildableFileDropped(file, what, QStringLiteral("it is not a JSON object"));
        return std::nullopt;
    }
    try {
        SortedJson& root = *parsed;
        const SortedJson& version = member(root, "version");
        const std::string& zone = asString(member(root, "timeZone"));
        SortedJson& roots = root["roots"];
        asObject(member(root, "roots"));
        if (!version.is_number_integer() || version.get<std::int64_t>() != kVersion ||
            QString::fromStdString(zone) != timeZone) {
            logRebuildableFileDropped(file, what, QStringLiteral("another format version or time zone"));
            return std::nullopt;
        }
        for (const auto& [rootPath, records] : roots.items()) {
            asObject(records);
        }
        return std::move(roots);
    } catch (const DecodeError&) {
        logRebuildableFileDropped(file, what, QStringLiteral("it does not decode"));
        return std::nullopt;
    }
}

// ---- encoding ----

double finite(double value) { return std::isfinite(value) ? value : 0.0; }

SortedJson encodeTokens(const ClaudeTokens& t) {
    SortedJson j = SortedJson::object();
    j["input"] = finite(t.input);
    j["output"] = finite(t.output);
    j["cacheCreate"] = finite(t.cacheCreate);
    j["cacheCreate1h"] = finite(t.cacheCreate1h);
    j["cacheRead"] = finite(t.cacheRead);
    j["pricingComplete"] = t.pricingComplete;
    return j;
}

SortedJson encodeRecord(const ClaudeFileAgg& r, Date claimCutoff) {
    SortedJson j = SortedJson::object();
    j["size"] = r.size;
    j["mtime"] = finite(r.mtime);
    j["inode"] = r.inode;
    j["offset"] = r.offset;
    j["truncated"] = r.truncated;
    j["headOffset"] = r.headOffset;
    j["headEnd"] = r.headEnd;
    j["project"] = r.project.toStdString();
    j["projectResolved"] = r.projectResolved;
    SortedJson days = SortedJson::array();
    for (const auto& [day, buckets] : r.byDayModel) {
        days.push_back(finite(day.secondsSinceReference));
        SortedJson models = SortedJson::object();
        for (const auto& [model, tokens] : buckets) {
            models[model] = encodeTokens(tokens);
        }
        days.push_back(std::move(models));
    }
    j["byDayModel"] = std::move(days);
    SortedJson recent = SortedJson::array();
    for (const ClaudeRecent& sample : r.recent) {
        recent.push_back(SortedJson{{"date", finite(sample.date.secondsSinceReference)}, {"tokens", finite(sample.tokens)}});
    }
    j["recent"] = std::move(recent);
    SortedJson ids = SortedJson::array();
    for (std::uint64_t id : r.ids) {
        ids.push_back(id);
    }
    j["ids"] = std::move(ids);
    SortedJson claims = SortedJson::array();
    for (const auto& [hash, claim] : r.claims) {
        if (claim.day < claimCutoff) {
            continue;
        }
        claims.push_back(hash);
        claims.push_back(SortedJson{{"day", finite(claim.day.secondsSinceReference)},
                                     {"model", claim.model},
                                     {"output", finite(claim.output)}});
    }
    j["claims"] = std::move(claims);
    return j;
}

void logSaveFailure(const QString& reason) {
    logLine(ClaudeTexts::cacheSaveFailed(reason));
}

} // namespace

ClaudeCache loadClaudeCache(const QString& file, const QString& rootPath, const QString& timeZone) {
    ClaudeCache cache;
    const std::optional<SortedJson> roots = readRoots(file, timeZone);
    if (!roots) {
        return cache;
    }
    try {
        // The whole file must decode, not only this root.
        for (const auto& [path, records] : roots->items()) {
            const QString thisRoot = QString::fromStdString(path);
            for (const auto& [logPath, record] : records.items()) {
                ClaudeFileAgg decoded = decodeRecord(record);
                const QString log = QString::fromStdString(logPath);
                if (thisRoot == rootPath && isLogPathInside(log, rootPath)) {
                    cache.emplace(log, std::move(decoded));
                }
            }
        }
    } catch (const DecodeError&) {
        return {};
    }
    return cache;
}

bool saveClaudeCache(const ClaudeCache& cache, const QString& file, const QString& rootPath, Date now,
                     const QString& timeZone, const AICalendar& calendar) {
    SortedJson roots = SortedJson::object();
    if (std::optional<SortedJson> existing = readRoots(file, timeZone)) {
        // Other roots survive only when they decode fully.
        try {
            for (auto& [path, records] : existing->get_ref<SortedJson::object_t&>()) {
                for (const auto& [logPath, record] : records.items()) {
                    decodeRecord(record);
                }
                roots[path] = std::move(records);
            }
        } catch (const DecodeError&) {
            roots = SortedJson::object();
        }
    }
    const Date claimCutoff = calendar.startOfDay(now.adding(-86400));
    SortedJson records = SortedJson::object();
    for (const auto& [path, record] : cache) {
        records[path.toStdString()] = encodeRecord(record, claimCutoff);
    }
    roots[rootPath.toStdString()] = std::move(records);

    SortedJson document = SortedJson::object();
    document["version"] = kVersion;
    document["timeZone"] = timeZone.toStdString();
    document["roots"] = std::move(roots);
    std::string encoded;
    try {
        encoded = document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception& error) {
        logSaveFailure(QString::fromUtf8(error.what()));
        return false;
    }
    if (encoded.size() > kClaudeCacheMaxBytes) {
        return false;
    }
    if (const std::optional<QString> error = makeDataFolder(QFileInfo(file).absolutePath())) {
        logSaveFailure(*error);
        return false;
    }
    const DataFileWrite written = writeDataFile(file, QByteArray::fromStdString(encoded));
    if (!written.ok && !written.refused) {  // a refusal is logged once by the writer
        logSaveFailure(written.error);
    }
    return written.ok;
}

} // namespace kestrevane
