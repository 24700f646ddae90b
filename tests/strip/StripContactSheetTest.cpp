// Contact sheets of every strip item in every display mode and chart style, dark and light, at
// scale 1 and 2 (PNG files in the build tree, for a person to look at), and pixel probes of the
// charts that would catch real faults.
#include "StripScenes.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "strip/MenuBarItemPreview.h"
#include "strip/MenuBarStrip.h"
#include "strip/StripChartPainter.h"
#include "strip/StripLayout.h"
#include "strip/StripWidth.h"
#include "theme/FontRegistration.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

// Folder beside the test binary. mkpath also succeeds when the folder already exists, so repeated
// runs write into the same place; if it cannot be made, the failure shows at the save assertion in
// RendersEverySheet.
QString sheetFolder() {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("strip-sheets"));
    return dir.filePath(QStringLiteral("strip-sheets"));
}

// The result sets how wide a module's row gets, because cellsOf repeats these styles for two
// display modes: the CPU has 1 + 2 × 3 = 7 cells, another module with display modes 1 + 2 × 2 = 5.
std::vector<MenuBarChartStyle> stylesOf(ModuleID module) {
    if (module == ModuleID::cpu) {
        return {MenuBarChartStyle::line, MenuBarChartStyle::bars, MenuBarChartStyle::cores};
    }
    return {MenuBarChartStyle::line, MenuBarChartStyle::bars};
}

// An empty field is passed to the preview as std::nullopt. Both are empty for a module without
// display modes, and the style alone is empty for plain numbers, which have no chart to style.
struct Cell {
    std::optional<MenuBarDisplayMode> mode;
    std::optional<MenuBarChartStyle> style;
};

// The order of the cells is their order from left to right in the sheet, so the same column shows
// the same mode and style for modules with the same list of styles.
std::vector<Cell> cellsOf(ModuleID module) {
    if (!offersDisplayModes(module)) {
        return {Cell{}};
    }
    std::vector<Cell> cells{{MenuBarDisplayMode::numbers, std::nullopt}};
    for (const MenuBarDisplayMode mode : {MenuBarDisplayMode::numbersAndChart, MenuBarDisplayMode::chart}) {
        for (const MenuBarChartStyle style : stylesOf(module)) {
            cells.push_back({mode, style});
        }
    }
    return cells;
}

// Both colours are opaque. The pixel probes measure against this colour as well, so a change here
// moves the reference for the frame and placeholder checks, not just the look of the sheets.
QColor backdrop(bool dark) { return dark ? QColor(0x1c, 0x1c, 0x21) : QColor(0xf2, 0xf2, 0xf5); }

// The pen and font stay set on the shared painter afterwards. The font size is in the painter's
// logical units, so at scale 2 the text is 20 device pixels high.
void label(QPainter& painter, const QRectF& rect, const QString& text, bool dark) {
    painter.setPen(dark ? QColor(200, 200, 210) : QColor(60, 60, 70));
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, text);
}

// One sheet: every module and cell, a row of states, and the whole strip.
QImage renderSheet(bool dark, double scale) {
    // A fixed instant instead of the current time, so that whatever the store derives from it is
    // the same on each run.
    MetricStore store(Date::fromUnix(1765700000), nullptr);
    AppState state(false);
    state.setAppearance(dark ? Appearance::dark : Appearance::light);
    state.setSkin(Skin::native);
    striptest::showEverything(state);
    striptest::fillStore(store);

    constexpr double labelWidth = 70;
    constexpr double cellWidth = 84;
    constexpr double rowHeight = 28;
    const double width = 1240;
    const int moduleRows = static_cast<int>(allModuleIDs().size());
    // Eight state rows follow the modules, so the ten extra rows leave two spare. With the 4 above
    // the first row and the 8 before the strip taken from the 40, the strip has 2 × 28 + 28 = 84
    // points of height. A further state row costs it 28.
    const double height = rowHeight * (moduleRows + 10) + 40;
    // The size is in device pixels (2480 wide at scale 2). The ratio is set before the painter
    // opens, so everything below can be placed in points at either scale.
    QImage image(QSize(static_cast<int>(width * scale), static_cast<int>(height * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(backdrop(dark));
    QPainter painter(&image);
    // Painted over the opaque backdrop, so a translucent bar colour still ends up as opaque
    // pixels.
    painter.fillRect(QRectF(0, 0, width, height), state.theme().barBg);

    double y = 4;
    for (const ModuleID module : allModuleIDs()) {
        label(painter, QRectF(6, y, labelWidth, rowHeight), rawValue(module), dark);
        double x = labelWidth;
        for (const Cell& cell : cellsOf(module)) {
            MenuBarItemPreview::paint(painter, QRectF(x, y, cellWidth, rowHeight), module, store, state, cell.mode,
                                      cell.style, true);
            x += cellWidth;
        }
        y += rowHeight;
    }

    // States: loading, unavailable, stale, warning and critical, the battery on its adapter, the
    // expressive skin.
    const auto stateRow = [&](const QString& name, const std::function<void(MetricStore&, AppState&)>& setup,
                              std::vector<ModuleID> modules) {
        // Each row gets its own store and state, so one row's changes cannot leak into the next.
        // The setup runs after fillStore and therefore overrides the filled values; running it
        // earlier would let the filling overwrite them.
        MetricStore s(Date::fromUnix(1765700000), nullptr);
        AppState a(false);
        a.setAppearance(dark ? Appearance::dark : Appearance::light);
        striptest::fillStore(s);
        setup(s, a);
        label(painter, QRectF(6, y, labelWidth, rowHeight), name, dark);
        double x = labelWidth;
        for (const ModuleID module : modules) {
            for (const MenuBarDisplayMode mode : allMenuBarDisplayModes) {
                MenuBarItemPreview::paint(painter, QRectF(x, y, cellWidth, rowHeight), module, s, a, mode,
                                          std::nullopt, true);
                x += cellWidth;
            }
        }
        y += rowHeight;
    };
    // The two modules get there differently: the CPU through its priming flag, the network by
    // emptying its download series.
    stateRow("loading", [](MetricStore& s, AppState&) {
        CPUSnapshot c = s.cpu();
        c.priming = true;
        s.setCpu(c);
        s.resetSeries(HistoryKey::dn);
    }, {ModuleID::cpu, ModuleID::net});
    // The CPU falls back to a default snapshot, while the network keeps a snapshot whose upload
    // rate is not a number.
    stateRow("unavailable", [](MetricStore& s, AppState&) {
        s.setCpu(CPUSnapshot{});
        NetSnapshot n;
        n.upKBs = std::numeric_limits<double>::quiet_NaN();
        s.setNet(n);
    }, {ModuleID::cpu, ModuleID::net});
    // The filled snapshot is changed and written back, so its other figures stay. The setup leaves
    // the CPU alone, so the row also shows an ordinary item for comparison.
    stateRow("stale", [](MetricStore& s, AppState&) {
        CodexSnapshot c = s.codex();
        c.hasWeeklyLimit = false;
        c.sessionPct = 72;
        c.stale = true;
        s.setCodex(c);
    }, {ModuleID::cx, ModuleID::cpu});
    // The series is changed along with the snapshot, because a recent mean covers the last five
    // samples: five pushes of 80 push out what fillStore left there.
    stateRow("warning", [](MetricStore& s, AppState&) {
        for (int i = 0; i < 5; ++i) {
            s.push(HistoryKey::cpu, 80);
        }
        CPUSnapshot c = s.cpu();
        c.total = 80;
        s.setCpu(c);
        DiskSnapshot d = s.disk();
        d.usedPct = 88;
        s.setDisk(d);
    }, {ModuleID::cpu, ModuleID::dsk});
    // Severity comes from opposite ends here: a high load for the CPU, a low charge for the
    // battery.
    stateRow("critical", [](MetricStore& s, AppState&) {
        for (int i = 0; i < 5; ++i) {
            s.push(HistoryKey::cpu, 97);
        }
        CPUSnapshot c = s.cpu();
        c.total = 97;
        s.setCpu(c);
        BatterySnapshot b = s.battery();
        b.chargePct = 8;
        s.setBattery(b);
    }, {ModuleID::cpu, ModuleID::bat});
    // The flags have to agree with each other and with the positive wattage. The filled drain is
    // replaced by an empty one, so that no discharge figures remain beside a charging battery.
    stateRow("adapter", [](MetricStore& s, AppState&) {
        BatterySnapshot b = s.battery();
        b.discharging = false;
        b.isOnBatteryPower = false;
        b.isCharging = true;
        b.batteryWatts = 30;
        s.setBattery(b);
        s.setBatteryDrain(BatteryDrain{});
    }, {ModuleID::bat});
    stateRow("two lines", [](MetricStore&, AppState& a) {
        a.setReadout(MenuBarReadout::batteryChargeWatts, ModuleID::bat);
        a.modifyPrefs([](Prefs& p) {
            p.clockLayout = ClockLayout::stacked;
            p.compactMenuBar = true;
        });
    }, {ModuleID::bat, ModuleID::clk, ModuleID::cpu});
    stateRow("expressive", [](MetricStore&, AppState& a) { a.setSkin(Skin::expressive); },
             {ModuleID::cpu, ModuleID::net, ModuleID::sen});

    // The whole strip, with the CPU panel open.
    state.setActive(ModuleID::cpu);
    // Declared before the strip that receives its address, so it is destroyed after the strip.
    StripLayout layout;
    MenuBarStrip strip(store, state, &layout, {});
    // Fixed settings keep the picture independent of the desktop the test runs on, with motion
    // reduced for a still image.
    strip.setDesktopSettings(DesktopSettings{.appearance = Appearance::dark, .increaseContrast = false,
                                             .reduceMotion = true, .reduceTransparency = false,
                                             .screenReader = false});
    // The strip is never shown and has no parent layout to size it, and render draws a widget at
    // its current size, so it has to be resized by hand.
    strip.resize(strip.sizeHint());
    y += 8;
    painter.save();
    painter.translate(4, y);
    // Without DrawWindowBackground the widget's own background is left out, and the bar colour
    // painted above stays visible behind the items.
    strip.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.restore();
    // Painting has to be finished before the image is handed back, as the painter still refers to
    // it.
    painter.end();
    return image;
}

// A chart canvas drawn alone at a scale, on an opaque backdrop.
QImage chart(double width, double scale, const std::function<void(QPainter&, const StripCanvas&)>& draw,
             bool dark = true) {
    QImage image(QSize(static_cast<int>(width * scale), static_cast<int>(18 * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(backdrop(dark));
    QPainter painter(&image);
    // The canvas gets the same width, height and scale as the image. With a different scale, edges
    // snapped to the display scale would miss the device pixels that the probes read.
    draw(painter, StripCanvas{width, 18, scale, dark});
    painter.end();
    return image;
}

// Takes points and cuts down to the device pixel containing them: x = 34.75 reads column 34 at
// scale 1 and column 69 at scale 2. Quarter-point offsets thus stay inside the intended column at
// both scales.
QColor at(const QImage& image, double x, double y) {
    const double s = image.devicePixelRatio();
    return image.pixelColor(static_cast<int>(x * s), static_cast<int>(y * s));
}

// Compares channel by channel and ignores alpha, which suits the opaque images used here.
bool near(const QColor& a, const QColor& b, int tolerance = 10) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Despite the name, the ink also holds pure green. Probes near an edge may therefore meet either
// colour, while the bar probes look for the red.
const StripInk red{QColor(255, 0, 0), QColor(0, 255, 0), std::nullopt};

} // namespace

// Writes four files, strip-dark-1x.png to strip-light-2x.png. The fonts are registered first
// because the sheets contain text. Only the saving is asserted; the pictures are judged by eye.
TEST(StripContactSheet, RendersEverySheet) {
    registerBundledFonts();
    for (const bool dark : {true, false}) {
        for (const double scale : {1.0, 2.0}) {
            const QImage sheet = renderSheet(dark, scale);
            const QString name = QStringLiteral("strip-%1-%2x.png").arg(dark ? "dark" : "light").arg(scale);
            ASSERT_TRUE(sheet.save(QDir(sheetFolder()).filePath(name))) << name.toStdString();
        }
    }
}

TEST(StripContactSheet, NewestSampleTouchesTheRightEdge) {
    for (const double scale : {1.0, 2.0}) {
        // Fifty samples are more than the 34 columns of a 36 pt chart, so older columns reach
        // across the plot and the probe at x = 32.25 meets a real zero sample.
        std::vector<double> samples(50, 0.0);
        samples.back() = 100;
        const QImage image = chart(36, scale, [&](QPainter& p, const StripCanvas& c) {
            paintStripGraph(p, c, samples, {}, red, StripRange{0, 100});
        });
        // The plot ends at x = 35: the newest column is 34…35 and reaches the top of the plot (its
        // step line joins the older column at x = 34, so the ink is red or green).
        const auto ink = [](const QColor& c) { return c.red() > 150 || c.green() > 150; };
        EXPECT_TRUE(ink(at(image, 34.75, 9))) << scale;
        EXPECT_TRUE(ink(at(image, 34.75, 4))) << scale;
        // The older columns stay at the one-point floor.
        EXPECT_FALSE(ink(at(image, 32.25, 9))) << scale;
        EXPECT_TRUE(ink(at(image, 32.25, 16.25))) << scale;
    }
}

TEST(StripContactSheet, EmptyChartDrawsFrameAndGridOnlyWhileUnavailableDrawsThePlaceholder) {
    const double scale = 2;
    const QImage empty = chart(36, scale, [&](QPainter& p, const StripCanvas& c) {
        paintStripGraph(p, c, {}, {}, red, StripRange{0, 100});
    });
    // Frame fill inside, a grid dot at (2, 5) brighter than the fill beside it, nothing red.
    const QColor fill = at(empty, 3.25, 7);
    EXPECT_GT(at(empty, 2.1, 5.1).lightness(), fill.lightness());
    // Red less blue separates the ink from the greyish fill and dots, whose channels lie close
    // together. ASSERT stops at the first bad pixel instead of reporting up to 32 × 14 = 448 of
    // them.
    for (int x = 2; x < 34; ++x) {
        for (int y = 2; y < 16; ++y) {
            ASSERT_LT(at(empty, x + 0.25, y + 0.25).red() - at(empty, x + 0.25, y + 0.25).blue(), 20);
        }
    }
    // The frame darkens the backdrop; the placeholder draws no frame at all.
    EXPECT_LT(fill.lightness(), backdrop(true).lightness());
    QImage placeholder(QSize(72, 36), QImage::Format_ARGB32_Premultiplied);
    placeholder.setDevicePixelRatio(scale);
    placeholder.fill(backdrop(true));
    {
        // The block ends the painter before the pixels are read.
        QPainter p(&placeholder);
        paintStripChartPlaceholder(p, QRectF(0, 5, 36, 8), QColor(255, 255, 255));
    }
    // Both probes lie outside the placeholder's rectangle (y 5…13) but where a chart's frame would
    // have changed the backdrop.
    EXPECT_TRUE(near(at(placeholder, 2, 2), backdrop(true), 2));
    EXPECT_TRUE(near(at(placeholder, 2, 16), backdrop(true), 2));
    int bright = 0;
    // These are device pixels: rows 10…25 are the rectangle's 5…13 points at scale 2.
    for (int x = 0; x < 72; ++x) {
        for (int y = 10; y < 26; ++y) {
            bright += placeholder.pixelColor(x, y).lightness() > 150 ? 1 : 0;
        }
    }
    EXPECT_GT(bright, 20);
}

TEST(StripContactSheet, MirroredChartHasItsMidlineAndMirrorsTheSeries) {
    for (const double scale : {1.0, 2.0}) {
        const QImage empty = chart(36, scale, [&](QPainter& p, const StripCanvas& c) {
            paintStripMirroredGraph(p, c, {}, {}, red, red, false);
        });
        // mid = snapped 9: the midline covers 8.5…9.5.
        EXPECT_GT(at(empty, 18, 9).lightness(), at(empty, 18, 6).lightness()) << scale;
        const StripInk blue{QColor(0, 0, 255), QColor(0, 0, 255), std::nullopt};
        const QImage full = chart(36, scale, [&](QPainter& p, const StripCanvas& c) {
            // For a peak of 100 the geometry tests give a shared scale of 105, so the download of
            // 50 fills about 48 % of the lower half: y = 11 is inside it and y = 15.5 beyond its
            // end.
            paintStripMirroredGraph(p, c, std::vector<double>(40, 100.0), std::vector<double>(40, 50.0), red, blue,
                                    false);
        });
        // Upload rises above the midline, download hangs below it, newest at the right edge.
        EXPECT_GT(at(full, 34.5, 4).red(), 150) << scale;
        EXPECT_GT(at(full, 34.5, 11).blue(), 150) << scale;
        EXPECT_LT(at(full, 34.5, 15.5).blue(), 100) << scale; // half of the scale reaches only part way down
    }
}

TEST(StripContactSheet, FullBarFillsItsSlot) {
    const double scale = 2;
    const QImage image = chart(36, scale, [&](QPainter& p, const StripCanvas& c) {
        // Thirty samples in buckets of five give exactly the six bars of a 36 pt chart, each with
        // a mean of 100.
        paintStripBarHistory(p, c, std::vector<double>(30, 100.0), {}, red, StripRange{0, 100}, 5, false);
    });
    // B spans y 2.5…15.5; the newest bar (x 29…32) is red from top to bottom.
    EXPECT_TRUE(near(at(image, 30.5, 3), QColor(255, 0, 0), 40));
    EXPECT_TRUE(near(at(image, 30.5, 15), QColor(255, 0, 0), 40));
    EXPECT_FALSE(near(at(image, 30.5, 2), QColor(255, 0, 0), 40));
    // The level gauge at 100 % fills its track.
    const QImage level = chart(48, scale, [&](QPainter& p, const StripCanvas& c) {
        // The level is a fraction from 0 to 1, not a percentage. The probes below sit near both
        // ends of the track, so a partly filled one fails.
        paintStripLevelScreen(p, c, 1.0, red);
    });
    EXPECT_GT(at(level, 44, 8).red(), 150);
    EXPECT_GT(at(level, 4, 8).red(), 150);
}
