// The CPU, GPU, memory, disk and network panels rendered offscreen from the two fixture machines,
// in the three layouts, dark and light (panels-sheets/hardware-<module>-<appearance>.png in the
// build tree), with probes for what a reader would notice first: clipped or overflowing rows and a
// panel taller than its laid-out content.
#include "PanelFixtureStores.h"
#include "PanelSheetSupport.h"
#include "theme/RenderSupport.h"

#include "core/ModuleMeta.h"
#include "panels/DetailRow.h"
#include "panels/MetricPanel.h"
#include "panels/MetricPanelParts.h"
#include "panels/MetricSpecBuilders.h"
#include "panels/VTick.h"
#include "panels/PanelHost.h"
#include "panels/PanelViewport.h"
#include "theme/Chrome.h"
#include "theme/FontRegistration.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrevane;
using panelfixtures::Machine;
using panelfixtures::PanelFixture;

using panelsheets::gap;
using panelsheets::panelWidth;
using panelsheets::sheetFolder;
using panelsheets::Shot;

namespace {

// Draws panels from fixture data into images, probes the live widgets behind them, and pastes the
// images into PNG sheets for viewing. Each drawing sets the appearance on the fixture's state
// first, and the probes read the theme from that same state, so a shot has to be probed before the
// state changes again. The parameterised test covers five modules on both machines in each layout
// and appearance. The last test covers modules that show another module's reading, comparing the
// panel's texts with a spec built for that reading.
Shot renderModule(ModuleID module, PanelFixture& fixture, PanelLayout layout, Appearance appearance) {
    fixture.state.setAppearance(appearance);
    return panelsheets::renderModule(module, fixture.store, fixture.state, layout);
}

// The trace adds the machine and layout, or the module, to failures reported inside the shared
// helper. The shot must still own its panel, as the probe works on the widget and not on the
// image.
void expectRowsFit(const Shot& shot, const char* where) {
    SCOPED_TRACE(where);
    panelsheets::expectRowsDrawnInTheirColumns(*shot.panel());
}

// The module's name is drawn at the start of the title row however long the status is.
void expectTitleNameDrawn(const Shot& shot, const QColor& text, const char* where) {
    MetricTitleRow* title = shot.panel()->titleRow();
    // The row is drawn alone on a transparent ground, so a pixel in the text colour comes from the
    // row itself and not from a panel background.
    const QImage image = themetest::render(*title, title->size(), Qt::transparent);
    bool inked = false;
    // Only columns 14 to 39 are searched, where the name begins. If a long status pushed the name
    // away or squeezed it out, this strip would hold no text colour. The search ends at the first
    // hit.
    for (int x = 14; x < 40 && !inked; ++x) {
        for (int y = 0; y < image.height() && !inked; ++y) {
            inked = themetest::near(image.pixelColor(x, y), text, 60);
        }
    }
    EXPECT_TRUE(inked) << where;
}

} // namespace

class HardwarePanelSheet : public ::testing::TestWithParam<ModuleID> {
protected:
    // Runs once per suite, before any panel is laid out, because text widths and therefore the fit
    // probes depend on the fonts in use.
    static void SetUpTestSuite() { registerBundledFonts(); }
};

// Each module and appearance gives one sheet, with a line per machine and a column per layout.
// Panel heights differ, so the shots are collected first and the sheet is sized afterwards.
TEST_P(HardwarePanelSheet, BothMachinesInEveryLayoutDarkAndLight) {
    const ModuleID module = GetParam();
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        std::vector<std::vector<Shot>> grid; // one line per machine
        // Starts with the top margin; each line then adds its tallest panel and one gap below it.
        int sheetHeight = gap;
        for (const Machine machine : {Machine::laptop, Machine::unavailable}) {
            // A new fixture for each machine and appearance keeps state from one line out of the
            // next.
            PanelFixture fixture(machine);
            std::vector<Shot> line;
            int lineHeight = 0;
            for (const PanelLayout layout : allPanelLayouts) {
                line.push_back(renderModule(module, fixture, layout, appearance));
                lineHeight = std::max(lineHeight, line.back().image.height());
                const std::string where = std::string(panelfixtures::machineName(machine)) + " " +
                                          rawValue(layout).toStdString();
                expectRowsFit(line.back(), where.c_str());
                // The theme is read after renderModule has set the appearance, so the colour
                // searched for is the one the title was drawn in.
                expectTitleNameDrawn(line.back(), fixture.state.theme().text, where.c_str());
                // The panel's content fits the height it asked for.
                panelsheets::expectNothingCutOff(line.back());
            }
            sheetHeight += lineHeight + gap;
            // The line is moved away here, so its height has to be added before this.
            grid.push_back(std::move(line));
        }
        // Sized for three layouts: three panels with a gap on each outer side and between
        // neighbours. A further layout would be painted beyond the right edge unless this width
        // grows.
        QImage sheet(QSize(3 * panelWidth + 4 * gap, sheetHeight), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(appearance == Appearance::light ? QColor(0xc8, 0xcc, 0xd4) : QColor(0x30, 0x34, 0x3c));
        QPainter painter(&sheet);
        int y = gap;
        for (const auto& line : grid) {
            // The grid keeps only the shots, so the line height is worked out again, by the same
            // rule that sized the sheet.
            int lineHeight = 0;
            for (std::size_t i = 0; i < line.size(); ++i) {
                painter.drawImage(QPoint(gap + static_cast<int>(i) * (panelWidth + gap), y), line[i].image);
                lineHeight = std::max(lineHeight, line[i].image.height());
            }
            y += lineHeight + gap;
        }
        // Ends painting explicitly, because the painter would otherwise stay active on the image
        // while it is being saved.
        painter.end();
        const QString name =
            QStringLiteral("hardware-%1-%2.png").arg(rawValue(module), rawValue(appearance));
        EXPECT_TRUE(sheet.save(QDir(sheetFolder()).filePath(name)));
    }
}

// The last argument turns each module into a test name suffix. GoogleTest needs these to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Modules, HardwarePanelSheet,
                         ::testing::Values(ModuleID::cpu, ModuleID::gpu, ModuleID::mem, ModuleID::dsk, ModuleID::net),
                         [](const auto& info) { return rawValue(info.param).toStdString(); });

// The fan speed and GPU temperature panels show the sensors panel, power draw the battery panel
// and disk activity the disk panel, each under its own name; none shows the CPU's figures.
TEST(HardwarePanelSheetBorrowed, EachShowsTheReadingItNamesUnderItsOwnTitle) {
    // This test stands outside the parameterised class, so that class's suite setup does not
    // register the fonts for it.
    registerBundledFonts();
    // Each pair holds the module that is opened, then the module whose reading it must show.
    const std::vector<std::pair<ModuleID, ModuleID>> modules{{ModuleID::fan, ModuleID::sen},
                                                             {ModuleID::gpuTemp, ModuleID::sen},
                                                             {ModuleID::power, ModuleID::bat},
                                                             {ModuleID::diskIO, ModuleID::dsk}};
    PanelFixture fixture(Machine::laptop);
    const ViewEnvironment environment{fixture.state.theme(), Fonts{fixture.state.skin()}};
    // Serves as the counterexample: no borrowed panel may show this headline. The laptop fixture
    // must therefore keep its CPU figure different from the sensors, battery and disk headlines.
    const MetricSpec cpu = metricSpecFor(ModuleID::cpu, fixture.store, fixture.state, environment);
    std::vector<Shot> shots;
    int height = 0;
    for (const auto& [module, reading] : modules) {
        SCOPED_TRACE(rawValue(module).toStdString());
        shots.push_back(renderModule(module, fixture, PanelLayout::classic, Appearance::dark));
        height = std::max(height, shots.back().image.height());
        MetricPanel* panel = shots.back().panel();
        // The expected texts come from the builder of the reading, while the title is checked
        // against the opened module's own name.
        const MetricSpec shown = metricSpecFor(reading, fixture.store, fixture.state, environment);
        EXPECT_EQ(panel->titleRow()->accessibleName(), meta(module).name);
        // Stops the test before the null pointer is used below; the sheet is then not written
        // either.
        ASSERT_NE(panel->readout(), nullptr);
        EXPECT_EQ(panel->readout()->figure()->text(), shown.big);
        EXPECT_NE(panel->readout()->figure()->text(), cpu.big);
        ASSERT_NE(panel->rowList(), nullptr);
        ASSERT_FALSE(shown.rows.empty());
        EXPECT_EQ(panel->rowList()->rows().front()->label(), shown.rows.front().label);
        // Must hold in both directions: a charge gauge for power, which shows the battery, and
        // none for the other three.
        EXPECT_EQ(panel->chargeGauge() != nullptr, reading == ModuleID::bat);
        EXPECT_EQ(panel->coresSection(), nullptr);
        expectRowsFit(shots.back(), rawValue(module).toStdString().c_str());
        expectTitleNameDrawn(shots.back(), fixture.state.theme().text, rawValue(module).toStdString().c_str());
    }
    // One row of four panels, as many as there are pairs above, and as high as the tallest.
    // Shorter panels are aligned at the top.
    QImage sheet(QSize(4 * panelWidth + 5 * gap, height + 2 * gap), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x30, 0x34, 0x3c));
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        painter.drawImage(QPoint(gap + static_cast<int>(i) * (panelWidth + gap), gap), shots[i].image);
    }
    painter.end();
    EXPECT_TRUE(sheet.save(QDir(sheetFolder()).filePath(QStringLiteral("hardware-borrowed-dark.png"))));
}
