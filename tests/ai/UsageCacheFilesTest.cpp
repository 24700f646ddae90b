// The two usage caches (Claude usage cache, Codex cost ledger) in a temporary data folder: a link,
// FIFO, folder, oversized or broken file under their name is dropped with one log line, a link or
// other non-file is never written through or replaced, and what they write is private.
#include "ai/AICalendar.h"
#include "ai/CancellationToken.h"
#include "ai/claude/ClaudeCacheFile.h"
#include "ai/codex/CodexCostLedger.h"
#include "../core/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <vector>

using namespace kestrevane;
using testsupport::LogCapture;

namespace {

const QString kRoot = QStringLiteral("/home/dev/logs");

QByteArray native(const QString& path) { return QFile::encodeName(path); }

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(native(path).constData(), &st) == 0 ? st.st_mode : 0;
}

bool saveClaudeLogs(const QString& file, std::size_t logs) {
    ClaudeCache cache;
    for (std::size_t index = 0; index < logs; ++index) {
        cache.emplace(kRoot + QStringLiteral("/p/%1.jsonl").arg(index), ClaudeFileAgg{});
    }
    return saveClaudeCache(cache, file, kRoot, Date::fromSecondsSinceReference(762481800), QStringLiteral("UTC"),
                           AICalendar{});
}

bool saveCodexRollouts(const QString& file, int rollouts) {
    CodexCostLedger::Files files;
    for (int index = 0; index < rollouts; ++index) {
        files.emplace(kRoot + QStringLiteral("/rollout-%1.jsonl").arg(index), CodexCostLedger::FileCache::fresh(1));
    }
    return CodexCostLedger::save(files, file, kRoot);
}

// A file claiming more than any scan of the reader keeps, and the reason it is dropped for; `inAll`
// when what it claims is spread over many records, each within the bounds of one.
struct Overfull {
    std::function<void(const QString&)> write;
    const char* reason;
    bool inAll = false;
};

// Text written straight to the file: `text` once, or `times` times comma-separated.
struct Part {
    QByteArray text;
    std::size_t times = 1;
};

void writeParts(const QString& file, const std::vector<Part>& parts) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const Part& part : parts) {
        // Whole copies with their commas a block at a time, the last one without.
        const std::size_t perBlock = std::max<std::size_t>(1, std::size_t(1 << 16) / std::size_t(part.text.size() + 1));
        QByteArray block;
        for (std::size_t index = 0; index < perBlock; ++index) {
            block += part.text + ',';
        }
        std::size_t left = part.times;
        while (left > 1) {
            const std::size_t count = std::min(left - 1, perBlock);
            ASSERT_EQ(f.write(block.constData(), qint64(count) * (part.text.size() + 1)), qint64(count) * (part.text.size() + 1));
            left -= count;
        }
        if (left == 1) {
            ASSERT_EQ(f.write(part.text), part.text.size());
        }
    }
}

void writeText(const QString& file, const QByteArray& text) { writeParts(file, {{text}}); }

// A log's record as the save writes it, with `replaced` members put first (so that the parse meets
// them first; the record's own of the same name come after and count for nothing).
const QByteArray kRecordRest =
    R"("byDayModel":[],"claims":[],"headEnd":0,"headOffset":0,"ids":[],"inode":0,"mtime":0,)"
    R"("offset":0,"project":"p","projectResolved":false,"recent":[],"size":0,"truncated":false})";

// The parts of a Claude cache of the zone "UTC" whose one root `root` holds the records `records`
// (each a log's path with its record's parts).
std::vector<Part> claudeCache(const QByteArray& root, const std::vector<Part>& records) {
    std::vector<Part> parts{{R"({"timeZone":"UTC","version":1,"roots":{")" + root + "\":{"}};
    parts.insert(parts.end(), records.begin(), records.end());
    parts.push_back({"}}}"});
    return parts;
}

// A Claude cache whose one log's record holds `replaced`.
Overfull claudeRecordBeyond(const QByteArray& replaced, const char* reason, const QByteArray& logPath = {}) {
    return {[replaced, logPath](const QString& file) {
                const QByteArray path = logPath.isEmpty() ? kRoot.toUtf8() + "/p/0.jsonl" : logPath;
                writeParts(file, claudeCache(kRoot.toUtf8(), {{'"' + path + "\":{" + replaced + kRecordRest}}));
            },
            reason};
}

// A Claude cache of the root `root` whose records' arrays `member` hold `inAll` copies of `element`,
// `perRecord` a record, then `last` once: just past what a file holds in all of what `element`
// counts for (`last` counting for one).
Overfull claudeRecordsBeyond(const QByteArray& root, const QByteArray& member, const QByteArray& element,
                             std::size_t perRecord, std::size_t inAll, const char* reason, QByteArray last = {}) {
    return {[=](const QString& file) {
                const QByteArray head = '"' + root + "/p/0.jsonl\":{\"" + member + "\":[";
                std::vector<Part> records;
                for (std::size_t record = 0; record < inAll / perRecord; ++record) {
                    records.insert(records.end(), {{head}, {element, perRecord}, {"]," + kRecordRest + ","}});
                }
                records.push_back({head});
                if (inAll % perRecord != 0) {
                    records.push_back({element, inAll % perRecord});
                    records.push_back({","});
                }
                records.insert(records.end(), {{last.isEmpty() ? element : last}, {"]," + kRecordRest}});
                writeParts(file, claudeCache(root, records));
            },
            reason, true};
}

// One model's tokens as the cache writes them.
const QByteArray kClaudeTokens =
    R"({"cacheCreate":0,"cacheCreate1h":0,"cacheRead":0,"input":1,"output":1,"pricingComplete":true})";

// One of the two caches: its file name, its log name, a load (that may be cancelled and followed)
// and a save of something, and files that claim too much.
struct UsageCache {
    const char* fileName;
    const char* what;
    std::function<bool(const QString&, const CancellationToken&, const ReadStep&)> loadsWith;
    std::function<bool(const QString&)> save;
    std::uint64_t maxBytes;
    std::vector<Overfull> overfull;

    bool loadsSomething(const QString& file) const { return loadsWith(file, CancellationToken(), {}); }
};

const QByteArray kCodexEntry = R"({"id":"000000000000000","date":0.0,"model":"m","project":"p","recordedTokens":1.0})";

// A Codex ledger whose roots (each a path and its rollouts) are `roots`.
void writeCodexRoots(const QString& file, const std::vector<std::pair<QByteArray, std::vector<Part>>>& roots) {
    std::vector<Part> parts{{R"({"version":2,"roots":{)"}};
    for (const auto& [root, rollouts] : roots) {
        parts.push_back({(parts.size() == 1 ? "\"" : ",\"") + root + "\":{"});
        parts.insert(parts.end(), rollouts.begin(), rollouts.end());
        parts.push_back({"}"});
    }
    parts.push_back({"}}"});
    writeParts(file, parts);
}

// A Codex ledger whose root `root` holds the rollouts `rollouts`.
void writeCodexLedger(const QString& file, const QByteArray& root, const std::vector<Part>& rollouts) {
    writeCodexRoots(file, {{root, rollouts}});
}

// A rollout `name` of `root` holding `turns` copies of `turn`.
std::vector<Part> codexRollout(const QByteArray& root, const QByteArray& name, std::size_t turns,
                               const QByteArray& turn = kCodexEntry) {
    return {{'"' + root + '/' + name + R"(":{"inode":1,"size":0,"offset":0,"modified":0.0,"model":"m","project":"p","entries":[)"},
            {turn, turns},
            {R"(],"complete":true})"}};
}

const UsageCache caches[] = {
    {"claude-usage-cache.json", "Claude usage cache",
     [](const QString& file, const CancellationToken& cancel, const ReadStep& step) {
         return !loadClaudeCache(file, kRoot, QStringLiteral("UTC"), cancel, step).empty();
     },
     [](const QString& file) { return saveClaudeLogs(file, 1); }, kClaudeCacheMaxBytes,
     {{[](const QString& file) {
           // Records of another root: one path over and over is as many logs to the count.
           writeParts(file, claudeCache("/elsewhere", {{"\"/elsewhere/0.jsonl\":{" + kRecordRest, kClaudeMaxLogs + 1}}));
       },
       "it holds more than 100000 logs, more than a scan reads"},
      // One log's record beyond what a log can hold, stopped before it is built.
      claudeRecordBeyond(R"("ids":[)" + QByteArray("7,").repeated(kClaudeCacheMaxIdsPerLog) + "7],",
                         "a log's record holds more than 1048576 elements of ids, more than a log can"),
      claudeRecordBeyond(R"("claims":[)" + QByteArray("1,").repeated(2 * kClaudeCacheMaxClaimsPerLog) + "1],",
                         "a log's record holds more than 131072 elements of claims, more than a log can"),
      claudeRecordBeyond(R"("recent":[)" + QByteArray(R"({"date":0,"tokens":1},)").repeated(kClaudeCacheMaxRecentPerLog) +
                             R"({"date":0,"tokens":1}],)",
                         "a log's record holds more than 65536 elements of recent, more than a log can"),
      claudeRecordBeyond(R"("byDayModel":[)" + QByteArray("0,").repeated(2 * kClaudeCacheMaxDaysPerLog) + "0],",
                         "a log's record holds more than 800 elements of byDayModel, more than a log can"),
      claudeRecordBeyond(R"("byDayModel":[0,{)" + QByteArray(R"("m":{},)").repeated(kClaudeCacheMaxModelsPerDay) + R"("m":{}}],)",
                         "a log's record holds more than 32 models in a day, more than a log can"),
      claudeRecordBeyond(R"("project":")" + QByteArray(kClaudeCacheMaxTextBytes + 1, 'p') + "\",",
                         "a log's record holds a project name of 4097 bytes, more than a log can"),
      claudeRecordBeyond(R"("byDayModel":[0,{")" + QByteArray(kClaudeCacheMaxTextBytes + 1, 'm') + "\":{}}],",
                         "a log's record holds a model name of 4097 bytes, more than a log can"),
      claudeRecordBeyond({}, "a log's record holds a log path of 4097 bytes, more than a log can",
                         kRoot.toUtf8() + "/" + QByteArray(qsizetype(kClaudeCacheMaxTextBytes) - kRoot.size() - 6, 'l') +
                             ".jsonl"),
      claudeRecordBeyond(R"("project":")" + QByteArray(kClaudeCacheMaxTokenBytes, 'p') + "\",",
                         "it holds a text or number of more than 65536 bytes"),
      claudeRecordBeyond(R"("size":)" + QByteArray(kClaudeCacheMaxTokenBytes + 1, '1') + ",",
                         "it holds a text or number of more than 65536 bytes"),
      // A member or nesting the file never holds is never built.
      claudeRecordBeyond(R"("ids":[[)" + QByteArray("7,").repeated(999) + "7]],", "it does not decode"),
      claudeRecordBeyond(R"("project":{"a":[)" + QByteArray("7,").repeated(999) + "7]},", "it does not decode"),
      {[](const QString& file) {
           QByteArray roots;
           for (std::size_t index = 0; index <= kClaudeCacheMaxRoots; ++index) {
               roots += (index ? ",\"/r" : "\"/r") + QByteArray::number(qulonglong(index)) + "\":{}";
           }
           writeText(file, R"({"version":1,"timeZone":"UTC","roots":{)" + roots + "}}");
       },
       "it holds more than 64 log folders"},
      // Records each within a log's bounds, more than a scan keeps together, in either root (the
      // counts are the same for both; the last is of the reader's own root, which a save passes over).
      claudeRecordsBeyond("/elsewhere", "claims", R"(1,{"day":0,"model":"m","output":0})", kClaudeCacheMaxClaimsPerLog,
                          kClaudeCacheMaxClaimsPerFile, "its records hold more than 131072 claims in all, more than a scan keeps"),
      claudeRecordsBeyond("/elsewhere", "recent", R"({"date":0,"tokens":1})", kClaudeCacheMaxRecentPerLog,
                          kClaudeCacheMaxRecentPerFile,
                          "its records hold more than 131072 recent samples in all, more than a scan keeps"),
      claudeRecordsBeyond(kRoot.toUtf8(), "ids", "7", kClaudeCacheMaxIdsPerLog, kClaudeCacheMaxIdsPerFile,
                          "its records hold more than 2097152 message ids in all, more than a scan keeps"),
      // Days, each a day's models (none), as many a record as a log may hold.
      claudeRecordsBeyond("/elsewhere", "byDayModel", "0,{}", kClaudeCacheMaxDaysPerLog, kClaudeCacheMaxDaysPerFile,
                          "its records hold more than 131072 days in all, more than a scan keeps"),
      // Days of two models each (the days stay within their bound), then a day of one.
      claudeRecordsBeyond(kRoot.toUtf8(), "byDayModel", R"(0,{"a":)" + kClaudeTokens + R"(,"b":)" + kClaudeTokens + "}",
                          kClaudeCacheMaxDaysPerLog, kClaudeCacheMaxBucketsPerFile / 2,
                          "its records hold more than 131072 day-model buckets in all, more than a scan keeps",
                          R"(0,{"a":)" + kClaudeTokens + "}"),
      // Another zone is dropped before its roots are read (the record after it never decodes).
      {[](const QString& file) {
           writeText(file, R"({"timeZone":"Mars/Olympus","version":1,"roots":{")" + kRoot.toUtf8() + R"(":{")" +
                               kRoot.toUtf8() + R"(/p/0.jsonl":{"ids":[[7]],)" + kRecordRest + "}}}");
       },
       "another format version or time zone"},
      // Its roots before its version and zone, in a file larger than is read whole to find them.
      {[](const QString& file) {
           writeParts(file, {{R"({"roots":{})"}, {QByteArray(1 << 20, ' '), 17}, {R"(,"timeZone":"UTC","version":1})"}});
       },
       "its roots come before its version and time zone in a file of more than 16777216 bytes"}}},
    {"codex-cost-ledger.json", "Codex cost ledger",
     [](const QString& file, const CancellationToken& cancel, const ReadStep& step) {
         return !CodexCostLedger::load(file, kRoot, &cancel, step).empty();
     },
     [](const QString& file) { return saveCodexRollouts(file, 1); }, CodexCostLedger::kMaxFileBytes,
     {{[](const QString& file) { ASSERT_TRUE(saveCodexRollouts(file, CodexCostLedger::kMaxFiles + 1)); },
       "it holds more than 2000 rollout files"},
      // One rollout of more turns than an update keeps: counted as it is read, never built whole.
      {[](const QString& file) {
           writeCodexLedger(file, kRoot.toUtf8(),
                            {{'"' + kRoot.toUtf8() + R"(/rollout-1.jsonl":{"inode":1,"size":0,"offset":0,"modified":0.0,)"
                                                     R"("model":"m","project":"p","entries":[)"},
                             {kCodexEntry, std::size_t(CodexCostLedger::kMaxEntries) + 1},
                             {R"(],"complete":true})"}});
       },
       "it holds more than 200000 turns"},
      // Another root is held to the same bounds, counted as it streams past.
      {[](const QString& file) {
           writeCodexLedger(file, "/elsewhere", {{R"("/elsewhere/rollout-1.jsonl":{})", std::size_t(CodexCostLedger::kMaxFiles) + 1}});
       },
       "a root holds more than 2000 rollout files", true},
      {[](const QString& file) {
           writeCodexLedger(file, "/elsewhere",
                            {{R"("/elsewhere/rollout-1.jsonl":{"entries":[)"}, {"0", std::size_t(CodexCostLedger::kMaxEntries) + 1}, {"]}"}});
       },
       "a root holds more than 200000 turns", true},
      // Roots each within the bounds of an update, more than a file holds together: counted over
      // every root, the reader's own among them.
      {[](const QString& file) {
           std::vector<std::pair<QByteArray, std::vector<Part>>> roots;
           for (int index = 0; index <= CodexCostLedger::kMaxStoredRoots; ++index) {
               roots.push_back({"/r" + QByteArray::number(index), {}});
           }
           writeCodexRoots(file, roots);
       },
       "it holds more than 64 roots", true},
      {[](const QString& file) {
           const std::size_t most = CodexCostLedger::kMaxFiles;
           writeCodexRoots(file, {{"/a", {{R"("/a/r.jsonl":{})", most}}},
                                  {kRoot.toUtf8(), {{'"' + kRoot.toUtf8() + R"(/r.jsonl":{})", most}}},
                                  {"/z", {{R"("/z/r.jsonl":{})"}}}});
       },
       "its roots hold more than 4000 rollout files in all", true},
      {[](const QString& file) {
           const std::size_t most = CodexCostLedger::kMaxEntries;
           writeCodexRoots(file, {{"/a", {{R"("/a/r.jsonl":{"entries":[)"}, {"0", most}, {"]}"}}},
                                  {kRoot.toUtf8(), codexRollout(kRoot.toUtf8(), "r.jsonl", most)},
                                  {"/z", {{R"("/z/r.jsonl":{"entries":[0]})"}}}});
       },
       "its roots hold more than 400000 turns in all", true}}},
};

class UsageCacheFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder())); }
    QString folder() const { return base.filePath(QStringLiteral("Kestrevane")); }
    void expectDroppedWithOneLine(bool inAll);

    QTemporaryDir base;
    QTemporaryDir outside;
};

} // namespace

TEST_F(UsageCacheFiles, SavedPrivatelyInAPrivateFolderAndReadBack) {
    QDir(folder()).removeRecursively();
    for (const UsageCache& cache : caches) {
        const QString file = folder() + QLatin1Char('/') + QLatin1String(cache.fileName);
        ASSERT_TRUE(cache.save(file)) << cache.what;
        EXPECT_EQ(modeOf(folder()) & 07777, 0700u);
        EXPECT_EQ(modeOf(file) & 07777, 0600u) << cache.what;
        EXPECT_TRUE(cache.loadsSomething(file)) << cache.what;
    }
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2) << "no temporary files";
}

TEST_F(UsageCacheFiles, WhatCannotBeUsedIsDroppedWithOneLineAndOnlyAFileIsReplaced) {
    const QString target = outside.filePath(QStringLiteral("target.json"));
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* reason;  // in "<what> dropped (<name> <reason>); it is rebuilt from the logs"
        bool replacedBySave;
    };
    const Case cases[] = {
        {"symbolic link",
         [&](const QString& p) { ASSERT_EQ(::symlink(native(target).constData(), native(p).constData()), 0); },
         "is a symbolic link, which is left alone", false},
        {"FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(native(p).constData(), 0600), 0); },
         "is not a regular file (a FIFO, socket or device), which is left alone", false},
        {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "is a directory, which is left alone",
         false},
        {"oversized",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(qint64(256) * 1024 * 1024));  // sparse, and larger than either cap
         },
         "is larger than 128 MiB", true},
        {"broken", [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("{\"version\": ");
         },
         "it is not a JSON object", true},
    };
    for (const UsageCache& cache : caches) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(cache.what) + ", " + c.name);
            QDir(folder()).removeRecursively();
            QDir().mkpath(folder());
            QFile::remove(target);
            {
                QFile t(target);
                ASSERT_TRUE(t.open(QIODevice::WriteOnly));
                t.write(R"({"version": 1, "roots": {}})");
            }
            const QString file = folder() + QLatin1Char('/') + QLatin1String(cache.fileName);
            c.make(file);
            const mode_t kind = modeOf(file) & S_IFMT;
            LogCapture log;
            EXPECT_FALSE(cache.loadsSomething(file));
            EXPECT_FALSE(cache.loadsSomething(file));
            const QString reason = std::string_view(c.reason).starts_with("it ")
                                       ? QLatin1String(c.reason)
                                       : QLatin1String(cache.fileName) + QLatin1Char(' ') + QLatin1String(c.reason);
            EXPECT_EQ(log.count(QStringLiteral("Kestrevane: %1 dropped (%2); it is rebuilt from the logs")
                                    .arg(QLatin1String(cache.what), reason)),
                      1);
            EXPECT_EQ(cache.save(file), c.replacedBySave);
            if (c.replacedBySave) {
                EXPECT_EQ(modeOf(file) & 07777, 0600u);
                EXPECT_TRUE(cache.loadsSomething(file));
            } else {
                EXPECT_FALSE(cache.save(file));
                EXPECT_EQ(modeOf(file) & S_IFMT, kind) << "left alone";
                EXPECT_EQ(log.count(QStringLiteral("; nothing is written there")), 1) << "the refusal is said once";
                EXPECT_EQ(log.count(QStringLiteral("could not be saved")), 0);
            }
            QFile t(target);
            ASSERT_TRUE(t.open(QIODevice::ReadOnly));
            EXPECT_EQ(t.readAll(), QByteArray(R"({"version": 1, "roots": {}})")) << "a link's target never changes";
        }
    }
}

// Each over-full file is read once: dropped with its one line. A save over the last one of each
// cache (which reads it again for the roots it keeps) then writes a file that loads.
void UsageCacheFiles::expectDroppedWithOneLine(bool inAll) {
    int index = 0;
    for (const UsageCache& cache : caches) {
        QString file;
        for (const Overfull& overfull : cache.overfull) {
            if (overfull.inAll != inAll) {
                continue;
            }
            SCOPED_TRACE(std::string(cache.what) + ", " + overfull.reason);
            // A folder of its own: a file's drop is logged once per reason.
            const QString caseFolder = folder() + QStringLiteral("/%1").arg(++index);
            ASSERT_TRUE(QDir().mkpath(caseFolder));
            file = caseFolder + QLatin1Char('/') + QLatin1String(cache.fileName);
            overfull.write(file);
            LogCapture log;
            EXPECT_FALSE(cache.loadsSomething(file));
            EXPECT_EQ(log.count(QStringLiteral("Kestrevane: %1 dropped (%2); it is rebuilt from the logs")
                                    .arg(QLatin1String(cache.what), QLatin1String(overfull.reason))),
                      1);
            EXPECT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        }
        SCOPED_TRACE(cache.what);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_TRUE(cache.save(file));
        EXPECT_TRUE(cache.loadsSomething(file));
    }
}

TEST_F(UsageCacheFiles, AFileClaimingMoreThanAScanKeepsIsDroppedWithOneLine) { expectDroppedWithOneLine(false); }

// Many records (or rollouts of another root) each within the bounds of one, more than a scan keeps
// together: counted over the whole file as the parse meets them, whichever root holds them.
TEST_F(UsageCacheFiles, RecordsHoldingMoreInAllThanAScanKeepsAreDroppedWithOneLine) { expectDroppedWithOneLine(true); }

// A cancel stops the read where it is, without a line, at whatever step it has come to (a block
// read or a parse event of the Claude cache; a member of the document, a root or the reader's
// own root of the Codex ledger). Each file is read once to the end that drops it (its one line)
// counting the read's steps, then a copy of it again, cancelled during the step before that end:
// the read stops at its next step, before it meets what would have dropped the file.
TEST_F(UsageCacheFiles, ACancelStopsTheReadWithoutALineAndLeavesTheFileAsItIs) {
    const UsageCache& claude = caches[0];
    const UsageCache& codex = caches[1];
    struct Case {
        const UsageCache& cache;
        const char* name;
        std::function<void(const QString&)> write;
    };
    const QByteArray rollout = '"' + kRoot.toUtf8() + R"(/rollout-1.jsonl":{"inode":1,"size":0,"offset":0,"modified":0.0,)"
                                                      R"("model":"m","project":"p","entries":[)";
    const Case cases[] = {
        // Stopped by the parse: the next event is the record's over-long project.
        {claude, "an event before a record over a bound",
         [](const QString& file) {
             writeParts(file, claudeCache(kRoot.toUtf8(), {{'"' + kRoot.toUtf8() + "/p/0.jsonl\":{\"project\":\"" +
                                                             QByteArray(kClaudeCacheMaxTextBytes + 1, 'p') + "\"," + kRecordRest}}));
         }},
        // Stopped by the read: a member passed over (no events) runs into the next block, where a
        // number longer than any the file holds comes.
        {claude, "a block read after a stretch without events",
         [](const QString& file) {
             writeParts(file, {{R"({"timeZone":"UTC","version":1,"padding":[)"},
                               {"7", std::size_t(1) << 18},
                               {"," + QByteArray(kClaudeCacheMaxTokenBytes + 1, '1') + R"(],"roots":{}})"}});
         }},
        // Stopped at the reader's own root: the next rollout holds too many turns.
        {codex, "a rollout of the reader's own root",
         [&](const QString& file) {
             writeCodexLedger(file, kRoot.toUtf8(),
                              {{rollout}, {kCodexEntry, std::size_t(CodexCostLedger::kMaxEntries) + 1}, {R"(],"complete":true})"}});
         }},
        // Stopped at the roots: the next root holds too many turns.
        {codex, "another root",
         [](const QString& file) {
             writeCodexLedger(file, "/elsewhere",
                              {{R"("/elsewhere/rollout-1.jsonl":{"entries":[)"}, {"0", std::size_t(CodexCostLedger::kMaxEntries) + 1}, {"]}"}});
         }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Folders of their own: a file's drop is logged once per reason.
        const QString uncancelled = folder() + QStringLiteral("/%1/").arg(++index) + QLatin1String(c.cache.fileName);
        const QString cancelled = folder() + QStringLiteral("/%1/").arg(++index) + QLatin1String(c.cache.fileName);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(uncancelled).path()) && QDir().mkpath(QFileInfo(cancelled).path()));
        c.write(uncancelled);
        ASSERT_TRUE(QFile::copy(uncancelled, cancelled));
        int steps = 0;
        {
            LogCapture log;
            EXPECT_FALSE(c.cache.loadsWith(uncancelled, CancellationToken(), [&] { ++steps; }));
            ASSERT_EQ(log.lines().size(), 1) << "the file is dropped when read to its end";
        }
        ASSERT_GE(steps, 2);
        CancellationToken cancel;
        int step = 0;
        LogCapture log;
        EXPECT_FALSE(c.cache.loadsWith(cancelled, cancel, [&] {
            if (++step == steps - 1) {
                cancel.cancel();
            }
        }));
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(step, steps - 1) << "the read went on past the cancel";
    }
    // A cancel before the read of a good file: nothing loaded, nothing said, the file as it was.
    for (const UsageCache& cache : caches) {
        SCOPED_TRACE(cache.what);
        const QString file = folder() + QLatin1Char('/') + QLatin1String(cache.fileName);
        ASSERT_TRUE(cache.save(file));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        CancellationToken cancel;
        cancel.cancel();
        LogCapture log;
        EXPECT_FALSE(cache.loadsWith(file, cancel, {}));
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        EXPECT_TRUE(cache.loadsSomething(file));
    }
}

// A save copies the other roots of the file only while, beside its own, they stay within what a
// load takes: in the file's order, a root that would take the file past a bound is left out (and
// the ones after it still considered), so what a save writes loads whole.
TEST_F(UsageCacheFiles, ASaveKeepsOtherRootsOnlyWhileTheFileStillLoads) {
    const QByteArray ours = kRoot.toUtf8();
    struct Case {
        const char* name;
        const char* fileName;
        std::function<void(const QString&)> writeOthers;  // the roots "/a", "/b" and "/c", in that order
        std::function<bool(const QString&)> saveOurs;
    };
    const auto claudeRoot = [](const QByteArray& root, const QByteArray& member, const QByteArray& element,
                               std::size_t perRecord, std::size_t records) {
        std::vector<Part> parts{{'"' + root + "\":{"}};
        for (std::size_t record = 0; record < records; ++record) {
            parts.insert(parts.end(), {{(record ? ",\"" : "\"") + root + "/p/" + QByteArray::number(qulonglong(record)) +
                                        ".jsonl\":{\"" + member + "\":["},
                                       {element, perRecord},
                                       {"]," + kRecordRest}});
        }
        parts.push_back({"}"});
        return parts;
    };
    const auto claudeFile = [](const QString& file, const std::vector<std::vector<Part>>& roots) {
        std::vector<Part> parts{{R"({"timeZone":"UTC","version":1,"roots":{)"}};
        for (const std::vector<Part>& root : roots) {
            if (parts.size() > 1) {
                parts.push_back({","});
            }
            parts.insert(parts.end(), root.begin(), root.end());
        }
        parts.push_back({"}}"});
        writeParts(file, parts);
    };
    const QByteArray twoModels = R"(0,{"a":)" + kClaudeTokens + R"(,"b":)" + kClaudeTokens + "}";
    const Case cases[] = {
        {"Claude day-model buckets", "claude-usage-cache.json",
         [&](const QString& file) {
             // 100,000 buckets, 2, then 2,400: beside the reader's own 38,400, "/a" does not fit.
             claudeFile(file, {claudeRoot("/a", "byDayModel", twoModels, 400, 125), claudeRoot("/b", "byDayModel", twoModels, 1, 1),
                               claudeRoot("/c", "byDayModel", twoModels, 400, 3)});
         },
         [&](const QString& file) {
             ClaudeCache cache;
             for (int record = 0; record < 3; ++record) {
                 ClaudeFileAgg& agg = cache[kRoot + QStringLiteral("/p/%1.jsonl").arg(record)];
                 for (int day = 0; day < int(kClaudeCacheMaxDaysPerLog); ++day) {
                     for (int model = 0; model < int(kClaudeCacheMaxModelsPerDay); ++model) {
                         agg.byDayModel[Date::fromSecondsSinceReference(86400.0 * day)][std::to_string(model)].input = 1;
                     }
                 }
             }
             return saveClaudeCache(cache, file, kRoot, Date::fromSecondsSinceReference(762481800), QStringLiteral("UTC"),
                                    AICalendar{});
         }},
        {"Claude message ids", "claude-usage-cache.json",
         [&](const QString& file) {
             // As many ids in all as a file holds; beside the reader's own three, "/a" does not fit.
             claudeFile(file, {claudeRoot("/a", "ids", "7", kClaudeCacheMaxIdsPerLog - 1, 2), claudeRoot("/b", "ids", "7", 1, 1),
                               claudeRoot("/c", "ids", "7", 1, 1)});
         },
         [&](const QString& file) {
             ClaudeCache cache;
             cache[kRoot + QStringLiteral("/p/0.jsonl")].ids = {1, 2, 3};
             return saveClaudeCache(cache, file, kRoot, Date::fromSecondsSinceReference(762481800), QStringLiteral("UTC"),
                                    AICalendar{});
         }},
        {"Codex rollouts", "codex-cost-ledger.json",
         [&](const QString& file) {
             writeCodexRoots(file, {{"/a", {{R"("/a/r.jsonl":{})", 2000}}},
                                    {"/b", {{R"("/b/r.jsonl":{})", 600}}},
                                    {"/c", {{R"("/c/r.jsonl":{})"}}}});
         },
         [&](const QString& file) { return saveCodexRollouts(file, 1500); }},
        {"Codex turns", "codex-cost-ledger.json",
         [&](const QString& file) {
             const std::size_t most = CodexCostLedger::kMaxEntries;
             // 400,000 turns in all, as many as a file holds.
             writeCodexRoots(file, {{"/a", {{R"("/a/r.jsonl":{"entries":[)"}, {"0", most}, {"]}"}}},
                                    {"/b", {{R"("/b/r.jsonl":{"entries":[)"}, {"0", most - 1}, {"]}"}}},
                                    {"/c", {{R"("/c/r.jsonl":{"entries":[0]})"}}}});
         },
         [&](const QString& file) {
             CodexCostLedger::Files files;
             for (int turn = 0; turn < 2; ++turn) {
                 files[kRoot + QStringLiteral("/r.jsonl")].entries.push_back(
                     CodexCostLedger::Entry{"000000000000000", Date{0}, QStringLiteral("m"), QStringLiteral("p"), 1, std::nullopt});
             }
             return CodexCostLedger::save(files, file, kRoot);
         }},
    };
    // Which of "/a", "/b" and "/c" each save keeps.
    const std::map<std::string, std::string> kept{{"Claude day-model buckets", "bc"},
                                                   {"Claude message ids", "bc"},
                                                   {"Codex rollouts", "ac"},
                                                   {"Codex turns", "ac"}};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString caseFolder = folder() + QStringLiteral("/save-%1").arg(++index);
        ASSERT_TRUE(QDir().mkpath(caseFolder));
        const QString file = caseFolder + QLatin1Char('/') + QLatin1String(c.fileName);
        c.writeOthers(file);
        LogCapture log;
        ASSERT_TRUE(c.saveOurs(file));
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        for (const char root : std::string("abc")) {
            const bool expected = kept.at(c.name).find(root) != std::string::npos;
            EXPECT_EQ(text.contains(QByteArray("\"/") + root + "\":"), expected) << root;
        }
        const bool claude = std::string_view(c.fileName).starts_with("claude");
        EXPECT_FALSE((claude ? loadClaudeCache(file, kRoot, QStringLiteral("UTC")).empty()
                             : CodexCostLedger::load(file, kRoot).empty()));
        EXPECT_TRUE(log.lines().isEmpty()) << "the file written loads whole: " << log.lines().join(QLatin1Char('\n')).toStdString();
    }
}
