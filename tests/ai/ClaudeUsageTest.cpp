// The service on a fixture home: publishing, growth, a restart from the cache file, stop
// cancelling a running scan, the poll interval and folder grants.
#include "ClaudeFixtureHome.h"
#include "ClaudeTestLines.h"
#include "ai/claude/ClaudeUsage.h"
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "core/SecurityScopedResource.h"

#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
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
