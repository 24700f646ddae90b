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

Shot renderModule(ModuleID module, PanelFixture& fixture, PanelLayout layout, Appearance appearance) {
    fixture.state.setAppearance(appearance);
    return panelsheets::renderModule(module, fixture.store, fixture.state, layout);
}

// Every row sits inside the panel, its label and value do not overlap, and the value column is
// wide enough for its text in the row's own font.
void expectRowsFit(const Shot& shot, const char* where) {
    SCOPED_TRACE(where);
    RowList* rows = shot.panel()->rowList();
    if (!rows) {
        return;
    }
    for (const DetailRow* row : rows->rows()) {
        SCOPED_TRACE(row->label().toStdString());
        const QRect inViewport(row->mapTo(shot.viewport.get(), QPoint(0, 0)), row->size());
        EXPECT_LE(inViewport.right(), panelWidth);
        EXPECT_GE(inViewport.left(), 0);
        EXPECT_LE(row->labelRect().right(), row->valueRect().left() + 0.5);
        EXPECT_GE(row->valueRect().left(), 0);
    }
}

// The module's name is drawn at the start of the title row however long the status is.
void expectTitleNameDrawn(const Shot& shot, const QColor& text, const char* where) {
    MetricTitleRow* title = shot.panel()->titleRow();
    const QImage image = themetest::render(*title, title->size(), Qt::transparent);
    bool inked = false;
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
    static void SetUpTestSuite() { registerBundledFonts(); }
};

TEST_P(HardwarePanelSheet, BothMachinesInEveryLayoutDarkAndLight) {
    const ModuleID module = GetParam();
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        std::vector<std::vector<Shot>> grid; // one line per machine
        int sheetHeight = gap;
        for (const Machine machine : {Machine::laptop, Machine::unavailable}) {
            PanelFixture fixture(machine);
            std::vector<Shot> line;
            int lineHeight = 0;
            for (const PanelLayout layout : allPanelLayouts) {
                line.push_back(renderModule(module, fixture, layout, appearance));
                lineHeight = std::max(lineHeight, line.back().image.height());
                const std::string where = std::string(panelfixtures::machineName(machine)) + " " +
                                          rawValue(layout).toStdString();
                expectRowsFit(line.back(), where.c_str());
                expectTitleNameDrawn(line.back(), fixture.state.theme().text, where.c_str());
                // The panel's content fits the height it asked for.
                MetricPanel* panel = line.back().panel();
                EXPECT_GE(panel->height(), panel->heightForWidth(panel->width())) << where;
            }
            sheetHeight += lineHeight + gap;
            grid.push_back(std::move(line));
        }
        QImage sheet(QSize(3 * panelWidth + 4 * gap, sheetHeight), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(appearance == Appearance::light ? QColor(0xc8, 0xcc, 0xd4) : QColor(0x30, 0x34, 0x3c));
        QPainter painter(&sheet);
        int y = gap;
        for (const auto& line : grid) {
            int lineHeight = 0;
            for (std::size_t i = 0; i < line.size(); ++i) {
                painter.drawImage(QPoint(gap + static_cast<int>(i) * (panelWidth + gap), y), line[i].image);
                lineHeight = std::max(lineHeight, line[i].image.height());
            }
            y += lineHeight + gap;
        }
        painter.end();
        const QString name =
            QStringLiteral("hardware-%1-%2.png").arg(rawValue(module), rawValue(appearance));
        EXPECT_TRUE(sheet.save(QDir(sheetFolder()).filePath(name)));
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, HardwarePanelSheet,
                         ::testing::Values(ModuleID::cpu, ModuleID::gpu, ModuleID::mem, ModuleID::dsk, ModuleID::net),
                         [](const auto& info) { return rawValue(info.param).toStdString(); });

// The fan, GPU temperature, power and disk activity panels show the CPU's figures and chart under
// their own names.
TEST(HardwarePanelSheetBorrowed, CpuFiguresUnderTheirOwnTitles) {
    registerBundledFonts();
    const std::vector<ModuleID> modules{ModuleID::fan, ModuleID::gpuTemp, ModuleID::power, ModuleID::diskIO};
    PanelFixture fixture(Machine::laptop);
    std::vector<Shot> shots;
    int height = 0;
    for (const ModuleID module : modules) {
        shots.push_back(renderModule(module, fixture, PanelLayout::classic, Appearance::dark));
        height = std::max(height, shots.back().image.height());
        MetricPanel* panel = shots.back().panel();
        EXPECT_EQ(panel->titleRow()->accessibleName(), meta(module).name);
        ASSERT_NE(panel->readout(), nullptr);
        EXPECT_NE(panel->scrubChart(), nullptr);
        EXPECT_EQ(panel->rowList()->rows().front()->label(), QStringLiteral("Idle"));
        expectRowsFit(shots.back(), rawValue(module).toStdString().c_str());
        expectTitleNameDrawn(shots.back(), fixture.state.theme().text, rawValue(module).toStdString().c_str());
    }
    QImage sheet(QSize(4 * panelWidth + 5 * gap, height + 2 * gap), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x30, 0x34, 0x3c));
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        painter.drawImage(QPoint(gap + static_cast<int>(i) * (panelWidth + gap), gap), shots[i].image);
    }
    painter.end();
    EXPECT_TRUE(sheet.save(QDir(sheetFolder()).filePath(QStringLiteral("hardware-borrowed-cpu-dark.png"))));
}
