// The Codex usage service on a recorded Codex home folder.
#include "CodexTestSupport.h"
#include "ai/codex/CodexUsage.h"
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "core/SecurityScopedResource.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>

using namespace kestrevane;
using namespace codextest;

namespace {

// Counts the emissions of one signal and waits for the next one.
class SignalSpy {
public:
    template <typename Object, typename Signal>
    SignalSpy(Object* object, Signal signal) {
        QObject::connect(object, signal, &context_, [this] {
            ++count_;
            if (loop_) loop_->quit();
        });
    }
    int count() const { return count_; }
    void clear() { count_ = 0; }
    // True when the signal came within `ms`.
    bool wait(int ms) {
        const int before = count_;
        QEventLoop loop;
        loop_ = &loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        loop_ = nullptr;
        return count_ > before;
    }

private:
    QObject context_;
    QEventLoop* loop_ = nullptr;
    int count_ = 0;
};

class FakeClock final : public Clock {
public:
    explicit FakeClock(Date now) : now_(now) {}
    Date now() const override { return now_; }
    double monotonicSeconds() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() + offset_;
    }
    void advance(double seconds) {
        now_ = now_.adding(seconds);
        offset_ += seconds;
    }
    // The steady clock alone (it runs a little apart from the wall clock on a real machine).
    void advanceMonotonic(double seconds) { offset_ += seconds; }

private:
    Date now_;
    double offset_ = 0;
};

// Copies the recorded home into `home` and dates every rollout a minute before `now`.
void copyFixtureHome(const QString& home, Date now) {
    const QString source = testsupport::fixturePath("codex-home");
    QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = home + from.mid(source.size());
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::copy(from, to);
        setModified(to, now.adding(-60));
    }
}

class CodexUsageServiceTest : public ::testing::Test {
protected:
    CodexUsageServiceTest() {
        copyFixtureHome(dir.home(), kNow);
        rollout = dir.sessions() + "/2026/12/14/rollout-2026-12-14T09-00-00-0001.jsonl";
    }

    CodexUsageOptions options() {
        CodexUsageOptions o;
        o.home = dir.home();
        o.ledgerFile = dir.ledgerFile();
        o.clock = clock;
        return o;
    }

    // Runs one poll and waits for its outcome.
    bool poll(CodexUsage& service) {
        SignalSpy applied(&service, &CodexUsage::scanApplied);
        service.refresh();
        return applied.wait(30000);
    }

    CodexRoot dir;
    QString rollout;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kNow);
    MetricStore store{kNow, nullptr};
    AppState state{false};
};

} // namespace

TEST_F(CodexUsageServiceTest, LimitsAndCostsArriveTogetherAndTheRingFills) {
    CodexUsage service(options());
    SignalSpy changes(&store, &MetricStore::codexChanged);
    SignalSpy applied(&service, &CodexUsage::scanApplied);
    service.start(store, state);
    ASSERT_TRUE(applied.wait(30000));
    EXPECT_EQ(changes.count(), 1) << "the finished snapshot is written once";

    const CodexSnapshot& codex = store.codex();
    EXPECT_TRUE(codex.scanComplete);
    EXPECT_TRUE(codex.usageAvailable);
    EXPECT_TRUE(codex.hasWeeklyLimit);
    EXPECT_EQ(codex.sessionPct, 16);
    EXPECT_EQ(codex.weeklyPct, 21);
    EXPECT_EQ(codex.planLabel, "PRO");
    EXPECT_EQ(codex.limitEventAt, at("2026-12-14T09:20:00Z"));
    EXPECT_EQ(codex.dataAge, "2h ago");
    EXPECT_NEAR(codex.burnPctPerHour, 6 / (1139.75 / 3600.0), 1e-6);
    EXPECT_EQ(codex.tokensToday, 23800);
    EXPECT_TRUE(codex.costTodayAvailable);
    EXPECT_NEAR(codex.costToday, 0.028625, 1e-12);
    EXPECT_NEAR(codex.costMTD, 0.028625, 1e-12);
    EXPECT_NEAR(codex.cacheHitPct, 15000.0 / 22000.0 * 100, 1e-9);
    ASSERT_EQ(codex.projectUsage.size(), 1u);
    EXPECT_EQ(codex.projectUsage[0].name, "/home/dev/shop");
    ASSERT_EQ(codex.modelCosts.size(), 1u);
    EXPECT_EQ(codex.modelCosts[0].id, "gpt-5-codex");
    EXPECT_EQ(codex.elapsedDaysThisMonth, 14);
    EXPECT_EQ(store.recentSamples(HistoryKey::cxWeek, 10), std::vector<double>{21});
    EXPECT_EQ(store.ringSeriesIdentities().at(HistoryKey::cxWeek), "weekly");
    EXPECT_TRUE(QFile::exists(dir.ledgerFile()));

    // The log grows: the next poll reads only the new line; the ring gets its second value.
    clock->advance(61);
    writeFile(rollout,
              tokenLine("2026-12-14T11:59:00Z", usage(1000, 0, 200), codextest::json{{"total_tokens", 25000}}.dump(),
                        R"({"primary":{"used_percent":18,"window_minutes":300,"resets_at":1797253200},"secondary":{"used_percent":23,"window_minutes":10080}})"),
              true);
    setModified(rollout, clock->now().adding(-1));
    ASSERT_TRUE(poll(service));
    EXPECT_EQ(store.codex().weeklyPct, 23);
    EXPECT_EQ(store.codex().tokensToday, 25000);
    EXPECT_EQ(store.recentSamples(HistoryKey::cxWeek, 10), (std::vector<double>{21, 23}));

    // Nothing new: the scan is unchanged and the store keeps its figures.
    clock->advance(5);
    changes.clear();
    ASSERT_TRUE(poll(service));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(store.recentSamples(HistoryKey::cxWeek, 10).size(), 2u);
    service.stop();
}

// The search for a newer session and the cost ledger are due together, by the same clock, so a
// poll that walks the sessions folder walks it once for both, and what it finds shows at once.
TEST_F(CodexUsageServiceTest, TheWalkAndTheLedgerComeDueInTheSamePoll) {
    CodexUsage service(options());
    SignalSpy applied(&service, &CodexUsage::scanApplied);
    service.start(store, state);
    ASSERT_TRUE(applied.wait(30000));
    ASSERT_EQ(store.codex().sessionPct, 16);
    const double tokens = store.codex().tokensToday;

    // A newer session with a turn of its own.
    dir.write("2026/12/14/rollout-2026-12-14T12-00-00-0002.jsonl",
              turnContext("gpt-5-codex") +
                  tokenLine("2026-12-14T12:00:30Z", usage(1000, 0, 200), codextest::json{{"total_tokens", 1200}}.dump(),
                            R"({"primary":{"used_percent":55,"window_minutes":300,"resets_at":1797253200},"secondary":{"used_percent":60,"window_minutes":10080}})"),
              kNow.adding(30));
    // Just under a minute by the wall clock and just over by the steady clock: nothing is due.
    clock->advance(59.5);
    clock->advanceMonotonic(1);
    ASSERT_TRUE(poll(service));
    EXPECT_EQ(store.codex().sessionPct, 16);
    EXPECT_EQ(store.codex().tokensToday, tokens);

    // A minute on: the session and its tokens arrive in the same poll.
    clock->advance(1);
    ASSERT_TRUE(poll(service));
    EXPECT_EQ(store.codex().sessionPct, 55);
    EXPECT_EQ(store.codex().tokensToday, tokens + 1200);
    service.stop();
}

TEST_F(CodexUsageServiceTest, AnotherSourceStartsANewSeries) {
    CodexUsage service(options());
    SignalSpy applied(&service, &CodexUsage::scanApplied);
    service.start(store, state);
    ASSERT_TRUE(applied.wait(30000));
    ASSERT_EQ(store.recentSamples(HistoryKey::cxWeek, 10).size(), 1u);

    // The user grants another folder whose log has a daily window only.
    CodexRoot other;
    QDir().mkpath(other.sessions());
    writeFile(other.sessions() + "/rollout-x.jsonl",
              turnContext("gpt-5") +
                  tokenLine("2026-12-14T11:00:00Z", usage(90, 0, 10), codextest::json{{"total_tokens", 100}}.dump(),
                            R"({"primary":{"used_percent":42,"window_minutes":1440}})"));
    setModified(other.sessions() + "/rollout-x.jsonl", kNow.adding(-30));
    ExternalAccessConfig access;
    access.codexBookmark = makeFolderGrant(other.root());
    state.setExternalAccess(access);

    ASSERT_TRUE(poll(service));
    EXPECT_EQ(service.sourceRoot(), other.root());
    EXPECT_EQ(store.codex().sessionPct, 42);
    EXPECT_FALSE(store.codex().hasWeeklyLimit);
    EXPECT_EQ(store.codex().tokensToday, 100) << "the ledger of the old folder is dropped";
    EXPECT_EQ(store.recentSamples(HistoryKey::cxWeek, 10), std::vector<double>{42});
    EXPECT_EQ(store.ringSeriesIdentities().at(HistoryKey::cxWeek), "daily");
    service.stop();
}

TEST_F(CodexUsageServiceTest, StopCancelsARunningScan) {
    CodexUsage service(options());
    SignalSpy changes(&store, &MetricStore::codexChanged);
    SignalSpy applied(&service, &CodexUsage::scanApplied);
    service.start(store, state);
    EXPECT_TRUE(service.isScanning());
    service.stop();
    EXPECT_FALSE(service.isScanning());
    EXPECT_FALSE(applied.wait(1500)) << "a cancelled scan hands nothing back";
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(store.codex(), CodexSnapshot::empty());
}

TEST_F(CodexUsageServiceTest, PollIntervalAndNoData) {
    CodexUsage service(options());
    EXPECT_EQ(service.pollInterval(), 5.0) << "without a state";
    ASSERT_TRUE(QDir(dir.sessions()).removeRecursively());
    SignalSpy applied(&service, &CodexUsage::scanApplied);
    state.modifyPrefs([](Prefs& prefs) { prefs.codexPollSeconds = 0; });
    service.start(store, state);
    EXPECT_EQ(service.pollInterval(), 1.0);
    ASSERT_TRUE(applied.wait(30000));
    EXPECT_TRUE(store.codex().scanComplete);
    EXPECT_FALSE(store.codex().usageAvailable);
    EXPECT_FALSE(store.codex().costMTDAvailable) << "no folder: the ledger is incomplete";
    EXPECT_TRUE(store.recentSamples(HistoryKey::cxWeek, 10).empty());
    service.stop();
}

TEST_F(CodexUsageServiceTest, AWaitingLogIsAdoptedAndANewSessionIsFoundByTheNextWalk) {
    // Only a header so far: waiting, nothing published.
    ASSERT_TRUE(QDir(dir.sessions()).removeRecursively());
    const QString first = dir.write("2026/12/14/rollout-1.jsonl", turnContext("gpt-5"), kNow.adding(-60));
    CodexUsage service(options());
    SignalSpy applied(&service, &CodexUsage::scanApplied);
    SignalSpy changes(&store, &MetricStore::codexChanged);
    service.start(store, state);
    ASSERT_TRUE(applied.wait(30000));
    EXPECT_FALSE(store.codex().usageAvailable);
    EXPECT_TRUE(store.recentSamples(HistoryKey::cxWeek, 10).empty());

    // It grows: read on from its cache and published.
    clock->advance(5);
    writeFile(first, limitsLine("2026-12-14T11:58:00Z", 30), true);
    setModified(first, clock->now().adding(-1));
    ASSERT_TRUE(poll(service));
    EXPECT_EQ(store.codex().sessionPct, 30);

    // A newer session appears: not looked for until a minute has passed since the last walk.
    const QString second = dir.write("2026/12/14/rollout-2.jsonl", limitsLine("2026-12-14T12:00:01Z", 55),
                                     clock->now().adding(1));
    clock->advance(5);
    ASSERT_TRUE(poll(service));
    EXPECT_EQ(store.codex().sessionPct, 30);
    clock->advance(61);
    ASSERT_TRUE(poll(service));
    EXPECT_EQ(store.codex().sessionPct, 55);
    EXPECT_EQ(store.recentSamples(HistoryKey::cxWeek, 10), (std::vector<double>{30, 55}));
    EXPECT_EQ(store.ringSeriesIdentities().at(HistoryKey::cxWeek), "session");
    service.stop();
}

TEST(CodexUsageScan, TheLimitsFallBackToOtherRolloutsWhenTheFollowedLogHasNoMainReading) {
    CodexRoot dir;
    // The followed (newest) log has token events and only a reading of another limit.
    const QString followed = dir.write("2026/12/14/rollout-new.jsonl",
                                       turnContext("gpt-5-codex") + turn("2026-12-14T11:00:00Z", 900, 100, 1000) +
                                           limitsLine("2026-12-14T11:00:00Z", 90, 1797253200.0, "other-limit"),
                                       kNow.adding(-60));
    dir.write("2026/12/14/rollout-old.jsonl", limitsLine("2026-12-14T10:00:00Z", 35, 1797253200.0), kNow.adding(-600));

    // A walk without a previous reading searches the other rollouts.
    CodexUsage::ScanOutcome walked = CodexUsage::scan(std::nullopt, std::nullopt, true, dir.root(), {}, std::nullopt, kNow);
    ASSERT_EQ(walked.kind, CodexUsage::ScanOutcome::Kind::parsed);
    EXPECT_EQ(walked.path, QFileInfo(followed).canonicalFilePath());
    EXPECT_EQ(walked.snapshot.sessionPct, 35);
    ASSERT_TRUE(walked.mainLimits);
    EXPECT_EQ(walked.mainLimits->timestamp, at("2026-12-14T10:00:00Z"));

    CodexLimitReading previous;
    previous.timestamp = at("2026-12-14T09:00:00Z");
    previous.primary = CodexLimitWindow{20, 300, std::nullopt};
    // Between walks the previous reading stands and nothing is searched.
    CodexUsage::ScanOutcome between =
        CodexUsage::scan(std::nullopt, std::nullopt, false, dir.root(), {}, previous, kNow);
    ASSERT_EQ(between.kind, CodexUsage::ScanOutcome::Kind::parsed);
    EXPECT_EQ(between.snapshot.sessionPct, 20);
    EXPECT_EQ(between.mainLimits, previous);
    // On a walk the newer of the previous reading and a fresh search wins.
    EXPECT_EQ(CodexUsage::scan(std::nullopt, std::nullopt, true, dir.root(), {}, previous, kNow).snapshot.sessionPct, 35);
    previous.timestamp = at("2026-12-14T10:30:00Z");
    EXPECT_EQ(CodexUsage::scan(std::nullopt, std::nullopt, true, dir.root(), {}, previous, kNow).snapshot.sessionPct, 20);
}

TEST_F(CodexUsageServiceTest, TheFirstScanAfterMidnightRecomputesTheCosts) {
    ASSERT_TRUE(QDir(dir.sessions()).removeRecursively());
    clock->advance(11 * 3600 + 58 * 60);  // 23:58 UTC
    dir.write("2026/12/14/rollout-late.jsonl",
              sessionMeta({{"model", "gpt-5"}, {"cwd", "/work/app"}}) +
                  turn("2026-12-14T23:50:00Z", 1e6, 0, 1e6) + limitsLine("2026-12-14T23:50:00Z", 10, 1797253200.0),
              clock->now().adding(-60));
    CodexUsage service(options());
    SignalSpy applied(&service, &CodexUsage::scanApplied);
    service.start(store, state);
    ASSERT_TRUE(applied.wait(30000));
    ASSERT_TRUE(store.codex().costTodayAvailable);
    EXPECT_DOUBLE_EQ(store.codex().costToday, 1.25);
    EXPECT_DOUBLE_EQ(store.codex().costMTD, 1.25);

    // Nothing new in the logs, but it is a new day: today's cost starts again at zero.
    clock->advance(180);
    ASSERT_TRUE(poll(service));
    EXPECT_TRUE(store.codex().costTodayAvailable);
    EXPECT_EQ(store.codex().costToday, 0);
    EXPECT_DOUBLE_EQ(store.codex().costMTD, 1.25);
    service.stop();
}
