// The GPU panel's MetricSpec from the two fixture machines, its temperature sources and its memory meter.
#include "PanelFixtureStores.h"

#include "panels/DefaultTheme.h"
#include "panels/GpuPanelSpec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrevane;
using panelfixtures::Machine;

namespace {

// Checks the spec that gpuPanelSpec builds from a GPU snapshot, a sensors snapshot, a temperature
// unit and a theme. The first two tests go through specOf, which takes both snapshots from the
// same fixture machine and defaults to Celsius. The later ones start from default snapshots and
// set only the fields under test, so that optional rows appear one by one. Since rows come and go
// with the readings, a row's index holds only for the inputs of its own test.
MetricSpec specOf(Machine machine, TemperatureUnit unit = TemperatureUnit::celsius) {
    return gpuPanelSpec(panelfixtures::gpuOf(machine), panelfixtures::sensorsOf(machine), unit, theme);
}

} // namespace

// Full set of readings, so all five rows are present; Power comes last and the later tests rely on
// that.
TEST(GpuPanelSpec, LaptopShowsUtilisationMemoryTemperatureAndPower) {
    const MetricSpec spec = specOf(Machine::laptop);
    EXPECT_EQ(spec.big, QStringLiteral("43")); // 42.5, halves away from zero
    EXPECT_EQ(spec.unit, QStringLiteral("%"));
    // The 137°F expected at the end of this test shows that conversion starts from the unrounded
    // reading: exactly 58°C would be 136.4°F and read 136.
    EXPECT_EQ(spec.sub, QStringLiteral("58°C"));
    EXPECT_EQ(spec.status, QStringLiteral("AMD Radeon RX 6600M"));
    // The memory meter uses the unrounded amount, 2.71 of 8.0 GB or about 33.9 %, although the
    // text says 2.7 GB.
    const std::vector<RowSpec> rows{
        {QStringLiteral("Utilisation"), QStringLiteral("43%"), 42.5, theme.accent},
        {QStringLiteral("GPU memory in use"), QStringLiteral("2.7 GB"), 2.71 / 8.0 * 100, theme.acc2},
        {QStringLiteral("GPU memory budget"), QStringLiteral("8.0 GB"), std::nullopt, std::nullopt},
        {QStringLiteral("Temperature"), QStringLiteral("58°C"), std::nullopt, std::nullopt},
        {QStringLiteral("Power"), QStringLiteral("12.3 W"), std::nullopt, std::nullopt},
    };
    EXPECT_EQ(spec.rows, rows);
    const std::vector<TileSpec> tiles{
        {QStringLiteral("Usage"), QStringLiteral("43%"), QStringLiteral("now")},
        {QStringLiteral("Memory"), QStringLiteral("2.7 GB"), QStringLiteral("in use")},
        {QStringLiteral("Temp"), QStringLiteral("58°C"), QStringLiteral("average")},
        {QStringLiteral("Budget"), QStringLiteral("8.0 GB"), QStringLiteral("video memory")},
    };
    EXPECT_EQ(spec.tiles, tiles);
    // The part before the dot is specific to the machine; the sentence on memory also stands alone
    // when that part is empty.
    EXPECT_EQ(spec.footnote,
              QStringLiteral("amdgpu · Memory is what every app has allocated on the GPU, out of its video memory."));
    // Both legend names are empty, yet fmt and fmt2 must still format whole percentages.
    EXPECT_EQ(spec.legend, std::make_pair(QString(), QString()));
    EXPECT_FALSE(spec.sectionBreak.has_value());
    EXPECT_EQ(spec.fmt(42.5), QStringLiteral("43%"));
    EXPECT_EQ(spec.fmt2(7.4), QStringLiteral("7%"));
    // The unit follows the user's choice.
    EXPECT_EQ(specOf(Machine::laptop, TemperatureUnit::fahrenheit).sub, QStringLiteral("137°F"));
}

// Rows and tiles behave differently here: the memory, budget and power rows vanish, while the four
// tiles stay and show dashes.
TEST(GpuPanelSpec, UnavailableMachineKeepsUtilisationAndTemperatureRowsOnly) {
    const MetricSpec spec = specOf(Machine::unavailable);
    EXPECT_EQ(spec.big, QStringLiteral("—"));
    EXPECT_EQ(spec.sub, QString());
    // Without an adapter name the status falls back to a plain "GPU".
    EXPECT_EQ(spec.status, QStringLiteral("GPU"));
    const std::vector<RowSpec> rows{
        {QStringLiteral("Utilisation"), QStringLiteral("—"), std::nullopt, theme.accent},
        {QStringLiteral("Temperature"), QStringLiteral("—"), std::nullopt, std::nullopt},
    };
    EXPECT_EQ(spec.rows, rows);
    const std::vector<TileSpec> tiles{
        {QStringLiteral("Usage"), QStringLiteral("—"), QStringLiteral("now")},
        {QStringLiteral("Memory"), QStringLiteral("—"), QStringLiteral("unavailable")},
        {QStringLiteral("Temp"), QStringLiteral("—"), QStringLiteral("average")},
        {QStringLiteral("Budget"), QStringLiteral("—"), QStringLiteral("video memory")},
    };
    EXPECT_EQ(spec.tiles, tiles);
    EXPECT_EQ(spec.footnote, QString());
}

// The GPU's own temperature wins when it is finite and above zero, as with 61.4 against 48.
// Otherwise the sensors' value is used under the same condition, and if neither qualifies the text
// is a dash.
TEST(GpuPanelSpec, TemperatureFallsBackToTheSensorsReading) {
    const struct {
        double gpuC;
        double sensorsC;
        const char* text;
    } cases[] = {
        {0, 48, "48°C"},
        {61.4, 48, "61°C"},
        {0, 0, "—"},
        {-3, 0, "—"},
        {std::nan(""), 48, "48°C"},
        {0, std::nan(""), "—"},
        {std::numeric_limits<double>::infinity(), 0, "—"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A default snapshot brings no power row, which is why the temperature is the last row
        // below.
        GPUSnapshot gpu;
        gpu.tempC = c.gpuC;
        SensorsSnapshot sensors;
        sensors.gpuTempC = c.sensorsC;
        const MetricSpec spec = gpuPanelSpec(gpu, sensors, TemperatureUnit::celsius, theme);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(spec.rows.back(), (RowSpec{QStringLiteral("Temperature"), text, std::nullopt, std::nullopt}));
        EXPECT_EQ(spec.tiles[2].value, text);
        // The subtitle is left empty where the row and the tile show a dash.
        EXPECT_EQ(spec.sub, text == QStringLiteral("—") ? QString() : text);
    }
}

// One snapshot is changed step by step, so memoryAvailable and the used amount set at the top hold
// for every later spec.
TEST(GpuPanelSpec, MemoryMeterNeedsABudgetAndPowerNeedsWatts) {
    GPUSnapshot gpu;
    gpu.memoryAvailable = true;
    gpu.vramUsedGB = 0.5;
    gpu.vramTotalGB = 0; // the share is undefined: no meter, and the budget tile is a dash
    gpu.renderer = QString();
    MetricSpec spec = gpuPanelSpec(gpu, {}, TemperatureUnit::celsius, theme);
    // Utilisation, memory in use, budget and temperature. The budget row is present even with a
    // total of 0, and no power row is added yet.
    ASSERT_EQ(spec.rows.size(), 4u);
    // Amounts below 1 GB are shown in MB at 1024 to the GB: 0.5 becomes 512. The colour is set
    // even though there is no meter.
    EXPECT_EQ(spec.rows[1], (RowSpec{QStringLiteral("GPU memory in use"), QStringLiteral("512 MB"), std::nullopt,
                                     theme.acc2}));
    EXPECT_EQ(spec.tiles[3].value, QStringLiteral("—"));
    EXPECT_EQ(spec.footnote,
              QStringLiteral("Memory is what every app has allocated on the GPU, out of its video memory."));

    // With a real total the meter appears: 0.5 / 0.75 is 66.67 %, and the budget reads 0.75 * 1024
    // = 768 MB.
    gpu.vramTotalGB = 0.75;
    spec = gpuPanelSpec(gpu, {}, TemperatureUnit::celsius, theme);
    EXPECT_EQ(spec.rows[2].value, QStringLiteral("768 MB"));
    EXPECT_EQ(spec.tiles[3].value, QStringLiteral("768 MB"));
    // The -1 stands for a missing meter, so an empty share fails the comparison instead of being
    // dereferenced.
    EXPECT_NEAR(spec.rows[1].pct.value_or(-1), 66.67, 0.01);

    // Zero, negative, NaN and infinite watts must all leave the row out altogether. Power would be
    // last, so looking at the last label is enough.
    for (const double watts : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        gpu.watts = watts;
        spec = gpuPanelSpec(gpu, {}, TemperatureUnit::celsius, theme);
        EXPECT_NE(spec.rows.back().label, QStringLiteral("Power")) << watts;
    }
    // A usable wattage brings the row back at the end, with one decimal.
    gpu.watts = 12.34;
    EXPECT_EQ(gpuPanelSpec(gpu, {}, TemperatureUnit::celsius, theme).rows.back().value, QStringLiteral("12.3 W"));

    // Utilisation that is not a number shows a dash and no meter even when marked available.
    gpu.utilAvailable = true;
    // The availability flag alone is not trusted: the value must be a number too, or the headline
    // and the row both fall back to a dash.
    gpu.util = std::nan("");
    spec = gpuPanelSpec(gpu, {}, TemperatureUnit::celsius, theme);
    EXPECT_EQ(spec.big, QStringLiteral("—"));
    EXPECT_EQ(spec.rows[0], (RowSpec{QStringLiteral("Utilisation"), QStringLiteral("—"), std::nullopt, theme.accent}));
}
