// The battery and power panel's rules: the panel without a battery, charging and discharging,
// the charge colour, the battery's own flow, health, and when the power-draw chart shows.
#include "panels/BatteryPanelSpec.h"
#include "panels/BatterySections.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrevane;

namespace {

// Feeds hand-made battery snapshots to the functions that turn them into display text, colours,
// rows and tiles, and compares the results without building a widget. Most tests start from a
// snapshot that is discharging, change a few fields and build the spec again. Flow text, health
// text, charge colour and chart condition are also called directly, and several are then checked
// through the spec so that the two agree. The theme is shared and constant, so expected colours
// are read from it rather than written out.
const Theme darkBlue = Theme::make(Appearance::dark, Skin::native, AccentChoice::blue);

// Decodes literals as UTF-8, which the dashes, middle dots, degree and minus signs in the expected
// texts need.
QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Sets both the discharging flag and the battery-power flag; tests that need them to disagree
// change one afterwards. The charge is stored as given, so NaN and negative values reach the code
// under test.
BatterySnapshot onBattery(double charge) {
    BatterySnapshot b;
    b.present = true;
    b.chargePct = charge;
    b.discharging = true;
    b.isOnBatteryPower = true;
    b.stateText = q("On battery");
    return b;
}

// Comparing the whole list catches missing, extra and reordered rows at once, and guards the fixed
// row indexes used after it.
std::vector<QString> labels(const MetricSpec& spec) {
    std::vector<QString> out;
    for (const RowSpec& row : spec.rows) {
        out.push_back(row.label);
    }
    return out;
}

// Returns null when no row has the label, which is how tests prove that a row was left out. The
// pointer leads into the spec's own rows, so it must not be used after the spec is gone.
const RowSpec* row(const MetricSpec& spec, const char* label) {
    for (const RowSpec& r : spec.rows) {
        if (r.label == q(label)) {
            return &r;
        }
    }
    return nullptr;
}

} // namespace

TEST(BatteryPanelSpec, NoBattery) {
    BatterySnapshot b;
    // The charger is reported even without a battery: its row reads 65 W while charge and health
    // show dashes.
    b.adapterWatts = 65;
    const MetricSpec spec = powerSpec(b, {}, darkBlue);
    EXPECT_EQ(spec.big, q("—"));
    EXPECT_EQ(spec.unit, q("%"));
    EXPECT_EQ(spec.sub, QString());
    EXPECT_EQ(spec.status, q("No battery"));
    EXPECT_EQ(labels(spec), (std::vector<QString>{q("Charge"), q("State"), q("Charger"), q("Health"), q("Cycle count")}));
    EXPECT_EQ(spec.rows[0].value, q("—"));
    // Without a battery the charge row has no percentage at all, unlike a present battery with an
    // unreadable charge, which gets 0.
    EXPECT_EQ(spec.rows[0].pct, std::nullopt);
    EXPECT_EQ(spec.rows[1].value, q("No battery"));
    EXPECT_EQ(spec.rows[2].value, q("65 W"));
    EXPECT_EQ(spec.rows[3].value, q("—"));
    EXPECT_EQ(spec.rows[4].value, q("—"));
    EXPECT_EQ(spec.tiles[0], (TileSpec{q("Charge"), q("—"), q("no battery")}));
    EXPECT_EQ(spec.tiles[2], (TileSpec{q("Draw"), q("—"), q("whole computer")}));
    EXPECT_EQ(spec.footnote, QString());
    EXPECT_FALSE(spec.compactRows);
    EXPECT_TRUE(spec.sectionTitles.empty());
}

TEST(BatteryPanelSpec, ChargingWithTimeToFull) {
    BatterySnapshot b;
    b.present = true;
    b.chargePct = 56;
    b.isCharging = true;
    b.isOnBatteryPower = false;
    b.timeRemainingMin = 84;
    b.stateText = q("Charging");
    b.systemWatts = 18.64;
    b.batteryWatts = 12.36;
    b.adapterWatts = 96;
    b.adapterVolts = 20;
    b.adapterAmps = 4.7;
    b.healthPct = 91.6;
    b.condition = q("Normal");
    b.cycleCount = 312;
    b.tempC = 30.6;
    // The 60 is the number of power readings held, enough for the chart and so for the footnote
    // checked below.
    const MetricSpec spec = powerSpec(b, {HelperConnectionState::builtIn, 60, TemperatureUnit::fahrenheit}, darkBlue);
    EXPECT_EQ(spec.big, q("56"));
    EXPECT_EQ(spec.sub, q("1h 24m to full"));
    EXPECT_EQ(spec.status, q("Charging"));
    EXPECT_EQ(labels(spec), (std::vector<QString>{q("Charge"), q("State"), q("Time to full"), q("Computer power draw"),
                                                  q("Charger"), q("Battery"), q("Health"), q("Cycle count"),
                                                  q("Temperature")}));
    EXPECT_EQ(spec.rows[0].value, q("56%"));
    EXPECT_EQ(spec.rows[0].pct, 56);
    EXPECT_EQ(spec.rows[0].color, darkBlue.good);
    EXPECT_EQ(spec.rows[2].value, q("1h 24m"));
    EXPECT_EQ(spec.rows[3].value, q("18.6 W"));
    // The wattage is the reported one, not volts times amps, which would give 20 × 4.7 = 94.
    EXPECT_EQ(spec.rows[4].value, q("96 W · 20 V 4.7 A"));
    EXPECT_EQ(spec.rows[5].value, q("+12.4 W charging"));
    EXPECT_EQ(spec.rows[6].value, q("92% · Normal"));
    EXPECT_EQ(spec.rows[7].value, q("312"));
    // 30.6 °C is 87.08 °F, rounded to a whole degree.
    EXPECT_EQ(spec.rows[8].value, q("87°F"));
    // Starts at 1 because the charge row alone carries a percentage and a colour; the others must
    // leave both unset.
    for (std::size_t i = 1; i < spec.rows.size(); ++i) {
        EXPECT_EQ(spec.rows[i].pct, std::nullopt) << i;
        EXPECT_EQ(spec.rows[i].color, std::nullopt) << i;
    }
    EXPECT_EQ(spec.tiles, (std::vector<TileSpec>{{q("Charge"), q("56%"), q("charging")},
                                                 {q("To full"), q("1h 24m"), q("charging")},
                                                 {q("Draw"), q("18.6 W"), q("whole computer")},
                                                 {q("Health"), q("92%"), q("312 cycles")}}));
    EXPECT_EQ(spec.footnote, q("The chart shows what the whole computer draws, from the charger or the battery."));
    EXPECT_EQ(spec.fmt(18.64), q("18.6 W"));
}

TEST(BatteryPanelSpec, DischargingWithoutAnEstimate) {
    BatterySnapshot b = onBattery(48);
    // A time of -1 means no estimate: the row is dropped and the subtitle falls back to the state
    // text, but the tile keeps its place and shows a dash.
    b.timeRemainingMin = -1;
    const MetricSpec spec = powerSpec(b, {}, darkBlue);
    EXPECT_EQ(row(spec, "Time remaining"), nullptr);
    EXPECT_EQ(spec.sub, q("On battery"));
    EXPECT_EQ(spec.tiles[1], (TileSpec{q("Remaining"), q("—"), q("at this rate")}));

    b.timeRemainingMin = 200;
    const MetricSpec timed = powerSpec(b, {}, darkBlue);
    ASSERT_NE(row(timed, "Time remaining"), nullptr);
    // 200 minutes are 3 × 60 + 20.
    EXPECT_EQ(row(timed, "Time remaining")->value, q("3h 20m"));
    EXPECT_EQ(timed.sub, q("3h 20m remaining"));

    // Power source unknown and neither charging nor discharging: no time even with an estimate.
    BatterySnapshot unknown;
    unknown.present = true;
    unknown.chargePct = 80;
    unknown.timeRemainingMin = 90;
    unknown.stateText = q("Not charging");
    const MetricSpec idle = powerSpec(unknown, {}, darkBlue);
    EXPECT_EQ(row(idle, "Time remaining"), nullptr);
    EXPECT_EQ(idle.rows[0].color, darkBlue.accent);
}

TEST(BatteryPanelSpec, ChargeColour) {
    struct Case {
        BatterySnapshot battery;
        QColor expected;
    };
    BatterySnapshot charging = onBattery(5);
    // Still flagged as discharging and on battery at 5 percent, so this case shows that charging
    // overrides the low-charge colours.
    charging.isCharging = true;
    BatterySnapshot pluggedIdle;
    pluggedIdle.present = true;
    pluggedIdle.chargePct = 8;
    // Known to be on external power, so 8 percent is no cause for a warning colour.
    pluggedIdle.isOnBatteryPower = false;
    BatterySnapshot unknownIdle = pluggedIdle;
    // An unknown power source is not taken for battery power: the colour stays the accent.
    unknownIdle.isOnBatteryPower.reset();
    BatterySnapshot onBatteryFlagOnly = pluggedIdle;
    // Battery power alone is enough for the low-charge colours, without the discharging flag. The
    // limits are inclusive: 10 is bad, 20 is warn and 21 is back to the accent.
    onBatteryFlagOnly.isOnBatteryPower = true;
    const std::vector<Case> cases{
        {charging, darkBlue.good},       {onBattery(15), darkBlue.warn}, {onBattery(20), darkBlue.warn},
        {onBattery(10), darkBlue.bad},   {onBattery(0), darkBlue.bad},   {onBattery(21), darkBlue.accent},
        {pluggedIdle, darkBlue.accent},  {unknownIdle, darkBlue.accent}, {onBatteryFlagOnly, darkBlue.bad},
        {onBattery(notANumber), darkBlue.accent},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(chargeColor(cases[i].battery, darkBlue), cases[i].expected) << i;
        // The charge row must carry the same colour as the direct call, NaN included.
        EXPECT_EQ(powerSpec(cases[i].battery, {}, darkBlue).rows[0].color, cases[i].expected) << i;
    }
}

TEST(BatteryPanelSpec, FlowAndHealthTexts) {
    BatterySnapshot b = onBattery(50);
    // The lambda writes the watts into the shared snapshot, so the last value passed stays there
    // for whatever is built from it next.
    const auto flow = [&b](double watts, HelperConnectionState helper = HelperConnectionState::builtIn) {
        b.batteryWatts = watts;
        return batteryFlowText(b, helper);
    };
    // 0.04 would print as 0.0 with one decimal, so a flow this small gives no text in either
    // direction.
    EXPECT_EQ(flow(0.04), QString());
    EXPECT_EQ(flow(-0.04), QString());
    EXPECT_EQ(flow(-7.31), q("−7.3 W discharging"));
    // The direction follows the sign of the watts: the snapshot is still flagged as discharging,
    // yet a positive flow reads as charging.
    EXPECT_EQ(flow(12.36), q("+12.4 W charging"));
    EXPECT_EQ(flow(notANumber), QString());
    // The same reading gives no text while the helper is not connected.
    EXPECT_EQ(flow(-7.31, HelperConnectionState::notConnected), QString());
    EXPECT_EQ(flow(-7.31, HelperConnectionState::connected), q("−7.3 W discharging"));
    b.batteryWatts = 0.04;
    // An empty flow text leaves the row out. The spec is a temporary, so the returned pointer is
    // compared with null here and not kept.
    EXPECT_EQ(row(powerSpec(b, {}, darkBlue), "Battery"), nullptr);

    struct Health {
        double pct;
        const char* condition;
        const char* expected;
    };
    // A health of 0 or NaN counts as unknown, which leaves the condition alone or, without one, a
    // dash. Known values round to whole percents, 87.5 up to 88 and 87.4 down to 87.
    for (const Health& h : std::vector<Health>{{0, "", "—"},
                                                {0, "Service recommended", "Service recommended"},
                                                {87.5, "", "88%"},
                                                {87.4, "Normal", "87% · Normal"},
                                                {notANumber, "", "—"}}) {
        b.healthPct = h.pct;
        b.condition = q(h.condition);
        EXPECT_EQ(batteryHealthText(b), q(h.expected)) << h.expected;
    }
    b.healthPct = 0;
    b.condition.clear();
    const MetricSpec spec = powerSpec(b, {}, darkBlue);
    // With neither health nor cycle count set, the tile still appears, with a dash and a general
    // note.
    EXPECT_EQ(spec.tiles[3], (TileSpec{q("Health"), q("—"), q("battery")}));
}

TEST(BatteryPanelSpec, ReadingsThatAreNotFiniteNeverShowNan) {
    BatterySnapshot b = onBattery(notANumber);
    b.systemWatts = notANumber;
    b.batteryWatts = notANumber;
    b.healthPct = notANumber;
    b.tempC = notANumber;
    const MetricSpec spec = powerSpec(b, {HelperConnectionState::builtIn, 60, TemperatureUnit::celsius}, darkBlue);
    EXPECT_EQ(spec.big, q("—"));
    EXPECT_EQ(spec.rows[0].value, q("—"));
    // The battery is present, so the row keeps a percentage, and NaN becomes 0 there while the
    // text is a dash.
    EXPECT_EQ(spec.rows[0].pct, 0);
    // Sixty readings would be enough for the chart, but a NaN draw counts as none, so its note
    // goes too.
    EXPECT_EQ(spec.footnote, QString());
    for (const RowSpec& r : spec.rows) {
        EXPECT_FALSE(r.value.contains(q("nan"), Qt::CaseInsensitive)) << r.label.toStdString();
    }
    for (const TileSpec& t : spec.tiles) {
        EXPECT_FALSE(t.value.contains(q("nan"), Qt::CaseInsensitive)) << t.label.toStdString();
    }
    // A sliver under zero rounds to 0, never "-0".
    EXPECT_EQ(powerSpec(onBattery(-0.2), {}, darkBlue).big, q("0"));
}

TEST(BatteryPanelSpec, PowerChartCondition) {
    BatterySnapshot b = onBattery(60);
    b.systemWatts = 9.5;
    using H = HelperConnectionState;
    EXPECT_FALSE(showsPowerChart(b, H::builtIn, 1)); // a first reading draws no line yet
    EXPECT_TRUE(showsPowerChart(b, H::builtIn, 2));
    EXPECT_TRUE(showsPowerChart(b, H::connected, 2));
    // These four helper states rule the chart out however many readings there are.
    for (const H helper : {H::checking, H::reconnecting, H::notConnected, H::incompatible}) {
        EXPECT_FALSE(showsPowerChart(b, helper, 60)) << rawValue(helper).toStdString();
    }
    BatterySnapshot idle = b;
    // A draw of 0 counts as no reading, so a long history does not bring the chart up.
    idle.systemWatts = 0;
    EXPECT_FALSE(showsPowerChart(idle, H::builtIn, 60));
    BatterySnapshot absent = b;
    absent.present = false;
    EXPECT_FALSE(showsPowerChart(absent, H::builtIn, 60));
    // The draw row and tile follow the readable draw, the note follows the chart.
    const MetricSpec first = powerSpec(b, {H::builtIn, 1, TemperatureUnit::celsius}, darkBlue);
    EXPECT_NE(row(first, "Computer power draw"), nullptr);
    EXPECT_EQ(first.footnote, QString());
    // The snapshot still holds 9.5 W, but without a connected helper the draw is withheld from
    // both row and tile.
    const MetricSpec untrusted = powerSpec(b, {H::notConnected, 60, TemperatureUnit::celsius}, darkBlue);
    EXPECT_EQ(row(untrusted, "Computer power draw"), nullptr);
    EXPECT_EQ(untrusted.tiles[2].value, q("—"));
}

TEST(BatteryPanelSections, GaugeStateAndDeviceRows) {
    BatterySnapshot b = onBattery(15);
    // The last two values are charging and external power; the colour is the one the charge row
    // would get.
    EXPECT_EQ(chargeGaugeState(b, darkBlue), (ChargeGaugeState{15, darkBlue.warn, false, false}));
    b.isOnBatteryPower = false;
    b.discharging = false;
    b.isCharging = true;
    EXPECT_EQ(chargeGaugeState(b, darkBlue), (ChargeGaugeState{15, darkBlue.good, true, true}));
    // With the source unknown the gauge must not claim external power, so the last flag is false.
    // The colour is the accent even at 15 percent, since the battery is not known to be running
    // down.
    b.isOnBatteryPower.reset();
    b.isCharging = false;
    EXPECT_EQ(chargeGaugeState(b, darkBlue), (ChargeGaugeState{15, darkBlue.accent, false, false}));

    PeripheralBattery headphones;
    // Levels for left, right and case are joined into one text. As no single percentage is set,
    // the row has none and keeps the accent colour.
    headphones.name = q("Headphones");
    headphones.left = 80;
    headphones.right = 60;
    headphones.caseLevel = 40;
    PeripheralBattery mouse;
    mouse.name = q("Mouse");
    mouse.percent = 9;
    PeripheralBattery keyboard;
    keyboard.name = q("Keyboard");
    keyboard.percent = 17;
    PeripheralBattery unknown;
    unknown.name = q("Pen");
    // Devices keep their given order, and the pen, which has no level, gets a dash instead of
    // being left out. Single levels use colours like the main battery's: 9 is bad and 17 is warn.
    const std::vector<RowSpec> rows = deviceRows({headphones, mouse, keyboard, unknown}, darkBlue);
    EXPECT_EQ(rows, (std::vector<RowSpec>{{q("Headphones"), q("L 80% · R 60% · Case 40%"), std::nullopt, darkBlue.accent},
                                          {q("Mouse"), q("9%"), 9, darkBlue.bad},
                                          {q("Keyboard"), q("17%"), 17, darkBlue.warn},
                                          {q("Pen"), q("—"), std::nullopt, darkBlue.accent}}));
}
