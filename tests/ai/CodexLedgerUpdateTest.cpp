// The incremental walk and read of the Codex cost ledger over a rollout folder.
#include "CodexTestSupport.h"
#include "ai/LogFolderAccess.h"
#include "ai/codex/CodexCostLedger.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestrevane;
using namespace codextest;

namespace {

// Calls CodexCostLedger::update again and again over a folder of rollout files, each time with the
// previous ledger and a later clock. Between calls the tests append to, replace, cut, link or
// remove files, then check the stored offsets, the merged entries, the revision and the
// completeness. The clock usually moves at least 61 seconds per step, because within a minute on
// the same day update returns the previous ledger as it is. Per-file caches and the merged list
// are checked separately, since the list drops repeated ids and entries dated after now.
const AICalendar kCalendar{};

class CodexLedgerUpdateTest : public ::testing::Test {
protected:
    CodexRoot dir;

    // Without persist no ledger file path is passed, so the ledger lives only in the returned
    // value and a run with no previous ledger starts from nothing.
    CodexCostLedger run(const std::optional<CodexCostLedger>& previous, Date now,
                        std::int64_t budget = CodexCostLedger::kServiceByteBudget, bool persist = false) {
        return CodexCostLedger::update(dir.root(), previous, now, budget,
                                       persist ? std::optional<QString>(dir.ledgerFile()) : std::nullopt, nullptr,
                                       kCalendar);
    }
    // The name may hold a subfolder, as in "many/rollout-1.jsonl". The modification date matters,
    // because a file last changed before the window is not taken.
    QString rollout(const QString& name, const std::string& data, Date modified = kNow.adding(-60)) {
        return dir.write("2026/12/14/" + name, data, modified);
    }
};

// There are no history fields, so a file that starts with this line counts its first cumulative
// total from zero.
std::string session(const std::string& model = "gpt-5-codex") {
    return sessionMeta({{"model", model}, {"cwd", "/work/app"}});
}

} // namespace

TEST_F(CodexLedgerUpdateTest, WindowStartHoldsTheMonthAndTwoWeeks) {
    // The start is the earlier of the first of the month and the day 14 days back, at midnight.
    // December 10 goes back to November 26. December 20 would give December 6, so December 1 wins.
    const std::pair<const char*, const char*> cases[] = {
        {"2026-12-10T08:00:00Z", "2026-11-26T00:00:00Z"},
        {"2026-12-15T08:00:00Z", "2026-12-01T00:00:00Z"},
        {"2026-12-20T23:59:59Z", "2026-12-01T00:00:00Z"},
        {"2026-03-01T00:05:00Z", "2026-02-15T00:00:00Z"},
    };
    for (const auto& [now, start] : cases) {
        EXPECT_EQ(CodexCostLedger::windowStart(at(now), kCalendar), at(start)) << now;
    }
}

TEST_F(CodexLedgerUpdateTest, ReadsIncrementallyReusesWithinAMinuteAndKeepsEntriesWhenNothingChanged) {
    const QString path = rollout("rollout-a.jsonl", session() + turn("2026-12-14T10:00:00Z", 900, 100, 1000) +
                                                        turn("2026-12-14T10:05:00Z", 400, 100, 1500));
    const CodexCostLedger first = run(std::nullopt, kNow);
    EXPECT_TRUE(first.complete);
    EXPECT_EQ(first.revision, 1);
    ASSERT_EQ(first.entries.size(), 2);
    EXPECT_EQ(first.entries[1].recordedTokens, 500);
    const CodexCostLedger::FileCache& cache = first.files.at(path);
    EXPECT_EQ(cache.offset, QFileInfo(path).size());
    // Size equal to offset means that the read reached the end of the file.
    EXPECT_EQ(cache.size, cache.offset);

    // The last argument appends. The file has now grown, so the unchanged ledger of the next check
    // comes from the one-minute rule and not from an unchanged file.
    dir.write("2026/12/14/rollout-a.jsonl", turn("2026-12-14T11:00:00Z", 150, 50, 1700), kNow.adding(-10), true);
    EXPECT_EQ(run(first, kNow.adding(30)), first) << "within a minute on the same day: reused as it is";

    const CodexCostLedger second = run(first, kNow.adding(61));
    EXPECT_EQ(second.revision, 2);
    ASSERT_EQ(second.entries.size(), 3);
    // 1700 - 1500 = 200: the cumulative total was carried over in the file's cache. Without it the
    // new line would count as the first of a fresh file, with 1700.
    EXPECT_EQ(second.entries[2].recordedTokens, 200);
    EXPECT_EQ(second.files.at(path).offset, QFileInfo(path).size());

    const CodexCostLedger third = run(second, kNow.adding(200));
    EXPECT_EQ(third.revision, second.revision) << "nothing read, same files, same day";
    EXPECT_EQ(third.entries, second.entries);
    // Equal pointers show that the list is still shared, so an idle update does not rebuild it.
    EXPECT_EQ(third.entries.constData(), second.entries.constData()) << "kept, not copied";
    // The scan time moves on even though revision and entries stay.
    EXPECT_EQ(third.scannedAt, kNow.adding(200));
}

TEST_F(CodexLedgerUpdateTest, OnlyRegularRolloutFilesOfTheWindowAreTaken) {
    // The files share this content, so their turns have equal ids and a wrongly taken file would
    // not add an entry. The number of files is the check that shows it.
    const std::string data = session() + turn("2026-12-14T10:00:00Z", 900, 100, 1000);
    const QString good = rollout("rollout-good.jsonl", data);
    rollout("rollout-other.json", data);
    rollout("notes.jsonl", data);
    dir.write(".hidden/rollout-hidden.jsonl", data, kNow.adding(-60));
    rollout(".rollout-dot.jsonl", data);
    rollout("rollout-old.jsonl", data, at("2026-11-29T23:59:59Z"));  // the window starts on Nov 30
    // The link leads to a file that is taken under its own path. The FIFO below has a fitting name
    // too, but opening one for reading can block until a writer comes, so the file type has to be
    // checked before that.
    QFile::link(good, dir.sessions() + "/2026/12/14/rollout-link.jsonl");
    ::mkfifo(QFile::encodeName(dir.sessions() + "/rollout-fifo.jsonl").constData(), 0600);

    const CodexCostLedger ledger = run(std::nullopt, kNow);
    ASSERT_EQ(ledger.files.size(), 1u) << ledger.files.rbegin()->first.toStdString();
    EXPECT_EQ(ledger.files.begin()->first, good);
    EXPECT_EQ(ledger.entries.size(), 1);
    EXPECT_TRUE(ledger.complete);
}

TEST_F(CodexLedgerUpdateTest, ReplacedTruncatedTouchedAndGrownFiles) {
    const std::string one = session() + turn("2026-12-14T10:00:00Z", 900, 100, 1000);
    const std::string two = turn("2026-12-14T10:05:00Z", 400, 100, 1500);
    const QString path = rollout("rollout-a.jsonl", one + two);
    CodexCostLedger ledger = run(std::nullopt, kNow);
    ASSERT_EQ(ledger.entries.size(), 2);

    // Replaced by another file (new inode): read again from the start with a fresh state.
    const QString other = dir.sessions() + "/tmp-replacement";
    writeFile(other, session("gpt-5-mini") + turn("2026-12-14T10:10:00Z", 90, 10, 100));
    // The rename puts another inode under the same path, which an in-place write would not do. The
    // temporary name lacks the rollout prefix.
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    setModified(path, kNow.adding(-5));
    ledger = run(ledger, kNow.adding(61));
    ASSERT_EQ(ledger.entries.size(), 1);
    EXPECT_EQ(ledger.entries[0].model, "gpt-5-mini");

    // Same size, new date: reset and read again from the start (no duplicates).
    setModified(path, kNow.adding(-2));
    ledger = run(ledger, kNow.adding(122));
    EXPECT_EQ(ledger.entries.size(), 1);
    // The merged list would hide a second reading, because the ids are equal. The file's own
    // entries would show two if its state were not reset first.
    EXPECT_EQ(ledger.files.at(path).entries.size(), 1);

    // Grown: only the new bytes are read. Rewriting the start in place (same inode, larger) is
    // not noticed: the read continues at the old offset.
    std::string grown = session("gpt-5-xxxx") + turn("2026-12-14T10:10:00Z", 90, 10, 100);
    grown += turn("2026-12-14T10:20:00Z", 90, 10, 200);
    writeFile(path, grown);
    setModified(path, kNow.adding(-1));
    ledger = run(ledger, kNow.adding(183));
    ASSERT_EQ(ledger.entries.size(), 2);
    // The first entry keeps the old model, which proves that the rewritten start was not read. The
    // second is 200 - 100 = 100, measured from the stored cumulative.
    EXPECT_EQ(ledger.entries[0].model, "gpt-5-mini");
    EXPECT_EQ(ledger.entries[1].recordedTokens, 100);

    // Truncated below its stored size: a fresh read.
    writeFile(path, session("gpt-5") + turn("2026-12-14T10:30:00Z", 40, 10, 50));
    setModified(path, kNow);
    ledger = run(ledger, kNow.adding(244));
    ASSERT_EQ(ledger.entries.size(), 1);
    EXPECT_EQ(ledger.entries[0].model, "gpt-5");
}

TEST_F(CodexLedgerUpdateTest, UnfinishedLinesResumeAtTheirStartAndKeepTheLedgerComplete) {
    // A long line that is not a token count (its marker word lies beyond the first 2,048 bytes)
    // is half written when the ledger reads the file.
    const std::string first = session() + turn("2026-12-14T10:00:00Z", 900, 100, 1000);
    const std::string longText = longLine(200000, "token_count");
    const std::size_t half = longText.size() / 2;
    const QString path = rollout("rollout-a.jsonl", first + longText.substr(0, half));
    // A broken line that ends in a newline would cost completeness. This one has no newline yet,
    // so it is left for a later read.
    CodexCostLedger ledger = run(std::nullopt, kNow);
    EXPECT_EQ(ledger.files.at(path).offset, first.size()) << "the offset stays at the start of the unfinished line";
    EXPECT_TRUE(ledger.complete) << "complete up to the last full line (a crash mid-write never finishes it)";
    EXPECT_EQ(ledger.entries.size(), 1);
    ledger = run(ledger, kNow.adding(61));
    EXPECT_TRUE(ledger.complete) << "and it stays so while the file does not change";

    // Had the offset moved into the line, this read would begin in the middle of the long text and
    // meet a broken line.
    dir.write("2026/12/14/rollout-a.jsonl", longText.substr(half) + turn("2026-12-14T10:05:00Z", 400, 100, 1500),
              kNow.adding(-5), true);
    ledger = run(ledger, kNow.adding(122));
    EXPECT_TRUE(ledger.complete) << "the finished line is skipped whole, not decoded from its middle";
    EXPECT_TRUE(ledger.files.at(path).complete);
    EXPECT_EQ(ledger.entries.size(), 2);

    // A token line without its newline yet is read once it is finished.
    const std::string pending = turn("2026-12-14T10:10:00Z", 150, 50, 1700);
    dir.write("2026/12/14/rollout-a.jsonl", pending.substr(0, 40), kNow.adding(-4), true);
    ledger = run(ledger, kNow.adding(183));
    EXPECT_TRUE(ledger.complete);
    EXPECT_EQ(ledger.entries.size(), 2);
    dir.write("2026/12/14/rollout-a.jsonl", pending.substr(40), kNow.adding(-3), true);
    ledger = run(ledger, kNow.adding(244));
    EXPECT_TRUE(ledger.complete);
    ASSERT_EQ(ledger.entries.size(), 3);
    // 1700 - 1500 = 200, so the wait for the rest of the line neither lost the turn nor counted it
    // twice.
    EXPECT_EQ(ledger.entries[2].recordedTokens, 200);
}

TEST_F(CodexLedgerUpdateTest, ALargeFileIsReadInPartsWithinTheBudget) {
    std::string data = session();
    for (int i = 0; i < 40; ++i) {
        // Each turn is 90 + 10 = 100 tokens and the cumulative grows by 100, so no turn looks
        // missed wherever a read stops. The padding keeps the minutes at two digits, as the
        // timestamp form requires.
        data += turn("2026-12-14T10:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00Z", 90, 10, 100.0 * (i + 1));
    }
    const QString path = rollout("rollout-a.jsonl", data);
    // A read that stops inside a line goes back to that line's start, so three reads of a third
    // each fall short of the end and a fourth finishes.
    const std::int64_t budget = static_cast<std::int64_t>(data.size() / 3);
    CodexCostLedger ledger = run(std::nullopt, kNow, budget);
    EXPECT_FALSE(ledger.complete);
    EXPECT_EQ(ledger.files.at(path).size, 0u) << "size and date wait for the read that reaches the end";
    EXPECT_LT(ledger.entries.size(), 40);
    int updates = 1;
    // The count starts at 1 for the read above. The limit of 10 ends the loop if the ledger makes
    // no progress.
    for (Date now = kNow.adding(61); !ledger.complete && updates < 10; now = now.adding(61), ++updates) {
        ledger = run(ledger, now, budget);
    }
    EXPECT_TRUE(ledger.complete);
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(ledger.entries.size(), 40);
    EXPECT_EQ(ledger.files.at(path).size, data.size());
}

TEST_F(CodexLedgerUpdateTest, ATurnInTwoFilesCountsOnceAndPrefersTheBreakdown) {
    // The same first event: the fresh file counts its whole cumulative total without breakdown,
    // the forked copy only the turn, with its breakdown. The ids are equal.
    const std::string line = turn("2026-12-14T10:00:00Z", 1100, 100, 50000);
    rollout("rollout-a.jsonl", session() + line);
    rollout("rollout-b.jsonl", sessionMeta({{"model", "gpt-5-codex"}, {"forked_from_id", "x"}}) + line);
    const CodexCostLedger ledger = run(std::nullopt, kNow);
    // The fresh file gives 50000 tokens without a breakdown and the fork 1100 + 100 = 1200 with
    // one. The id leaves out the recorded tokens, so the two meet as one turn and the entry with
    // the breakdown wins over the larger number.
    ASSERT_EQ(ledger.entries.size(), 1);
    EXPECT_TRUE(ledger.entries[0].tokens);
    EXPECT_EQ(ledger.entries[0].recordedTokens, 1200);
}

TEST_F(CodexLedgerUpdateTest, TheFileLimitStopsTheWalkWithoutRemovingOrSaving) {
    rollout("rollout-a.jsonl", session() + turn("2026-12-14T10:00:00Z", 900, 100, 1000));
    CodexCostLedger ledger = run(std::nullopt, kNow, CodexCostLedger::kServiceByteBudget, true);
    ASSERT_EQ(ledger.files.size(), 1u);
    // The first run saved the ledger. With that file removed, any file found at the end must come
    // from the second run.
    QFile::remove(dir.ledgerFile());
    // Together with rollout-a.jsonl this is one file more than the limit.
    for (int i = 0; i < CodexCostLedger::kMaxFiles; ++i) {
        rollout(QString("many/rollout-%1.jsonl").arg(i), "{}\n");
    }
    // 400 seconds is past the five-minute save interval, so a save would be due and only the
    // stopped walk holds it back.
    ledger = run(ledger, kNow.adding(400), CodexCostLedger::kServiceByteBudget, true);
    EXPECT_FALSE(ledger.complete);
    EXPECT_EQ(ledger.files.size(), static_cast<std::size_t>(CodexCostLedger::kMaxFiles)) << "no path removed";
    EXPECT_FALSE(QFile::exists(dir.ledgerFile())) << "nothing saved";
}

TEST_F(CodexLedgerUpdateTest, AnUnreadableSessionsFolderEmptiesTheLedgerAndRaisesTheRevision) {
    rollout("rollout-a.jsonl", session() + turn("2026-12-14T10:00:00Z", 900, 100, 1000));
    const CodexCostLedger first = run(std::nullopt, kNow);
    ASSERT_EQ(first.entries.size(), 1);
    ASSERT_TRUE(QDir(dir.sessions()).removeRecursively());
    const CodexCostLedger emptied = run(first, kNow.adding(61));
    EXPECT_TRUE(emptied.files.empty());
    EXPECT_TRUE(emptied.entries.isEmpty());
    EXPECT_FALSE(emptied.complete);
    EXPECT_EQ(emptied.revision, first.revision + 1) << "the costs must be recomputed, not kept as available";
    // Only the step from filled to empty raises the revision. Raising it on each later run would
    // report a change where there is none.
    EXPECT_EQ(run(emptied, kNow.adding(122)).revision, emptied.revision) << "already empty: nothing replaced";
}

TEST_F(CodexLedgerUpdateTest, ANewDayRebuildsAndFutureEntriesWaitForTheirTime) {
    rollout("rollout-a.jsonl", session() + turn("2026-12-14T10:00:00Z", 900, 100, 1000) +
                                   turn("2026-12-14T23:30:00Z", 400, 100, 1500));
    const CodexCostLedger first = run(std::nullopt, kNow);
    EXPECT_EQ(first.entries.size(), 1) << "an entry dated after now is not in the list yet";
    // The file's cache already holds the later turn, so it can join the list later without another
    // read.
    EXPECT_EQ(first.files.begin()->second.entries.size(), 2);
    // The rollout file has not changed, so the day change alone triggers the rebuild, and the
    // 23:30 turn is now in the past.
    const CodexCostLedger nextDay = run(first, at("2026-12-15T00:00:30Z"));
    EXPECT_EQ(nextDay.revision, first.revision + 1);
    EXPECT_EQ(nextDay.entries.size(), 2);
}

TEST_F(CodexLedgerUpdateTest, TheFileIsSavedAtMostEveryFiveMinutesAndLoadedOnAFreshStart) {
    const QString path = rollout("rollout-a.jsonl", session() + turn("2026-12-14T10:00:00Z", 900, 100, 1000));
    const CodexCostLedger first = run(std::nullopt, kNow, CodexCostLedger::kServiceByteBudget, true);
    EXPECT_EQ(first.persistedAt, kNow);
    EXPECT_EQ(CodexCostLedger::load(dir.ledgerFile(), dir.root()), first.files);

    dir.write("2026/12/14/rollout-a.jsonl", turn("2026-12-14T11:00:00Z", 150, 50, 1200), kNow.adding(-5), true);
    // 120 seconds after the first save is under five minutes, so the stored file stays behind the
    // ledger in memory.
    const CodexCostLedger second = run(first, kNow.adding(120), CodexCostLedger::kServiceByteBudget, true);
    EXPECT_EQ(second.persistedAt, kNow);
    EXPECT_NE(CodexCostLedger::load(dir.ledgerFile(), dir.root()), second.files) << "not due yet";
    // With no previous ledger the state comes from the older stored file. The appended turn is
    // then read from its offset, which gives the same result as the run that stayed in memory.
    const CodexCostLedger restarted = run(std::nullopt, kNow.adding(130), CodexCostLedger::kServiceByteBudget, true);
    EXPECT_EQ(restarted.files.at(path), second.files.at(path)) << "continued from the stored offset";
    EXPECT_EQ(restarted.entries, second.entries);
}

TEST_F(CodexLedgerUpdateTest, ALinkedSessionsFolderIsReadAndNoLinkBelowItIsFollowed) {
    QTemporaryDir elsewhere;
    const QString moved = elsewhere.filePath("codex-sessions");
    // The sessions folder becomes a link to its new place, and the rollout below is written
    // through that link.
    ASSERT_TRUE(QDir().rename(dir.sessions(), moved));
    ASSERT_TRUE(QFile::link(moved, dir.sessions()));
    const QString path = rollout("rollout-a.jsonl", session() + turn("2026-12-14T10:00:00Z", 900, 100, 1000));
    // A folder linked below the sessions folder is not entered.
    QTemporaryDir outside;
    writeFile(outside.filePath("rollout-x.jsonl"), session() + turn("2026-12-14T10:01:00Z", 90, 10, 100));
    setModified(outside.filePath("rollout-x.jsonl"), kNow.adding(-60));
    // The linked folder holds a fitting file with a different turn, so entering it would show as a
    // second file and a second entry.
    ASSERT_TRUE(QFile::link(outside.path(), moved + "/2026/12/linked"));

    const CodexCostLedger ledger = run(std::nullopt, kNow);
    EXPECT_TRUE(ledger.complete);
    ASSERT_EQ(ledger.entries.size(), 1);
    EXPECT_EQ(ledger.entries[0].recordedTokens, 1000);
    EXPECT_EQ(ledger.files.size(), 1u);
    // The key is the path with links resolved, not the path through the linked folder.
    EXPECT_EQ(ledger.files.begin()->first, QFileInfo(path).canonicalFilePath());
    EXPECT_EQ(codexSessionsFolder(dir.root()), moved);
    EXPECT_TRUE(isValidFolder(dir.root(), ExternalResourceKind::codexFolder));
}
