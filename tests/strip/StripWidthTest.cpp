// Item widths and the whole-strip estimate; the estimate equals what the laid-out strip reports.
#include "strip/MenuBarStrip.h"
#include "strip/StripWidth.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "strip/StripClockText.h"
#include "strip/StripLayout.h"
#include "strip/StripMetrics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrevane;
using Mode = MenuBarDisplayMode;

namespace {

// Shortens the calls below: clock settings are the defaults, and the battery counts as running
// down unless a caller says otherwise. An empty spacing means that the compact flag decides the
// padding.
double width(ModuleID module, Mode mode, bool compact, std::optional<double> spacing, bool runningDown = true) {
    return stripItemWidth(module, mode, StripWidthInputs{compact, spacing, ClockSettings{}, runningDown});
}

} // namespace

TEST(StripWidth, ItemWidthsOfTheWorkedExamples) {
    // Default settings: padding sum 10.
    EXPECT_EQ(width(ModuleID::app, Mode::numbers, false, std::nullopt), 25);
    // The numbers part is 29 wide, as the spacing 1 case below shows with 31 - 2. That leaves 79 -
    // 10 - 29 = 40 for the chart, against 48 when the chart stands alone (58 - 10).
    EXPECT_EQ(width(ModuleID::cpu, Mode::numbersAndChart, false, std::nullopt), 79);
    EXPECT_EQ(width(ModuleID::net, Mode::numbers, false, std::nullopt), 56);
    EXPECT_EQ(width(ModuleID::cpu, Mode::chart, false, std::nullopt), 58);
    // Compact without spacing: padding sum 6, but the fixed items keep the allowance of 10.
    EXPECT_EQ(width(ModuleID::app, Mode::numbers, true, std::nullopt), 25);
    // The fixed items have contents of 13 for dash and 12 for mus, so 10 is added here and not the
    // compact 6. An explicit spacing does reach them: at 10 the padding sum is 20 and dash becomes
    // 33.
    EXPECT_EQ(width(ModuleID::dash, Mode::numbers, true, std::nullopt), 23);
    EXPECT_EQ(width(ModuleID::mus, Mode::numbers, true, std::nullopt), 22);
    EXPECT_EQ(width(ModuleID::cpu, Mode::numbersAndChart, true, std::nullopt), 6 + 32 + 29);
    EXPECT_EQ(width(ModuleID::diskIO, Mode::chart, true, std::nullopt), 6 + 40);
    // Spacing 10.
    EXPECT_EQ(width(ModuleID::dash, Mode::numbers, false, 10.0), 33);
    EXPECT_EQ(width(ModuleID::app, Mode::numbers, false, 10.0), 35);
    EXPECT_EQ(width(ModuleID::cpu, Mode::chart, false, 10.0), 68);
    // Spacing 1: padding sum 2; the 22 pt floor applies to module items.
    EXPECT_EQ(width(ModuleID::app, Mode::numbers, false, 1.0), 17);
    // The numbers need 29 + 2 = 31, already above the floor. The app item's 17 in the check before
    // this is below 22 and is left as it is.
    EXPECT_EQ(width(ModuleID::cpu, Mode::numbers, false, 1.0), 31);
    // A battery that is not running down shows its plug and text in every mode.
    for (const Mode mode : allMenuBarDisplayModes) {
        // The mode is ignored here: 39 of content plus the padding of 10 is expected each time.
        EXPECT_EQ(width(ModuleID::bat, mode, false, std::nullopt, false), 49);
    }
    // The clock is its text plus the padding.
    EXPECT_EQ(width(ModuleID::clk, Mode::numbers, false, std::nullopt), 10 + stripClockWidth(ClockSettings{}));
}

// Rounding comes before clamping to 1 to 10: 0.4 rounds to 0 and is lifted to 1, 12 is cut to 10,
// and the half in 4.5 goes up to 5. NaN counts as no preference, which hands the choice of padding
// back to the compact setting.
TEST(StripWidth, SpacingPreferenceIsRoundedAndClamped) {
    Prefs prefs;
    prefs.menuBarSpacing = 0.4;
    EXPECT_EQ(stripSpacing(prefs), 1.0);
    prefs.menuBarSpacing = 12;
    EXPECT_EQ(stripSpacing(prefs), 10.0);
    prefs.menuBarSpacing = 4.5;
    EXPECT_EQ(stripSpacing(prefs), 5.0);
    prefs.menuBarSpacing = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(stripSpacing(prefs), std::nullopt);
}

TEST(StripWidth, EstimateOfTheDefaultExample) {
    // The app item is added although it is not in the list: 25 + 79 + 79, plus 1 for each of the
    // two gaps and 6 for the outer padding, gives 191. Both modules have no stored mode and count
    // as numbers with chart.
    EXPECT_EQ(estimatedStripWidth({ModuleID::cpu, ModuleID::mem}, {}, false, ClockSettings{}, true, std::nullopt), 191);
    EXPECT_EQ(estimatedStripWidth({}, {}, false, ClockSettings{}, true, std::nullopt), 25 + 6);
    // net and diskIO without a stored mode count as numbers.
    EXPECT_EQ(estimatedStripWidth({ModuleID::net}, {}, false, ClockSettings{}, true, std::nullopt), 25 + 56 + 1 + 6);
    EXPECT_EQ(estimatedStripWidth({ModuleID::net}, {{ModuleID::net, Mode::chart}}, false, ClockSettings{}, true,
                                  std::nullopt),
              25 + 58 + 1 + 6);
}

TEST(StripWidth, EstimateEqualsTheLaidOutStrip) {
    // One combination of user settings. spacing is the raw preference, before rounding and
    // clamping, so a row may hold a value such as 0.4.
    struct Settings {
        bool compact;
        std::optional<double> spacing;
        std::vector<ModuleID> hidden;
        std::map<ModuleID, Mode> modes;
        bool batteryPresentOnAdapter;
    };
    // The rows cover the defaults, compact with mixed modes, the widest spacing, a raw spacing of
    // 0.4 that becomes 1, and a strip with the sixteen listed modules hidden. Two rows add a
    // battery on the adapter, one of them with a stored chart mode that its width must ignore.
    const std::vector<Settings> table{
        {false, std::nullopt, {}, {}, false},
        {true, std::nullopt, {ModuleID::clk}, {{ModuleID::cpu, Mode::chart}, {ModuleID::net, Mode::numbersAndChart}}, false},
        {false, 10.0, {ModuleID::gpu, ModuleID::cc}, {{ModuleID::mem, Mode::numbers}}, true},
        {true, 0.4, {}, {{ModuleID::bat, Mode::chart}, {ModuleID::diskIO, Mode::chart}}, true},
        {false, std::nullopt, {ModuleID::dash, ModuleID::cpu, ModuleID::gpu, ModuleID::mem, ModuleID::dsk, ModuleID::net,
                                ModuleID::sen, ModuleID::bat, ModuleID::cc, ModuleID::cx, ModuleID::mus, ModuleID::clk,
                                ModuleID::fan, ModuleID::gpuTemp, ModuleID::power, ModuleID::diskIO},
         {}, false},
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Settings& s = table[i];
        MetricStore store(Date{0}, nullptr);
        AppState state(false);
        // All preferences and the battery are set before the strip is constructed, because the
        // strip is measured straight after construction.
        state.setHidden(std::set<ModuleID>(s.hidden.begin(), s.hidden.end()));
        state.setMenuBarDisplayModes(s.modes);
        state.modifyPrefs([&](Prefs& p) {
            p.compactMenuBar = s.compact;
            p.menuBarSpacing = s.spacing;
        });
        if (s.batteryPresentOnAdapter) {
            BatterySnapshot b;
            b.present = true;
            b.chargePct = 80;
            b.isOnBatteryPower = false;
            store.setBattery(b);
        }
        // Declared before the strip, which receives its address, so it is destroyed after the
        // strip. The same holds for the width variable that the callback writes to.
        StripLayout layout;
        // A negative start value cannot equal a real width, so the comparison below fails if the
        // callback never runs. No events are processed in between, so the width has to be reported
        // during construction.
        qreal reported = -1;
        MenuBarStrip::Callbacks callbacks;
        callbacks.onWidthChange = [&](qreal w) { reported = w; };
        MenuBarStrip strip(store, state, &layout, callbacks);
        const bool runningDown = store.batteryDrain().isRunningDown(store.battery());
        // This path uses only settings and the running-down flag, not the strip object. The
        // spacing must go through stripSpacing first, as the estimate takes the cleaned value
        // rather than the raw preference.
        const double estimate =
            MenuBarStrip::estimatedWidth(state.visibleModules(), state.menuBarDisplayModes(), s.compact,
                                         state.clockSettings(), runningDown, stripSpacing(state.prefs()));
        EXPECT_DOUBLE_EQ(reported, estimate) << "row " << i;
        EXPECT_DOUBLE_EQ(strip.naturalWidth(), estimate) << "row " << i;
        // The frames tile the strip: 3 pt padding, 1 pt between items.
        double right = 3 - 1;
        for (const ModuleID module : strip.items()) {
            // at() throws for a module without a frame, so an item that was listed but not laid
            // out fails the test.
            const QRectF frame = layout.frames.at(module);
            EXPECT_DOUBLE_EQ(frame.left(), right + 1) << "row " << i << " " << rawValue(module).toStdString();
            EXPECT_DOUBLE_EQ(frame.width(), menuBarItemWidth(module, store, state)) << "row " << i;
            // For QRectF, right() is exactly left plus width, unlike the integer QRect, where it
            // is one less; the 1 pt gap check relies on that.
            right = frame.right();
        }
        // Closes the sum with the right-hand padding. A lone app item of 25 would start at 3 and
        // end at 28, and 28 + 3 = 31 matches the empty-list estimate above.
        EXPECT_DOUBLE_EQ(right + 3, estimate) << "row " << i;
    }
}
