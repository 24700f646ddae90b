// The CPU panel's MetricSpec from the two fixture machines, its rounding and meter rules, and the
// modules that borrow it.
#include "PanelFixtureStores.h"

#include "panels/CpuPanelSpec.h"
#include "panels/DefaultTheme.h"
#include "panels/MetricSpecBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrevane;
using panelfixtures::Machine;

namespace {

// Each core gets the total as its load. The number of cores matters to the process meters, which
// divide by it; 0 leaves the list empty. Usage is marked available, as a figure is expected
// instead of a dash.
CPUSnapshot available(double total, std::vector<NamedValue> processes = {}, int logicalCPUs = 8) {
    CPUSnapshot cpu;
    cpu.usageAvailable = true;
    cpu.total = total;
    cpu.perCore.assign(static_cast<std::size_t>(logicalCPUs), total);
    cpu.topProcesses = std::move(processes);
    return cpu;
}

} // namespace

TEST(CpuPanelSpec, LaptopShowsUsageLoadTopProcessesAndTheSystemLine) {
    const MetricSpec spec = cpuPanelSpec(panelfixtures::cpuOf(Machine::laptop), theme);
    // The figure has one decimal while the tile below says 37%, so the fixture's total lies just
    // under 37.5: 37.46, say, gives 37.5 to one decimal and 37 as a whole number.
    EXPECT_EQ(spec.big, QStringLiteral("37.5"));
    EXPECT_EQ(spec.unit, QStringLiteral("%"));
    EXPECT_EQ(spec.sub, QStringLiteral("load 2.41 1.87 1.52"));
    EXPECT_EQ(spec.status, QStringLiteral("12th Gen Intel(R) Core(TM) i7-1260P · 12-core"));
    // The text counts one core as 100%, the meter counts the whole machine: 250.4 reads 250% but
    // fills 250.4 / 12, about 20.9. The meters are compared exactly, so a different order of
    // arithmetic in the panel could fail here on the last bit.
    const std::vector<RowSpec> rows{
        {QStringLiteral("Idle"), QStringLiteral("63%"), std::nullopt, std::nullopt},
        {QStringLiteral("firefox"), QStringLiteral("250%"), 250.4 / 12, theme.accent},
        {QStringLiteral("gnome-shell"), QStringLiteral("48%"), 48.2 / 12, theme.accent},
        {QStringLiteral("kestrevane-with-a-rather-long-process-name"), QStringLiteral("13%"), 12.5 / 12, theme.accent},
        {QStringLiteral("pipewire"), QStringLiteral("3%"), 3.0 / 12, theme.accent},
    }; // the fifth process is left out
    EXPECT_EQ(spec.rows, rows);
    ASSERT_TRUE(spec.sectionBreak.has_value());
    // The break sits at row index 1, after Idle, so the heading covers the process rows alone.
    EXPECT_EQ(*spec.sectionBreak, (SectionBreak{1, QStringLiteral("Top processes · 100% = one core")}));
    EXPECT_TRUE(spec.sectionTitles.empty());
    const std::vector<TileSpec> tiles{{QStringLiteral("Usage"), QStringLiteral("37%"), QStringLiteral("now")},
                                      {QStringLiteral("Load"), QStringLiteral("2.41"), QStringLiteral("1 min")},
                                      {QStringLiteral("Processes"), QStringLiteral("412"), QStringLiteral("total")},
                                      {QStringLiteral("Top"), QStringLiteral("250%"), QStringLiteral("firefox")}};
    EXPECT_EQ(spec.tiles, tiles);
    // The count of processes is the system's 412, not the number of rows listed.
    EXPECT_EQ(spec.footnote, QStringLiteral("Uptime 3d 4h 17m · 412 processes · 1204 threads"));
    EXPECT_EQ(spec.legend, std::make_pair(QStringLiteral("All cores"), QStringLiteral("Efficiency cores")));
    EXPECT_EQ(spec.fmt(41.5), QStringLiteral("42%"));
    // 16.5 tells the rounding rules apart: rounding halves to even would give 16. With 41.5 both
    // rules give 42.
    EXPECT_EQ(spec.fmt2(16.5), QStringLiteral("E 17%"));
    EXPECT_FALSE(spec.compactRows);
    EXPECT_EQ(cpuCoresTitle(panelfixtures::cpuOf(Machine::laptop)), QStringLiteral("Cores · 8P + 4E"));
}

TEST(CpuPanelSpec, UnavailableMachineShowsDashesAndNoProcesses) {
    const MetricSpec spec = cpuPanelSpec(panelfixtures::cpuOf(Machine::unavailable), theme);
    EXPECT_EQ(spec.big, QStringLiteral("—"));
    // Unread load averages are printed as zeros, unlike the usage, which turns into a dash.
    EXPECT_EQ(spec.sub, QStringLiteral("load 0.00 0.00 0.00"));
    EXPECT_EQ(spec.status, QStringLiteral("Processor · 2-core"));
    ASSERT_EQ(spec.rows.size(), 1u);
    // Idle must not read 100% when the usage is unknown. The row itself stays, so the list isn't
    // empty, and with no processes after it there is no section break either.
    EXPECT_EQ(spec.rows[0], (RowSpec{QStringLiteral("Idle"), QStringLiteral("—"), std::nullopt, std::nullopt}));
    EXPECT_FALSE(spec.sectionBreak.has_value());
    const std::vector<TileSpec> tiles{{QStringLiteral("Usage"), QStringLiteral("—"), QStringLiteral("now")},
                                      {QStringLiteral("Load"), QStringLiteral("0.00"), QStringLiteral("1 min")},
                                      {QStringLiteral("Processes"), QStringLiteral("—"), QStringLiteral("total")},
                                      {QStringLiteral("Top"), QStringLiteral("—"), QStringLiteral("—")}};
    EXPECT_EQ(spec.tiles, tiles);
    EXPECT_EQ(spec.footnote, QString());
    EXPECT_EQ(cpuCoresTitle(panelfixtures::cpuOf(Machine::unavailable)), QStringLiteral("Cores"));
}

TEST(CpuPanelSpec, RoundingIdleAndTheProcessMeter) {
    // 37.5 keeps its decimal in the figure and rounds half away from zero elsewhere.
    const MetricSpec half = cpuPanelSpec(available(37.5), theme);
    EXPECT_EQ(half.big, QStringLiteral("37.5"));
    EXPECT_EQ(half.tiles[0].value, QStringLiteral("38%"));
    // Usage and idle are meant to add up to 100. Rounding 62.5 by itself, half away from zero,
    // would give 63 beside the tile's 38.
    EXPECT_EQ(half.rows[0].value, QStringLiteral("62%"));

    const struct {
        double value;
        int logicalCPUs;
        const char* text;
        // The expected meter is the value divided by the number of logical CPUs, held to 0 to 100:
        // 250 / 8 = 31.25, while 900 / 1 stops at 100. With no loads the divisor is 1, so nothing
        // is divided by zero. The text is not capped.
        double meter;
    } processes[] = {
        {250, 8, "250%", 31.25},  // one core is an eighth of the meter
        {900, 1, "900%", 100},    // a single CPU: the meter is capped
        {50, 0, "50%", 50},       // no per-core loads: one core fills it
        {-0.4, 8, "0%", 0},       // never a negative zero or a negative meter
        {std::nan(""), 8, "—", 0},
        {std::numeric_limits<double>::infinity(), 8, "—", 0},
    };
    for (const auto& c : processes) {
        SCOPED_TRACE(c.value);
        const MetricSpec spec = cpuPanelSpec(available(20, {{QStringLiteral("p"), c.value, {}}}, c.logicalCPUs), theme);
        ASSERT_EQ(spec.rows.size(), 2u);
        EXPECT_EQ(spec.rows[1].value, QString::fromUtf8(c.text));
        // A missing meter turns into -1, which no case expects, so it fails. A value that is not a
        // number must still have a meter, at 0.
        EXPECT_DOUBLE_EQ(spec.rows[1].pct.value_or(-1), c.meter);
        // The tile repeats the row's text, so the two must follow the same rounding and dash
        // rules.
        EXPECT_EQ(spec.tiles[3], (TileSpec{QStringLiteral("Top"), QString::fromUtf8(c.text), QStringLiteral("p")}));
    }

    // A total that is not a number reads "—" everywhere even while usage counts as available.
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        // No processes are passed, so the checks concern the total alone. The usage flag is set,
        // which means the dash has to come from testing the number itself.
        const MetricSpec spec = cpuPanelSpec(available(bad), theme);
        EXPECT_EQ(spec.big, QStringLiteral("—"));
        EXPECT_EQ(spec.rows[0].value, QStringLiteral("—"));
        EXPECT_EQ(spec.tiles[0].value, QStringLiteral("—"));
    }
    // A total above 100 never gives a negative idle time.
    EXPECT_EQ(cpuPanelSpec(available(100.4), theme).rows[0].value, QStringLiteral("0%"));
}

TEST(CpuPanelSpec, FootnoteLeavesOutWhatIsUnknown) {
    // The thread count depends on the process count: 900 threads with no processes give an empty
    // footnote. 3720 seconds are 62 minutes, hence 1h 2m, and 59 seconds are cut down to 0m, not
    // rounded up. The partial flag changes only the wording after the threads. The nouns stay
    // plural even for 1.
    const struct {
        double uptime;
        int processes;
        int threads;
        bool partial;
        const char* footnote;
    } cases[] = {
        {0, 0, 900, false, ""},
        {3720, 0, 0, false, "Uptime 1h 2m"},
        {3720, 210, 0, false, "Uptime 1h 2m · 210 processes"},
        {0, 210, 640, true, "210 processes · 640 threads in your processes"},
        {59, 1, 1, false, "Uptime 0m · 1 processes · 1 threads"},
    };
    for (const auto& c : cases) {
        // A fresh snapshot for each case, so a field set by one row can't show up in the footnote
        // of the next.
        CPUSnapshot cpu;
        cpu.uptimeSeconds = c.uptime;
        cpu.processCount = c.processes;
        cpu.threadCount = c.threads;
        cpu.threadCountPartial = c.partial;
        EXPECT_EQ(cpuPanelSpec(cpu, theme).footnote, QString::fromUtf8(c.footnote)) << c.footnote;
    }
}

TEST(CpuPanelSpec, CoresTitleAndStatusLeaveOutWhatIsMissing) {
    // The same snapshot is changed step by step, so each expectation rests on the values set
    // before it as well as on the line above it.
    CPUSnapshot cpu;
    cpu.pCores = 4;
    cpu.eCores = 6;
    EXPECT_EQ(cpuCoresTitle(cpu), QStringLiteral("Cores · 4P + 6E"));
    cpu.pCores = 0;
    // An efficiency count is enough for the form with two kinds, even with no performance cores.
    // With both at zero there is nothing to count and the title is the bare word.
    EXPECT_EQ(cpuCoresTitle(cpu), QStringLiteral("Cores · 0P + 6E"));
    // One kind of core: a count.
    cpu.eCores = 0;
    EXPECT_EQ(cpuCoresTitle(cpu), QStringLiteral("Cores"));
    cpu.pCores = 8;
    EXPECT_EQ(cpuCoresTitle(cpu), QStringLiteral("8 cores"));
    cpu.pCores = 1;
    EXPECT_EQ(cpuCoresTitle(cpu), QStringLiteral("1 core"));
    cpu.coreDesc = QStringLiteral("4-core");
    EXPECT_EQ(cpuPanelSpec(cpu, theme).status, QStringLiteral("4-core"));
    cpu.chip = QStringLiteral("AMD Ryzen 7");
    // Chip and core description are each left out when empty, and the dot between them goes as
    // well. Clearing the description tests the chip alone.
    cpu.coreDesc.clear();
    EXPECT_EQ(cpuPanelSpec(cpu, theme).status, QStringLiteral("AMD Ryzen 7"));
}

TEST(MetricSpecFor, FanGpuTempPowerAndDiskActivityShowTheReadingTheyName) {
    panelfixtures::PanelFixture fixture(Machine::laptop);
    ViewEnvironment environment;
    environment.theme = theme;
    // All specs come from one unchanged store and state, so a difference between two of them comes
    // from the module asked for.
    const auto specOf = [&](ModuleID module) { return metricSpecFor(module, fixture.store, fixture.state, environment); };
    const MetricSpec cpu = specOf(ModuleID::cpu);
    const std::pair<ModuleID, ModuleID> cases[] = {{ModuleID::fan, ModuleID::sen},
                                                   {ModuleID::gpuTemp, ModuleID::sen},
                                                   {ModuleID::power, ModuleID::bat},
                                                   {ModuleID::diskIO, ModuleID::dsk}};
    for (const auto& [module, reading] : cases) {
        SCOPED_TRACE(rawValue(module).toStdString());
        const MetricSpec spec = specOf(module);
        const MetricSpec expected = specOf(reading);
        // Comparing a module with its reading would also pass if both fell back on the CPU panel.
        // Requiring a figure other than the CPU's rules that out, and it relies on the fixture
        // giving these readings different figures.
        EXPECT_NE(spec.big, cpu.big);
        EXPECT_EQ(spec.big, expected.big);
        EXPECT_EQ(spec.unit, expected.unit);
        EXPECT_EQ(spec.status, expected.status);
        EXPECT_EQ(spec.rows, expected.rows);
        EXPECT_EQ(spec.tiles, expected.tiles);
        EXPECT_EQ(spec.footnote, expected.footnote);
    }
}
