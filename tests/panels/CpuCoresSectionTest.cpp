// The CPU panel's cores section and process note: their rules, where the layouts place them and
// that only the `cpu` panel shows them.
#include "PanelFixtureStores.h"
#include "panels/DefaultTheme.h"
#include "samplers/MachineTreeCopy.h"
#include "theme/RenderSupport.h"

#include "panels/CpuCoresSection.h"
#include "panels/CpuPanelSpec.h"
#include "panels/MetricPanel.h"
#include "panels/MetricPanelParts.h"
#include "samplers/CPUSampler.h"
#include "theme/FontRegistration.h"
#include "theme/MeterBar.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace kestrevane;
using panelfixtures::Machine;
using panelfixtures::PanelFixture;

namespace {

ViewEnvironment environmentOf(const AppState& state) {
    ViewEnvironment environment;
    environment.theme = state.theme();
    environment.fonts = Fonts{state.skin()};
    return environment;
}

} // namespace

TEST(CpuCoreBars, KindColoursNamesAndRoundedLoads) {
    CPUSnapshot cpu;
    // Five loads against three kinds: the list of loads sets how many bars there are, and the last
    // two get no kind of their own.
    cpu.perCore = {63.5, 12.4, 130, std::nan(""), -2};
    cpu.coreKinds = {CPUCoreKind::performance, CPUCoreKind::efficiency, CPUCoreKind::unknown};
    const std::vector<CpuCoreBar> bars = cpuCoreBars(cpu, theme);
    // The meter value is held to 0 to 100 but the texts are not: 130 fills the bar and still reads
    // 130%, -2 draws nothing and reads -2%. Rounding touches the texts alone, so 63.5 stays 63.5
    // in the bar and reads 64%.
    const std::vector<CpuCoreBar> expected{
        {63.5, theme.accent, QStringLiteral("Core 1 · Performance · 64%"), QStringLiteral("Core 1, performance"),
         QStringLiteral("64 percent")},
        {12.4, theme.accentSoft, QStringLiteral("Core 2 · Efficiency · 12%"), QStringLiteral("Core 2, efficiency"),
         QStringLiteral("12 percent")},
        {100, theme.sub, QStringLiteral("Core 3 · Unknown · 130%"), QStringLiteral("Core 3, unknown"),
         QStringLiteral("130 percent")},
        // More loads than kinds: unknown; a load that is not a number draws nothing and reads "—".
        {0, theme.sub, QStringLiteral("Core 4 · Unknown · —"), QStringLiteral("Core 4, unknown"), QStringLiteral("—")},
        {0, theme.sub, QStringLiteral("Core 5 · Unknown · -2%"), QStringLiteral("Core 5, unknown"),
         QStringLiteral("-2 percent")},
    };
    // Whole bars are compared, which works for the fourth one only because its load has become 0.
    // A NaN kept in the bar would not equal even itself.
    EXPECT_EQ(bars, expected);
    EXPECT_TRUE(hasCoreKind(cpu, CPUCoreKind::efficiency));
    // An unknown core counts as neither kind, so a list holding nothing else must not bring up
    // either legend key.
    cpu.coreKinds = {CPUCoreKind::unknown};
    EXPECT_FALSE(hasCoreKind(cpu, CPUCoreKind::performance));
    EXPECT_FALSE(hasCoreKind(cpu, CPUCoreKind::efficiency));
}

class CpuPanelParts : public ::testing::Test {
protected:
    // Fonts are registered once, before the first test of the suite, because the tests build
    // panels with text and measure where things land.
    static void SetUpTestSuite() { registerBundledFonts(); }
};

TEST_F(CpuPanelParts, ClassicAndHeroShowTheCoresOnlyOnTheCpuPanel) {
    PanelFixture fixture(Machine::laptop);
    for (const PanelLayout layout : allPanelLayouts) {
        SCOPED_TRACE(rawValue(layout).toStdString());
        // The layout preference is changed before the panels are built, so each pass tests a panel
        // made for that layout, not one switched over.
        fixture.state.modifyPrefs([layout](Prefs& prefs) { prefs.panelLayout = layout; });
        MetricPanel cpuPanel(ModuleID::cpu, fixture.store, fixture.state, environmentOf(fixture.state));
        MetricPanel fanPanel(ModuleID::fan, fixture.store, fixture.state, environmentOf(fixture.state));
        EXPECT_EQ(fanPanel.coresSection(), nullptr);
        // The tiles layout has no cores section even on the CPU panel, so the pass ends here,
        // before the section is used.
        if (layout == PanelLayout::tiles) {
            EXPECT_EQ(cpuPanel.coresSection(), nullptr);
            continue;
        }
        CpuCoresSection* cores = cpuPanel.coresSection();
        ASSERT_NE(cores, nullptr);
        EXPECT_EQ(cores->title(), QStringLiteral("Cores · 8P + 4E"));
        EXPECT_TRUE(cores->showsPerformanceKey());
        EXPECT_TRUE(cores->showsEfficiencyKey());
        // 8P + 4E makes twelve bars, performance cores first: index 0 is Core 1 and index 11 is
        // Core 12, an efficiency core.
        ASSERT_EQ(cores->bars().size(), 12u);
        EXPECT_EQ(cores->bars()[0]->toolTip(), QStringLiteral("Core 1 · Performance · 71%"));
        EXPECT_EQ(cores->bars()[11]->accessibleName(), QStringLiteral("Core 12, efficiency"));
        // The bars start at their loads (no animation from zero on first show).
        EXPECT_NEAR(cores->bars()[0]->shownFraction(), 0.71, 0.001);

        // The section sits above the rows, and all bars share the width.
        cpuPanel.resize(300, cpuPanel.heightForWidth(300));
        // Positions and widths are read after the panel has been given its size and rendered, so
        // that they are those of the finished layout.
        themetest::render(cpuPanel, cpuPanel.size());
        // The section's bottom edge is compared with the top of the rows. Both are mapped into the
        // panel's coordinates, since a widget's own position is relative to its parent.
        EXPECT_LT(cores->mapTo(&cpuPanel, QPoint(0, cores->height())).y(),
                  cpuPanel.rowList()->mapTo(&cpuPanel, QPoint(0, 0)).y());
        EXPECT_EQ(cores->bars().front()->width(), cores->bars().back()->width());
        EXPECT_EQ(cores->bars().front()->height(), 30);
    }
}

// One panel is taken through four readings: the fixture's, one with a note, one of unknown
// topology and one without loads. Each step changes the snapshot left by the step before, so their
// order matters.
TEST_F(CpuPanelParts, CoresFollowTheReadingAndTheProcessNoteAppearsWhenSet) {
    PanelFixture fixture(Machine::laptop);
    MetricPanel panel(ModuleID::cpu, fixture.store, fixture.state, environmentOf(fixture.state));
    EXPECT_EQ(panel.processNote(), nullptr);

    CPUSnapshot cpu = panelfixtures::cpuOf(Machine::laptop);
    // The first core's load differs from the fixture's 71%, so a bar that kept its old reading
    // would be noticed.
    cpu.perCore[0] = 5;
    cpu.topProcessesNote = QStringLiteral("Your processes only — Linux doesn't let apps measure system processes.");
    fixture.store.setCpu(cpu);
    // The new reading is checked after refresh(), and the widgets are asked for again each time
    // instead of being kept, because the section and the note can come and go between readings.
    panel.refresh();
    ASSERT_NE(panel.processNote(), nullptr);
    EXPECT_EQ(panel.processNote()->text(), cpu.topProcessesNote);
    EXPECT_EQ(panel.coresSection()->bars()[0]->pct(), 5);
    // The note comes after the rows.
    panel.resize(300, panel.heightForWidth(300));
    themetest::render(panel, panel.size());
    EXPECT_GT(panel.processNote()->mapTo(&panel, QPoint(0, 0)).y(), panel.rowList()->mapTo(&panel, QPoint(0, 0)).y());

    // A machine of unknown topology: plain "Cores", no legend keys, every bar in the neutral colour.
    cpu.coreKinds.clear();
    // The counts have to go along with the kinds: the title is made from pCores and eCores, the
    // bar colours from coreKinds. Clearing one alone would leave the two contradicting each other.
    // The loads stay, so the section does too.
    cpu.pCores = 0;
    cpu.eCores = 0;
    fixture.store.setCpu(cpu);
    panel.refresh();
    EXPECT_EQ(panel.coresSection()->title(), QStringLiteral("Cores"));
    EXPECT_FALSE(panel.coresSection()->showsPerformanceKey());
    EXPECT_FALSE(panel.coresSection()->showsEfficiencyKey());

    // No per-core loads: no section at all.
    cpu.perCore.clear();
    // It is the empty list of loads that removes the section; with counts of zero, one step
    // earlier, it was still there.
    fixture.store.setCpu(cpu);
    panel.refresh();
    EXPECT_EQ(panel.coresSection(), nullptr);
}

// From the machine's topology files through the sampler to the section: the title names the kinds
// the bars are drawn in.
TEST_F(CpuPanelParts, TopologyTitleAndBarKindsAgree) {
    using samplertest::MachineTreeCopy;
    struct Case {
        const char* what;
        std::function<void(const MachineTreeCopy&)> prepare;
        const char* title; // empty: the count of logical CPUs the system reports, then " cores"
        // The number of bars expected of each kind. A negative performance count means as many as
        // there are sampled loads, for the case where the tree doesn't fix the number.
        int performance, efficiency;
    };
    const Case cases[] = {
        {"hybrid 4P+6E",
         [](const MachineTreeCopy& tree) {
             // Ten CPUs are present, 0 to 9, and 4 to 9 are the six efficiency cores. That leaves
             // 0 to 3 as the four performance cores.
             tree.write(QStringLiteral("sys/devices/system/cpu/present"), "0-9\n");
             tree.write(QStringLiteral("sys/devices/cpu_atom/cpus"), "4-9\n");
         },
         "Cores · 4P + 6E", 4, 6},
        {"eight equal cores",
         [](const MachineTreeCopy& tree) {
             // With neither kind listed, the eight CPUs count as equal. They are drawn as
             // performance cores, and the title is a plain count instead of a P and E pair.
             tree.remove(QStringLiteral("sys/devices/cpu_core"));
             tree.remove(QStringLiteral("sys/devices/cpu_atom"));
         },
         "8 cores", 8, 0},
        {"no topology files",
         [](const MachineTreeCopy& tree) {
             tree.remove(QStringLiteral("sys/devices/cpu_core"));
             tree.remove(QStringLiteral("sys/devices/cpu_atom"));
             tree.remove(QStringLiteral("sys/devices/system/cpu"));
         },
         "", -1, 0},
    };
    const Theme& dark = Theme::environmentDefault();
    ViewEnvironment environment;
    environment.theme = dark;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits its own copy, so the files one case removes are still there for the
        // next.
        MachineTreeCopy tree("linux-hybrid8");
        c.prepare(tree);
        CPUSampler sampler(tree.root());
        MetricStore store;
        sampler.sample(store);
        // Background work is left to settle before the store is read, so that the snapshot below
        // is not taken halfway through.
        samplertest::settleBackgroundWork();
        const CPUSnapshot cpu = store.cpu();
        ASSERT_FALSE(cpu.perCore.empty());
        const int performance = c.performance < 0 ? int(cpu.perCore.size()) : c.performance;
        const QString title = *c.title ? QString::fromUtf8(c.title) : QStringLiteral("%1 cores").arg(performance);

        CpuCoresSection section(cpu, environment);
        EXPECT_EQ(section.title(), title);
        EXPECT_EQ(section.showsPerformanceKey(), performance > 0);
        EXPECT_EQ(section.showsEfficiencyKey(), c.efficiency > 0);
        // The bars are worked out again from the same snapshot and theme as the section, as plain
        // values whose colours can be counted.
        const std::vector<CpuCoreBar> bars = cpuCoreBars(cpu, dark);
        ASSERT_EQ(bars.size(), std::size_t(performance + c.efficiency));
        // Kinds are told apart by colour alone, so the counts below hold only while accent,
        // accentSoft and sub differ in this theme. Together with the size check they account for
        // all the bars: in the hybrid case 4 + 6 + 0 = 10.
        const auto drawnIn = [&](const QColor& color) {
            return std::count_if(bars.begin(), bars.end(), [&](const CpuCoreBar& bar) { return bar.color == color; });
        };
        EXPECT_EQ(drawnIn(dark.accent), performance);
        EXPECT_EQ(drawnIn(dark.accentSoft), c.efficiency);
        EXPECT_EQ(drawnIn(dark.sub), 0); // no bar in the colour of an unknown core
    }
}
