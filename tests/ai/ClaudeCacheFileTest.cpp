// The persisted cache: exact round trip, strict decoding, roots, zones, size limits and paths.
#include "ai/LogFile.h"
#include "ai/claude/ClaudeCacheFile.h"
#include "core/LogCapture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using namespace kestrevane;

namespace {

const QString kZone = QStringLiteral("UTC");
// 2025-03-01T00:30:00Z
const Date kSaveTime = Date::fromSecondsSinceReference(762481800);
const Date kToday = Date::fromSecondsSinceReference(762480000);

ClaudeFileAgg sampleRecord() {
    ClaudeFileAgg r;
    r.size = 123456;
    r.mtime = 762480000.25;
    r.inode = 0xFFFFFFFFFFFFFFF0ull;
    r.offset = 123000;
    r.truncated = true;
    r.headOffset = 10;
    r.headEnd = 4000;
    r.project = QStringLiteral("shop");
    r.projectResolved = true;
    r.byDayModel[kToday]["claude-sonnet-4-5"] = ClaudeTokens{1, 2.5, 3, 4, 5, false};
    r.byDayModel[kToday.adding(-86400)]["claude-opus-4-1"] = ClaudeTokens{6, 7, 8, 9, 10, true};
    r.recent = {{kSaveTime.adding(-60), 42}, {kSaveTime.adding(-30), 7}};
    const std::uint64_t big = (1ull << 63) + 12345;  // above 2^63: must survive exactly
    r.ids = {big, 1, (1ull << 53) + 1};
    r.claims[big] = ClaudeClaim{kToday, "claude-sonnet-4-5", 2.5};                       // today: kept
    r.claims[1] = ClaudeClaim{kToday.adding(-86400), "claude-opus-4-1", 7};              // yesterday: kept
    r.claims[(1ull << 53) + 1] = ClaudeClaim{kToday.adding(-2 * 86400), "claude-opus-4-1", 1};  // older: dropped
    return r;
}

class ClaudeCacheFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.filePath("Kestrevane/claude-usage-cache.json");
    QString root = QStringLiteral("/home/dev/.claude/projects");
    QString log = root + QStringLiteral("/-home-dev-shop/a.jsonl");

    bool save(const ClaudeCache& cache, const QString& rootPath, const QString& zone = kZone) {
        return saveClaudeCache(cache, file, rootPath, kSaveTime, zone, AICalendar{});
    }
    nlohmann::json readJson() const {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return nlohmann::json::parse(f.readAll().toStdString());
    }
    void writeJson(const nlohmann::json& j) const {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(j.dump()));
    }
};

} // namespace

TEST_F(ClaudeCacheFileTest, RoundTripIsExactAndTrimsOldClaims) {
    ASSERT_TRUE(save({{log, sampleRecord()}}, root));  // creates the folder
    ClaudeCache loaded = loadClaudeCache(file, root, kZone);
    ASSERT_EQ(loaded.size(), 1u);
    ClaudeFileAgg expected = sampleRecord();
    expected.claims.erase((1ull << 53) + 1);
    EXPECT_EQ(loaded.at(log), expected);
    EXPECT_EQ(loaded.at(log).ids.count((1ull << 63) + 12345), 1u);
    EXPECT_EQ(loaded.at(log).inode, 0xFFFFFFFFFFFFFFF0ull);
    // The hash is written as an integer literal, not a float.
    EXPECT_NE(QFile(file).open(QIODevice::ReadOnly), false);
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    EXPECT_TRUE(f.readAll().contains("9223372036854788153"));
}

TEST_F(ClaudeCacheFileTest, OtherRootsSurviveInTheSameZoneOnly) {
    const QString root2 = QStringLiteral("/data/chosen/projects");
    const QString log2 = root2 + QStringLiteral("/p/b.jsonl");
    ASSERT_TRUE(save({{log, sampleRecord()}}, root));
    ASSERT_TRUE(save({{log2, sampleRecord()}}, root2));
    EXPECT_EQ(loadClaudeCache(file, root, kZone).size(), 1u);
    EXPECT_EQ(loadClaudeCache(file, root2, kZone).size(), 1u);
    EXPECT_TRUE(loadClaudeCache(file, root, QStringLiteral("Europe/Berlin")).empty());
    // A save in another zone keeps only its own root.
    ASSERT_TRUE(save({{log2, sampleRecord()}}, root2, QStringLiteral("Europe/Berlin")));
    EXPECT_EQ(readJson()["roots"].size(), 1u);
    EXPECT_EQ(readJson()["timeZone"], "Europe/Berlin");
}

TEST_F(ClaudeCacheFileTest, ASaveAfterTheFileChangedKeepsTheRootsItHoldsNow) {
    // Saves of one root carry the other roots over; a root that something else added to the file
    // since the last save survives the next one as well.
    const QString other = QStringLiteral("/data/chosen/projects");
    ASSERT_TRUE(save({{log, sampleRecord()}}, root));
    ASSERT_TRUE(save({{log, sampleRecord()}}, root));
    nlohmann::json changed = readJson();
    changed["roots"][other.toStdString()] = readJson()["roots"][root.toStdString()];
    changed["roots"][other.toStdString()][(other + QStringLiteral("/p/b.jsonl")).toStdString()] =
        changed["roots"][other.toStdString()][log.toStdString()];
    changed["roots"][other.toStdString()].erase(log.toStdString());
    writeJson(changed);
    ASSERT_TRUE(save({{log, sampleRecord()}}, root));
    ASSERT_TRUE(save({{log, sampleRecord()}}, root));
    EXPECT_EQ(loadClaudeCache(file, other, kZone).size(), 1u);
    EXPECT_EQ(loadClaudeCache(file, root, kZone).size(), 1u);
}

// Another root is copied into the new file as its text, member by member as the stored file has it
// (unknown members, number forms and spacing included), never rebuilt from a tree: at the first
// save, which reads the file, and at the next, which finds it as it left it.
TEST_F(ClaudeCacheFileTest, AnotherRootIsCopiedAsItsText) {
    const std::string other = "/data/chosen/projects";
    const std::string record =
        R"({"byDayModel":[762480000,{"m":{"cacheCreate":0,"cacheCreate1h":0,"cacheRead":0,"input":1.50,"output":2,)"
        R"("pricingComplete":true}}],"claims":[],"headEnd":0,"headOffset":0,"ids":[7, 8],"inode":1,"mtime":0,)"
        R"("note":"kept as it is","offset":0,"project":"p","projectResolved":false,"recent":[],"size":0,)"
        R"("truncated":false})";
    const std::string otherRoot = "\"" + other + "\":{ \"" + other + "/p/b.jsonl\" : " + record + " }";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(R"({"timeZone":"UTC","version":1,"roots":{)" + otherRoot + "}}"));
    }
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        ASSERT_TRUE(this->save({{log, sampleRecord()}}, root));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains(QByteArray::fromStdString("," + otherRoot + "}}")));
        const ClaudeCache others = loadClaudeCache(file, QString::fromStdString(other), kZone);
        ASSERT_EQ(others.size(), 1u);
        const ClaudeFileAgg& copied = others.begin()->second;
        EXPECT_EQ(copied.ids, (ClaudeMessageIDs{7, 8}));
        EXPECT_EQ(copied.byDayModel.at(kToday).at("m").input, 1.5);
        EXPECT_EQ(loadClaudeCache(file, root, kZone).size(), 1u);
    }
}

// A heavy user's logs can hold more day-model buckets than a file keeps: the save leaves out the
// records of the logs modified longest ago (one line) rather than writing a file the next start
// drops whole.
TEST_F(ClaudeCacheFileTest, ACacheBeyondWhatAFileHoldsKeepsItsNewestLogs) {
    ClaudeCache cache;
    // 11 logs of 400 days of 30 models: 132,000 buckets; log i was modified at i.
    for (int index = 0; index < 11; ++index) {
        ClaudeFileAgg& record = cache[root + QStringLiteral("/-p/%1.jsonl").arg(index)];
        record.mtime = index;
        for (int day = 0; day < 400; ++day) {
            ClaudeDayBuckets& buckets = record.byDayModel[kToday.adding(-86400.0 * day)];
            for (int model = 0; model < 30; ++model) {
                buckets[std::to_string(model)].input = 1;
            }
        }
    }
    testsupport::LogCapture lines;
    ASSERT_TRUE(save(cache, root));
    const ClaudeCache loaded = loadClaudeCache(file, root, kZone);
    EXPECT_EQ(loaded.size(), 10u);
    EXPECT_FALSE(loaded.contains(root + QStringLiteral("/-p/0.jsonl")));
    EXPECT_TRUE(loaded.contains(root + QStringLiteral("/-p/10.jsonl")));
    EXPECT_EQ(lines.count(QStringLiteral("dropped")), 0) << lines.lines().join('\n').toStdString();
    EXPECT_EQ(lines.count(QStringLiteral("logs whose records are left out of %1, past what it holds: 1 ").arg(file)), 1) << lines.lines().join('\n').toStdString();
}

TEST_F(ClaudeCacheFileTest, UnusableFilesLoadNothing) {
    ASSERT_TRUE(save({{log, sampleRecord()}}, root));
    const nlohmann::json good = readJson();
    struct Case { const char* name; std::function<void(nlohmann::json&)> spoil; } cases[] = {
        {"version 2", [](nlohmann::json& j) { j["version"] = 2; }},
        {"version as text", [](nlohmann::json& j) { j["version"] = "1"; }},
        {"missing claims", [&](nlohmann::json& j) { j["roots"][root.toStdString()][log.toStdString()].erase("claims"); }},
        {"hash as float", [&](nlohmann::json& j) { j["roots"][root.toStdString()][log.toStdString()]["ids"][0] = 1.5; }},
        {"negative offset", [&](nlohmann::json& j) { j["roots"][root.toStdString()][log.toStdString()]["offset"] = -1; }},
        {"odd byDayModel", [&](nlohmann::json& j) { j["roots"][root.toStdString()][log.toStdString()]["byDayModel"].push_back(1); }},
        {"bad other root", [&](nlohmann::json& j) { j["roots"]["/other/projects"]["/other/projects/x.jsonl"] = 5; }},
        {"roots not object", [](nlohmann::json& j) { j["roots"] = nlohmann::json::array(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json spoiled = good;
        c.spoil(spoiled);
        writeJson(spoiled);
        EXPECT_TRUE(loadClaudeCache(file, root, kZone).empty());
    }
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write("{not json");
    f.close();
    EXPECT_TRUE(loadClaudeCache(file, root, kZone).empty());
    EXPECT_TRUE(loadClaudeCache(dir.filePath("missing.json"), root, kZone).empty());
    // The next save replaces an unusable file with one holding only the current root.
    EXPECT_TRUE(save({{log, sampleRecord()}}, root));
    EXPECT_EQ(loadClaudeCache(file, root, kZone).size(), 1u);
}

TEST_F(ClaudeCacheFileTest, ADeeplyNestedValueDropsTheCacheWithoutCrashing) {
    // A value nested far deeper than any cache the app writes, in another root (which a save
    // would otherwise carry over) and in this root: the file is dropped and rebuilt, never copied.
    ASSERT_TRUE(save({{log, sampleRecord()}}, root));
    const int depth = 150000;
    for (const std::string& where : {std::string("/other/projects"), root.toStdString()}) {
        SCOPED_TRACE(where);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"version":1,"timeZone":"UTC","roots":{")" + QByteArray::fromStdString(where) + R"(":{"x":)");
        f.write(QByteArray(depth, '['));
        f.write(QByteArray(depth, ']'));
        f.write("}}}");
        f.close();
        EXPECT_TRUE(loadClaudeCache(file, root, kZone).empty());
        ASSERT_TRUE(save({{log, sampleRecord()}}, root));
        EXPECT_EQ(readJson()["roots"].size(), 1u);
        EXPECT_EQ(loadClaudeCache(file, root, kZone).size(), 1u);
    }
}

TEST_F(ClaudeCacheFileTest, PathsOutsideTheRootOrNotLogsAreDropped) {
    ClaudeCache cache;
    cache[log] = sampleRecord();
    cache[QStringLiteral("/etc/passwd")] = sampleRecord();
    cache[root + QStringLiteral("/../../.ssh/id.jsonl")] = sampleRecord();
    cache[root + QStringLiteral("/p/notes.txt")] = sampleRecord();
    cache[root + QStringLiteral("x/a.jsonl")] = sampleRecord();  // sibling folder with the same prefix
    ASSERT_TRUE(save(cache, root));
    ClaudeCache loaded = loadClaudeCache(file, root, kZone);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded.begin()->first, log);
}

TEST_F(ClaudeCacheFileTest, NonFiniteNumbersAreWrittenAsZero) {
    ClaudeFileAgg r = sampleRecord();
    r.byDayModel[kToday]["claude-sonnet-4-5"].input = std::numeric_limits<double>::infinity();
    r.recent[0].tokens = std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(save({{log, r}}, root));
    ClaudeCache loaded = loadClaudeCache(file, root, kZone);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded.at(log).byDayModel.at(kToday).at("claude-sonnet-4-5").input, 0);
    EXPECT_EQ(loaded.at(log).recent[0].tokens, 0);
}

TEST_F(ClaudeCacheFileTest, FileOverTheSizeLimitIsIgnored) {
    ASSERT_TRUE(save({{log, sampleRecord()}}, root));
    // Sparse padding after the JSON: one byte over the limit is not even read.
    QFile f(file);
    ASSERT_TRUE(f.resize(static_cast<qint64>(kClaudeCacheMaxBytes) + 1));
    EXPECT_TRUE(loadClaudeCache(file, root, kZone).empty());
}

TEST_F(ClaudeCacheFileTest, SizeLimitOfAWholeFileReadIsInclusive) {
    QFile f(dir.filePath("ten"));
    f.open(QIODevice::WriteOnly);
    f.write("0123456789");
    f.close();
    EXPECT_EQ(readWholeRegularFile(f.fileName(), 10), std::optional<std::string>("0123456789"));
    EXPECT_FALSE(readWholeRegularFile(f.fileName(), 9).has_value());
}

TEST_F(ClaudeCacheFileTest, SaveFailureReturnsFalse) {
    QFile blocker(dir.filePath("blocker"));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    EXPECT_FALSE(saveClaudeCache({{log, sampleRecord()}}, dir.filePath("blocker/cache.json"), root, kSaveTime, kZone,
                                 AICalendar{}));
}

TEST_F(ClaudeCacheFileTest, TextAndManyRecordsRoundTripAsTheJsonLibraryWritesThem) {
    // Quotes, backslashes, control characters and text beyond ASCII in paths, projects and
    // models, over enough records that the file is written in several pieces.
    const QStringList texts = {QStringLiteral("a\"b\\c"), QStringLiteral("line\nnext\ttab\r\x01\x1f"),
                               QStringLiteral("caf\u00e9 \u65e5\u672c"), QStringLiteral("plain")};
    ClaudeCache cache;
    for (int index = 0; index < 4000; ++index) {
        ClaudeFileAgg record = sampleRecord();
        const QString text = texts[index % texts.size()];
        record.project = text + QString::number(index);
        record.claims.begin()->second.model = (text + QStringLiteral("-model")).toStdString();
        cache.emplace(root + QStringLiteral("/%1/%2.jsonl").arg(text).arg(index), std::move(record));
    }
    ASSERT_TRUE(save(cache, root));
    ClaudeCache expected = cache;
    for (auto& [path, record] : expected) {
        record.claims.erase((1ull << 53) + 1);
    }
    EXPECT_EQ(loadClaudeCache(file, root, kZone), expected);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string bytes = f.readAll().toStdString();
    ASSERT_GT(bytes.size(), std::size_t(2) << 20);
    // The version and zone first (a read of another zone stops before the roots), then the roots.
    const nlohmann::json parsed = nlohmann::json::parse(bytes);
    EXPECT_EQ(R"({"timeZone":)" + parsed.at("timeZone").dump() + R"(,"version":1,"roots":)" + parsed.at("roots").dump() + "}",
              bytes);
}
