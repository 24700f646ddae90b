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

// A file claiming more than any scan of the reader keeps, and the reason it is dropped for.
struct Overfull {
    std::function<void(const QString&)> write;
    const char* reason;
};

void writeText(const QString& file, const QByteArray& text) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(text), text.size());
}

// `count` copies of `element`, comma-separated.
QByteArray repeated(const QByteArray& element, std::size_t count) {
    QByteArray text;
    text.reserve(qsizetype(count * std::size_t(element.size() + 1)));
    for (std::size_t index = 0; index < count; ++index) {
        if (index > 0) {
            text += ',';
        }
        text += element;
    }
    return text;
}

// A Claude cache as its save writes it, built as text: `logs` records of the root `root` (each the
// record `record` with `replaced` members put in), in the zone "UTC".
QByteArray claudeCacheText(const QByteArray& root, std::size_t logs, const QByteArray& replaced = {},
                           const QByteArray& logPath = {}) {
    const QByteArray record = "{" + replaced +
                              R"("byDayModel":[],"claims":[],"headEnd":0,"headOffset":0,"ids":[],"inode":0,"mtime":0,)"
                              R"("offset":0,"project":"p","projectResolved":false,"recent":[],"size":0,"truncated":false})";
    QByteArray records;
    records.reserve(qsizetype(logs) * (record.size() + root.size() + 16));
    for (std::size_t index = 0; index < logs; ++index) {
        if (index > 0) {
            records += ',';
        }
        records += '"' + (logPath.isEmpty() ? root + "/p/" + QByteArray::number(qulonglong(index)) + ".jsonl" : logPath) +
                   "\":" + record;
    }
    return R"({"roots":{")" + root + "\":{" + records + R"(}},"timeZone":"UTC","version":1})";
}

// A Claude cache whose one log's record holds `replaced` (members put before the record's own, so
// that the parse meets them first).
Overfull claudeRecordBeyond(const QByteArray& replaced, const char* reason, const QByteArray& logPath = {}) {
    return {[replaced, logPath](const QString& file) {
                writeText(file, claudeCacheText(kRoot.toUtf8(), 1, replaced, logPath));
            },
            reason};
}

// One of the two caches: its file name, its log name, a load (that may be cancelled) and a save
// of something, and files that claim too much.
struct UsageCache {
    const char* fileName;
    const char* what;
    std::function<bool(const QString&, const CancellationToken&)> loadsWith;
    std::function<bool(const QString&)> save;
    std::uint64_t maxBytes;
    std::vector<Overfull> overfull;

    bool loadsSomething(const QString& file) const { return loadsWith(file, CancellationToken()); }
};

const UsageCache caches[] = {
    {"claude-usage-cache.json", "Claude usage cache",
     [](const QString& file, const CancellationToken& cancel) {
         return !loadClaudeCache(file, kRoot, QStringLiteral("UTC"), cancel).empty();
     },
     [](const QString& file) { return saveClaudeLogs(file, 1); }, kClaudeCacheMaxBytes,
     {{[](const QString& file) { writeText(file, claudeCacheText("/elsewhere", kClaudeMaxLogs + 1)); },
       "it holds more than 100000 logs, more than a scan reads"},
      // One log's record beyond what a log can hold, stopped before it is built.
      claudeRecordBeyond(R"("ids":[)" + repeated("7", kClaudeCacheMaxIdsPerLog + 1) + "],",
                         "a log's record holds more than 1048576 elements of ids, more than a log can"),
      claudeRecordBeyond(R"("claims":[)" + repeated("1", 2 * kClaudeCacheMaxClaimsPerLog + 1) + "],",
                         "a log's record holds more than 131072 elements of claims, more than a log can"),
      claudeRecordBeyond(R"("recent":[)" + repeated(R"({"date":0,"tokens":1})", kClaudeCacheMaxRecentPerLog + 1) + "],",
                         "a log's record holds more than 65536 elements of recent, more than a log can"),
      claudeRecordBeyond(R"("byDayModel":[)" + repeated("0", 2 * kClaudeCacheMaxDaysPerLog + 1) + "],",
                         "a log's record holds more than 800 elements of byDayModel, more than a log can"),
      claudeRecordBeyond(R"("byDayModel":[0,{)" + repeated(R"("m":{})", kClaudeCacheMaxModelsPerDay + 1) + "}],",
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
      claudeRecordBeyond(R"("ids":[[)" + repeated("7", 1000) + "]],", "it does not decode"),
      claudeRecordBeyond(R"("project":{"a":[)" + repeated("7", 1000) + "]},", "it does not decode"),
      {[](const QString& file) {
           QFile f(file);
           ASSERT_TRUE(f.open(QIODevice::WriteOnly));
           QByteArray roots;
           for (std::size_t index = 0; index <= kClaudeCacheMaxRoots; ++index) {
               roots += (index ? ",\"/r" : "\"/r") + QByteArray::number(qulonglong(index)) + "\":{}";
           }
           f.write(R"({"version":1,"timeZone":"UTC","roots":{)" + roots + "}}");
       },
       "it holds more than 64 log folders"}}},
    {"codex-cost-ledger.json", "Codex cost ledger",
     [](const QString& file, const CancellationToken& cancel) {
         return !CodexCostLedger::load(file, kRoot, &cancel).empty();
     },
     [](const QString& file) { return saveCodexRollouts(file, 1); }, CodexCostLedger::kMaxFileBytes,
     {{[](const QString& file) { ASSERT_TRUE(saveCodexRollouts(file, CodexCostLedger::kMaxFiles + 1)); },
       "it holds more than 2000 rollout files"},
      // One rollout of more turns than an update keeps: counted as it is read, never built whole.
      {[](const QString& file) {
           const QByteArray entry = R"({"id":"000000000000000","date":0.0,"model":"m","project":"p","recordedTokens":1.0})";
           writeText(file, R"({"version":2,"roots":{")" + kRoot.toUtf8() + R"(":{")" + kRoot.toUtf8() +
                               R"(/rollout-1.jsonl":{"inode":1,"size":0,"offset":0,"modified":0.0,"model":"m","project":"p",)"
                               R"("entries":[)" + repeated(entry, std::size_t(CodexCostLedger::kMaxEntries) + 1) +
                               R"(],"complete":true}}}})");
       },
       "it holds more than 200000 turns"}}},
};

class UsageCacheFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder())); }
    QString folder() const { return base.filePath(QStringLiteral("Kestrevane")); }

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

TEST_F(UsageCacheFiles, AFileClaimingMoreThanAScanKeepsIsDroppedWithOneLine) {
    int index = 0;
    for (const UsageCache& cache : caches) {
        for (const Overfull& overfull : cache.overfull) {
            SCOPED_TRACE(std::string(cache.what) + ", " + overfull.reason);
            // A folder of its own: a file's drop is logged once per reason.
            const QString caseFolder = folder() + QStringLiteral("/%1").arg(++index);
            ASSERT_TRUE(QDir().mkpath(caseFolder));
            const QString file = caseFolder + QLatin1Char('/') + QLatin1String(cache.fileName);
            overfull.write(file);
            LogCapture log;
            EXPECT_FALSE(cache.loadsSomething(file));
            EXPECT_EQ(log.count(QStringLiteral("Kestrevane: %1 dropped (%2); it is rebuilt from the logs")
                                    .arg(QLatin1String(cache.what), QLatin1String(overfull.reason))),
                      1);
            EXPECT_TRUE(cache.save(file));
            EXPECT_TRUE(cache.loadsSomething(file));
        }
    }
}

TEST_F(UsageCacheFiles, ACancelStopsTheReadWithoutALineAndLeavesTheFileAsItIs) {
    for (const UsageCache& cache : caches) {
        SCOPED_TRACE(cache.what);
        // A cancel stops the parse where it is: it never reaches what would drop the file (which an
        // uncancelled read logs, see above), so nothing is logged.
        for (const Overfull& overfull : cache.overfull) {
            SCOPED_TRACE(overfull.reason);
            const QString file = folder() + QLatin1Char('/') + QLatin1String(cache.fileName);
            overfull.write(file);
            CancellationToken cancel;
            cancel.cancel();
            LogCapture log;
            EXPECT_FALSE(cache.loadsWith(file, cancel));
            EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
        }
        const QString file = folder() + QLatin1Char('/') + QLatin1String(cache.fileName);
        ASSERT_TRUE(cache.save(file));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        CancellationToken cancel;
        cancel.cancel();
        LogCapture log;
        EXPECT_FALSE(cache.loadsWith(file, cancel));
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        EXPECT_TRUE(cache.loadsSomething(file));
    }
}
