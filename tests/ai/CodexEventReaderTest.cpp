// The rollout listing, the incremental event reader and the rate-limit reader.
#include "CodexTestSupport.h"
#include "ai/codex/CodexEventReader.h"
#include "ai/codex/CodexLimitReader.h"
#include "ai/codex/CodexRolloutListing.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kestrevane;
using namespace codextest;

namespace {

// Checks the path from rollout logs on disk to usage readings: the listing finds the files,
// readEvents follows one log from a cache of its offset and events, and readLimits searches the
// recent logs other than the followed one. Logs are written through CodexRoot with chosen
// modification dates, because those dates decide which file is newest, which is too old and
// whether a cached reading still holds. Caches are passed from call to call, so the order of the
// calls within a test matters. Some cases alter a cache or replace the read function to reach
// states that are hard to produce with files alone.
std::string limitTurn(const char* ts, double pct, const std::string& limitId = "") {
    return limitsLine(ts, pct, 1797253200.0, limitId);
}

} // namespace

TEST(CodexRolloutListing, ListsRegularRolloutsAndPicksTheNewest) {
    CodexRoot dir;
    const QString a = dir.write("2026/12/13/rollout-a.jsonl", "{}\n", kNow.adding(-100));
    const QString b = dir.write("2026/12/14/rollout-b.jsonl", "{}\n", kNow.adding(-10));
    dir.write("2026/12/14/rollout-c.json", "{}\n", kNow);
    dir.write(".archive/rollout-d.jsonl", "{}\n", kNow);
    QFile::link(a, dir.sessions() + "/rollout-link.jsonl");
    ::mkfifo(QFile::encodeName(dir.sessions() + "/rollout-fifo.jsonl").constData(), 0600);

    std::vector<codex::RolloutFile> files = codex::listRolloutFiles(dir.root());
    // The test does not rely on the order of the listing, so it sorts by path before comparing.
    std::sort(files.begin(), files.end(), [](const auto& x, const auto& y) { return x.path < y.path; });
    ASSERT_EQ(files.size(), 2u) << "links, FIFOs, hidden folders and other names are left out";
    EXPECT_EQ(files[0], (codex::RolloutFile{a, kNow.adding(-100)}));
    // rollout-c.json and the hidden rollout-d.jsonl carry the later date kNow, so either would win
    // here if the listing let it through.
    EXPECT_EQ(codex::newestRollout(dir.root())->path, b);
    EXPECT_EQ(codex::newestRollout(dir.sessions())->path, b) << "the sessions folder itself as the root";
    EXPECT_FALSE(codex::newestRollout(dir.home() + "/nothing"));
    CancellationToken cancelled;
    cancelled.cancel();
    // A token cancelled before the call gives an empty list, the same result as a folder without
    // logs; a caller has to ask the token to tell them apart.
    EXPECT_TRUE(codex::listRolloutFiles(dir.root(), &cancelled).empty());
}

TEST(CodexEventReader, ReadsOnFromItsCacheAndWaitsForUnfinishedLines) {
    CodexRoot dir;
    const QString path = dir.write("rollout-a.jsonl", turnContext("gpt-5-codex") + limitTurn("2026-12-14T11:00:00Z", 10),
                                   kNow.adding(-60));
    auto read = codex::readEvents(path, kNow.adding(-60), std::nullopt, false, kNow);
    ASSERT_TRUE(read && read->snapshot);
    // One event comes from the turn context line and one from the limits line. Both lines end in a
    // newline, so the offset reaches the end of the file.
    EXPECT_EQ(read->cache.events.size(), 2u);
    EXPECT_EQ(read->cache.offset, QFileInfo(path).size());
    EXPECT_EQ(read->snapshot->sessionPct, 10);
    EXPECT_EQ(read->limits->primary->usedPercent, 10);

    // Unchanged: the same offset and events.
    auto again = codex::readEvents(path, kNow.adding(-60), read->cache, false, kNow);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->cache, read->cache);

    // A last line without its newline yet gives no event and is read once finished.
    const std::string next = limitTurn("2026-12-14T11:30:00Z", 20);
    writeFile(path, next.substr(0, next.size() - 1), true);
    auto pending = codex::readEvents(path, kNow, again->cache, false, kNow);
    ASSERT_TRUE(pending);
    // The offset stays at the start of the unfinished line, so the next read gets that line whole
    // instead of its second half.
    EXPECT_EQ(pending->cache.offset, read->cache.offset);
    EXPECT_EQ(pending->cache.events.size(), 2u);
    writeFile(path, "\n", true);
    auto finished = codex::readEvents(path, kNow, pending->cache, false, kNow);
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->cache.events.size(), 3u);
    EXPECT_EQ(finished->snapshot->sessionPct, 20);

    // Another identifier or an offset past the end: read afresh.
    CodexLogCache foreign = finished->cache;
    foreign.fileNumber += 1;
    // The planted event makes reuse visible: a reader that trusted this cache would return four
    // events, while a fresh read returns three.
    foreign.events.push_back(CodexEvent{QString("stale"), std::nullopt});
    EXPECT_EQ(codex::readEvents(path, kNow, foreign, false, kNow)->cache.events.size(), 3u);
    CodexLogCache beyond = finished->cache;
    // An offset past the end means the file is shorter than what was read before. With the events
    // cleared, three of them can come only from a fresh read.
    beyond.offset = QFileInfo(path).size() + 1;
    beyond.events.clear();
    EXPECT_EQ(codex::readEvents(path, kNow, beyond, false, kNow)->cache.events.size(), 3u);

    // Only model events: no snapshot yet. A missing file, a link: no result.
    const QString models = dir.write("rollout-b.jsonl", turnContext("gpt-5"), kNow);
    auto waiting = codex::readEvents(models, kNow, std::nullopt, false, kNow);
    ASSERT_TRUE(waiting);
    // A result without a snapshot means that the log is readable but has no limits yet. The
    // missing file and the link below give no result at all, and callers must keep the two cases
    // apart.
    EXPECT_FALSE(waiting->snapshot);
    EXPECT_FALSE(codex::readEvents(dir.sessions() + "/rollout-missing.jsonl", kNow, std::nullopt, false, kNow));
    QFile::link(path, dir.sessions() + "/rollout-link.jsonl");
    EXPECT_FALSE(codex::readEvents(dir.sessions() + "/rollout-link.jsonl", kNow, std::nullopt, false, kNow));
}

TEST(CodexEventReader, AFirstReadOfALargeLogReadsOnlyItsTail) {
    CodexRoot dir;
    // The file is 64 MiB + 1 byte; a complete token line begins exactly at offset 1.
    const std::string first = limitTurn("2026-12-14T10:00:00Z", 10);
    const std::string last = limitTurn("2026-12-14T11:00:00Z", 30);
    std::string data = "\n" + first;
    // One byte more than the tail makes the read start at offset 1, which is the first byte of the
    // first limits line, just after the leading newline.
    const std::size_t target = codex::kEventReadTailBytes + 1;
    const std::size_t padLength = target - data.size() - last.size();
    // The 9 bytes taken off are the padding line's own frame: six for the opening brace, key,
    // colon and quote, and three for the closing quote, brace and newline. The line is valid JSON
    // but yields no event.
    data += "{\"p\":\"" + std::string(padLength - 9, 'x') + "\"}\n";
    data += last;
    ASSERT_EQ(data.size(), target);
    const QString path = dir.write("rollout-big.jsonl", data, kNow);
    auto read = codex::readEvents(path, kNow, std::nullopt, false, kNow);
    ASSERT_TRUE(read);
    // Starting inside the file, the reader cannot know that offset 1 begins a line, so it gives up
    // the first line even when that line is complete.
    ASSERT_EQ(read->cache.events.size(), 1u) << "the line at offset 1 is dropped as possibly partial";
    EXPECT_EQ(read->snapshot->sessionPct, 30);
}

TEST(CodexLimitReader, NewestMainReadingOfTheRecentLogs) {
    CodexRoot dir;
    CodexLimitFileCache cache;
    // This reading is later than those of the other logs within seven days, so 99 would win if the
    // followed log were not left out.
    const QString followed = dir.write("rollout-followed.jsonl", limitTurn("2026-12-14T11:59:00Z", 99), kNow);
    dir.write("rollout-a.jsonl", limitTurn("2026-12-14T09:00:00Z", 10) + limitTurn("2026-12-14T08:00:00Z", 12) +
                                     limitTurn("2026-12-14T09:30:00Z", 50, "other"),
              at("2026-12-14T10:00:00Z"));
    dir.write("rollout-b.jsonl", limitTurn("2026-12-14T07:00:00Z", 5), at("2026-12-14T07:30:00Z"));
    dir.write("rollout-old.jsonl", limitTurn("2026-12-14T11:00:00Z", 70), kNow.adding(-604801));

    auto reading = codex::readLimits(dir.root(), followed, kNow, nullptr, cache);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->primary->usedPercent, 12) << "the file's last main line counts, not its latest timestamp";
    // Logs are taken by modification date, newest first. rollout-a gives a reading timed 08:00,
    // and rollout-b was last modified at 07:30, so it cannot hold a later one and the search ends
    // there.
    EXPECT_EQ(cache.count(), 1) << "b was modified before the best reading's time and never searched";

    // Exactly seven days old is still a candidate; a second older is not.
    CodexRoot week;
    week.write("rollout-edge.jsonl", limitTurn("2026-12-07T11:30:00Z", 60), kNow.adding(-604800));
    // Its reading is twenty minutes later than the one in rollout-edge, so 80 would be returned if
    // the age limit let this file in.
    week.write("rollout-older.jsonl", limitTurn("2026-12-07T11:50:00Z", 80), kNow.adding(-604801));
    EXPECT_EQ(codex::readLimits(week.root(), "", kNow, nullptr, cache)->primary->usedPercent, 60);
    // The followed log alone gives nothing.
    CodexRoot lone;
    const QString only = lone.write("rollout-only.jsonl", limitTurn("2026-12-14T11:00:00Z", 1), kNow);
    EXPECT_FALSE(codex::readLimits(lone.root(), only, kNow, nullptr, cache));
}

TEST(CodexLimitReader, TheCacheIsValidForOneDateAndSize) {
    CodexRoot dir;
    CodexLimitFileCache cache;
    const QString a = dir.write("rollout-a.jsonl", limitTurn("2026-12-14T09:00:00Z", 10), at("2026-12-14T10:00:00Z"));
    ASSERT_EQ(codex::readLimits(dir.root(), "", kNow, nullptr, cache)->primary->usedPercent, 10);
    // Rewritten with the same size and date: the cached reading stands.
    std::string same = limitTurn("2026-12-14T09:00:00Z", 40);
    writeFile(a, same);
    setModified(a, at("2026-12-14T10:00:00Z"));
    EXPECT_EQ(codex::readLimits(dir.root(), "", kNow, nullptr, cache)->primary->usedPercent, 10);
    // Touched: read again.
    setModified(a, at("2026-12-14T10:00:01Z"));
    EXPECT_EQ(codex::readLimits(dir.root(), "", kNow, nullptr, cache)->primary->usedPercent, 40);

    // A search cancelled after the file's first line, or whose read fails part-way, returns what
    // it found but stores nothing: the file is searched again next time instead of its reading
    // being hidden until it changes.
    CodexLimitFileCache searched;
    // Two readings with a long line between them make a partial search visible: 55 means that it
    // stopped early, 66 that it reached the end.
    const QString big = dir.write("rollout-big.jsonl", limitTurn("2026-12-14T11:00:00Z", 55) + longLine(200000) +
                                                            limitTurn("2026-12-14T11:30:00Z", 66),
                                  at("2026-12-14T11:40:00Z"));
    CancellationToken cancel;
    // Wraps the real reader and cancels the token that was also given to readLimits. The line is
    // handed on before the cancel, so its reading is found first.
    const codex::LimitFileRead cancelAfterFirstLine =
        [&](const QString& path, std::uint64_t start, bool dropFirstLine, const JsonlLineFilter& filter,
            const CancellationToken* token, const std::function<void(std::string_view)>& body) {
            return readJsonlFile(path, start, std::nullopt, dropFirstLine, filter, token, [&](std::string_view line) {
                body(line);
                cancel.cancel();
            });
        };
    // Passing rollout-a as the followed log leaves rollout-big as the one file to search, so the
    // counts below speak for that file alone.
    auto partial = codex::readLimits(dir.root(), a, kNow, &cancel, searched, cancelAfterFirstLine);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->primary->usedPercent, 55) << "what the cancelled read found so far";
    EXPECT_EQ(searched.count(), 0);
    const codex::LimitFileRead failing =
        [&](const QString& path, std::uint64_t start, bool dropFirstLine, const JsonlLineFilter& filter,
            const CancellationToken* token, const std::function<void(std::string_view)>& body) {
            // The file is really read and its lines reach the body; the outcome is turned into a
            // failure afterwards. The search therefore has a reading to return but no right to
            // remember it.
            JsonlReadOutcome outcome = readJsonlFile(path, start, std::nullopt, dropFirstLine, filter, token, body);
            outcome.status = JsonlReadOutcome::Status::failed;
            outcome.error = QStringLiteral("injected read error");
            return outcome;
        };
    EXPECT_TRUE(codex::readLimits(dir.root(), a, kNow, nullptr, searched, failing));
    EXPECT_EQ(searched.count(), 0);
    // A search that reaches the end is remembered.
    EXPECT_EQ(codex::readLimits(dir.root(), a, kNow, nullptr, searched)->primary->usedPercent, 66);
    EXPECT_EQ(searched.count(), 1);
    QFile::remove(big);

    CodexLimitFileCache fresh;

    // The cache empties itself when it is full.
    for (int i = 0; i < CodexLimitFileCache::kMaxEntries; ++i) {
        fresh.store(QString("/x/%1").arg(i), CodexLimitFileCache::Entry{});
    }
    EXPECT_EQ(fresh.count(), CodexLimitFileCache::kMaxEntries);
    // A new path arriving at a full cache clears the whole of it and is then stored, hence a count
    // of 1 and not the maximum.
    fresh.store("/x/last", CodexLimitFileCache::Entry{});
    EXPECT_EQ(fresh.count(), 1);
}
