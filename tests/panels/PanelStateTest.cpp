// The height cache on the monotonic clock and the saved panel sizes.
#include "core/AppState.h"
#include "panels/PanelHeightCache.h"
#include "panels/PanelSizes.h"

#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// Time here moves only when a test writes to seconds. now() stays fixed, so an expiry worked out
// from the wall clock would never come due.
class StepClock final : public Clock {
public:
    Date now() const override { return Date::fromSecondsSinceReference(0); }
    double monotonicSeconds() const override { return seconds; }
    double seconds = 100;
};

} // namespace

TEST(PanelHeightCache, HoldsAMeasurementForFiveSecondsPerModuleAndWidth) {
    // The test keeps its own pointer to the clock it hands to the cache, so it can move the time
    // on after the store.
    auto clock = std::make_shared<StepClock>();
    PanelHeightCache cache(clock);
    cache.store(ModuleID::cpu, 324, 410);
    EXPECT_EQ(cache.cachedHeight(ModuleID::cpu, 324), 410);
    EXPECT_EQ(cache.cachedHeight(ModuleID::cpu, 330), std::nullopt); // another width
    EXPECT_EQ(cache.cachedHeight(ModuleID::mem, 324), std::nullopt); // another module
    clock->seconds += 5;
    EXPECT_EQ(cache.cachedHeight(ModuleID::cpu, 324), 410); // exactly 5 s still holds
    // The entry is now 5.01 s old. The lookup that finds it too old also removes it, which the
    // size check after it shows.
    clock->seconds += 0.01;
    EXPECT_EQ(cache.cachedHeight(ModuleID::cpu, 324), std::nullopt);
    EXPECT_EQ(cache.size(), 0u); // the expired entry is dropped

    // The two zeros compare equal but differ in their bits, so a key matched by its raw bits would
    // miss here.
    cache.store(ModuleID::cpu, 0.0, 200);
    EXPECT_EQ(cache.cachedHeight(ModuleID::cpu, -0.0), 200); // 0 and -0 meet
    cache.clear();
    EXPECT_EQ(cache.cachedHeight(ModuleID::cpu, 0.0), std::nullopt);
}

TEST(PanelSizes, SavingTheSameSizeTwiceChangesNothing) {
    AppState state(false);
    int changes = 0;
    QObject::connect(&state, &AppState::prefsChanged, [&changes] { ++changes; });
    EXPECT_FALSE(state.prefs().panelSizes.has_value());

    EXPECT_TRUE(savePanelSize(state, ModuleID::cpu, QSizeF(360, 420)));
    EXPECT_EQ(changes, 1);
    ASSERT_TRUE(state.prefs().panelSizes.has_value());
    EXPECT_EQ(state.prefs().panelSizes->at(QStringLiteral("cpu")), (PanelSize{360, 420}));

    // The return value tells whether the preferences changed. An equal size gives false and leaves
    // the signal count at 1.
    EXPECT_FALSE(savePanelSize(state, ModuleID::cpu, QSizeF(360, 420)));
    EXPECT_EQ(changes, 1); // no signal, no save

    // One unit of height is enough to count as a change. This save and the one for the other
    // module raise the count from 1 to 3, one signal each.
    EXPECT_TRUE(savePanelSize(state, ModuleID::cpu, QSizeF(360, 421)));
    EXPECT_TRUE(savePanelSize(state, ModuleID::net, QSizeF(300, 200)));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(savedPanelSize(state, ModuleID::cpu), (PanelSize{360, 421}));

    // Removal also reports whether it changed something, so the second call gives false. The other
    // module's entry stays.
    EXPECT_TRUE(removePanelSize(state, ModuleID::cpu));
    EXPECT_FALSE(removePanelSize(state, ModuleID::cpu));
    EXPECT_EQ(savedPanelSize(state, ModuleID::cpu), std::nullopt);
    EXPECT_EQ(savedPanelSize(state, ModuleID::net), (PanelSize{300, 200}));
}

TEST(PanelSizes, ASavedSizeSchedulesOneDebouncedSave) {
    AppState state(true, nullptr);
    EXPECT_FALSE(state.hasPendingSave());
    // No events are processed between the call and the check, so the save is seen while it still
    // waits.
    savePanelSize(state, ModuleID::mem, QSizeF(320, 300));
    EXPECT_TRUE(state.hasPendingSave());
}
