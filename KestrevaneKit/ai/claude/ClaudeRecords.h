#pragma once
// The per-log record of the Claude Code reader and its parts.
#include "core/Date.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

namespace kestrevane {

// Token totals of one (day, model) bucket.
struct ClaudeTokens {
    double input = 0;
    double output = 0;
    double cacheCreate = 0;    // cache writes other than the 1-hour kind
    double cacheCreate1h = 0;  // 1-hour cache writes
    double cacheRead = 0;
    bool pricingComplete = true;  // every line counted here could be priced

    double total() const { return input + output + cacheCreate + cacheCreate1h + cacheRead; }
    void add(const ClaudeTokens& other) {
        input += other.input;
        output += other.output;
        cacheCreate += other.cacheCreate;
        cacheCreate1h += other.cacheCreate1h;
        cacheRead += other.cacheRead;
        pricingComplete = pricingComplete && other.pricingComplete;
    }
    friend bool operator==(const ClaudeTokens&, const ClaudeTokens&) = default;
};

// One recent token sample: when a counted line was written and how many tokens it added.
struct ClaudeRecent {
    Date date;
    double tokens = 0;
    friend bool operator==(const ClaudeRecent&, const ClaudeRecent&) = default;
};

// A model identifier as written in a log, held by reference so that the many claims that name one
// model can share a single copy of its text (see ClaudeParseCtx::modelName). Compares like its text.
class ClaudeModelName {
public:
    ClaudeModelName() = default;
    ClaudeModelName(std::string_view text) : text_(std::make_shared<const std::string>(text)) {}
    ClaudeModelName(const std::string& text) : ClaudeModelName(std::string_view(text)) {}
    ClaudeModelName(const char* text) : ClaudeModelName(std::string_view(text)) {}

    std::string_view view() const { return text_ ? std::string_view(*text_) : std::string_view(); }
    operator std::string_view() const { return view(); }

    friend bool operator==(const ClaudeModelName& a, const ClaudeModelName& b) {
        return a.text_ == b.text_ || a.view() == b.view();
    }

private:
    std::shared_ptr<const std::string> text_;
};

// One credited message: its bucket (local start of day, model as written) and the output so far.
struct ClaudeClaim {
    Date day;
    ClaudeModelName model;
    double output = 0;
    friend bool operator==(const ClaudeClaim&, const ClaudeClaim&) = default;
};

// Buckets of one day: model identifier (as written in the log) -> tokens (looked up by view too).
using ClaudeDayBuckets = std::map<std::string, ClaudeTokens, std::less<>>;

// Message hashes, and credited messages by hash. Flat tables: every assistant line of a scan looks
// its hash up in several of them, so the look-ups stay in one array instead of chasing nodes.
using ClaudeMessageIDs = absl::flat_hash_set<std::uint64_t>;
using ClaudeClaims = absl::flat_hash_map<std::uint64_t, ClaudeClaim>;

// What the reader knows about one log: where to resume, and the usage it has counted.
struct ClaudeFileAgg {
    std::int64_t size = 0;         // file size when last read forward
    double mtime = 0;              // modification time then (seconds since 2001-01-01 UTC)
    std::uint64_t inode = 0;       // file identity; a change means another file has this path
    std::uint64_t offset = 0;      // where the next forward read starts
    bool truncated = false;        // [headOffset, headEnd) has not been read yet
    std::uint64_t headOffset = 0;
    std::uint64_t headEnd = 0;
    QString project;               // project name shown for this log's usage
    bool projectResolved = false;  // project came from a line's "cwd" and is final
    std::map<Date, ClaudeDayBuckets> byDayModel;  // local start of day -> buckets
    std::vector<ClaudeRecent> recent;             // samples of the last 6 hours, in reading order
    ClaudeMessageIDs ids;                         // message hashes this log has counted
    ClaudeClaims claims;

    friend bool operator==(const ClaudeFileAgg&, const ClaudeFileAgg&) = default;
};

// The reader's cache: log path -> record.
using ClaudeCache = std::unordered_map<QString, ClaudeFileAgg>;

// The most logs a scan takes from a folder (far beyond what 35 days of use leave), and so the most
// records a cache holds: a stored cache that claims more is not of this reader.
inline constexpr std::size_t kClaudeMaxLogs = 100000;

// One enumerated log as the scan saw it.
struct ClaudeFileStat {
    QString path;
    std::int64_t size = 0;
    double mtime = 0;
    std::uint64_t inode = 0;
    QString slug;  // the project folder under "projects" that holds the log
};

// Message hashes already counted in the current scan: its own `accepted` set plus whole `ids`
// sets of logs that are lent without copying. The lent sets must outlive this object.
class ClaudeSeenIDs {
public:
    ClaudeMessageIDs accepted;
    std::vector<const ClaudeMessageIDs*> borrowed;

    bool contains(std::uint64_t hash) const { return accepted.contains(hash) || lentContains(hash); }
    // False when already seen; otherwise records the hash as counted and returns true.
    bool insert(std::uint64_t hash) { return !lentContains(hash) && accepted.insert(hash).second; }

private:
    bool lentContains(std::uint64_t hash) const {
        for (const ClaudeMessageIDs* set : borrowed) {
            if (set->contains(hash)) {
                return true;
            }
        }
        return false;
    }
};

// 64-bit FNV-1a of the bytes, continued from `hash` (by default from its start value). Stored in
// the usage cache: must never change.
constexpr std::uint64_t fnv1a64(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ull) {
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The hash that identifies a message: FNV-1a of "<requestId>|<message id>".
constexpr std::uint64_t claudeMessageHash(std::string_view requestId, std::string_view messageId) {
    return fnv1a64(messageId, fnv1a64("|", fnv1a64(requestId)));
}

} // namespace kestrevane
