// The cost ledger's file: round trip, other roots, versions and tolerance.
#include "CodexTestSupport.h"
#include "ai/codex/CodexCostLedger.h"
#include "core/LogCapture.h"

#include <gtest/gtest.h>

using namespace kestrevane;
using namespace codextest;

namespace {

// Checks that ledger files survive saving and loading: each root's files are kept apart, the
// stored text has a fixed form, and unusable content is dropped without blocking the next save.
// This sample, used by several tests, pairs a file cache filled with awkward values (integers a
// double cannot hold, quotes and non-ASCII letters, an entry without tokens) with one left at its
// defaults. A test saves such a map under a root name, then loads it back or compares the raw
// text. Saving rewrites the root it is given and carries the others over from the existing file.
CodexCostLedger::Files sampleFiles() {
    CodexCostLedger::FileCache a = CodexCostLedger::FileCache::fresh(18446744073709551557ull);  // above 2^63
    a.size = 9007199254740993ull;  // not exact as a double
    a.offset = 4096;
    a.modified = kCodexDistantPast;
    a.model = "gpt-5-codex";
    a.project = "/home/u/ünïcode \"app\"";
    a.cumulative = 123456.5;
    a.complete = false;
    a.incompleteAt = at("2026-12-14T10:00:00.5Z");
    a.inheritsHistory = true;
    a.entries.push_back({"0123456789abcde", at("2026-12-14T10:00:00Z"), "gpt-5-codex", "/home/u/app", 1100,
                         AITokenBreakdown{800, 100, 0, 200}});
    a.entries.push_back({"fedcba987654321", at("2026-12-14T10:01:00Z"), "Unknown model", "Unattributed", 5000, std::nullopt});
    CodexCostLedger::FileCache b = CodexCostLedger::FileCache::fresh(0);
    return {{"/r/sessions/rollout-a.jsonl", a}, {"/r/sessions/rollout-b.jsonl", b}};
}

std::string readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty string, so a failed save shows up as a text
    // mismatch in the caller.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

TEST(CodexLedgerFile, RoundTripKeepsEveryFieldExactly) {
    CodexRoot dir;
    const QString file = dir.ledgerFile();
    EXPECT_TRUE(CodexCostLedger::load(file, "/r").empty()) << "no file yet";
    ASSERT_TRUE(CodexCostLedger::save(sampleFiles(), file, "/r")) << "creates the folder and the file";
    EXPECT_EQ(CodexCostLedger::load(file, "/r"), sampleFiles());
    // The ledger is looked up by root name; a root that was not stored gives an empty map, just as
    // a file that does not exist.
    EXPECT_TRUE(CodexCostLedger::load(file, "/other").empty());

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const nlohmann::json stored = nlohmann::json::parse(raw.readAll().toStdString());
    EXPECT_EQ(stored["version"], 2);
    const nlohmann::json& a = stored["roots"]["/r"]["/r/sessions/rollout-a.jsonl"];
    // Read as an unsigned 64-bit integer, because the value is above the signed range and a trip
    // through a double would round it.
    EXPECT_EQ(a["inode"].get<std::uint64_t>(), 18446744073709551557ull);
    EXPECT_EQ(a["modified"].get<double>(), -63114076800.0);
    // A missing breakdown is stored by leaving the key out, not as null or zeros. Zeros would turn
    // unknown usage into usage that costs nothing.
    EXPECT_TRUE(a["entries"][1].find("tokens") == a["entries"][1].end());
    const nlohmann::json& b = stored["roots"]["/r"]["/r/sessions/rollout-b.jsonl"];
    // The optional members of a fresh cache are left out in the same way.
    EXPECT_FALSE(b.contains("cumulative"));
    EXPECT_FALSE(b.contains("incompleteAt"));
    EXPECT_EQ(b["inheritsHistory"], false) << "always written";
}

TEST(CodexLedgerFile, StoredTextIsByteForByteTheEstablishedFormat) {
    // Stored ledgers are read by earlier and later versions: keys, order, number forms and
    // escapes stay exactly as they are. Another root is kept as it was stored.
    CodexRoot dir;
    const QString file = dir.ledgerFile();
    // Integers stand without a fraction, doubles keep at least ".0", and non-ASCII letters are
    // written as they are. Dates are seconds since the start of 2001 in UTC: 14 December 2026 at
    // 10:00 is 9478 days and 36000 seconds later, which gives 818935200.0.
    const std::string mine = R"JSON("/r":{"/r/sessions/rollout-a.jsonl":{"inode":18446744073709551557,"size":9007199254740993,"offset":4096,"modified":-63114076800.0,"model":"gpt-5-codex","project":"/home/u/ünïcode \"app\"","cumulative":123456.5,"entries":[{"id":"0123456789abcde","date":818935200.0,"model":"gpt-5-codex","project":"/home/u/app","recordedTokens":1100.0,"tokens":{"input":800.0,"output":100.0,"cacheWrite":0.0,"cacheRead":200.0}},{"id":"fedcba987654321","date":818935260.0,"model":"Unknown model","project":"Unattributed","recordedTokens":5000.0}],"complete":false,"inheritsHistory":true,"incompleteAt":818935200.5},"/r/sessions/rollout-b.jsonl":{"inode":0,"size":0,"offset":0,"modified":-63114076800.0,"model":"Unknown model","project":"Unattributed","entries":[],"complete":true,"inheritsHistory":false}})JSON";
    const std::string other = R"JSON("/other":{"/other/sessions/x.jsonl":{"inode":1,"size":2,"offset":2,"modified":0.0,"model":"m","project":"p","entries":[],"complete":true,"inheritsHistory":false}})JSON";
    ASSERT_TRUE(CodexCostLedger::save(sampleFiles(), file, "/r"));
    EXPECT_EQ(readFile(file), R"({"version":2,"roots":{)" + mine + "}}");
    // The stray spaces and the empty "/r" are there on purpose: the save must drop the spacing
    // between roots and replace the old "/r" instead of writing the key twice.
    writeFile(file, R"({"version":2,"roots":{ )" + other + R"(, "/r":{}}})");
    ASSERT_TRUE(CodexCostLedger::save(sampleFiles(), file, "/r"));
    EXPECT_EQ(readFile(file), R"({"version":2,"roots":{)" + other + "," + mine + "}}");
}

// A value of another root too long to copy (no reader writes one) costs neither its size in memory
// nor its parse at every save: that root is left out of the file with one line, the others kept.
TEST(CodexLedgerFile, AnotherRootHoldingAValueTooLongToCopyIsLeftOutWithOneLine) {
    CodexRoot dir;
    const QString file = dir.ledgerFile();
    const std::string rollout = R"("inode":1,"size":2,"offset":2,"modified":0.0,"model":"m","project":"p","entries":[],"complete":true,"inheritsHistory":false)";
    const std::string kept = R"("/keep":{"/keep/sessions/x.jsonl":{)" + rollout + "}}";
    // The note is 2 MiB, twice the limit of 1048576 bytes. The rest of the record equals the one
    // in /keep, so the length of that value is the one reason for leaving the root out.
    const std::string huge = R"("/huge":{"/huge/sessions/x.jsonl":{"note":")" + std::string(std::size_t(2) << 20, 'x') +
                             "\"," + rollout + "}}";
    writeFile(file, R"({"version":2,"roots":{)" + huge + "," + kept + "}}");
    testsupport::LogCapture log;
    ASSERT_TRUE(CodexCostLedger::save(sampleFiles(), file, "/r"));
    EXPECT_EQ(log.count(QStringLiteral("Codex cost ledger: the root /huge holds a value of more than 1048576 bytes")), 1)
        << log.lines().join('\n').toStdString();
    const std::string text = readFile(file);
    EXPECT_EQ(text.find("\"/huge\""), std::string::npos);
    // The other root is compared as text, so it must come through unchanged and not merely still
    // load.
    EXPECT_NE(text.find(kept), std::string::npos);
    EXPECT_EQ(CodexCostLedger::load(file, "/r"), sampleFiles());
    EXPECT_EQ(CodexCostLedger::load(file, "/keep").size(), 1u);
}

TEST(CodexLedgerFile, SavingOneRootKeepsTheOthers) {
    CodexRoot dir;
    const QString file = dir.ledgerFile();
    ASSERT_TRUE(CodexCostLedger::save(sampleFiles(), file, "/one"));
    CodexCostLedger::Files two;
    two["/two/sessions/rollout-x.jsonl"] = CodexCostLedger::FileCache::fresh(3);
    ASSERT_TRUE(CodexCostLedger::save(two, file, "/two"));
    EXPECT_EQ(CodexCostLedger::load(file, "/one"), sampleFiles());
    EXPECT_EQ(CodexCostLedger::load(file, "/two"), two);
    // Saving an empty map clears that root's files and leaves the other root alone.
    ASSERT_TRUE(CodexCostLedger::save({}, file, "/one"));
    EXPECT_TRUE(CodexCostLedger::load(file, "/one").empty());
    EXPECT_EQ(CodexCostLedger::load(file, "/two"), two);
}

TEST(CodexLedgerFile, UnusableFilesLoadEmptyAndAreReplacedByTheNextSave) {
    CodexRoot dir;
    const QString file = dir.ledgerFile();
    // Holds every required member but not "inheritsHistory". The same text loads under version 2
    // further down, so in the cases below it is the version that makes the file unusable and not
    // the root.
    const std::string goodRoot = nlohmann::json{{"/r/sessions/rollout-a.jsonl",
                                       {{"inode", 1}, {"size", 2}, {"offset", 2}, {"modified", 0}, {"model", "m"},
                                        {"project", "p"}, {"entries", nlohmann::json::array()}, {"complete", true}}}}
                                     .dump();
    // In turn: text that is not JSON, an older version number, the right number stored as a
    // string, and roots given as an array instead of an object.
    const std::string cases[] = {
        "not nlohmann::json",
        R"({"version":1,"roots":{"/r":)" + goodRoot + "}}",
        R"({"version":"2","roots":{"/r":)" + goodRoot + "}}",
        R"({"version":2,"roots":[]})",
    };
    for (const std::string& text : cases) {
        writeFile(file, text);
        EXPECT_TRUE(CodexCostLedger::load(file, "/r").empty()) << text;
        CodexCostLedger::Files mine;
        mine["/r/sessions/rollout-new.jsonl"] = CodexCostLedger::FileCache::fresh(9);
        // The unusable file must not make the save fail; the new content takes its place and loads
        // back whole.
        ASSERT_TRUE(CodexCostLedger::save(mine, file, "/r"));
        EXPECT_EQ(CodexCostLedger::load(file, "/r"), mine) << text;
    }
    // A stored file without "inheritsHistory" reads it as false; unknown members are ignored.
    writeFile(file, R"({"version":2,"extra":1,"roots":{"/r":)" + goodRoot + "}}");
    const auto loaded = CodexCostLedger::load(file, "/r");
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_FALSE(loaded.begin()->second.inheritsHistory);
    // A stored file with a missing or mistyped required member is left out (and read again),
    // the others still load.
    nlohmann::json root = nlohmann::json::parse(goodRoot);
    // The bad records start as copies of the good one, so each differs from it in a single member.
    root["/r/sessions/rollout-bad.jsonl"] = root["/r/sessions/rollout-a.jsonl"];
    // Offsets are unsigned, so a negative number counts as mistyped and costs this file its place.
    root["/r/sessions/rollout-bad.jsonl"]["offset"] = -1;
    root["/r/sessions/rollout-bad2.jsonl"] = root["/r/sessions/rollout-a.jsonl"];
    root["/r/sessions/rollout-bad2.jsonl"].erase("model");
    writeFile(file, nlohmann::json{{"version", 2}, {"roots", {{"/r", root}}}}.dump());
    const auto tolerant = CodexCostLedger::load(file, "/r");
    ASSERT_EQ(tolerant.size(), 1u);
    // Checking the name as well as the count shows that the good record is the one that survived.
    EXPECT_EQ(tolerant.begin()->first, "/r/sessions/rollout-a.jsonl");
}

TEST(CodexLedgerFile, ALargeLedgerIsReadWholeAndACutOrExtendedOneNotAtAll) {
    // Far larger than one read of the file, with paths and texts that need escapes; the same
    // file cut short, or followed by anything but white space, is not a ledger.
    CodexRoot dir;
    const QString file = dir.ledgerFile();
    CodexCostLedger::Files files = sampleFiles();
    for (int i = 0; i < 400; ++i) {
        CodexCostLedger::FileCache cache = CodexCostLedger::FileCache::fresh(static_cast<std::uint64_t>(i));
        for (int e = 0; e < 20; ++e) {
            // The id is i * 100 + e as 15 hexadecimal digits: i = 3 and e = 7 give 307, stored as
            // 000000000000133. As e stays below 100, no two entries share an id.
            cache.entries.push_back({QStringLiteral("%1").arg(i * 100 + e, 15, 16, QLatin1Char('0')).toStdString(),
                                     at("2026-12-14T10:00:00Z"), "gpt-5-codex", "/home/u/\"q\" \\ é\n{[", 10, std::nullopt});
        }
        // Quotes, backslashes and braces inside keys would mislead a reader that looks for the end
        // of an object without following strings and escapes. The root name below does the same
        // one level up.
        files[QStringLiteral("/r/sessions/\"%1\"\\rollout}.jsonl").arg(i)] = cache;
    }
    ASSERT_TRUE(CodexCostLedger::save(files, file, "/r\"{"));
    const std::string text = readFile(file);
    // Guards the premise of the test: with a smaller ledger the checks below would still pass
    // without covering a large file.
    ASSERT_GT(text.size(), 1024u * 1024u);
    EXPECT_EQ(CodexCostLedger::load(file, "/r\"{"), files);
    writeFile(file, text + "  \n");
    EXPECT_EQ(CodexCostLedger::load(file, "/r\"{"), files) << "white space after the document";
    // The saved text ends in its closing brace, so the first case lacks just that one character
    // and the second half of the file. The other two hold a complete document followed by
    // something more.
    for (const std::string& broken : {text.substr(0, text.size() - 1), text.substr(0, text.size() / 2), text + "}",
                                      text + " x"}) {
        writeFile(file, broken);
        EXPECT_TRUE(CodexCostLedger::load(file, "/r\"{").empty()) << broken.size();
    }
}

TEST(CodexLedgerFile, OnlyARegularFileIsRead) {
    CodexRoot dir;
    const QString target = dir.home() + "/elsewhere.json";
    // The target is a valid ledger saved through the normal path, so the empty result below can
    // come only from the link and not from the content.
    ASSERT_TRUE(CodexCostLedger::save(sampleFiles(), target, "/r"));
    const QString link = dir.ledgerFile();
    // No save has been made to this path, so its folder has to be created before the link can be
    // placed in it.
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(CodexCostLedger::load(link, "/r").empty());
}
