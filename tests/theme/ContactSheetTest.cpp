// Renders every shared view into one sheet per skin and appearance (PNG files in the build tree),
// for a person to look at, and probes a few pixels of the sheet.
#include "RenderSupport.h"

#include "theme/Chrome.h"
#include "theme/EqualCardGrid.h"
#include "theme/FontRegistration.h"
#include "theme/Glyphs.h"
#include "theme/MeterBar.h"
#include "theme/SegmentedControl.h"
#include "theme/Sparkline.h"
#include "theme/Chip.h"
#include "theme/Dot.h"
#include "theme/SectionHeader.h"
#include "theme/StatTile.h"
#include "theme/ToggleSwitch.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrevane;

namespace {

// The folder sits beside the test binary. mkpath also succeeds when the folder exists, so later
// runs write into the same place.
QString sheetFolder() {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("theme-sheets"));
    return dir.filePath(QStringLiteral("theme-sheets"));
}

// A sine around 50 with a bump of 10 on every seventh sample. Values stay between 15 and 95,
// inside the 0 to 100 scale the charts below use, so no sample is clamped. Different phases keep
// two overlaid lines apart.
std::vector<double> wave(int n, double phase) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        v.push_back(50 + 35 * std::sin(i * 0.45 + phase) + (i % 7 == 0 ? 10 : 0));
    }
    return v;
}

// Lays the widgets out from left to right at their own height. Adding one to the layout makes
// holder its parent, so callers may pass widgets made without a parent or with another one.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets) {
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget* w : widgets) {
        layout->addWidget(w, 0, Qt::AlignVCenter);
    }
    // Takes up the spare width, so the widgets stay together at the left and are not spread out.
    layout->addStretch(1);
    return holder;
}

// The raw pointers lead to widgets in the tree below chrome and own nothing; they are valid only
// while chrome lives. The test uses them to find the places it probes.
struct Sheet {
    std::unique_ptr<WindowChrome> chrome;
    MeterBar* emptyMeter = nullptr;
    MeterBar* fullMeter = nullptr;
    Sparkline* sparkline = nullptr;
};

// Builds the whole column before handing it to the chrome, and records the three widgets whose
// pixels are checked later. Colours come from the environment's theme, so the same code serves
// every skin and appearance.
Sheet buildSheet(const ViewEnvironment& env) {
    Sheet sheet;
    sheet.chrome = std::make_unique<WindowChrome>(env);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(8);
    const Theme& t = env.theme;

    column->addWidget(new SectionHeader(QStringLiteral("Controls"), 0, env, content));
    auto* segmented = new SegmentedControl({{1, QStringLiteral("Day")}, {2, QStringLiteral("Week")},
                                            {3, QStringLiteral("Month")}},
                                           2, 10, 3, env, content);
    column->addWidget(row(content, {segmented, new ToggleSwitch(true, std::nullopt, QString(), env),
                                    new ToggleSwitch(false, std::nullopt, QString(), env),
                                    new Chip(QStringLiteral("M3 PRO"), env), new Dot(t.accent, 8),
                                    new Dot(t.warn, 8), new Dot(t.bad, 8)}));

    column->addWidget(new SectionHeader(QStringLiteral("Meters"), 6, env, content));
    // NaN stands for a reading that is missing. It equals neither 0 nor 100, so its meter is drawn
    // on the sheet but not kept for a probe.
    const double pcts[] = {0, 37, 100, std::numeric_limits<double>::quiet_NaN()};
    for (double pct : pcts) {
        auto* meter = new MeterBar(6, env, content);
        // Switched off before the percentage is set, so the single image taken later does not
        // depend on how far an animation has got.
        meter->setAnimated(false);
        meter->setColors(t.accent, t.tile);
        meter->setPct(pct);
        column->addWidget(meter);
        if (pct == 0) {
            sheet.emptyMeter = meter;
        } else if (pct == 100) {
            sheet.fullMeter = meter;
        }
    }
    auto* bars = new QWidget(content);
    auto* barRow = new QHBoxLayout(bars);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(3);
    for (double pct : {5.0, 25.0, 50.0, 75.0, 100.0, 60.0, 30.0, 10.0}) {
        auto* bar = new VBar(2, env, bars);
        // Above 70 a bar takes the warning colour: here 75 and 100 do, while 60 and the rest stay
        // in the good one.
        bar->setColors(pct > 70 ? t.warn : t.good, t.tile);
        bar->setPct(pct);
        bar->setFixedSize(8, 36);
        barRow->addWidget(bar);
    }
    barRow->addStretch(1);
    column->addWidget(bars);

    column->addWidget(new SectionHeader(QStringLiteral("Charts"), 6, env, content));
    auto* spark = new Sparkline(content);
    // Forty samples in sixty slots fill only the rightmost 39/59 of the plot, which leaves a gap
    // at the left of the chart.
    SparklineSpec spec{wave(40, 0), SparklineScale{100, 0, 60}, t.accent, 1.5, 0.18, true, 3, t.hair, true};
    spark->setSpec(spec);
    spark->setFixedHeight(40);
    column->addWidget(spark);
    sheet.sparkline = spark;
    auto* overlay = new QWidget(content);
    overlay->setFixedHeight(40);
    auto* overlayLayout = new QStackedLayout(overlay);
    // A stacked layout normally shows only its current widget; StackAll keeps both lines visible
    // on top of each other.
    overlayLayout->setStackingMode(QStackedLayout::StackAll);
    auto* first = new SparklineLine;
    first->setSpec(SparklineLineSpec{wave(30, 1), SparklineScale{100, 0, std::nullopt}, t.acc2, 1.2, 1, 0.12});
    auto* second = new SparklineLine;
    second->setSpec(SparklineLineSpec{wave(30, 2.5), SparklineScale{100, 0, std::nullopt}, t.bad, 1.2, 0.8, 0});
    overlayLayout->addWidget(first);
    overlayLayout->addWidget(second);
    column->addWidget(overlay);

    column->addWidget(new SectionHeader(QStringLiteral("Tiles"), 6, env, content));
    auto* gridHolder = new QWidget(content);
    auto* grid = new EqualCardGrid(3, 6, gridHolder);
    // The four tiles differ in the length of their texts and in whether they have a third one, so
    // cards with unequal content share the grid.
    grid->addWidget(new StatTile(QStringLiteral("Load"), QStringLiteral("42 %"), QStringLiteral("8 cores"), 18, env));
    grid->addWidget(new StatTile(QStringLiteral("Average load over five minutes"), QStringLiteral("1.25"),
                                 std::nullopt, 18, env));
    grid->addWidget(new StatTile(QStringLiteral("Uptime"), QStringLiteral("12 d 4 h 33 min"),
                                 QStringLiteral("since Monday"), 18, env));
    grid->addWidget(new StatTile(QStringLiteral("Memory"), QStringLiteral("11.2 GB"), std::nullopt, 18, env));
    column->addWidget(gridHolder);

    column->addWidget(new SectionHeader(QStringLiteral("Glyphs"), 6, env, content));
    // The battery levels include both an empty one and 150, which lies beyond a full charge.
    column->addWidget(row(content, {new ClaudeGlyph(t.text), new CodexGlyph(t.text), new DashboardGlyph(t.text),
                                    new ThermometerGlyph(t.warn), new BatteryGlyph(0, t.text, 24, 12),
                                    new BatteryGlyph(50, t.text, 24, 12), new BatteryGlyph(150, t.good, 24, 12),
                                    new EQGlyph(t.accent, false, env), new AppGlyph(t.accent, env)}));
    // Absorbs the height left over, so the sections keep their natural heights at the top.
    column->addStretch(1);
    sheet.chrome->setContent(content);
    return sheet;
}

} // namespace

TEST(ContactSheet, EverySkinAndAppearance) {
    registerBundledFonts();
    for (Skin skin : allSkins) {
        for (Appearance appearance : {Appearance::dark, Appearance::light}) {
            ViewEnvironment env;
            env.theme = Theme::make(appearance, skin, AccentChoice::blue, OKLCH{0.72, 0.17, 250});
            env.fonts = Fonts{skin};
            Sheet sheet = buildSheet(env);
            // The window has room for a shadow around its content, so the margins are added to 460
            // by 620 and the visible part keeps that size for any skin.
            const QMargins m = sheet.chrome->shadowMargins();
            const QSize size(460 + m.left() + m.right(), 620 + m.top() + m.bottom());
            const QImage image = themetest::render(*sheet.chrome, size, Qt::transparent, 2);
            // Skin and appearance are both part of the name, so no sheet overwrites another within
            // a run, while a new run replaces the old files.
            const QString name = QStringLiteral("sheet-%1-%2.png").arg(rawValue(skin), rawValue(appearance));
            EXPECT_TRUE(image.save(QDir(sheetFolder()).filePath(name))) << name.toStdString();

            // Probes: an empty meter draws no fill, a full one no track; the end dot is at the
            // sparkline's last point.
            const auto at = [&](QWidget* w, QPointF p) {
                // p is in the widget's own coordinates and the sum in those of the chrome, not of
                // the screen. Only the widget's corner goes through the whole-number mapTo; p is
                // added afterwards, so a fractional dot centre is not rounded. A widget at (30,
                // 80) with p = (4, 3) gives (34, 83).
                const QPointF global = QPointF(w->mapTo(sheet.chrome.get(), QPoint(0, 0))) + p;
                return themetest::pixel(image, global.x(), global.y());
            };
            const QColor accent = env.theme.accent;
            // Widths and positions are read after rendering, once the layout has placed the
            // widgets at the sheet's size.
            const double meterEnd = sheet.emptyMeter->width() - 4;
            // The wide tolerance makes this check stricter, since even a colour within 30 of the
            // accent fails it. The checks for a fill use 6, so they accept little but the accent
            // itself.
            EXPECT_FALSE(themetest::near(at(sheet.emptyMeter, {4, 3}), accent, 30));
            EXPECT_TRUE(themetest::near(at(sheet.fullMeter, {4, 3}), accent, 6));
            EXPECT_TRUE(themetest::near(at(sheet.fullMeter, {meterEnd, 3}), accent, 6));
            const SparklineSpec& spec = sheet.sparkline->spec();
            // Repeats the widget's geometry with the shared functions: the plot width that leaves
            // room for the dot, then the points, then the dot's centre. The probe therefore
            // follows any change to those functions and tests that the painting agrees with them.
            const double plot = sparklinePlotWidth(sheet.sparkline->width(), true);
            const auto points = sparklinePoints(spec.samples, spec.scale, plot, sheet.sparkline->height());
            const QPointF dot = sparklineEndDotCentre(points.back(), sheet.sparkline->height());
            EXPECT_TRUE(themetest::near(at(sheet.sparkline, dot), accent, 8));
            // The newest sample sits at the right end of the plot even though the slots are not
            // all filled.
            EXPECT_DOUBLE_EQ(dot.x(), plot);
        }
    }
}

// Draws the glyphs alone on the chrome's background, once per appearance. No pixels are probed;
// the test fails only if an image cannot be saved.
TEST(ContactSheet, GlyphsEnlarged) {
    for (Appearance appearance : {Appearance::dark, Appearance::light}) {
        ViewEnvironment env;
        env.theme = Theme::make(appearance, Skin::native, AccentChoice::purple);
        const Theme& t = env.theme;
        QWidget strip;
        // Makes the strip paint its palette's window colour first. The image starts out
        // transparent, and the glyphs should be seen on the background they are used with.
        strip.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, chromeBackground(t));
        strip.setPalette(palette);
        auto* layout = new QHBoxLayout(&strip);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->setSpacing(6);
        // The element type is spelled out because the glyphs are of different classes, and a plain
        // braced list of them has no common type to deduce.
        for (QWidget* glyph : std::initializer_list<QWidget*>{
                 new ClaudeGlyph(t.text), new CodexGlyph(t.text), new DashboardGlyph(t.text),
                 new ThermometerGlyph(t.text), new BatteryGlyph(50, t.text, 24, 12),
                 new EQGlyph(t.accent, true, ViewEnvironment{t, Fonts{}, true, false}), new AppGlyph(t.accent, env)}) {
            layout->addWidget(glyph);
        }
        const QImage image = themetest::render(strip, QSize(150, 31), Qt::transparent, 8);
        EXPECT_TRUE(image.save(QDir(sheetFolder()).filePath(QStringLiteral("glyphs-%1.png").arg(rawValue(appearance)))));
    }
}
