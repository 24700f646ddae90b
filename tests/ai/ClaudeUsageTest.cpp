// The service on a fixture home: publishing, growth, a restart from the cache file, stop
// cancelling a running scan, the poll interval and folder grants.
#include "ClaudeFixtureHome.h"
#include "ClaudeTestLines.h"
#include "ai/LogFile.h"
#include "ai/claude/ClaudeUsage.h"
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "core/SecurityScopedResource.h"

#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrevane;
using claudetest::FixtureHome;

namespace {

class FixedClock : public Clock {
public:
    Date now() const override { return FixtureHome::now(); }
    double monotonicSeconds() const override { return monotonic; }
    double monotonic = 1000;
};

struct ServiceHarness {
    FixtureHome home;
    QTemporaryDir appData;
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
    MetricStore store{FixtureHome::now(), nullptr};
    AppState state{false};

    ClaudeUsage::Environment environment() {
        ClaudeUsage::Environment env;
        env.home = home.home();
        env.cacheFile = appData.filePath(QStringLiteral("Kestrevane/claude-usage-cache.json"));
        env.clock = clock;
        return env;
    }
};

// Waits for the next adopted or discarded scan.
bool waitForScan(ClaudeUsage& usage, bool* adopted = nullptr) {
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&usage, &ClaudeUsage::scanFinished, &loop, [&](bool wasAdopted) {
        finished = true;
        if (adopted) *adopted = wasAdopted;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return finished;
}

// Counts the store's change signals.
struct ChangeCounter {
    int count = 0;
    explicit ChangeCounter(MetricStore& store) {
        QObject::connect(&store, &MetricStore::claudeChanged, [this] { ++count; });
    }
};

} // namespace

TEST(ClaudeUsage, PublishesTheFixtureAndFollowsGrowth) {
    ServiceHarness h;
    ClaudeUsage usage(h.environment());
    ChangeCounter changed(h.store);
    usage.start(h.store, h.state);
    EXPECT_TRUE(usage.isRefreshing());
    bool adopted = false;
    ASSERT_TRUE(waitForScan(usage, &adopted));
    EXPECT_TRUE(adopted);
    EXPECT_FALSE(usage.isRefreshing());
    EXPECT_EQ(h.store.claude().tokensToday, 2946);
    EXPECT_TRUE(h.store.claude().scanComplete);
    EXPECT_TRUE(QFile::exists(usage.cacheFile()));  // the first run saves
    EXPECT_EQ(changed.count, 1);

    // A poll with nothing new leaves the store alone.
    usage.refresh();
    ASSERT_TRUE(waitForScan(usage));
    usage.refresh();
    ASSERT_TRUE(waitForScan(usage));
    EXPECT_EQ(changed.count, 1);

    // The current log grows.
    claudetest::writeFile(h.home.shopLog(), claudetest::line("n", "1", "2025-03-12T14:50:00Z", 7, 3), true);
    usage.refresh();
    ASSERT_TRUE(waitForScan(usage));
    EXPECT_EQ(h.store.claude().tokensToday, 2956);
    EXPECT_EQ(changed.count, 2);
    usage.stop();
}

TEST(ClaudeUsage, RestartStartsFromTheCacheFileWithoutReadingOldBytes) {
    ServiceHarness h;
    ClaudeSnapshot first;
    {
        ClaudeUsage usage(h.environment());
        usage.start(h.store, h.state);
        ASSERT_TRUE(waitForScan(usage));
        first = h.store.claude();
        usage.stop();
    }
    // Same inode, size and time, other bytes: reading them would change the numbers.
    ASSERT_NO_FATAL_FAILURE(claudetest::rewriteLogsKeepingStat(h.home));
    MetricStore freshStore(FixtureHome::now(), nullptr);
    ClaudeUsage restarted(h.environment());
    restarted.start(freshStore, h.state);
    ASSERT_TRUE(waitForScan(restarted));
    EXPECT_EQ(freshStore.claude(), first);
    restarted.stop();
}

TEST(ClaudeUsage, StopCancelsARunningScan) {
    ServiceHarness h;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ClaudeUsage::Environment env = h.environment();
    env.beforeScan = [released](const CancellationToken&) { released.wait(); };
    ClaudeUsage usage(env);
    const ClaudeSnapshot initial = h.store.claude();
    usage.start(h.store, h.state);
    ASSERT_TRUE(usage.isRefreshing());
    usage.stop();
    EXPECT_FALSE(usage.isRefreshing());
    release.set_value();
    bool adopted = true;
    ASSERT_TRUE(waitForScan(usage, &adopted));
    EXPECT_FALSE(adopted);
    EXPECT_EQ(h.store.claude(), initial);
    EXPECT_FALSE(QFile::exists(usage.cacheFile()));  // a cancelled scan never saves
}

TEST(ClaudeUsage, PollIntervalFollowsThePreference) {
    ServiceHarness h;
    ClaudeUsage usage(h.environment());
    EXPECT_EQ(usage.pollInterval(), 5.0);  // no application state yet
    usage.start(h.store, h.state);
    EXPECT_EQ(usage.currentInterval(), 5.0);
    for (auto [pref, expected] : {std::pair{0, 1.0}, {-3, 1.0}, {2, 2.0}, {15, 15.0}}) {
        h.state.modifyPrefs([pref = pref](Prefs& p) { p.claudePollSeconds = pref; });
        EXPECT_EQ(usage.pollInterval(), expected);
    }
    ASSERT_TRUE(waitForScan(usage));
    usage.stop();
}

TEST(ClaudeUsage, GrantedFolderIsReadAndAFailingGrantFallsBackToHome) {
    ServiceHarness h;
    // A grant of the projects folder itself: read directly, no price file (mystery unpriced).
    h.state.modifyExternalAccess([&](ExternalAccessConfig& a) { a.claudeBookmark = makeFolderGrant(h.home.projects()); });
    h.state.setClaudeAccessError(QStringLiteral("old error"));
    ClaudeUsage usage(h.environment());
    usage.start(h.store, h.state);
    ASSERT_TRUE(waitForScan(usage));
    EXPECT_TRUE(h.store.claude().hasUnpricedUsage);
    EXPECT_FALSE(h.state.claudeAccessError().has_value());
    usage.stop();

    // A grant that no longer opens: the home folder's .claude is read, with its price file.
    h.state.modifyExternalAccess([&](ExternalAccessConfig& a) { a.claudeBookmark = makeFolderGrant(h.home.home() + "/gone"); });
    usage.start(h.store, h.state);
    ASSERT_TRUE(waitForScan(usage));
    EXPECT_FALSE(h.store.claude().hasUnpricedUsage);
    EXPECT_EQ(h.store.claude().tokensToday, 2946);
    usage.stop();
}

TEST(ClaudeUsage, MissingClaudeFolderPublishesTheEmptyCacheSnapshot) {
    ServiceHarness h;
    QTemporaryDir emptyHome;
    ClaudeUsage::Environment env = h.environment();
    env.home = emptyHome.path();
    ClaudeUsage usage(env);
    usage.start(h.store, h.state);
    ASSERT_TRUE(waitForScan(usage));
    EXPECT_EQ(h.store.claude().tokensToday, 0);
    EXPECT_TRUE(h.store.claude().scanComplete);
    EXPECT_FALSE(h.state.claudeAccessError().has_value());
    usage.stop();
}

namespace {

// Sets TZ for the life of the object, then puts the test main's UTC back.
struct ZoneOverride {
    explicit ZoneOverride(const char* zone) { ::setenv("TZ", zone, 1); }
    ~ZoneOverride() { ::setenv("TZ", "UTC", 1); }
};

} // namespace

// A scan that can be held on its worker until the test lets it go.
struct HeldScans {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::shared_ptr<std::atomic<bool>> hold = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<int>> started = std::make_shared<std::atomic<int>>(0);

    ClaudeUsage::Environment environment(ServiceHarness& h) {
        ClaudeUsage::Environment env = h.environment();
        env.beforeScan = [released = released, hold = hold, started = started](const CancellationToken&) {
            ++*started;
            if (*hold) released.wait();
        };
        return env;
    }
};

TEST(ClaudeUsage, ATimeZoneChangeStartsOverWhetherIdleOrDuringAScan) {
    ServiceHarness h;
    HeldScans scans;
    ClaudeUsage usage(scans.environment(h));
    usage.start(h.store, h.state);
    ASSERT_TRUE(waitForScan(usage));
    const ClaudeSnapshot first = h.store.claude();

    // Idle: a poll in the same zone reads nothing; the first poll in another zone reads every log
    // again from its start rather than keep counts bucketed by the old zone's days.
    std::uint64_t before = jsonlBytesReadTotal();
    usage.refresh();
    ASSERT_TRUE(waitForScan(usage));
    EXPECT_EQ(jsonlBytesReadTotal(), before);
    bool adopted = false;
    {
        ZoneOverride zone("Asia/Tokyo");
        before = jsonlBytesReadTotal();
        usage.refresh();
        ASSERT_TRUE(waitForScan(usage, &adopted));
        EXPECT_TRUE(adopted);
        EXPECT_GT(jsonlBytesReadTotal(), before);
    }

    // During a scan: a scan started in one zone (UTC again here) and finished in another is
    // discarded, and the next poll starts over in the new zone.
    *scans.hold = true;
    usage.refresh();
    ASSERT_TRUE(usage.isRefreshing());
    {
        ZoneOverride zone("America/New_York");
        scans.release.set_value();
        ASSERT_TRUE(waitForScan(usage, &adopted));
        EXPECT_FALSE(adopted);
        EXPECT_FALSE(usage.isRefreshing());
        before = jsonlBytesReadTotal();
        usage.refresh();
        ASSERT_TRUE(waitForScan(usage, &adopted));
        EXPECT_TRUE(adopted);
        EXPECT_GT(jsonlBytesReadTotal(), before);
    }
    usage.stop();
}

TEST(ClaudeUsage, ATickDuringAScanStartsNothing) {
    ServiceHarness h;
    HeldScans scans;
    *scans.hold = true;
    ClaudeUsage usage(scans.environment(h));
    usage.start(h.store, h.state);
    ASSERT_TRUE(usage.isRefreshing());
    usage.refresh();
    usage.refresh();
    scans.release.set_value();
    bool adopted = false;
    ASSERT_TRUE(waitForScan(usage, &adopted));
    EXPECT_TRUE(adopted) << "the running scan was not replaced";
    EXPECT_EQ(*scans.started, 1);
    EXPECT_EQ(h.store.claude().tokensToday, 2946);
    usage.stop();
}

TEST(ClaudeUsage, APollIntervalChangeReschedulesAtTheNextFire) {
    ServiceHarness h;
    ClaudeUsage usage(h.environment());
    usage.start(h.store, h.state);
    ASSERT_TRUE(waitForScan(usage));
    ASSERT_EQ(usage.currentInterval(), 5.0);
    h.state.modifyPrefs([](Prefs& p) { p.claudePollSeconds = 15; });
    EXPECT_EQ(usage.currentInterval(), 5.0) << "the running timer keeps its interval until it fires";
    ASSERT_TRUE(waitForScan(usage));  // the 5 s timer fires: it polls and reschedules
    EXPECT_EQ(usage.currentInterval(), 15.0);
    usage.stop();
}
