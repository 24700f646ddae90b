// Reading one log: whole, appended, from its tail, head backfill, failures and resume offsets.
#include "ClaudeTestLines.h"
#include "ai/AITexts.h"
#include "core/LogCapture.h"
#include "ai/claude/ClaudeLineParser.h"
#include "ai/claude/ClaudeLogReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace kestrevane;
using claudetest::claudeNow;
using claudetest::line;

namespace {

const std::string kTs = "2025-03-01T10:00:00Z";

double totalOutput(const ClaudeFileAgg& record) {
    double sum = 0;
    for (const auto& [day, models] : record.byDayModel)
        for (const auto& [model, tokens] : models) sum += tokens.output;
    return sum;
}

double totalInput(const ClaudeFileAgg& record) {
    double sum = 0;
    for (const auto& [day, models] : record.byDayModel)
        for (const auto& [model, tokens] : models) sum += tokens.input;
    return sum;
}

class ClaudeLogReaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("s.jsonl");

    ClaudeFileStat stat() const {
        auto info = statRegularLogFile(path);
        ClaudeFileStat s;
        s.path = path;
        s.size = static_cast<std::int64_t>(info->size);
        s.mtime = info->mtime;
        s.inode = info->inode;
        s.slug = QStringLiteral("-home-dev-code-shop");
        return s;
    }
};

} // namespace

TEST_F(ClaudeLogReaderTest, ReadsSmallLogWholeAndOnlyAppendedLinesLater) {
    claudetest::writeFile(path, line("r", "1", kTs) + claudetest::filler(300) + line("r", "2", kTs));
    ClaudeParseCtx ctx(claudeNow, AICalendar{}, 8000000);
    ClaudeSeenIDs seen;
    ClaudeFileAgg record = claudeReadNewFile(stat(), seen, ctx);
    EXPECT_FALSE(record.truncated);
    EXPECT_EQ(record.project, QStringLiteral("shop"));
    EXPECT_EQ(totalInput(record), 200);
    EXPECT_EQ(static_cast<std::int64_t>(record.offset), stat().size);

    // Three more lines, the last without its newline yet.
    const std::string unfinished = line("", "", kTs);
    claudetest::writeFile(path, line("r", "3", kTs) + line("", "", kTs) + unfinished.substr(0, unfinished.size() - 1),
                          true);
    ClaudeParseCtx ctx2(claudeNow, AICalendar{}, 8000000);
    ClaudeSeenIDs seen2;
    ClaudeFileAgg grown = claudeReadAppended(record, stat(), seen2, ctx2);
    EXPECT_EQ(totalInput(grown), 400);
    EXPECT_EQ(static_cast<std::int64_t>(grown.offset), stat().size - static_cast<std::int64_t>(unfinished.size()) + 1);
    EXPECT_EQ(grown.size, stat().size);

    // Once finished, the last line is counted exactly once.
    claudetest::writeFile(path, "\n", true);
    ClaudeSeenIDs seen3;
    ClaudeFileAgg done = claudeReadAppended(grown, stat(), seen3, ctx2);
    EXPECT_EQ(totalInput(done), 500);
    EXPECT_EQ(static_cast<std::int64_t>(done.offset), stat().size);
}

// A log as real sessions write it: CRLF line ends; long texts full of escapes and non-ASCII text
// (raw and escaped, a surrogate pair included) beside the usage; a tool result that quotes a
// whole assistant line, usage and all, in a line that names the assistant itself; and a last
// line cut short at the file's end, counted once it is finished.
TEST_F(ClaudeLogReaderTest, ReadsRealisticLinesAndOnlyTheirOwnUsage) {
    const std::string escaped =
        R"(let x = \"a\\b\";\n\tif (x) {\n}\n caf\u00e9 \u2192 \ud83d\ude80 )" "Gr\xc3\xb6\xc3\x9f" "e \xe6\x97\xa5";
    std::string text;
    while (text.size() < 9000) {
        text += escaped;
    }
    const auto assistant = [&](const std::string& id, int input) {
        return R"({"cwd":"/home/dev/code/shop","message":{"model":"claude-sonnet-4-5","id":")" + id +
               R"(","role":"assistant","content":[{"type":"text","text":")" + text + R"("}],"usage":{"input_tokens":)" +
               std::to_string(input) + R"(,"output_tokens":1}},"requestId":"r","type":"assistant","timestamp":")" + kTs +
               R"("})";
    };
    const std::string quoting =
        R"({"type":"user","userType":"assistant","message":{"role":"user","content":[{"type":"tool_result","content":")"
        R"({\"type\":\"assistant\",\"requestId\":\"q\",\"message\":{\"id\":\"q\",\"model\":\"claude-sonnet-4-5\",)"
        R"(\"usage\":{\"input_tokens\":5000,\"output_tokens\":9}},\"timestamp\":\")" + kTs + R"(\"}\n)" + text +
        R"("}]},"timestamp":")" + kTs + R"("})";
    const std::string last = assistant("m3", 300);
    claudetest::writeFile(path, assistant("m1", 100) + "\r\n" + quoting + "\r\n" + assistant("m2", 20) + "\r\n" +
                                    last.substr(0, last.size() / 2));
    ClaudeParseCtx ctx(claudeNow, AICalendar{}, 8000000);
    ClaudeSeenIDs seen;
    const ClaudeFileAgg record = claudeReadNewFile(stat(), seen, ctx);
    EXPECT_EQ(totalInput(record), 120);
    EXPECT_EQ(record.ids.size(), 2u);
    EXPECT_EQ(static_cast<std::int64_t>(record.offset), stat().size - static_cast<std::int64_t>(last.size() / 2));

    claudetest::writeFile(path, last.substr(last.size() / 2) + "\r\n", true);
    ClaudeSeenIDs again;
    const ClaudeFileAgg finished = claudeReadAppended(record, stat(), again, ctx);
    EXPECT_EQ(totalInput(finished), 420);
    EXPECT_EQ(static_cast<std::int64_t>(finished.offset), stat().size);
}

TEST_F(ClaudeLogReaderTest, LargeLogStartsAtTailAndBackfillsItsHead) {
    std::string data;
    for (int i = 0; i < 40; ++i) data += line("r", std::to_string(i), kTs) + claudetest::filler(200);
    claudetest::writeFile(path, data);
    const std::int64_t cap = 3000;
    ClaudeParseCtx ctx(claudeNow, AICalendar{}, cap);
    ClaudeSeenIDs seen;
    ClaudeFileAgg record = claudeReadNewFile(stat(), seen, ctx);
    ASSERT_TRUE(record.truncated);
    const std::uint64_t excess = data.size() - cap;
    const std::uint64_t expectedStart = data.find('\n', excess) + 1;
    EXPECT_EQ(record.headEnd, expectedStart);
    EXPECT_EQ(record.offset, data.size());
    EXPECT_EQ(record.headOffset, 0u);
    const double tail = totalInput(record);
    EXPECT_GT(tail, 0);
    EXPECT_LT(tail, 4000);

    // Backfill in slices of 1000 bytes until the head is done; every line counted once.
    ClaudeCache cache{{path, record}};
    int scans = 0;
    while (cache[path].truncated && scans < 100) {
        ClaudeParseCtx scanCtx(claudeNow, AICalendar{}, cap);
        EXPECT_TRUE(claudeReadHeads(cache, 1000, scanCtx));
        ++scans;
    }
    EXPECT_GT(scans, 2);
    EXPECT_FALSE(cache[path].truncated);
    EXPECT_EQ(cache[path].headOffset, 0u);
    EXPECT_EQ(cache[path].headEnd, 0u);
    EXPECT_EQ(totalInput(cache[path]), 4000);
    EXPECT_EQ(cache[path].ids.size(), 40u);
}

// A message of days ago whose output grows across two slices of a head backfill: its claim is
// kept until the head is read, so the growth counts.
TEST_F(ClaudeLogReaderTest, AMessageGrowingAcrossTwoHeadSlicesCountsItsGrowth) {
    const std::string old = "2025-02-20T10:00:00Z";
    const std::string first = line("r", "m", old, 100, 10);
    const std::string data = first + claudetest::filler(300) + line("r", "m", old, 100, 500);
    claudetest::writeFile(path, data);
    ClaudeFileAgg record;
    record.inode = stat().inode;
    record.truncated = true;
    record.headEnd = data.size();
    ClaudeSeenIDs seen;
    ClaudeParseCtx ctx(claudeNow, AICalendar{}, 8000000);
    claudeReadHead(record, path, seen, ctx, first.size());
    ASSERT_TRUE(record.truncated) << "the first slice ends after the message's first line";
    EXPECT_EQ(totalOutput(record), 10);
    ClaudeSeenIDs seenLater;
    ClaudeParseCtx later(claudeNow, AICalendar{}, 8000000);
    claudeReadHead(record, path, seenLater, later, data.size());
    EXPECT_FALSE(record.truncated);
    EXPECT_EQ(totalOutput(record), 500);
    EXPECT_TRUE(record.claims.empty()) << "claims older than yesterday go once the head is read";
}

TEST_F(ClaudeLogReaderTest, HeadWindowWithoutNewlineFinishesTheRangeInOneGo) {
    const std::string longLine = line("r", "long", kTs);
    std::string data = longLine;  // ~150 bytes, read with a budget of 10
    for (int i = 0; i < 10; ++i) data += line("r", std::to_string(i), kTs);
    claudetest::writeFile(path, data);
    ClaudeFileAgg record;
    record.inode = stat().inode;
    record.truncated = true;
    record.headEnd = data.size();
    ClaudeParseCtx ctx(claudeNow, AICalendar{}, 8000000);
    ClaudeSeenIDs seen;
    const std::uint64_t charged = claudeReadHead(record, path, seen, ctx, 10);
    EXPECT_EQ(charged, data.size());
    EXPECT_FALSE(record.truncated);
    EXPECT_EQ(totalInput(record), 1100);
}

TEST_F(ClaudeLogReaderTest, HeadCandidatesServedNewestFirstAndSkippedWhenReplaced) {
    std::string data;
    for (int i = 0; i < 20; ++i) data += line("r", std::to_string(i), kTs);
    ClaudeCache cache;
    QStringList paths;
    for (int f = 0; f < 3; ++f) {
        const QString p = dir.filePath(QStringLiteral("f%1.jsonl").arg(f));
        claudetest::writeFile(p, data);
        ClaudeFileAgg record;
        record.inode = statRegularLogFile(p)->inode;
        record.truncated = true;
        record.headEnd = data.size();
        record.mtime = 100 + f;  // f2 newest
        cache[p] = record;
        paths << p;
    }
    cache[paths[1]].inode += 1;  // replaced file: skipped, keeps its range
    ClaudeParseCtx ctx(claudeNow, AICalendar{}, 8000000);
    EXPECT_TRUE(claudeReadHeads(cache, data.size(), ctx));
    EXPECT_FALSE(cache[paths[2]].truncated);       // newest served first, whole
    EXPECT_TRUE(cache[paths[1]].truncated);        // skipped
    EXPECT_TRUE(cache[paths[0]].truncated);        // budget spent
    EXPECT_EQ(cache[paths[0]].headOffset, 0u);
    // Shared message ids: the newest log counted them; the oldest counts none of them later.
    ClaudeParseCtx ctx2(claudeNow, AICalendar{}, 8000000);
    EXPECT_TRUE(claudeReadHeads(cache, data.size(), ctx2));
    EXPECT_FALSE(cache[paths[0]].truncated);
    EXPECT_EQ(totalInput(cache[paths[0]]), 0);
}

TEST_F(ClaudeLogReaderTest, FailedReadCommitsDeliveredLinesSoUnidentifiedLinesAreNotCountedTwice) {
    // Lines without an id, as older tools write them.
    std::string first;
    for (int i = 0; i < 5; ++i) first += line("", "", kTs);
    claudetest::writeFile(path, first + first);
    ClaudeParseCtx ctx(claudeNow, AICalendar{}, 8000000);
    ClaudeSeenIDs seen;
    ClaudeFileAgg record;
    record.inode = stat().inode;
    // A read that delivered the first five lines (and part of the sixth) and then failed.
    JsonlReadOutcome out = readJsonlFile(path, 0, first.size() + 7, false, JsonlLineFilter{{"assistant"}, {}}, nullptr,
                                         [&](std::string_view l) { parseClaudeLine(l, record, seen, ctx); });
    out.status = JsonlReadOutcome::Status::failed;
    claudeCommitForwardRead(record, stat(), out);
    EXPECT_EQ(record.offset, first.size());
    EXPECT_EQ(record.size, 0);  // size and mtime unchanged: the next scan sees the log as grown
    EXPECT_EQ(totalInput(record), 500);

    ClaudeSeenIDs seen2;
    ClaudeFileAgg next = claudeReadAppended(record, stat(), seen2, ctx);
    EXPECT_EQ(totalInput(next), 1000);  // not 1500
}

// Lines are decoded where they lie in the read's buffer. Whatever place a usage line takes around
// the end of a read's chunk (ending just before it, on it, starting on it, longer than a chunk) it
// is counted once (an unfinished last line only once finished); a line is never decoded with
// bytes that follow it, even where they would make it valid JSON (a line one brace short, then a
// line holding that brace).
TEST_F(ClaudeLogReaderTest, CountsEachLineOnceWhereverItLiesAroundAChunkEnd) {
    // A user line of exactly `size` bytes, newline included (at least 31).
    const auto userLine = [](std::size_t size) {
        return "{\"type\":\"user\",\"content\":\"" + std::string(size - 31, 'x') + "\"}\n";
    };
    const std::string usage = line("r", "1", kTs);
    const std::string broken = line("r", "2", kTs, 5000);
    const std::string shortOfABrace = broken.substr(0, broken.size() - 2) + "\n}\n";
    // A long member after the type, so the line is known to be wanted within its first bytes.
    std::string longUsage = usage.substr(0, usage.size() - 2);
    longUsage.append(",\"toolUseResult\":\"").append(kJsonlChunkBytes + 5000, 'q').append("\"}\n");
    const std::size_t chunk = kJsonlChunkBytes;
    struct Case {
        const char* name;
        std::string data;
        double input = 100;
    };
    const Case cases[] = {
        {"newline is the chunk's last byte", userLine(chunk - usage.size()) + usage + userLine(100)},
        {"last byte before the newline ends the chunk", userLine(chunk - usage.size() + 1) + usage},
        {"starts on the chunk's last byte", userLine(chunk - 1) + usage + userLine(100)},
        {"starts the next chunk", userLine(chunk) + usage},
        {"unfinished, ending the file on the chunk's last byte", userLine(chunk - usage.size() + 1) + usage.substr(0, usage.size() - 1), 0},
        {"longer than a chunk", userLine(100) + longUsage + userLine(100)},
        {"one brace short, the brace next, mid-chunk", userLine(100) + shortOfABrace + usage},
        {"one brace short, ending the chunk", userLine(chunk - shortOfABrace.size() + 2) + shortOfABrace + usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        claudetest::writeFile(path, c.data);
        ClaudeParseCtx ctx(claudeNow, AICalendar{}, 8000000);
        ClaudeSeenIDs seen;
        const ClaudeFileAgg record = claudeReadNewFile(stat(), seen, ctx);
        EXPECT_EQ(totalInput(record), c.input);
    }
}

// A read keeps only the claims a saved cache keeps (from the start of yesterday on): the streamed
// lines of an older message are credited while the log is read, and a later append is credited
// to yesterday's message as before, while an older message's repeat is passed over, as after a
// restart from the cache file.
TEST_F(ClaudeLogReaderTest, AReadKeepsTheClaimsFromYesterdayOn) {
    const std::string old = "2025-02-27T10:00:00Z";
    const std::string yesterday = "2025-02-28T12:00:00Z";  // yesterday in every time zone
    claudetest::writeFile(path, line("r", "old", old, 100, 10) + line("r", "old", old, 100, 30) +
                                    line("r", "new", yesterday, 100, 10) + line("r", "new", yesterday, 100, 25));
    ClaudeParseCtx ctx(claudeNow, AICalendar{}, 8000000);
    ClaudeSeenIDs seen;
    const ClaudeFileAgg record = claudeReadNewFile(stat(), seen, ctx);
    EXPECT_EQ(totalOutput(record), 55);
    ASSERT_EQ(record.claims.size(), 1u);
    EXPECT_EQ(record.claims.begin()->second.output, 25);

    claudetest::writeFile(path, line("r", "new", yesterday, 100, 40) + line("r", "old", old, 100, 50), true);
    ClaudeSeenIDs seen2;
    const ClaudeFileAgg grown = claudeReadAppended(record, stat(), seen2, ctx);
    EXPECT_EQ(totalOutput(grown), 70);
}

TEST_F(ClaudeLogReaderTest, UnopenableLogKeepsItsPositionsAndLogsOnce) {
    claudetest::writeFile(path, line("r", "1", kTs));
    ClaudeFileAgg record;
    record.offset = 3;
    record.size = 3;
    record.mtime = 5;
    ClaudeFileStat s = stat();
    s.path = dir.filePath("gone.jsonl");
    ClaudeParseCtx ctx(claudeNow, AICalendar{}, 8000000);
    ClaudeSeenIDs seen;
    testsupport::LogCapture log;
    claudeReadLog(record, s, seen, ctx, false);
    EXPECT_EQ(record.offset, 3u);
    EXPECT_EQ(record.size, 3);
    EXPECT_EQ(record.mtime, 5);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("Kestrevane: ") + ClaudeTexts::logReadFailed(QString())))
        << log.lines()[0].toStdString();
}

TEST(ClaudeLogReaderPure, ProjectFromSlugAndPruneRecent) {
    EXPECT_EQ(claudeProjectFromSlug("-Users-dev-code-shop"), "shop");
    EXPECT_EQ(claudeProjectFromSlug("-Users-dev-my-app"), "app");
    EXPECT_EQ(claudeProjectFromSlug(""), "");
    EXPECT_EQ(claudeProjectFromSlug("---"), "---");
    ClaudeParseCtx ctx(claudeNow, AICalendar{}, 8000000);
    ClaudeFileAgg record;
    record.recent = {{ctx.recentCutoff, 1}, {ctx.recentCutoff.adding(-0.001), 2}, {claudeNow, 3}};
    claudePruneRecent(record, ctx);
    ASSERT_EQ(record.recent.size(), 2u);
    EXPECT_EQ(record.recent[0].tokens, 1);
    EXPECT_EQ(record.recent[1].tokens, 3);
}
