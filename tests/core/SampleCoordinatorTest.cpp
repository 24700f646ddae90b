// The sampling loop: alignment, order of the work, start and stop, and a wall clock set back.
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "core/SampleCoordinator.h"
#include "EventLoopWait.h"
#include "FakeClock.h"

#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrevane;
using testsupport::FakeClock;
using testsupport::SignalCounter;
using testsupport::spinFor;
using testsupport::spinUntil;

namespace {

// One journal is shared by all the fakes of a test, so its entries show the order of calls across
// samplers, services and history. The fakes keep references to it, so it has to be declared before
// the coordinator that owns them.
struct Journal {
    QStringList entries;
    std::vector<Date> tickTimes;
    void add(const QString& entry) { entries.append(entry); }
};

class FakeSampler : public Sampler {
public:
    FakeSampler(QString name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
    std::vector<ModuleID> modules() const override { return {ModuleID::cpu}; }
    void sample(MetricStore& store) override {
        journal_.add(name_);
        // Samplers of one tick see the same store.now(), so only the first of them adds a time.
        // tickTimes therefore counts ticks, not sampler calls, as long as the wall clock moves
        // between ticks.
        if (journal_.tickTimes.empty() || journal_.tickTimes.back() != store.now()) {
            journal_.tickTimes.push_back(store.now());
        }
    }

private:
    QString name_;
    Journal& journal_;
};

// A rate sampler: a counter that grows by 1000 per monotonic second, turned into a rate.
class RateSampler : public Sampler {
public:
    std::vector<ModuleID> modules() const override { return {ModuleID::net}; }
    void sample(MetricStore& store) override {
        const double counter = store.monotonicNow() * 1000.0;
        // The first call only sets the baseline. Later calls closer than 0.5 s to it are skipped
        // and leave it in place, so the next one measures the longer span. With a baseline at
        // 10.0, a call at 10.3 gives nothing and one at 11.0 gives 1000 / 1.0 = 1000.
        if (baselineAt_ && store.monotonicNow() - *baselineAt_ >= 0.5) {
            rates.push_back((counter - baseline_) / (store.monotonicNow() - *baselineAt_));
        }
        if (!baselineAt_ || store.monotonicNow() - *baselineAt_ >= 0.5) {
            baseline_ = counter;
            baselineAt_ = store.monotonicNow();
        }
    }
    std::vector<double> rates;

private:
    double baseline_ = 0;
    std::optional<double> baselineAt_;
};

class FakeService : public SamplerService {
public:
    FakeService(QString name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
    std::vector<ModuleID> modules() const override { return {ModuleID::clk}; }
    void start(MetricStore&, AppState&) override { journal_.add(name_ + QStringLiteral(".start")); }
    void stop() override { journal_.add(name_ + QStringLiteral(".stop")); }

private:
    QString name_;
    Journal& journal_;
};

class FakeHistory : public UsageHistorySink {
public:
    // The coordinator is held as a reference to a pointer, so it is looked up at the time of the
    // call. closeCleanly() uses it to log whether the loop still counted as running when the
    // history was closed.
    FakeHistory(Journal& journal, SampleCoordinator*& coordinator) : journal_(journal), coordinator_(coordinator) {}
    void record(const MetricStore&) override { journal_.add(QStringLiteral("history")); }
    void closeCleanly() override {
        journal_.add(coordinator_->isRunning() ? QStringLiteral("close(timer running)") : QStringLiteral("close"));
    }

private:
    Journal& journal_;
    SampleCoordinator*& coordinator_;
};

class FakeBatteryHistory : public BatteryHistorySink {
public:
    explicit FakeBatteryHistory(Journal& journal) : journal_(journal) {}
    void record(const BatterySnapshot&, const Date&) override { journal_.add(QStringLiteral("battery")); }

private:
    Journal& journal_;
};

// The position of a date within its second, from 0 up to 1, used to check the phase of the ticks.
double fraction(const Date& date) { return date.secondsSinceReference - std::floor(date.secondsSinceReference); }

} // namespace

TEST(SampleCoordinator, FirstFireIsTwentyMillisecondsAfterTheNextWholeSecond) {
    // A start exactly on a whole second also moves on to the next one: 100.00 gives 101.02, not
    // 100.02, the same as 100.99.
    for (double start : {100.50, 100.01, 100.00, 100.99}) {
        EXPECT_NEAR(SampleCoordinator::firstFireDate(Date::fromSecondsSinceReference(start)).secondsSinceReference,
                    101.02, 1e-9)
            << start;
    }
}

TEST(SampleCoordinator, RunsAlignedTicksInOrderAndNothingAfterStop) {
    Journal journal;
    auto clock = std::make_shared<FakeClock>(100.5, true);
    MetricStore store;
    AppState state(false);
    state.setBatteryHistory(std::make_unique<FakeBatteryHistory>(journal));
    // The active module must have reached the store as its open panel by the time the post-tick
    // work runs, which the hook below checks.
    state.setActive(ModuleID::mem);
    SampleCoordinator* self = nullptr;
    SampleCoordinator coordinator(store, state, clock);
    self = &coordinator;
    coordinator.registerSampler(std::make_unique<FakeSampler>(QStringLiteral("A"), journal));
    coordinator.registerSampler(std::make_unique<FakeSampler>(QStringLiteral("B"), journal));
    coordinator.registerService(std::make_unique<FakeService>(QStringLiteral("S1"), journal));
    coordinator.registerService(std::make_unique<FakeService>(QStringLiteral("S2"), journal));
    coordinator.setHistory(std::make_unique<FakeHistory>(journal, self));
    coordinator.setPostTick([&](MetricStore& s) {
        journal.add(QStringLiteral("post"));
        EXPECT_EQ(s.openPanel(), ModuleID::mem);
    });

    // start() performs the first tick before it returns, so the journal can be read here without
    // running the event loop.
    coordinator.start();
    // The first tick ran at once, after the services started.
    EXPECT_EQ(journal.entries, (QStringList{"S1.start", "S2.start", "A", "B", "history", "battery", "post"}));
    ASSERT_NE(coordinator.timer(), nullptr);
    EXPECT_DOUBLE_EQ(coordinator.timer()->tolerance(), 0.05);
    EXPECT_EQ(coordinator.timer()->timerType(), Qt::CoarseTimer);
    // The first fire is due 0.02 s after the next whole second (520 ms from the clock's start at
    // 100.5 s), less whatever time the test has spent since the clock started.
    const double spentMs = (clock->now().secondsSinceReference - 100.5) * 1000.0;
    EXPECT_LE(coordinator.timer()->firstDelayMs(), 520);
    // Some time passes between starting the clock and computing the delay, so the delay may be
    // below 520 ms. spentMs is measured afterwards and is thus an upper limit for that loss; the
    // extra 1 leaves room for rounding to whole milliseconds.
    EXPECT_GE(coordinator.timer()->firstDelayMs(), 520 - spentMs - 1);

    // A service registered now is never started.
    coordinator.registerService(std::make_unique<FakeService>(QStringLiteral("late"), journal));

    // Four times are the immediate tick and three timer fires, due at 101.02, 102.02 and 103.02.
    // That takes about 2.5 s, well within the limit of 5 s.
    ASSERT_TRUE(spinUntil([&] { return journal.tickTimes.size() >= 4; }, 5000));
    coordinator.stop();
    const int ticksAtStop = static_cast<int>(journal.tickTimes.size());

    // Three timer fires, each on the phase 0.02 s after a whole second.
    for (std::size_t i = 1; i < journal.tickTimes.size(); ++i) {
        // The loop begins at index 1 because the tick made by start() falls wherever the clock
        // stands, near 100.5, and has no fixed phase. The lower bound lets a fire come slightly
        // early.
        EXPECT_GE(fraction(journal.tickTimes[i]), 0.015) << i;
        EXPECT_LT(fraction(journal.tickTimes[i]), 0.02 + 0.15) << i; // tolerance plus a loaded machine
        // Measured from the first aligned tick and not from the previous one, so small errors in
        // the period would add up and be seen.
        EXPECT_NEAR(journal.tickTimes[i].secondsSince(journal.tickTimes[1]), double(i - 1), 0.15);
    }
    // The order of stopping: the timer is already off when the history closes, as plain "close"
    // shows, and the services stop after that in the order they were registered. The late service
    // is stopped although it was never started, so stop() of a service has to cope with that.
    const QStringList tail = journal.entries.mid(journal.entries.size() - 5);
    EXPECT_EQ(tail, (QStringList{"post", "close", "S1.stop", "S2.stop", "late.stop"}));
    EXPECT_EQ(journal.entries.count(QStringLiteral("late.start")), 0);

    // Longer than one period, so a timer left alive would fire at least once in this time.
    spinFor(1300);
    EXPECT_EQ(static_cast<int>(journal.tickTimes.size()), ticksAtStop);
    EXPECT_FALSE(coordinator.isRunning());
}

TEST(SampleCoordinator, ATickWithNothingRegisteredStillDoesTheLoopWork) {
    auto clock = std::make_shared<FakeClock>(5000);
    MetricStore store(Date::fromSecondsSinceReference(1), nullptr);
    AppState state(false);
    state.setActive(ModuleID::bat);
    SampleCoordinator coordinator(store, state, clock);
    int post = 0;
    coordinator.setPostTick([&](MetricStore&) { ++post; });
    SignalCounter now(&store, &MetricStore::nowChanged);
    // tick() works without start(). It takes the time from the clock, 5000 in place of the store's
    // initial 1, announces it once, copies the active module to the store and runs the post-tick
    // work.
    coordinator.tick();
    EXPECT_EQ(store.now(), Date::fromSecondsSinceReference(5000));
    EXPECT_EQ(now.count(), 1);
    EXPECT_EQ(store.openPanel(), ModuleID::bat);
    EXPECT_EQ(post, 1);
}

TEST(SampleCoordinator, PostTickWorkRunsInTheOrderAddedAndSettingReplacesIt) {
    auto clock = std::make_shared<FakeClock>(5000);
    MetricStore store(Date::fromSecondsSinceReference(1), nullptr);
    AppState state(false);
    SampleCoordinator coordinator(store, state, clock);
    QStringList journal;
    coordinator.addPostTick([&](MetricStore&) { journal << QStringLiteral("rules"); });
    // The first tick logs "rules" and "second", and adds the late hook while the hooks are
    // running. The second tick logs all three. The count check makes sure that the hook is added
    // once and not again on each tick.
    coordinator.addPostTick([&](MetricStore&) {
        journal << QStringLiteral("second");
        // Work added while the hooks run joins from the next tick on.
        if (journal.count(QStringLiteral("second")) == 1) {
            coordinator.addPostTick([&](MetricStore&) { journal << QStringLiteral("late"); });
        }
    });
    coordinator.tick();
    coordinator.tick();
    EXPECT_EQ(journal, (QStringList{"rules", "second", "rules", "second", "late"}));
    journal.clear();
    // Setting drops all three hooks added so far, so the tick after it logs a single entry.
    coordinator.setPostTick([&](MetricStore&) { journal << QStringLiteral("only"); });
    coordinator.tick();
    EXPECT_EQ(journal, QStringList{"only"});
}

TEST(SampleCoordinator, EachSamplerIsStampedWithItsOwnMonotonicTime) {
    // A sampler that takes 0.3 s on some ticks must not skew the next one's rates: the counter
    // after it grows 1000 per second, and its reading is stamped with the time it is read.
    class SlowSampler : public Sampler {
    public:
        explicit SlowSampler(FakeClock& clock) : clock_(clock) {}
        std::vector<ModuleID> modules() const override { return {ModuleID::cpu}; }
        // Moves the monotonic clock in the middle of a tick, which stands for time spent reading
        // without making the test wait.
        void sample(MetricStore&) override { clock_.advanceMonotonic(slowness); }
        double slowness = 0;

    private:
        FakeClock& clock_;
    };
    class CounterSampler : public Sampler {
    public:
        explicit CounterSampler(const FakeClock& clock) : clock_(clock) {}
        std::vector<ModuleID> modules() const override { return {ModuleID::net}; }
        void sample(MetricStore& store) override {
            const double counter = clock_.monotonicSeconds() * 1000.0; // what the source holds now
            if (previous_) {
                // The counter comes straight from the clock and the time from the store, so they
                // agree only if the store is stamped anew before each sampler. With one stamp per
                // tick, going from a tick without delay to one of 0.3 s would show growth of 1300
                // over 1.0 s, a rate of 1300 instead of 1000.
                rates.push_back((counter - previous_->first) / (store.monotonicNow() - previous_->second));
            }
            previous_ = std::make_pair(counter, store.monotonicNow());
        }
        std::vector<double> rates;

    private:
        const FakeClock& clock_;
        std::optional<std::pair<double, double>> previous_;
    };
    auto clock = std::make_shared<FakeClock>(1000);
    MetricStore store;
    AppState state(false);
    SampleCoordinator coordinator(store, state, clock);
    auto slow = std::make_unique<SlowSampler>(*clock);
    // The coordinator takes ownership below, so plain pointers are kept to reach the samplers.
    // They stay valid as long as the coordinator does.
    SlowSampler* slowSampler = slow.get();
    auto counter = std::make_unique<CounterSampler>(*clock);
    CounterSampler* counts = counter.get();
    coordinator.registerSampler(std::move(slow));
    coordinator.registerSampler(std::move(counter));
    for (double slowness : {0.0, 0.3, 0.0, 0.3, 0.3, 0.0}) {
        slowSampler->slowness = slowness;
        coordinator.tick();
        // The delay already spent inside the tick is subtracted, so ticks begin exactly 1 s apart
        // while the second sampler is read at uneven distances.
        clock->advanceMonotonic(1.0 - slowness);
    }
    // Six ticks give five rates, because the first reading has nothing to compare with.
    ASSERT_EQ(counts->rates.size(), 5u);
    for (double rate : counts->rates) {
        EXPECT_DOUBLE_EQ(rate, 1000);
    }
}

TEST(SampleCoordinator, TheDrainIsWrittenBackOnlyWhenItChanged) {
    auto clock = std::make_shared<FakeClock>(1000);
    MetricStore store;
    AppState state(false);
    SampleCoordinator coordinator(store, state, clock);
    SignalCounter drain(&store, &MetricStore::batteryDrainChanged);
    coordinator.tick(); // no battery: the empty series stays as it is
    EXPECT_EQ(drain.count(), 0);

    BatterySnapshot battery;
    battery.present = true;
    battery.chargePct = 80;
    battery.discharging = true;
    store.setBattery(battery);
    coordinator.tick();
    // take() also resets the count, so the check after the next tick sees only signals sent since
    // here.
    EXPECT_EQ(drain.take(), 1);
    EXPECT_EQ(store.batteryDrain().charges, (std::vector<double>{80}));
    // The clock has not been moved, so this tick has the same time and the same charge as the last
    // one and must not send the signal again.
    coordinator.tick(); // same instant: nothing moves
    EXPECT_EQ(drain.count(), 0);
}

TEST(SampleCoordinator, AReleasedCoordinatorsTimerDoesNothing) {
    MetricStore store;
    AppState state(false);
    Journal journal;
    {
        // The clock starts at 100.95, so the first fire is due about 70 ms after start(). The
        // coordinator is gone by then, as the event loop does not run inside this scope.
        SampleCoordinator coordinator(store, state, std::make_shared<FakeClock>(100.95, true));
        coordinator.registerSampler(std::make_unique<FakeSampler>(QStringLiteral("A"), journal));
        coordinator.start();
    }
    const auto ticks = journal.entries.size();
    // Covers the fire that was due at 101.02 and the one a second later. The store, the state and
    // the journal are still alive, so a stray tick would show up as a new entry.
    spinFor(1200);
    EXPECT_EQ(journal.entries.size(), ticks);
}

TEST(SampleCoordinator, SettingTheWallClockBackNeitherStallsTheLoopNorTheRates) {
    auto clock = std::make_shared<FakeClock>(2000.5, true);
    MetricStore store;
    AppState state(false);
    SampleCoordinator coordinator(store, state, clock);
    auto rateSampler = std::make_unique<RateSampler>();
    RateSampler* rates = rateSampler.get();
    coordinator.registerSampler(std::move(rateSampler));
    SignalCounter ticks(&store, &MetricStore::nowChanged);
    coordinator.start();
    // Two ticks are the one made by start() and the first timer fire. After them the loop is known
    // to run on its timer before the clock is changed.
    ASSERT_TRUE(spinUntil([&] { return ticks.count() >= 2; }, 3000));

    // A loop that waited for the wall clock to reach its next date would now stand still for an
    // hour, and the wait below would time out.
    clock->setWall(2000.5 - 3600); // an hour back
    const auto ratesBefore = rates->rates.size();
    ticks.take();
    ASSERT_TRUE(spinUntil([&] { return ticks.count() >= 2; }, 3000));
    coordinator.stop();
    EXPECT_LT(store.now().secondsSinceReference, 2000); // the stamps follow the wall clock
    ASSERT_GT(rates->rates.size(), ratesBefore);        // and rates keep coming
    // The rates are based on monotonic time, which the change does not touch. Taken from the wall
    // clock, the span across the jump would be negative.
    for (double rate : rates->rates) {
        EXPECT_NEAR(rate, 1000, 1);
    }
}
