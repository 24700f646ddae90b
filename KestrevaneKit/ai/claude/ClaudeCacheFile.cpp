#include "ai/claude/ClaudeCacheFile.h"

#include "ai/JsonStreamReader.h"
#include "ai/LogFile.h"
#include "ai/AITexts.h"
#include "core/DataFile.h"
#include "core/JsonValues.h"
#include "core/Log.h"
#include "core/MemoryRelease.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <vector>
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

// What a file of this version and zone holds, decoded one log's record at a time as the parser
// reaches its end, so that the whole document never sits in memory at once (a cache of tens of
// thousands of logs would take many times its size as a tree).
// What records hold together, counted as the load counts it.
struct Totals {
    std::size_t logs = 0;
    std::size_t ids = 0;
    std::size_t claims = 0;
    std::size_t recent = 0;
    std::size_t days = 0;
    std::size_t buckets = 0;

    Totals& operator-=(const Totals& other) {
        logs -= other.logs;
        ids -= other.ids;
        claims -= other.claims;
        recent -= other.recent;
        days -= other.days;
        buckets -= other.buckets;
        return *this;
    }
    Totals& operator+=(const Totals& other) {
        logs += other.logs;
        ids += other.ids;
        claims += other.claims;
        recent += other.recent;
        days += other.days;
        buckets += other.buckets;
        return *this;
    }
    // Within what a load takes of one file.
    bool loadable() const {
        return logs <= kClaudeMaxLogs && ids <= kClaudeCacheMaxIdsPerFile && claims <= kClaudeCacheMaxClaimsPerFile &&
               recent <= kClaudeCacheMaxRecentPerFile && days <= kClaudeCacheMaxDaysPerFile &&
               buckets <= kClaudeCacheMaxBucketsPerFile;
    }
};

// One root of the file as a read met it, in the file's order: its key and what its records hold.
struct RootSeen {
    std::string key;
    Totals totals;
};

struct StoredCache {
    ClaudeCache ours;             // the records of `rootPath`, when asked for
    std::vector<RootSeen> roots;  // every root met, ours among them (its totals counted only when asked for)
    LogFileInfo opened;           // the file read, as it was opened
};

enum class Keep { ourRecords, otherRoots };

// The file's bytes a block at a time, for the parser. The stretches outside JSON's structure (a
// text with its quotes, a number, a literal) are measured as the bytes come in: one longer than
// kClaudeCacheMaxTokenBytes stops the parse before the parser gathers it.
class CacheBytes {
public:
    CacheBytes(LogFile file, const CancellationToken& cancel, const ReadStep& step)
        : file_(std::move(file)), cancel_(cancel), step_(step), buffer_(new char[kBlock]) {}

    // The next block; nothing at the end, after a failed read or once cancelled.
    std::string_view next() {
        if (failed_ || cancel_.isCancelled()) {
            return {};
        }
        if (step_) {
            step_();
        }
        QString error;
        const long long n = file_.readAt(offset_, buffer_.get(), kBlock, &error);
        if (n <= 0) {
            failed_ = n < 0;
            return {};
        }
        offset_ += std::uint64_t(n);
        const std::string_view bytes(buffer_.get(), std::size_t(n));
        watch(bytes);
        return bytes;
    }
    bool readFailed() const { return failed_; }
    bool tokenTooLong() const { return tooLong_; }

private:
    static constexpr std::size_t kBlock = std::size_t(1) << 18;

    void watch(std::string_view bytes) {
        for (const char c : bytes) {
            if (inString_) {
                if (escaped_) {
                    escaped_ = false;
                } else if (c == '\\') {
                    escaped_ = true;
                } else if (c == '"') {
                    inString_ = false;
                }
                ++run_;
            } else if (c == '"') {
                inString_ = true;
                run_ = 1;
            } else if (c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':' || c == ' ' || c == '\n' ||
                       c == '\r' || c == '\t') {
                run_ = 0;
            } else {
                ++run_;
            }
            if (run_ > kClaudeCacheMaxTokenBytes) {
                tooLong_ = true;
                throw json::StopParse{};
            }
        }
    }

    LogFile file_;
    const CancellationToken& cancel_;
    const ReadStep& step_;
    std::unique_ptr<char[]> buffer_;
    std::uint64_t offset_ = 0;
    std::size_t run_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    bool failed_ = false;
    bool tooLong_ = false;
};

// Members of a claim, a recent sample or a model's tokens: a few each.
constexpr std::size_t kMaxSmallObjectMembers = 8;

bool knownScalarMember(std::string_view member) {
    for (const char* name : {"size", "mtime", "inode", "offset", "truncated", "headOffset", "headEnd", "project",
                             "projectResolved"}) {
        if (member == name) {
            return true;
        }
    }
    return false;
}

// The bound of each array of a log's record, in elements.
std::optional<std::size_t> recordArrayBound(std::string_view member) {
    if (member == "ids") {
        return kClaudeCacheMaxIdsPerLog;
    }
    if (member == "claims") {
        return 2 * kClaudeCacheMaxClaimsPerLog;  // hash, claim, hash, claim…
    }
    if (member == "recent") {
        return kClaudeCacheMaxRecentPerLog;
    }
    if (member == "byDayModel") {
        return 2 * kClaudeCacheMaxDaysPerLog;  // day, models, day, models…
    }
    return std::nullopt;
}

std::optional<StoredCache> readStored(const QString& file, const QString& timeZone, const QString& rootPath, Keep keep,
                                     const CancellationToken& cancel, const ReadStep& step = {}) {
    const QString what = QStringLiteral("Claude usage cache");
    // A read with room for no byte: the file's kind and size, checked and logged as every
    // rebuildable file is; the bytes are then read a block at a time.
    const DataFileRead probe = readDataFile(file, 0);
    if (probe.status == DataFileRead::Status::missing) {
        return std::nullopt;
    }
    if ((probe.status != DataFileRead::Status::ok && probe.status != DataFileRead::Status::tooLarge) ||
        probe.size > qint64(kClaudeCacheMaxBytes)) {
        logRebuildableFileDropped(file, what, probe.reason(QFileInfo(file).fileName(), qint64(kClaudeCacheMaxBytes)));
        return std::nullopt;
    }
    QString openError;
    LogFile handle = LogFile::open(file, &openError);
    if (!handle.isOpen()) {
        logRebuildableFileDropped(file, what, openError);
        return std::nullopt;
    }
    if (handle.infoAtOpen().size > kClaudeCacheMaxBytes) {
        logRebuildableFileDropped(file, what, QStringLiteral("%1 is larger than 128 MiB").arg(QFileInfo(file).fileName()));
        return std::nullopt;
    }
    const std::uint64_t fileSize = handle.infoAtOpen().size;
    const LogFileInfo opened = handle.infoAtOpen();
    CacheBytes bytes(std::move(handle), cancel, step);
    const std::string ourRoot = rootPath.toStdString();
    StoredCache stored;
    stored.opened = opened;
    bool inRoots = false;
    bool inOurRoot = false;
    bool undecodable = false;
    bool otherFormat = false;
    std::optional<QString> tooMany;  // why
    // The document's member being read, and what its version and zone said, once read.
    std::string documentMember;
    std::optional<bool> versionOk;
    std::optional<bool> zoneOk;
    std::size_t roots = 0;
    // Totals over every record of the file, and over those of the other root being read (kept
    // for a save, which copies that root only while the file it writes stays within them).
    Totals inAll;
    Totals* rootTotals = nullptr;
    // The message ids of the record being read, gathered straight into the record's set instead
    // of first into a JSON array of them.
    ClaudeMessageIDs ids;
    std::string logPath;
    // The record being read: its array member (at depth 4), the elements that array has had, and
    // the models of the day being read.
    std::string recordMember;
    std::optional<std::size_t> arrayBound;
    std::size_t elements = 0;
    std::size_t keys = 0;       // of the element being read (a day's models, a claim, a sample)
    std::size_t innerKeys = 0;  // of a model's tokens
    const auto overBound = [&](const QString& why) {
        tooMany = QStringLiteral("a log's record holds %1, more than a log can").arg(why);
        throw json::StopParse{};
    };
    const auto countInAll = [&](std::size_t Totals::*total, std::size_t bound, const char* name) {
        if (++(inAll.*total) > bound) {
            tooMany = QStringLiteral("its records hold more than %1 %2 in all, more than a scan keeps")
                          .arg(bound)
                          .arg(QLatin1String(name));
            throw json::StopParse{};
        }
        if (rootTotals != nullptr) {
            ++(rootTotals->*total);
        }
    };
    const auto checkText = [&](const SortedJson& text, const char* name) {
        if (text.is_string() && text.get_ref<const std::string&>().size() > kClaudeCacheMaxTextBytes) {
            overBound(QStringLiteral("a %1 of %2 bytes").arg(QLatin1String(name)).arg(text.get_ref<const std::string&>().size()));
        }
    };
    // Depths count the containers open: the document's members are at 1, the roots at 2, the
    // logs of a root at 3 (a log's record ends at 3 too). Each record is taken out of the parse as
    // it ends, and each root then dropped from it, so the document never holds them all. The parse
    // stops at the first value that does not decode, at one root or log too many, and at a cancel.
    const json::ParseFilter decode = [&](int depth, nlohmann::json::parse_event_t event, SortedJson& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (cancel.isCancelled()) {
            throw json::StopParse{};
        }
        if (step) {
            step();
        }
        const bool skipped = inOurRoot && keep == Keep::otherRoots;
        // Inside a log's record (depth 4 and deeper): each part bounded before it is built, and
        // nothing of a shape the file never holds is built at all.
        if (inRoots && depth >= 4) {
            // Our own root's records are rewritten from memory and never built here: the parser does
            // not report where each element of a dropped container starts, so nothing is counted.
            if (skipped) {
                return false;
            }
            const bool starts = event == Event::object_start || event == Event::array_start;
            const auto notOfTheShape = [&] {
                undecodable = true;
                throw json::StopParse{};
            };
            if (depth == 4) {
                if (event == Event::key) {
                    recordMember = parsed.get_ref<const std::string&>();
                    arrayBound = recordArrayBound(recordMember);
                    elements = 0;
                    // Members it does not know are of no use: never built.
                    return arrayBound || knownScalarMember(recordMember);
                }
                if (starts && !(arrayBound && event == Event::array_start)) {
                    notOfTheShape();
                }
                if (event == Event::value && recordMember == "project") {
                    checkText(parsed, "project name");
                }
            } else if (depth == 5) {
                // An element of one of the record's arrays.
                if (event == Event::value || starts) {
                    if (event == Event::array_start || (event == Event::object_start && recordMember == "ids")) {
                        notOfTheShape();
                    }
                    if (++elements > *arrayBound) {
                        overBound(QStringLiteral("more than %1 elements of %2").arg(*arrayBound).arg(QString::fromStdString(recordMember)));
                    }
                    keys = 0;
                    if (recordMember == "ids") {
                        countInAll(&Totals::ids, kClaudeCacheMaxIdsPerFile, "message ids");
                        try {
                            const std::uint64_t id = asUnsigned(parsed);
                            if (inOurRoot) {  // another root's ids are only checked and counted
                                ids.insert(id);
                            }
                        } catch (const DecodeError&) {
                            notOfTheShape();
                        }
                        return false;
                    }
                    if (recordMember == "claims" && elements % 2 == 1) {  // a claim's hash
                        countInAll(&Totals::claims, kClaudeCacheMaxClaimsPerFile, "claims");
                    } else if (recordMember == "recent") {
                        countInAll(&Totals::recent, kClaudeCacheMaxRecentPerFile, "recent samples");
                    } else if (recordMember == "byDayModel" && elements % 2 == 1) {  // a day
                        countInAll(&Totals::days, kClaudeCacheMaxDaysPerFile, "days");
                    }
                }
            } else if (depth == 6) {
                // A member of a day's models, a claim or a recent sample.
                if (event == Event::key) {
                    if (recordMember == "byDayModel") {
                        checkText(parsed, "model name");
                        if (++keys > kClaudeCacheMaxModelsPerDay) {
                            overBound(QStringLiteral("more than %1 models in a day").arg(kClaudeCacheMaxModelsPerDay));
                        }
                        countInAll(&Totals::buckets, kClaudeCacheMaxBucketsPerFile, "day-model buckets");
                        innerKeys = 0;
                    } else if (++keys > kMaxSmallObjectMembers) {
                        notOfTheShape();
                    }
                } else if (starts && !(event == Event::object_start && recordMember == "byDayModel")) {
                    notOfTheShape();
                } else if (event == Event::value) {
                    checkText(parsed, "model name");
                }
            } else if (depth == 7) {
                // A member of a model's tokens.
                if (starts || (event == Event::key && ++innerKeys > kMaxSmallObjectMembers)) {
                    notOfTheShape();
                }
            } else if (event != Event::object_end && event != Event::array_end) {
                notOfTheShape();
            }
            return true;
        }
        if (event != Event::object_start && event != Event::object_end && depth == 0) {
            throw json::StopParse{};  // not an object
        }
        if (event == Event::key && depth == 1) {
            documentMember = parsed.get_ref<const std::string&>();
            inRoots = documentMember == "roots";
            if (inRoots) {
                // The version and zone come first: a file of another is dropped before its roots
                // are read. Only a small file (as written before they came first) is read whole
                // to find them after its roots.
                if (versionOk == false || zoneOk == false) {
                    otherFormat = true;
                    throw json::StopParse{};
                }
                if ((!versionOk || !zoneOk) && fileSize > kClaudeCacheMaxBytesReadBeforeZone) {
                    tooMany = QStringLiteral("its roots come before its version and time zone in a file of more than %1 bytes")
                                  .arg(kClaudeCacheMaxBytesReadBeforeZone);
                    throw json::StopParse{};
                }
            }
            return inRoots || documentMember == "version" || documentMember == "timeZone";  // nothing else is of use
        } else if (event == Event::value && depth == 1 && !inRoots) {
            if (documentMember == "version") {
                versionOk = parsed.is_number_integer() && parsed.get<std::int64_t>() == kVersion;
            } else if (documentMember == "timeZone") {
                zoneOk = parsed.is_string() && QString::fromStdString(parsed.get_ref<const std::string&>()) == timeZone;
            }
        } else if ((event == Event::object_start || event == Event::array_start) && depth == 1 && !inRoots) {
            return false;  // a version or a zone that is no number or text
        } else if (event == Event::key && (depth == 2 || depth == 3) && inRoots) {
            if (depth == 2 ? ++roots > kClaudeCacheMaxRoots : ++inAll.logs > kClaudeMaxLogs) {
                tooMany = depth == 2 ? QStringLiteral("it holds more than %1 log folders").arg(kClaudeCacheMaxRoots)
                                     : QStringLiteral("it holds more than %1 logs, more than a scan reads").arg(kClaudeMaxLogs);
                throw json::StopParse{};
            }
            checkText(parsed, depth == 2 ? "folder path" : "log path");
            if (depth == 3) {
                logPath = parsed.get_ref<const std::string&>();
                ids = {};
                if (rootTotals != nullptr) {
                    ++rootTotals->logs;
                }
                return true;
            }
            inOurRoot = parsed.get_ref<const std::string&>() == ourRoot;
            stored.roots.push_back(RootSeen{parsed.get_ref<const std::string&>(), {}});
            rootTotals = &stored.roots.back().totals;
            // The records of our own root are rewritten from memory: no need to look at them.
            return !(inOurRoot && keep == Keep::otherRoots);
        } else if ((event == Event::value || event == Event::array_start) && (depth == 2 || depth == 3) && inRoots) {
            // A root or a log's record that is not an object.
            if (!(depth == 3 && skipped)) {
                undecodable = true;
                throw json::StopParse{};
            }
            return false;
        } else if (event == Event::object_end && depth == 2 && inRoots) {
            return false;
        } else if (event == Event::object_end && depth == 3 && inRoots) {
            // The whole file must decode, not only the root asked for.
            try {
                ClaudeFileAgg record = decodeRecord(parsed);
                if (inOurRoot && keep == Keep::ourRecords) {
                    const QString log = QString::fromStdString(logPath);
                    if (isLogPathInside(log, rootPath)) {
                        record.ids = std::move(ids);
                        stored.ours.emplace(log, std::move(record));
                    }
                }
            } catch (const DecodeError&) {
                undecodable = true;
                throw json::StopParse{};
            }
            ids = {};
            return false;
        }
        return true;
    };
    std::optional<SortedJson> parsed = json::parseSortedFilteredStream([&bytes] { return bytes.next(); }, decode);
    // What the parse found before a cancel stopped it is said: the file is of no use either way.
    if (bytes.tokenTooLong()) {
        logRebuildableFileDropped(file, what, QStringLiteral("it holds a text or number of more than %1 bytes").arg(kClaudeCacheMaxTokenBytes));
        return std::nullopt;
    }
    if (tooMany) {
        logRebuildableFileDropped(file, what, *tooMany);
        return std::nullopt;
    }
    if (otherFormat) {
        logRebuildableFileDropped(file, what, QStringLiteral("another format version or time zone"));
        return std::nullopt;
    }
    if (undecodable) {
        logRebuildableFileDropped(file, what, QStringLiteral("it does not decode"));
        return std::nullopt;
    }
    if (cancel.isCancelled()) {
        return std::nullopt;
    }
    if (bytes.readFailed()) {
        logRebuildableFileDropped(file, what, QStringLiteral("it could not be read"));
        return std::nullopt;
    }
    if (!parsed || !parsed->is_object()) {
        logRebuildableFileDropped(file, what, QStringLiteral("it is not a JSON object"));
        return std::nullopt;
    }
    try {
        SortedJson& root = *parsed;
        const SortedJson& version = member(root, "version");
        const std::string& zone = asString(member(root, "timeZone"));
        asObject(member(root, "roots"));
        if (!version.is_number_integer() || version.get<std::int64_t>() != kVersion ||
            QString::fromStdString(zone) != timeZone) {
            logRebuildableFileDropped(file, what, QStringLiteral("another format version or time zone"));
            return std::nullopt;
        }
        return stored;
    } catch (const DecodeError&) {
        logRebuildableFileDropped(file, what, QStringLiteral("it does not decode"));
        return std::nullopt;
    }
}

// ---- encoding ----


// Writes JSON text straight into the document, without a tree per record: the cache holds tens of
// thousands of records and a tree would cost a dozen allocations each. Numbers are written in
// their shortest exact form; text with anything beyond ASCII goes through the JSON library, which
// replaces invalid UTF-8.
class JsonText {
public:
    explicit JsonText(std::string& out) : out_(out) {}

    void raw(std::string_view text) { out_.append(text); }
    // A comma before every element of a list but its first.
    void separate(bool& first) {
        if (!first) {
            out_ += ',';
        }
        first = false;
    }
    void text(std::string_view value) {
        if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            out_ += SortedJson(std::string(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return;
        }
        out_ += '"';
        std::size_t run = 0;  // start of the characters not yet appended, which need no escape
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (needsEscape(value[i])) {
                out_.append(value.substr(run, i - run));
                escape(value[i]);
                run = i + 1;
            }
        }
        out_.append(value.substr(run));
        out_ += '"';
    }
    // The same for text held as UTF-16, without converting it first when it is all ASCII.
    void text(QStringView value) {
        if (std::any_of(value.begin(), value.end(), [](QChar c) { return c.unicode() >= 0x80; })) {
            text(value.toString().toStdString());
            return;
        }
        out_ += '"';
        for (const QChar c : value) {
            const char ascii = static_cast<char>(c.unicode());
            if (needsEscape(ascii)) {
                escape(ascii);
            } else {
                out_ += ascii;
            }
        }
        out_ += '"';
    }
    void key(std::string_view name) {
        text(name);
        out_ += ':';
    }
    template <typename Number>
    void number(Number value) {
        if constexpr (std::is_floating_point_v<Number>) {
            if (!std::isfinite(value)) {
                value = 0;
            }
        }
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, result.ptr);
    }
    void boolean(bool value) { out_ += value ? "true" : "false"; }

private:
    static bool needsEscape(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }
    void escape(char c) {
        switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out_ += escaped;
        }
        }
    }

    std::string& out_;
};

void encodeTokens(JsonText& j, const ClaudeTokens& t) {
    j.raw("{\"cacheCreate\":");
    j.number(t.cacheCreate);
    j.raw(",\"cacheCreate1h\":");
    j.number(t.cacheCreate1h);
    j.raw(",\"cacheRead\":");
    j.number(t.cacheRead);
    j.raw(",\"input\":");
    j.number(t.input);
    j.raw(",\"output\":");
    j.number(t.output);
    j.raw(",\"pricingComplete\":");
    j.boolean(t.pricingComplete);
    j.raw("}");
}

void encodeRecord(JsonText& j, const ClaudeFileAgg& r, Date claimCutoff) {
    j.raw("{\"byDayModel\":[");
    bool first = true;
    for (const auto& [day, buckets] : r.byDayModel) {
        j.separate(first);
        j.number(day.secondsSinceReference);
        j.raw(",{");
        bool firstModel = true;
        for (const auto& [model, tokens] : buckets) {
            j.separate(firstModel);
            j.key(model);
            encodeTokens(j, tokens);
        }
        j.raw("}");
    }
    j.raw("],\"claims\":[");
    first = true;
    for (const auto& [hash, claim] : r.claims) {
        if (claim.day < claimCutoff) {
            continue;
        }
        j.separate(first);
        j.number(hash);
        j.raw(",{\"day\":");
        j.number(claim.day.secondsSinceReference);
        j.raw(",\"model\":");
        j.text(claim.model);
        j.raw(",\"output\":");
        j.number(claim.output);
        j.raw("}");
    }
    j.raw("],\"headEnd\":");
    j.number(r.headEnd);
    j.raw(",\"headOffset\":");
    j.number(r.headOffset);
    j.raw(",\"ids\":[");
    first = true;
    for (std::uint64_t id : r.ids) {
        j.separate(first);
        j.number(id);
    }
    j.raw("],\"inode\":");
    j.number(r.inode);
    j.raw(",\"mtime\":");
    j.number(r.mtime);
    j.raw(",\"offset\":");
    j.number(r.offset);
    j.raw(",\"project\":");
    j.text(QStringView(r.project));
    j.raw(",\"projectResolved\":");
    j.boolean(r.projectResolved);
    j.raw(",\"recent\":[");
    first = true;
    for (const ClaudeRecent& sample : r.recent) {
        j.separate(first);
        j.raw("{\"date\":");
        j.number(sample.date.secondsSinceReference);
        j.raw(",\"tokens\":");
        j.number(sample.tokens);
        j.raw("}");
    }
    j.raw("],\"size\":");
    j.number(r.size);
    j.raw(",\"truncated\":");
    j.boolean(r.truncated);
    j.raw("}");
}

void logSaveFailure(const QString& reason) {
    logLine(ClaudeTexts::cacheSaveFailed(reason));
}

// The document's text, handed to the file a block at a time: the whole of it (tens of megabytes)
// never sits in memory, and the block's memory is reused from one block to the next. What was
// written since a position can be taken back, from the buffer or from the file.
class BlockWriter {
public:
    explicit BlockWriter(int fd) : fd_(fd) { text.reserve(kBlock + kBlock / 8); }

    std::string text;  // what is not written yet

    // The bytes written so far, those in `text` included.
    std::uint64_t position() const { return written_ + text.size(); }
    // Writes the block once it is full. False after a failed write or past kClaudeCacheMaxBytes.
    bool flushIfFull() { return text.size() < kBlock || flush(); }
    bool flush() {
        if (error_ != 0 || tooLarge_) {
            return false;
        }
        if (position() > kClaudeCacheMaxBytes) {
            tooLarge_ = true;
            return false;
        }
        error_ = writeToDataFile(fd_, text);
        written_ += text.size();
        text.clear();
        return error_ == 0;
    }
    // Takes back what was written after `at`.
    bool rollBack(std::uint64_t at) {
        if (error_ != 0) {
            return false;
        }
        if (at >= written_) {
            text.resize(std::size_t(at - written_));
            return true;
        }
        text.clear();
        if (::ftruncate(fd_, off_t(at)) != 0 || ::lseek(fd_, off_t(at), SEEK_SET) < 0) {
            error_ = errno;
            return false;
        }
        written_ = at;
        return true;
    }
    bool tooLarge() const { return tooLarge_; }
    int error() const { return error_; }

private:
    static constexpr std::size_t kBlock = std::size_t(1) << 18;
    int fd_;
    std::uint64_t written_ = 0;
    bool tooLarge_ = false;
    int error_ = 0;
};

// The logs' paths as UTF-8, in one buffer, sorted as the file orders its members (by their bytes).
struct SortedPaths {
    std::string bytes;
    std::vector<std::pair<std::string_view, const ClaudeFileAgg*>> records;
};

SortedPaths sortedPaths(const ClaudeCache& cache) {
    SortedPaths sorted;
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // start and length in `bytes`
    spans.reserve(cache.size());
    std::size_t size = 0;
    for (const auto& [path, record] : cache) {
        size += std::size_t(path.size());
    }
    sorted.bytes.reserve(size + size / 4);
    for (const auto& [path, record] : cache) {
        const std::size_t start = sorted.bytes.size();
        if (std::all_of(path.begin(), path.end(), [](QChar c) { return c.unicode() < 0x80; })) {
            for (const QChar c : path) {
                sorted.bytes += static_cast<char>(c.unicode());
            }
        } else {
            sorted.bytes += path.toStdString();
        }
        spans.emplace_back(start, sorted.bytes.size() - start);
    }
    sorted.records.reserve(cache.size());
    std::size_t index = 0;
    for (const auto& [path, record] : cache) {
        sorted.records.emplace_back(std::string_view(sorted.bytes).substr(spans[index].first, spans[index].second),
                                    &record);
        ++index;
    }
    std::sort(sorted.records.begin(), sorted.records.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return sorted;
}

// The roots of the stored file a save copies: every root of the file in its order (as a read
// met it), which of them are copied, and the file they are in, as it was when read.
struct OtherRoots {
    std::vector<RootSeen> roots;
    std::vector<bool> copied;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
};

// The string a JSON string text (with its quotes) stands for; none when it is no string.
std::optional<std::string> decodedKey(std::string_view text) {
    std::optional<SortedJson> parsed = json::parseSorted(text);
    if (!parsed || !parsed->is_string()) {
        return std::nullopt;
    }
    return parsed->get<std::string>();
}

// Copies the roots of `others` marked copied from the stored file into `writer`, as their text
// (streamed through a small buffer, never held, unknown members and all), each after a comma.
// The file must be the one read (same inode and size) and its roots those met then, one by one;
// else nothing is copied. A root that would take the file past kClaudeCacheMaxBytes is taken back
// out. `written` gets the roots copied, in order. False when the writer failed.
bool copyOtherRoots(BlockWriter& writer, const QString& file, const OtherRoots& others, std::vector<RootSeen>& written) {
    if (std::find(others.copied.begin(), others.copied.end(), true) == others.copied.end()) {
        return true;
    }
    QString error;
    LogFile handle = LogFile::open(file, &error);
    if (!handle.isOpen() || handle.infoAtOpen().inode != others.inode || handle.infoAtOpen().size != others.size) {
        return true;  // changed since it was read: none of its roots are known to fit
    }
    const std::uint64_t start = writer.position();
    const std::size_t writtenBefore = written.size();
    JsonStreamReader in(std::move(handle));
    std::size_t index = 0;
    bool failed = false;
    bool astray = false;
    bool rootsSeen = false;
    const auto copyRoot = [&](std::string_view keyText) {
        const std::optional<std::string> key = decodedKey(keyText);
        if (index >= others.roots.size() || !key || *key != others.roots[index].key) {
            astray = true;
            return false;
        }
        const std::size_t at = index++;
        if (!others.copied[at]) {
            return in.value(nullptr);
        }
        const std::uint64_t mark = writer.position();
        writer.text += ',';
        writer.text.append(keyText);
        writer.text += ':';
        bool tooLarge = false;
        const bool whole = in.copy([&](std::string_view bytes) {
            writer.text.append(bytes);
            // Room is left for the document's closing brackets.
            if (writer.position() + 2 > kClaudeCacheMaxBytes) {
                tooLarge = true;
                return false;
            }
            failed = !writer.flushIfFull();
            return !failed;
        });
        if (failed || !whole) {
            return false;
        }
        if (tooLarge) {
            failed = !writer.rollBack(mark);
            return !failed;
        }
        written.push_back(others.roots[at]);
        return true;
    };
    const bool walked = in.members([&](std::string_view keyText) {
        if (keyText != "\"roots\"" || rootsSeen) {
            return in.value(nullptr);
        }
        rootsSeen = true;
        return in.members(copyRoot);
    });
    if (failed) {
        return false;
    }
    if (!walked || astray || index != others.roots.size()) {
        written.resize(writtenBefore);
        return writer.rollBack(start);
    }
    return true;
}

// The document: the version and zone, then the reader's own root, record by record, then the other
// roots copied as text: one record or one block at a time, never the whole file's text or tree.
// False when the writer stopped.
bool encodeDocument(BlockWriter& writer, const ClaudeCache& cache, const std::vector<const ClaudeFileAgg*>& leftOut,
                    const std::string& ourRoot, Date claimCutoff, const QString& timeZone,
                    const std::function<bool()>& copyOthers) {
    const SortedPaths paths = sortedPaths(cache);
    std::string& out = writer.text;
    JsonText j(out);
    // The version and zone first, so that a read of another zone stops before the roots.
    out += "{\"timeZone\":";
    j.text(QStringView(timeZone));
    out += ",\"version\":";
    out += std::to_string(kVersion);
    out += ",\"roots\":{";
    j.key(ourRoot);
    out += '{';
    bool firstRecord = true;
    for (const auto& [path, record] : paths.records) {
        if (std::binary_search(leftOut.begin(), leftOut.end(), record)) {
            continue;
        }
        j.separate(firstRecord);
        j.key(path);
        encodeRecord(j, *record, claimCutoff);
        if (!writer.flushIfFull()) {
            return false;
        }
    }
    out += '}';
    if (!copyOthers()) {
        return false;
    }
    out += "}}";
    return writer.flush();
}

// Which file a save wrote (or a load read whole) last, and the roots it holds: the next save of
// the same root finds the file as it was left (same inode, size and time) and need not read it all
// back to know which roots it may copy. Anything else that touched the file meanwhile changes its
// identity, and the file is read again. Only keys and counts are kept, never what the roots hold.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct LastWrite {
    QString file;
    QString timeZone;
    std::string root;
    FileIdentity identity;
    std::vector<RootSeen> roots;  // in the file's order
};

std::mutex lastWriteMutex;
std::optional<LastWrite> lastWrite;

std::optional<FileIdentity> identityOf(const QString& file) {
    struct stat st {};
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{st.st_dev, st.st_ino, st.st_size,
                        std::int64_t(st.st_mtim.tv_sec) * 1000000000 + std::int64_t(st.st_mtim.tv_nsec)};
}

OtherRoots otherRootsOf(const QString& file, const QString& timeZone, const std::string& ourRoot, const QString& rootPath,
                        const CancellationToken& cancel) {
    {
        const std::lock_guard<std::mutex> lock(lastWriteMutex);
        const std::optional<FileIdentity> identity = identityOf(file);
        if (lastWrite && lastWrite->file == file && lastWrite->timeZone == timeZone && lastWrite->root == ourRoot &&
            identity == lastWrite->identity) {
            return OtherRoots{lastWrite->roots, {}, std::uint64_t(identity->inode), std::uint64_t(identity->size)};
        }
    }
    if (std::optional<StoredCache> stored = readStored(file, timeZone, rootPath, Keep::otherRoots, cancel)) {
        // Other roots survive only when the file decodes fully.
        return OtherRoots{std::move(stored->roots), {}, stored->opened.inode, stored->opened.size};
    }
    return {};
}

// What one record holds as the file would hold it (claims before `claimCutoff` left out).
Totals totalsOf(const ClaudeFileAgg& record, Date claimCutoff) {
    Totals totals;
    totals.logs = 1;
    totals.ids = record.ids.size();
    totals.claims = std::size_t(std::count_if(record.claims.begin(), record.claims.end(),
                                              [&](const auto& claim) { return !(claim.second.day < claimCutoff); }));
    totals.recent = record.recent.size();
    totals.days = record.byDayModel.size();
    for (const auto& [day, buckets] : record.byDayModel) {
        totals.buckets += buckets.size();
    }
    return totals;
}

// The records the file leaves out so that the reader's own root stays within what a load takes
// (a heavy user's logs can hold more day-model buckets than a file keeps): those of the logs
// modified longest ago, which are read from the logs again at the next start. `ours` becomes what
// the records written hold. Sorted, for looking up.
std::vector<const ClaudeFileAgg*> recordsLeftOut(const ClaudeCache& cache, Date claimCutoff, Totals& ours) {
    ours = {};
    std::vector<std::pair<const ClaudeFileAgg*, Totals>> records;
    records.reserve(cache.size());
    for (const auto& [path, record] : cache) {
        records.emplace_back(&record, totalsOf(record, claimCutoff));
        ours += records.back().second;
    }
    std::vector<const ClaudeFileAgg*> leftOut;
    if (ours.loadable()) {
        return leftOut;
    }
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first->mtime < b.first->mtime; });
    for (const auto& [record, totals] : records) {
        if (ours.loadable()) {
            break;
        }
        ours -= totals;
        leftOut.push_back(record);
    }
    std::sort(leftOut.begin(), leftOut.end());
    return leftOut;
}

// Marks, in the file's order, each other root that is copied: the first of its key, while beside
// `ours` the file stays within what a load takes (kClaudeCacheMaxRoots roots and the totals of one
// file). A root that would go past is left out, and the ones after it still considered.
void keepWhatLoads(OtherRoots& others, const std::string& ourRoot, const Totals& ours) {
    others.copied.assign(others.roots.size(), false);
    Totals kept = ours;
    std::size_t roots = 1;
    std::vector<std::string_view> keys{ourRoot};
    for (std::size_t index = 0; index < others.roots.size(); ++index) {
        const RootSeen& root = others.roots[index];
        if (std::find(keys.begin(), keys.end(), root.key) != keys.end()) {
            continue;
        }
        Totals with = kept;
        with += root.totals;
        if (roots < kClaudeCacheMaxRoots && with.loadable()) {
            kept = with;
            ++roots;
            keys.push_back(root.key);
            others.copied[index] = true;
        }
    }
}

void rememberRoots(const QString& file, const QString& timeZone, const std::string& ourRoot, std::vector<RootSeen> roots) {
    const std::optional<FileIdentity> identity = identityOf(file);
    const std::lock_guard<std::mutex> lock(lastWriteMutex);
    if (!identity) {
        lastWrite.reset();
        return;
    }
    lastWrite = LastWrite{file, timeZone, ourRoot, *identity, std::move(roots)};
}

bool writeClaudeCache(const ClaudeCache& cache, const QString& file, const QString& rootPath, Date now,
                      const QString& timeZone, const AICalendar& calendar, const CancellationToken& cancel) {
    const std::string ourRoot = rootPath.toStdString();
    OtherRoots otherRoots = otherRootsOf(file, timeZone, ourRoot, rootPath, cancel);
    if (cancel.isCancelled()) {
        return false;  // the other roots may not have been read whole
    }
    const Date claimCutoff = claudeClaimCutoff(calendar, now);
    // With a root that takes it past what a load takes, the next load would drop the whole file.
    Totals ours;
    const std::vector<const ClaudeFileAgg*> leftOut = recordsLeftOut(cache, claimCutoff, ours);
    if (!leftOut.empty()) {
        logLineOnce(file + QStringLiteral("#left-out"), QStringLiteral("Claude usage cache: logs whose records are left out of %2, past what it holds: %1 "
                                         "(those modified longest ago; they are read again at the next start)")
                              .arg(leftOut.size())
                              .arg(file));
    }
    keepWhatLoads(otherRoots, ourRoot, ours);
    if (const std::optional<QString> error = makeDataFolder(QFileInfo(file).absolutePath())) {
        logSaveFailure(*error);
        return false;
    }
    bool tooLarge = false;
    std::optional<QString> encodingError;
    std::vector<RootSeen> written{RootSeen{ourRoot, ours}};
    const DataFileWrite result = writeDataFileFrom(file, [&](int fd) {
        try {
            BlockWriter writer(fd);
            const auto copyOthers = [&] { return copyOtherRoots(writer, file, otherRoots, written); };
            if (encodeDocument(writer, cache, leftOut, ourRoot, claimCutoff, timeZone, copyOthers)) {
                return 0;
            }
            tooLarge = writer.tooLarge();
            return tooLarge ? EFBIG : writer.error();
        } catch (const std::exception& error) {
            encodingError = QString::fromUtf8(error.what());
            return ECANCELED;
        }
    });
    if (tooLarge) {
        return false;  // silently: the cache is rebuilt from the logs
    }
    if (encodingError) {
        logSaveFailure(*encodingError);
        return false;
    }
    if (!result.ok && !result.refused) {  // a refusal is logged once by the writer
        logSaveFailure(result.error);
    }
    if (result.ok) {
        rememberRoots(file, timeZone, ourRoot, std::move(written));
    }
    return result.ok;
}

} // namespace

ClaudeCache loadClaudeCache(const QString& file, const QString& rootPath, const QString& timeZone,
                            const CancellationToken& cancel, const ReadStep& step) {
    const std::optional<FileIdentity> before = identityOf(file);
    std::optional<StoredCache> stored = readStored(file, timeZone, rootPath, Keep::ourRecords, cancel, step);
    if (stored && before && identityOf(file) == before) {
        // The file decoded whole and is as it was read: the save that follows need not read it again.
        rememberRoots(file, timeZone, rootPath.toStdString(), std::move(stored->roots));
    }
    ClaudeCache cache = stored ? std::move(stored->ours) : ClaudeCache{};
    stored.reset();
    returnFreeMemoryToSystem();
    return cache;
}

bool saveClaudeCache(const ClaudeCache& cache, const QString& file, const QString& rootPath, Date now,
                     const QString& timeZone, const AICalendar& calendar, const CancellationToken& cancel) {
    const bool written = writeClaudeCache(cache, file, rootPath, now, timeZone, calendar, cancel);
    // The encoding came and went in many small pieces on this worker: hand the pages back, so the
    // process does not keep a high-water mark from every save.
    returnFreeMemoryToSystem();
    return written;
}

} // namespace kestrevane
