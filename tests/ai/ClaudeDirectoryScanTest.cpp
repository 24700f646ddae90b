// The parse run over a fixture folder: full scans, quick refreshes, fingerprints, the persisted
// cache, special files, cancellation and the snapshot in pinned time zones.
#include "ClaudeFixtureHome.h"
#include "ClaudeTestLines.h"
#include "ai/AICalc.h"
#include "ai/LogFolderAccess.h"
#include "ai/claude/ClaudeCacheFile.h"
#include "ai/claude/ClaudeDirectoryScan.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrevane;
using claudetest::FixtureHome;

namespace {

ClaudeScanRequest request(const FixtureHome& home, ClaudeCache cache = {}, bool full = true) {
    ClaudeScanRequest r;
    r.cache = std::move(cache);
    r.fullScanDue = full;
    r.now = FixtureHome::now();
    r.root = home.claude();
    return r;
}

double inputOf(const ClaudeFileAgg& record) {
    double sum = 0;
    for (const auto& [day, models] : record.byDayModel)
        for (const auto& [model, tokens] : models) sum += tokens.input;
    return sum;
}

} // namespace

TEST(ClaudeDirectoryScan, FixtureSnapshotInPinnedZones) {
    struct Case {
        const char* zone;
        double tokensToday;
        double costToday;
    } cases[] = {
        // Today (the 12th): sonnet 810 in / 81 out / 1000 read, haiku 50/5, mystery 1000 in.
        {"UTC", 2946, (810 * 3 + 81 * 15 + 1000 * 0.3 + 50 * 1 + 5 * 5 + 1000 * 2) / 1e6},
        // 03:30Z on the 12th is still the 11th in New York (after the switch to summer time).
        {"America/New_York", 2836, (710 * 3 + 71 * 15 + 1000 * 0.3 + 50 * 1 + 5 * 5 + 1000 * 2) / 1e6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        testsupport::ScopedTimeZone tz(c.zone);
        FixtureHome home;
        const ClaudeParseResult result = claudeScan(request(home));
        const ClaudeSnapshot& s = result.snapshot;
        EXPECT_TRUE(result.didFullScan);
        EXPECT_TRUE(result.changed);
        EXPECT_EQ(result.cache.size(), 3u);
        EXPECT_EQ(result.currentFile, std::optional<QString>(home.shopLog()));
        EXPECT_EQ(s.tokensToday, c.tokensToday);
        EXPECT_NEAR(s.costToday, c.costToday, 1e-12);
        // Month to date adds the 8th (sonnet with 5-minute and 1-hour cache writes) and the 10th
        // (opus, output grown from 200 to 300); February 27 is outside the month.
        const double eighth = (1000 * 3 + 100 * 15 + 5000 * 0.3 + 1500 * 3.75 + 500 * 6) / 1e6;
        const double tenth = (2000 * 15 + 300 * 75) / 1e6;
        const double all = (810 * 3 + 81 * 15 + 1000 * 0.3 + 50 * 1 + 5 * 5 + 1000 * 2) / 1e6;
        EXPECT_NEAR(s.costMTD, all + eighth + tenth, 1e-12);
        EXPECT_TRUE(s.costMTDAvailable);
        EXPECT_FALSE(s.hasUnpricedUsage);  // the price file in .claude prices the mystery model
        EXPECT_NEAR(s.dailySpend.front(), 3.0, 1e-12);  // February 27
        ASSERT_EQ(s.models.size(), 3u);
        EXPECT_EQ(s.models[0].name, QStringLiteral("Sonnet 4.5"));
        EXPECT_EQ(s.models[1].name, QStringLiteral("Opus 4.1"));
        EXPECT_EQ(s.models[2].name, QStringLiteral("Mystery 1"));
        ASSERT_EQ(s.projects.size(), 2u);
        EXPECT_EQ(s.projects[0].name, QStringLiteral("shop"));
        EXPECT_EQ(s.projects[1].name, QStringLiteral("blog"));
        EXPECT_EQ(s.projects[1].value, 1055);  // the shared message counts for the older log
        ASSERT_EQ(s.projectUsage.size(), 2u);
        EXPECT_EQ(s.projectUsage[0].name, QStringLiteral("shop"));
        EXPECT_NEAR(*s.projectUsage[1].cost, (50 * 1 + 5 * 5 + 1000 * 2) / 1e6, 1e-12);  // blog this month
        EXPECT_EQ(s.elapsedDaysThisMonth, 12);
        // The month-end projection of that spend: March has 31 days, one hour less in New York.
        const Date monthStart = AICalendar{}.startOfMonth(FixtureHome::now());
        const double elapsed = FixtureHome::now().secondsSince(monthStart);
        const double month = std::string(c.zone) == "UTC" ? 31 * 86400.0 : 31 * 86400.0 - 3600;
        const auto projection = AICalc::monthProjection(FixtureHome::now(), AICalendar{}, s.costMTD);
        ASSERT_TRUE(projection);
        EXPECT_FALSE(projection->early);
        EXPECT_NEAR(projection->value, s.costMTD / elapsed * month, 1e-12);
        // Activity of the last five hours: the lines from 12:00Z on.
        double activity = 0;
        for (double v : s.sessionActivity) activity += v;
        EXPECT_EQ(activity, 1000 + 330 + 55 + 1440 + 11);
    }
}

TEST(ClaudeDirectoryScan, RootNamedProjectsIsScannedDirectlyWithoutPriceFile) {
    FixtureHome home;
    ClaudeScanRequest r = request(home);
    r.root = home.projects();
    const ClaudeParseResult result = claudeScan(std::move(r));
    EXPECT_EQ(result.cache.size(), 3u);
    EXPECT_TRUE(result.snapshot.hasUnpricedUsage);
    EXPECT_EQ(result.snapshot.unpricedModels, QStringList{QStringLiteral("Mystery 1")});
    // A root without a projects folder gives the snapshot of an empty cache.
    ClaudeScanRequest empty = request(home);
    empty.root = home.home();
    const ClaudeParseResult none = claudeScan(std::move(empty));
    EXPECT_TRUE(none.cache.empty());
    EXPECT_TRUE(none.directoryFingerprint.empty());
    EXPECT_EQ(none.snapshot.tokensToday, 0);
}

TEST(ClaudeDirectoryScan, SpecialFilesNamedLikeLogsAreSkipped) {
    FixtureHome home;
    const QString dir = home.projects() + QStringLiteral("/-home-dev-code-shop/");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + QStringLiteral("fifo.jsonl")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(home.blogLog(), dir + QStringLiteral("link.jsonl")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), dir + QStringLiteral("outside")));
    QDir().mkpath(home.projects() + QStringLiteral("/.hidden"));
    claudetest::writeFile(home.projects() + QStringLiteral("/.hidden/h.jsonl"), claudetest::line("h", "h", "2025-03-12T10:00:00Z"));
    const ClaudeParseResult result = claudeScan(request(home));  // must not block on the FIFO
    EXPECT_EQ(result.cache.size(), 3u);
    EXPECT_EQ(result.snapshot.tokensToday, 2946);
}

TEST(ClaudeDirectoryScan, QuickRefreshReadsOnlyAppendedBytesAndFingerprintForcesFullScan) {
    FixtureHome home;
    ClaudeParseResult initial = claudeScan(request(home));
    const double before = initial.snapshot.tokensToday;
    // The first poll after a full scan also watches the current log's subagents folder: the
    // fingerprint gains that key once, which costs one more full scan.
    ClaudeScanRequest settle = request(home, initial.cache, false);
    settle.previousFingerprint = initial.directoryFingerprint;
    settle.currentFile = initial.currentFile;
    ClaudeParseResult first = claudeScan(std::move(settle));
    EXPECT_TRUE(first.didFullScan);
    EXPECT_FALSE(first.changed);

    // Nothing changed: a quick refresh reads nothing and changes nothing, and the snapshot is
    // brought to the new time from what the last one was folded from.
    ClaudeScanRequest quiet = request(home, first.cache, false);
    quiet.previousFingerprint = first.directoryFingerprint;
    quiet.currentFile = first.currentFile;
    quiet.basis = first.basis;
    ClaudeParseResult same = claudeScan(std::move(quiet));
    EXPECT_FALSE(same.didFullScan);
    EXPECT_FALSE(same.changed);
    EXPECT_EQ(same.snapshot, first.snapshot);
    ASSERT_TRUE(same.basis);
    EXPECT_EQ(same.basis, first.basis);

    // An appended line of the current log is read by the quick refresh (the project folder's
    // time does not change when a file grows).
    claudetest::writeFile(home.shopLog(), claudetest::line("n", "1", "2025-03-12T14:50:00Z", 7, 3), true);
    claudetest::setMtime(home.shopLog(), FixtureHome::now().adding(-60));
    ClaudeScanRequest grow = request(home, first.cache, false);
    grow.previousFingerprint = first.directoryFingerprint;
    grow.currentFile = first.currentFile;
    grow.basis = same.basis;
    ClaudeParseResult grown = claudeScan(std::move(grow));
    EXPECT_FALSE(grown.didFullScan);
    EXPECT_TRUE(grown.changed);
    EXPECT_EQ(grown.snapshot.tokensToday, before + 10);
    EXPECT_NE(grown.basis, same.basis);

    // A new session in a project folder changes the fingerprint: full scan although not due.
    const QString fresh = home.projects() + QStringLiteral("/-home-dev-code-blog/session-c.jsonl");
    claudetest::writeFile(fresh, claudetest::line("c", "1", "2025-03-12T14:55:00Z", 1, 1));
    claudetest::setMtime(QFileInfo(fresh).path(), FixtureHome::now().adding(-30));
    ClaudeScanRequest next = request(home, grown.cache, false);
    next.previousFingerprint = grown.directoryFingerprint;
    next.currentFile = grown.currentFile;
    ClaudeParseResult scanned = claudeScan(std::move(next));
    EXPECT_TRUE(scanned.didFullScan);
    EXPECT_EQ(scanned.snapshot.tokensToday, before + 12);

    // A hot log that disappears is dropped by the quick refresh, and currentFile cleared.
    QFile::remove(home.shopLog());
    ClaudeScanRequest gone = request(home, scanned.cache, false);
    gone.previousFingerprint = scanned.directoryFingerprint;
    gone.currentFile = home.shopLog();
    ClaudeParseResult after = claudeScan(std::move(gone));
    if (!after.didFullScan) {
        EXPECT_EQ(after.cache.count(home.shopLog()), 0u);
        EXPECT_FALSE(after.currentFile.has_value());
    }
    EXPECT_EQ(after.cache.count(home.shopLog()), 0u);
}

TEST(ClaudeDirectoryScan, AgeWindowAndRewrittenLogs) {
    FixtureHome home;
    // 36 days old: not listed; exactly 35 days: listed.
    claudetest::setMtime(home.blogLog(), FixtureHome::now().adding(-36 * 86400.0));
    claudetest::setMtime(home.agentLog(), FixtureHome::now().adding(-35 * 86400.0));
    ClaudeParseResult result = claudeScan(request(home));
    EXPECT_EQ(result.cache.count(home.blogLog()), 0u);
    EXPECT_EQ(result.cache.count(home.agentLog()), 1u);

    // Rewritten to the same size with a new time: read anew from scratch.
    QFile f(home.agentLog());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray content = f.readAll();
    content.replace("\"input_tokens\":300", "\"input_tokens\":301");
    f.seek(0);
    f.write(content);
    f.close();
    claudetest::setMtime(home.agentLog(), FixtureHome::now().adding(-10));
    ClaudeParseResult again = claudeScan(request(home, result.cache));
    EXPECT_EQ(inputOf(again.cache.at(home.agentLog())), 301);
}

TEST(ClaudeDirectoryScan, WarmCacheFileMeansAColdStartReadsNoLogBytes) {
    FixtureHome home;
    ClaudePersistence persistence{home.home() + QStringLiteral("/state/claude-usage-cache.json"), true, true, false,
                                  QStringLiteral("UTC")};
    ClaudeScanRequest r = request(home);
    r.persistence = persistence;
    ClaudeParseResult first = claudeScan(std::move(r));
    ASSERT_TRUE(first.saved);

    // Change every log's bytes in place (same inode, size and time): a read would notice.
    ASSERT_NO_FATAL_FAILURE(claudetest::rewriteLogsKeepingStat(home));
    ClaudeScanRequest cold = request(home);
    cold.persistence = persistence;
    ClaudeParseResult second = claudeScan(std::move(cold));
    EXPECT_TRUE(second.didFullScan);
    EXPECT_FALSE(second.changed);
    EXPECT_FALSE(second.saved);  // nothing to save
    EXPECT_EQ(second.snapshot, first.snapshot);
}

TEST(ClaudeDirectoryScan, CancelledScanDoesNotSave) {
    FixtureHome home;
    ClaudeScanRequest r = request(home);
    r.persistence = ClaudePersistence{home.home() + QStringLiteral("/c.json"), true, true, true, QStringLiteral("UTC")};
    r.cancel.cancel();
    ClaudeParseResult result = claudeScan(std::move(r));
    EXPECT_FALSE(result.saved);
    EXPECT_FALSE(QFile::exists(home.home() + QStringLiteral("/c.json")));
}

TEST(ClaudeDirectoryScan, HotFilesAndSlugs) {
    const Date now = FixtureHome::now();
    ClaudeCache cache;
    for (int i = 0; i < 70; ++i) {
        ClaudeFileAgg r;
        r.mtime = now.secondsSinceReference - i;  // all within 30 minutes
        cache[QStringLiteral("/p/%1.jsonl").arg(i, 2, 10, QLatin1Char('0'))] = r;
    }
    cache[QStringLiteral("/p/old.jsonl")].mtime = now.secondsSinceReference - 1801;
    std::vector<QString> hot = claudeHotFiles(claudeSummarizeCache(cache, now), QStringLiteral("/p/old.jsonl"), now);
    ASSERT_EQ(hot.size(), 65u);
    EXPECT_EQ(hot[0], QStringLiteral("/p/old.jsonl"));
    EXPECT_EQ(hot[1], QStringLiteral("/p/00.jsonl"));
    EXPECT_EQ(claudeProjectSlug("/h/.claude/projects/-a-b/x/subagents/y.jsonl", "/h/.claude/projects"), "-a-b");
    EXPECT_EQ(claudeProjectSlug("/h/.claude/projects/./-a-b/y.jsonl", "/h/.claude/projects/"), "-a-b");
    EXPECT_EQ(claudeProjectSlug("/elsewhere/proj/y.jsonl", "/h/.claude/projects"), "proj");
    EXPECT_EQ(claudeProjectsFolder("/h/.claude"), "/h/.claude/projects");
    EXPECT_EQ(claudeProjectsFolder("/h/.claude/projects/"), "/h/.claude/projects");
}

TEST(ClaudeDirectoryScan, LinkedRootsAreResolvedOnceAndNoLinkBelowIsFollowed) {
    // Dotfile managers link ~/.claude/projects (or ~/.claude itself) to a folder elsewhere.
    FixtureHome home;
    QTemporaryDir elsewhere;
    const QString moved = elsewhere.filePath(QStringLiteral("claude-projects"));
    ASSERT_TRUE(QDir().rename(home.projects(), moved));
    ASSERT_TRUE(QFile::link(moved, home.projects()));
    // A project folder linked below the root is not entered.
    QTemporaryDir outside;
    QDir().mkpath(outside.filePath(QStringLiteral("p")));
    claudetest::writeFile(outside.filePath(QStringLiteral("p/s.jsonl")), claudetest::line("o", "o", "2025-03-12T10:00:00Z"));
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("p")), moved + QStringLiteral("/-home-dev-code-linked")));

    const ClaudeParseResult result = claudeScan(request(home));
    EXPECT_EQ(result.cache.size(), 3u);
    EXPECT_EQ(result.snapshot.tokensToday, 2946);
    EXPECT_TRUE(result.snapshot.scanComplete);
    EXPECT_EQ(claudeProjectsFolder(home.claude()), moved);
    // The folder control accepts what the scan reads.
    EXPECT_TRUE(isValidFolder(home.claude(), ExternalResourceKind::claudeFolder));

    // A granted folder that is itself a link to the .claude folder.
    QTemporaryDir links;
    const QString linkedClaude = links.filePath(QStringLiteral("my-claude"));
    ASSERT_TRUE(QFile::link(home.claude(), linkedClaude));
    ClaudeScanRequest granted = request(home);
    granted.root = linkedClaude;
    EXPECT_EQ(claudeScan(std::move(granted)).snapshot.tokensToday, 2946);
    EXPECT_TRUE(isValidFolder(linkedClaude, ExternalResourceKind::claudeFolder));
}

namespace {

// Polls as the service makes them: each one carries the previous run's cache, basis, summary,
// fingerprint and current log, and the service's watch of the project folders.
struct PollChain {
    explicit PollChain(const FixtureHome& h) : home(h) {}
    const FixtureHome& home;
    std::shared_ptr<ClaudeProjectsWatch> watch = std::make_shared<ClaudeProjectsWatch>();
    ClaudeParseResult last;
    std::int64_t capBytes = 8000000;
    std::uint64_t headBudget = 67108864;

    const ClaudeParseResult& poll(Date now, bool full = false) {
        ClaudeScanRequest r = request(home, std::move(last.cache), full);
        r.now = now;
        r.basis = last.basis;
        r.summary = last.summary;
        r.previousFingerprint = last.directoryFingerprint;
        r.currentFile = last.currentFile;
        r.projectsWatch = watch;
        r.capBytes = capBytes;
        r.headBudget = headBudget;
        last = claudeScan(std::move(r));
        return last;
    }
};

// What a run over the whole cache would find: the summary carried from poll to poll must match it.
void expectSummaryOfTheCache(const ClaudeParseResult& result, Date now) {
    EXPECT_EQ(result.summary, claudeSummarizeCache(result.cache, now));
    EXPECT_EQ(result.olderHeadsPending, result.summary.headsPending);
}

} // namespace

TEST(ClaudeDirectoryScan, PollsCarryTheirSummaryThroughGrowthTheHotWindowAndAClockSetBack) {
    FixtureHome home;
    const Date now = FixtureHome::now();
    // The subagent's log is hot (modified 10 minutes ago) but not the current log (5 minutes ago);
    // the blog log is not hot.
    claudetest::setMtime(home.agentLog(), now.adding(-600));
    claudetest::setMtime(home.shopLog(), now.adding(-300));
    PollChain chain(home);
    chain.poll(now, true);
    chain.poll(now.adding(5));
    const ClaudeParseResult& quiet = chain.poll(now.adding(10));
    EXPECT_FALSE(quiet.didFullScan);
    EXPECT_FALSE(quiet.changed);
    expectSummaryOfTheCache(quiet, now.adding(10));
    ASSERT_EQ(quiet.summary.recent.size(), 2u);
    const double before = quiet.snapshot.tokensToday;

    // A hot log that grows is read by a quick poll.
    claudetest::writeFile(home.agentLog(), claudetest::line("g", "g", "2025-03-12T14:58:00Z", 20, 5), true);
    claudetest::setMtime(home.agentLog(), now.adding(12));
    const ClaudeParseResult& grown = chain.poll(now.adding(15));
    EXPECT_FALSE(grown.didFullScan);
    EXPECT_EQ(grown.snapshot.tokensToday, before + 25);
    expectSummaryOfTheCache(grown, now.adding(15));

    // 31 minutes on, it has left the hot window: growth waits for the next full scan.
    const Date later = now.adding(12 + 1860);
    expectSummaryOfTheCache(chain.poll(later), later);
    EXPECT_TRUE(chain.last.summary.recent.empty());
    claudetest::writeFile(home.agentLog(), claudetest::line("h", "h", "2025-03-12T15:30:00Z", 1, 1), true);
    claudetest::setMtime(home.agentLog(), later.adding(1));
    EXPECT_EQ(chain.poll(later.adding(5)).snapshot.tokensToday, before + 25);
    EXPECT_EQ(chain.poll(later.adding(10), true).snapshot.tokensToday, before + 27);
    expectSummaryOfTheCache(chain.last, later.adding(10));

    // A clock set back by three hours makes older logs hot again.
    const Date earlier = now.adding(-3 * 3600);
    const ClaudeParseResult& back = chain.poll(earlier);
    expectSummaryOfTheCache(back, earlier);
    EXPECT_EQ(back.summary.recent.size(), 3u);
}

TEST(ClaudeDirectoryScan, ALogRewrittenLargerThanTheCapIsBackfilledOverLaterQuickPolls) {
    FixtureHome home;
    const Date now = FixtureHome::now();
    PollChain chain(home);
    chain.poll(now, true);
    chain.poll(now.adding(5));
    EXPECT_FALSE(chain.poll(now.adding(10)).olderHeadsPending);

    // The current log is rewritten in place, shorter than before but longer than the cap: read
    // anew from its end, its head then over the next polls, a slice each.
    std::string content;
    for (int i = 0; i < 8; ++i) {
        content += claudetest::line("r" + std::to_string(i), "m", "2025-03-12T14:0" + std::to_string(i) + ":00Z", 10, 1);
    }
    ASSERT_LT(content.size(), static_cast<std::size_t>(QFileInfo(home.shopLog()).size()));
    claudetest::writeFile(home.shopLog(), content);
    claudetest::setMtime(home.shopLog(), now.adding(11));
    chain.capBytes = static_cast<std::int64_t>(content.size() / 2);
    chain.headBudget = content.size() / 4;
    const ClaudeParseResult& tail = chain.poll(now.adding(15));
    EXPECT_FALSE(tail.didFullScan);
    EXPECT_TRUE(tail.olderHeadsPending);
    EXPECT_TRUE(tail.snapshot.readingOlderSessions);
    expectSummaryOfTheCache(tail, now.adding(15));
    int polls = 0;
    while (chain.last.olderHeadsPending && polls < 10) {
        chain.poll(now.adding(20 + 5 * polls++));
        expectSummaryOfTheCache(chain.last, now.adding(15 + 5 * polls));
    }
    EXPECT_GT(polls, 1);
    EXPECT_FALSE(chain.last.olderHeadsPending);
    const ClaudeFileAgg& record = chain.last.cache.at(home.shopLog());
    EXPECT_EQ(inputOf(record), 80);
}

TEST(ClaudeDirectoryScan, AWatchedFingerprintEqualsAListedOneThroughEveryChangeOfTheFolders) {
    FixtureHome home;
    ClaudeProjectsWatch watch;
    const QString projects = claudeProjectsFolder(home.claude());
    const std::vector<QString> hot{home.shopLog()};
    const QString shop = projects + QStringLiteral("/-home-dev-code-shop");
    const QString fresh = projects + QStringLiteral("/-home-dev-code-new");
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Step> steps{
        {"nothing", [] {}},
        {"a log grows", [&] { claudetest::writeFile(home.shopLog(), claudetest::line("x", "x", "2025-03-12T14:59:00Z"), true); }},
        {"a new project folder", [&] { QDir().mkpath(fresh); }},
        {"a log in it", [&] { claudetest::writeFile(fresh + QStringLiteral("/s.jsonl"), claudetest::line("n", "n", "2025-03-12T14:59:00Z")); }},
        {"a log in an existing folder", [&] { claudetest::writeFile(shop + QStringLiteral("/s2.jsonl"), "{}\n"); }},
        {"a folder's time set", [&] { claudetest::setMtime(shop, FixtureHome::now().adding(-5)); }},
        {"a log renamed", [&] { QFile::rename(shop + QStringLiteral("/s2.jsonl"), shop + QStringLiteral("/s3.jsonl")); }},
        {"a log removed", [&] { QFile::remove(shop + QStringLiteral("/s3.jsonl")); }},
        {"a project folder removed", [&] { QDir(fresh).removeRecursively(); }},
        {"the projects folder moved away", [&] { QDir().rename(projects, projects + QStringLiteral("-away")); }},
        {"and back", [&] { QDir().rename(projects + QStringLiteral("-away"), projects); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Two folder times could fall into one clock tick: let each change get its own.
        claudetest::setMtime(shop, FixtureHome::now().adding(-100));
        (void)claudeFingerprintDirectories(projects, hot, &watch);
        step.change();
        EXPECT_EQ(claudeFingerprintDirectories(projects, hot, &watch), claudeFingerprintDirectories(projects, hot));
        EXPECT_EQ(claudeFingerprintDirectories(projects, hot, &watch), claudeFingerprintDirectories(projects, hot));
    }
}

TEST(ClaudeDirectoryScan, AFullScanCountsOnceAMessageThatANewLogRepeatsFromAnUnchangedOne) {
    FixtureHome home;
    const Date now = FixtureHome::now();
    const std::string repeated = claudetest::line("dup", "dup", "2025-03-12T14:40:00Z", 1000, 1);
    const QString first = home.projects() + QStringLiteral("/-home-dev-code-shop/session-d.jsonl");
    claudetest::writeFile(first, repeated);
    claudetest::setMtime(first, now.adding(-1200));
    PollChain chain(home);
    const double before = chain.poll(now, true).snapshot.tokensToday;

    // A resumed session copies the message into a new log: the walk reads only that log, and the
    // message still counts once.
    const QString second = home.projects() + QStringLiteral("/-home-dev-code-blog/session-e.jsonl");
    claudetest::writeFile(second, repeated + claudetest::line("new", "new", "2025-03-12T14:50:00Z", 7, 3));
    claudetest::setMtime(second, now.adding(-60));
    const ClaudeParseResult& walked = chain.poll(now.adding(600), true);
    EXPECT_TRUE(walked.changed);
    EXPECT_EQ(walked.snapshot.tokensToday, before + 10);
}
