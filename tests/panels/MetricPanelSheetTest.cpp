// The metric panel frame in its three layouts, dark and light, rendered offscreen into contact
// sheets (panels-sheets/ in the build tree) with pixel probes, and the scrub readout following
// the hovered sample.
#include "MetricFixture.h"
#include "PanelSheetSupport.h"
#include "theme/RenderSupport.h"

#include "panels/DetailRow.h"
#include "panels/MetricPanel.h"
#include "panels/MetricPanelParts.h"
#include "panels/PanelHost.h"
#include "panels/PanelViewport.h"
#include "panels/ScrubChart.h"
#include "panels/ScrubGeometry.h"
#include "panels/VTick.h"
#include "theme/Chrome.h"
#include "theme/FontRegistration.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrevane;
using panelsheets::panelWidth;
using panelsheets::sheetFolder;

namespace {

ViewEnvironment environmentFor(AppState& state) {
    ViewEnvironment env;
    env.theme = state.theme();
    env.fonts = Fonts{state.skin()};
    return env;
}

struct Rendered {
    QImage image;
    std::unique_ptr<PanelViewport> viewport;
    PanelHost* host = nullptr;
    MetricPanel* panel() const { return static_cast<MetricPanel*>(host->moduleView()); }
};

// `fill` painted over one pixel of `backdrop`.
QColor fillOverBackdrop(const QColor& backdrop, const QColor& fill) {
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(backdrop);
    QPainter painter(&pixel);
    painter.fillRect(QRect(0, 0, 1, 1), fill);
    painter.end();
    return pixel.pixelColor(0, 0);
}

Rendered renderPanel(MetricStore& store, AppState& state, PanelLayout layout, int extraHeight = 0) {
    state.modifyPrefs([layout](Prefs& prefs) { prefs.panelLayout = layout; });
    state.setActive(ModuleID::cpu);
    const ViewEnvironment env = environmentFor(state);
    Rendered out;
    out.host = new PanelHost(ModuleID::cpu, store, state, env, PanelCallbacks{}, &panelfixture::spec);
    out.viewport = std::make_unique<PanelViewport>(out.host, env, true, ViewportCallbacks{});
    const int height = out.host->heightForWidth(panelWidth) + 26 + extraHeight;
    out.image = themetest::render(*out.viewport, QSize(panelWidth, height), chromeBackground(env.theme));
    return out;
}

class MetricPanelSheet : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerBundledFonts(); }
    void SetUp() override { panelfixture::fillStore(store); }
    MetricStore store;
    AppState state{false};
};

} // namespace

TEST_F(MetricPanelSheet, ThreeLayoutsDarkAndLight) {
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        state.setAppearance(appearance);
        std::vector<Rendered> shots;
        for (const PanelLayout layout : allPanelLayouts) {
            shots.push_back(renderPanel(store, state, layout));
        }
        int sheetHeight = 0;
        for (const auto& shot : shots) {
            sheetHeight = std::max(sheetHeight, shot.image.height());
        }
        QImage sheet(QSize(3 * panelWidth + 4 * 16, sheetHeight + 32), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(appearance == Appearance::light ? QColor(0xc8, 0xcc, 0xd4) : QColor(0x30, 0x34, 0x3c));
        QPainter painter(&sheet);
        for (std::size_t i = 0; i < shots.size(); ++i) {
            painter.drawImage(QPoint(16 + static_cast<int>(i) * (panelWidth + 16), 16), shots[i].image);
        }
        painter.end();
        const QString name = QStringLiteral("metric-panel-%1.png").arg(rawValue(appearance));
        EXPECT_TRUE(sheet.save(QDir(sheetFolder()).filePath(name)));

        const Theme theme = state.theme();
        // Classic: readout, legend (two series), chart on its tile, rows, footnote.
        const Rendered& classic = shots[0];
        MetricPanel* panel = classic.panel();
        ASSERT_NE(panel->readout(), nullptr);
        ASSERT_NE(panel->legendRow(), nullptr);
        ASSERT_NE(panel->scrubChart(), nullptr);
        ASSERT_NE(panel->rowList(), nullptr);
        EXPECT_EQ(panel->rowList()->rows().size(), 5u);
        // The chart stands on a tile: the tile colour laid over the panel beside it.
        const QPoint chartBox = panel->scrubChart()->parentWidget()->mapTo(classic.viewport.get(), QPoint(2, 40));
        const QPoint beside = chartBox - QPoint(6, 0);
        EXPECT_TRUE(themetest::near(classic.image.pixelColor(chartBox),
                                    fillOverBackdrop(classic.image.pixelColor(beside), theme.tile), 3))
            << classic.image.pixelColor(chartBox).name().toStdString();
        EXPECT_NE(classic.image.pixelColor(chartBox), classic.image.pixelColor(beside));
        // The newest-sample dot sits at the right end of the plot (3 short of the chart's edge),
        // at the newest value's height between the 2-pixel insets, in the accent colour.
        ScrubChart* chart = panel->scrubChart();
        const double newest = chart->data().primary.back();
        const QPointF end(chart->width() - 3, chart->height() - 2 - (chart->height() - 4) * newest / 100);
        const QPoint dot = chart->mapTo(classic.viewport.get(), end.toPoint());
        EXPECT_TRUE(themetest::near(classic.image.pixelColor(dot), theme.accent, 40))
            << classic.image.pixelColor(dot).name().toStdString();
        // Rows with a meter have one, rows without have none; every value is drawn in its column.
        const auto& rows = panel->rowList()->rows();
        EXPECT_FALSE(rows[0]->hasMeter());
        EXPECT_TRUE(rows[1]->hasMeter());
        panelsheets::expectRowsDrawnInTheirColumns(*panel);

        // Tiles: four cells, the fourth empty; the sparkline on its tile; no rows, no readout.
        MetricPanel* tiles = shots[1].panel();
        ASSERT_NE(tiles->tileGrid(), nullptr);
        EXPECT_EQ(tiles->tileGrid()->shownTiles(), 3);
        EXPECT_EQ(tiles->readout(), nullptr);
        EXPECT_EQ(tiles->rowList(), nullptr);

        // Hero: the big figure in its larger size and the mini chart on a tile at the right.
        MetricPanel* hero = shots[2].panel();
        ASSERT_NE(hero->readout(), nullptr);
        EXPECT_GT(hero->readout()->figure()->height(), panel->readout()->figure()->height());
        // The mini chart's tile at the readout's bottom right corner, not beside it.
        const QPoint mini = hero->readout()->mapTo(shots[2].viewport.get(),
                                                   QPoint(hero->readout()->width() - 100, hero->readout()->height() - 3));
        const QPoint besideMini = mini - QPoint(8, 0);
        EXPECT_TRUE(themetest::near(shots[2].image.pixelColor(mini),
                                    fillOverBackdrop(shots[2].image.pixelColor(besideMini), theme.tile), 3))
            << shots[2].image.pixelColor(mini).name().toStdString();
        EXPECT_NE(shots[2].image.pixelColor(mini), shots[2].image.pixelColor(besideMini));
        EXPECT_EQ(hero->scrubChart(), nullptr);
    }
}

TEST_F(MetricPanelSheet, ScrubReadoutFollowsTheHoveredSample) {
    state.setAppearance(Appearance::dark);
    Rendered shot = renderPanel(store, state, PanelLayout::classic);
    ScrubChart* chart = shot.panel()->scrubChart();
    ASSERT_NE(chart, nullptr);
    const auto& primary = chart->data().primary;
    const auto& secondary = chart->data().secondary;
    const int n = static_cast<int>(primary.size());
    ASSERT_EQ(n, 60);
    const double p = scrubPlotWidth(chart->width());

    const Theme theme = state.theme();
    for (const int index : {n - 1, n - 13, 5}) {
        SCOPED_TRACE(index);
        const double x = scrubSampleX(index, n, p, 60);
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 30), chart->mapToGlobal(QPointF(x, 30)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &move);
        ASSERT_EQ(chart->scrubIndex(), index);
        const auto readout = chart->readout();
        ASSERT_TRUE(readout.has_value());
        EXPECT_EQ(readout->first, percentText(primary[static_cast<std::size_t>(index)]) + QStringLiteral(" · ") +
                                      efficiencyPercentText(secondary[static_cast<std::size_t>(index)]));
        EXPECT_EQ(readout->second, index == n - 1 ? QStringLiteral("now")
                                                  : QStringLiteral("\u2212%1s").arg(n - 1 - index));
        // The cursor is drawn at the sample: a light line over the dark plot at mid height.
        const QImage image = themetest::render(*chart, chart->size(), theme.tile);
        const QColor cursor = image.pixelColor(static_cast<int>(std::floor(x)), chart->height() - 3);
        const QColor plain = themetest::render(*chart, chart->size(), theme.tile)
                                 .pixelColor(static_cast<int>(std::floor(x)) + 9, chart->height() - 3);
        EXPECT_GT(cursor.lightness(), plain.lightness());
        if (index == n - 13) {
            EXPECT_TRUE(image.save(QDir(sheetFolder()).filePath(QStringLiteral("scrub-chart-dark.png"))));
        }
    }
    // Leaving the chart ends the scrub.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(chart, &leave);
    EXPECT_EQ(chart->scrubIndex(), std::nullopt);
}

TEST_F(MetricPanelSheet, UnavailableReadingShowsTheMessageThenTheRows) {
    CPUSnapshot cpu = store.cpu();
    cpu.usageAvailable = false;
    store.setCpu(cpu);
    Rendered shot = renderPanel(store, state, PanelLayout::classic);
    MetricPanel* panel = shot.panel();
    ASSERT_NE(panel->unavailableLabel(), nullptr);
    EXPECT_EQ(panel->unavailableLabel()->text(), QStringLiteral("This reading is currently unavailable."));
    EXPECT_EQ(panel->scrubChart(), nullptr);
    ASSERT_NE(panel->rowList(), nullptr);
    EXPECT_EQ(panel->rowList()->rows().size(), 5u);
    // A new reading brings the layout back.
    cpu.usageAvailable = true;
    store.setCpu(cpu);
    panel->refresh();
    EXPECT_EQ(panel->unavailableLabel(), nullptr);
    EXPECT_NE(panel->scrubChart(), nullptr);
}

TEST_F(MetricPanelSheet, NonFiniteSampleReadsADashWithoutMarker) {
    state.setAppearance(Appearance::dark);
    ViewEnvironment env = environmentFor(state);
    ScrubChart chart(env);
    chart.resize(303, 72);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    chart.setData({{20, nan, 60}, 100, 0, 1, {}, 0, false, &percentText, &percentText, 0});
    chart.hoverAt(150); // the middle sample
    ASSERT_EQ(chart.scrubIndex(), 1);
    EXPECT_EQ(chart.readout()->first, QStringLiteral("—"));
    EXPECT_EQ(chart.readout()->second, QStringLiteral("\u22121s"));
    const QImage image = themetest::render(chart, chart.size(), env.theme.tile);
    // No accent marker anywhere along the cursor.
    for (int y = 20; y < 72; ++y) {
        EXPECT_FALSE(themetest::near(image.pixelColor(150, y), env.theme.accent, 30)) << y;
    }
}
