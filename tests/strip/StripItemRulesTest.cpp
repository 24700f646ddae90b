// The chart and colour rules of a strip item: which series, range and inks its chart takes (model
// tables), and what only the drawing decides (pixel probes of paintStripItem): the loading arc
// against the unavailable placeholder, the bolt against the plug, the fade of stale data.
#include "strip/StripItemModel.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "strip/StripItemPainter.h"
#include "strip/StripMetrics.h"
#include "strip/StripTestInputs.h"
#include "support/NonFinite.h"
#include "theme/SymbolGlyphs.h"

#include "StripTestPrinting.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace kestrevane;

namespace {

// Holds the inputs of one item. Tests fill the store and state first and then call model(), which
// builds a new model from them each time. Separate scenes share nothing, so two states can be
// compared side by side.
struct Scene {
    MetricStore store{Date::fromUnix(1765700000), nullptr};
    AppState state{false};
    explicit Scene(bool dark = true) { state.setAppearance(dark ? Appearance::dark : Appearance::light); }

    StripItemModel model(ModuleID module, MenuBarDisplayMode mode,
                         MenuBarChartStyle style = MenuBarChartStyle::line) const {
        return makeStripItemModel(module, store, state, mode, style);
    }
};

// The item drawn alone on a transparent image: only its own ink has any alpha.
QImage render(const StripItemModel& model, double scale = 1) {
    // The model's width may be fractional; rounding up keeps the last partly covered pixel column.
    QImage image(QSize(static_cast<int>(std::ceil(model.width * scale)), static_cast<int>(stripmetrics::height * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage has undefined contents, and the helpers below count any alpha as ink, so it has
    // to be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The context uses the image's own scale. Chrome is off so that it cannot count as ink, and
    // motion is reduced so that a single frame can be measured.
    StripPaintContext context;
    context.scale = scale;
    context.chrome = false;
    context.reduceMotion = true;
    paintStripItem(painter, QRectF(0, 0, model.width, stripmetrics::height), model, context);
    return image;
}

// Takes device pixels, not points. The threshold of 40 out of 255 leaves out faint antialiased
// fringes.
bool inked(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) > 40; }

// How many columns of the image hold ink.
int inkedColumns(const QImage& image) {
    // The break counts a column once however many of its pixels hold ink, so the result is the
    // horizontal extent of the drawing, not its area.
    int columns = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (inked(image, x, y)) {
                ++columns;
                break;
            }
        }
    }
    return columns;
}

// The peak alpha follows the opacity of the drawing more than its shape, which lets the fade test
// compare different texts. An empty image gives 0.
int strongestAlpha(const QImage& image) {
    int strongest = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
        }
    }
    return strongest;
}

} // namespace

// Loading turns an arc about the centre of the chart slot; unavailable draws the crossed-out
// line across the whole slot.
TEST(StripItemRules, LoadingDrawsTheArcAndUnavailableThePlaceholder) {
    for (const MenuBarDisplayMode mode : {MenuBarDisplayMode::chart, MenuBarDisplayMode::numbersAndChart}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Scene loading;
        // The priming flag alone is enough for the loading state; no usage figure is set.
        CPUSnapshot priming;
        priming.priming = true;
        loading.store.setCpu(priming);
        const StripItemModel arc = loading.model(ModuleID::cpu, mode);
        ASSERT_EQ(arc.presentation.availability, StripAvailability::loading);

        Scene missing;
        // Usage is flagged as available but the total is not a number, so the unreadable value is
        // what makes the item unavailable.
        CPUSnapshot unreadable;
        unreadable.usageAvailable = true;
        unreadable.total = notANumber;
        missing.store.setCpu(unreadable);
        const StripItemModel placeholder = missing.model(ModuleID::cpu, mode);
        ASSERT_EQ(placeholder.presentation.availability, StripAvailability::unavailable);

        // The chart slot alone: the value text ("—", right of the chart) is left out.
        const double slot = mode == MenuBarDisplayMode::chart ? stripmetrics::soloChartWidth(false)
                                                              : stripmetrics::sideChartWidth(false);
        // Finds the chart by repeating the item's layout: chart, gap and numbers are centred as
        // one row, and the chart stands at its left end. Shown alone, the chart has neither gap
        // nor numbers. The item is rendered at scale 1, so points can be used directly as pixels
        // in the copy.
        const auto slotOf = [&](const StripItemModel& m) {
            const double numbers = mode == MenuBarDisplayMode::chart ? 0 : stripNumbersWidth(ModuleID::cpu);
            const double gap = mode == MenuBarDisplayMode::chart ? 0 : stripmetrics::chartGap;
            const double left = m.width / 2 - (slot + gap + numbers) / 2;
            return render(m).copy(static_cast<int>(std::floor(left)), 0, static_cast<int>(slot), 22);
        };
        const int arcColumns = inkedColumns(slotOf(arc));
        const int placeholderColumns = inkedColumns(slotOf(placeholder));
        // The two drawings are told apart by extent: the arc is compact, 6 to 12 columns, while
        // the placeholder has to cover the slot but for six columns. A slot of 36, for example,
        // needs at least 30.
        EXPECT_GE(arcColumns, 6);
        EXPECT_LE(arcColumns, 12);
        EXPECT_GE(placeholderColumns, static_cast<int>(slot) - 6);
    }
}

// On the adapter, the item shows a bolt while charging and a plug when not charging; the symbol's
// pixels match the glyph drawn alone in its place.
TEST(StripItemRules, ChargingShowsTheBoltAndTheAdapterAloneThePlug) {
    struct Case {
        const char* name;
        bool charging;
        bool bolt;
    };
    // Both cases are on the adapter with the same charge, so the charging flag is the one input
    // that decides the symbol.
    for (const Case& c : {Case{"charging", true, true}, Case{"on the adapter, full", false, false}}) {
        SCOPED_TRACE(c.name);
        Scene scene;
        BatterySnapshot battery;
        battery.present = true;
        battery.chargePct = 80;
        battery.isCharging = c.charging;
        battery.isOnBatteryPower = false;
        scene.store.setBattery(battery);
        const StripItemModel model = scene.model(ModuleID::bat, MenuBarDisplayMode::numbersAndChart);
        ASSERT_FALSE(model.batteryRunningDown);
        // At scale 3 the small symbols cover enough pixels for their shapes to be compared.
        constexpr double scale = 3;
        const QImage item = render(model, scale);

        const QRectF area = QRectF(0, 0, model.width, 22).adjusted(model.padding, 0, -model.padding, 0);
        // Symbol, gap and value are centred as one row in the padded area, so the symbol starts at
        // the row's left end. This has to follow the layout in the item's painter, or the
        // comparison reads the wrong pixels.
        const double row = area.center().x() -
                           (stripmetrics::powerSymbolWidth + stripmetrics::powerSymbolGap + stripmetrics::valueWidth) / 2;
        const QRectF symbol(row, 0, stripmetrics::powerSymbolWidth, 22);
        // The reference image has the item's size and ratio, and the glyph is drawn into the same
        // rectangle, so equal pixel positions can be compared directly.
        const auto glyph = [&](bool bolt) {
            QImage image(item.size(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            bolt ? paintBoltSymbol(painter, symbol, 8.5, Qt::white) : paintPowerPlugSymbol(painter, symbol, 8.5, Qt::white);
            return image;
        };
        // The coverage of the symbol's slot, each image's alpha taken relative to its strongest (the
        // item draws the glyphs in their own colours).
        const auto coverage = [&](const QImage& image) {
            // One extra point on either side takes in antialiased edges. Both images are read over
            // the same range, so the two lists have equal length and order.
            std::vector<double> alphas;
            for (int x = static_cast<int>((symbol.left() - 1) * scale); x <= static_cast<int>((symbol.right() + 1) * scale); ++x) {
                for (int y = 0; y < image.height(); ++y) {
                    alphas.push_back(qAlpha(image.pixel(x, y)));
                }
            }
            // The lower limit of 1 avoids a division by zero when the slot is blank.
            const double strongest = std::max(1.0, *std::max_element(alphas.begin(), alphas.end()));
            for (double& a : alphas) {
                a /= strongest;
            }
            return alphas;
        };
        // Adds up the absolute differences of coverage: 0 means the same shape, and each fully
        // wrong pixel adds 1.
        const auto mismatches = [&](const QImage& reference) {
            const std::vector<double> a = coverage(item);
            const std::vector<double> b = coverage(reference);
            double sum = 0;
            for (std::size_t i = 0; i < a.size(); ++i) {
                sum += std::fabs(a[i] - b[i]);
            }
            return sum;
        };
        const double asBolt = mismatches(glyph(true));
        const double asPlug = mismatches(glyph(false));
        // The glyph drawn is the expected one, give or take its antialiased edge.
        const double expected = c.bolt ? asBolt : asPlug;
        const double other = c.bolt ? asPlug : asBolt;
        // The margin is relative because neither mismatch reaches exactly zero: 30 against 70
        // passes, 40 against 70 does not.
        EXPECT_LT(2 * expected, other) << "bolt " << asBolt << ", plug " << asPlug;
    }
}

// Stale figures are drawn fainter than live ones, and unavailable ones fainter still.
TEST(StripItemRules, StaleAndUnavailableValuesFade) {
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Each call builds its own scene, so the helper state and the reading are the only
        // differences within one appearance. Numbers mode leaves out the chart, whose ink could
        // otherwise supply the strongest alpha.
        const auto valueAlpha = [dark](HelperConnectionState helper, double util) {
            Scene scene(dark);
            GPUSnapshot gpu;
            gpu.utilAvailable = true;
            gpu.util = util;
            scene.store.setGpu(gpu);
            // The series holds the same figure as the snapshot, so the shown value is the same
            // whether it comes from the reading or from a mean of recent samples.
            pushAll(scene.store, HistoryKey::gpu, {util, util, util});
            HelperStatus status;
            status.state = helper;
            scene.state.setHelperStatus(status);
            return strongestAlpha(render(scene.model(ModuleID::gpu, MenuBarDisplayMode::numbers)));
        };
        const int live = valueAlpha(HelperConnectionState::connected, 50);
        const int stale = valueAlpha(HelperConnectionState::reconnecting, 50);
        const int unavailable = valueAlpha(HelperConnectionState::connected, notANumber);
        // The fade has to be visible without hiding the value: with a live alpha of 255, the stale
        // one must lie between 153 and 216.75.
        EXPECT_LT(stale, live * 0.85) << live << " " << stale;
        EXPECT_GT(stale, live * 0.6) << live << " " << stale;
        EXPECT_LT(unavailable, stale) << stale << " " << unavailable;
    }
}

// Each module's chart: the series it reads, its range and its inks.
TEST(StripItemRules, ChartsTakeTheirSeriesRangeAndInks) {
    // The setup fills a scene and the check inspects the finished model, so one loop can run
    // modules with quite different inputs in both appearances.
    struct Case {
        const char* name;
        ModuleID module;
        std::function<void(Scene&)> setup;
        std::function<void(const StripItemModel&)> check;
    };
    // The two series share no value, so a chart that reads the wrong one cannot pass. The readout
    // is what selects between pressure and memory in use.
    const auto memory = [](Scene& s, MenuBarReadout readout) {
        MemSnapshot m;
        m.totalGB = 16;
        m.usedGB = 12;
        m.pressureAvailable = true;
        m.pressurePct = 20;
        s.store.setMem(m);
        pushAll(s.store, HistoryKey::mem, {20, 21, 22});
        pushAll(s.store, HistoryKey::memUsed, {70, 74, 75});
        s.state.setReadout(readout, ModuleID::mem);
    };
    // The snapshot takes the highest of the given speeds, so the list must not be empty. The
    // expected range is a tenth above the peak but at least 3000: 1200 would give 1320 and stays
    // at 3000, while 5000 gives 5500.
    const auto fans = [](Scene& s, std::initializer_list<double> rpm) {
        SensorsSnapshot t;
        t.fanCount = 1;
        t.fanRPMs = {static_cast<int>(*std::max_element(rpm.begin(), rpm.end()))};
        s.store.setSensors(t);
        pushAll(s.store, HistoryKey::fan, rpm);
    };
    // The same rule with a floor of 20 watts: a peak of 6 would give 6.6 and stays at 20, while 40
    // gives 44.
    const auto watts = [](Scene& s, std::initializer_list<double> w) {
        BatterySnapshot b;
        b.systemWatts = *std::max_element(w.begin(), w.end());
        s.store.setBattery(b);
        pushAll(s.store, HistoryKey::watts, w);
    };
    // The returned check copies the top value, because it runs after this call has ended.
    const auto range = [](double top) {
        return [top](const StripItemModel& m) { EXPECT_EQ(m.chart.range, (StripRange{0, top})); };
    };
    const std::vector<Case> cases = {
        {"memory pressure", ModuleID::mem, [&](Scene& s) { memory(s, MenuBarReadout::standard); },
         [](const StripItemModel& m) { EXPECT_EQ(m.chart.samples, (std::vector<double>{20, 21, 22})); }},
        {"memory in use", ModuleID::mem, [&](Scene& s) { memory(s, MenuBarReadout::memoryUsed); },
         [](const StripItemModel& m) { EXPECT_EQ(m.chart.samples, (std::vector<double>{70, 74, 75})); }},
        {"quiet fans", ModuleID::fan, [&](Scene& s) { fans(s, {900, 1200, 1000}); }, range(3000)},
        {"fans beyond the floor", ModuleID::fan, [&](Scene& s) { fans(s, {2000, 5000, 4000}); }, range(5500)},
        {"low power draw", ModuleID::power, [&](Scene& s) { watts(s, {4, 6, 5}); }, range(20)},
        {"high power draw", ModuleID::power, [&](Scene& s) { watts(s, {20, 40, 30}); }, range(44)},
        // Upload rises in the lighter ink, download hangs in the module's own; disk reads take the
        // module's ink and writes the lighter one.
        {"network inks", ModuleID::net,
         [](Scene& s) {
             // The series differ tenfold, so swapping upload and download would show in the
             // samples as well as in the inks.
             pushAll(s.store, HistoryKey::up, {10, 20});
             pushAll(s.store, HistoryKey::dn, {100, 200});
         },
         [](const StripItemModel& m) {
             EXPECT_EQ(m.chart.samples, (std::vector<double>{10, 20}));
             EXPECT_EQ(m.chart.ink, m.style.secondaryInk());
             EXPECT_EQ(m.chart.secondaryInk, m.style.ink());
             EXPECT_NE(m.chart.ink, m.chart.secondaryInk);
         }},
        {"disk activity inks", ModuleID::diskIO,
         [](Scene& s) {
             DiskSnapshot d;
             d.ioAvailable = true;
             s.store.setDisk(d);
             pushAll(s.store, HistoryKey::dskR, {1, 2});
             pushAll(s.store, HistoryKey::dskW, {3, 4});
         },
         [](const StripItemModel& m) {
             // Disk samples reach the chart multiplied by 1000: the pushed 1 and 2 become 1000 and
             // 2000.
             EXPECT_EQ(m.chart.samples, (std::vector<double>{1000, 2000}));
             EXPECT_EQ(m.chart.ink, m.style.ink());
             EXPECT_EQ(m.chart.secondaryInk, m.style.secondaryInk());
         }},
    };
    for (const bool dark : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dark ? ", dark" : ", light"));
            Scene scene(dark);
            c.setup(scene);
            const StripItemModel model = scene.model(c.module, MenuBarDisplayMode::numbersAndChart);
            // Stops here unless the item is live, so a wrong setup is reported as such and not as
            // a wrong series or range.
            ASSERT_EQ(model.presentation.availability, StripAvailability::live);
            c.check(model);
        }
    }
}

// Shown alone, a chart at warning or critical takes the value's severity colour; beside the
// numbers (which carry the colour) and at normal it keeps the module's palette.
TEST(StripItemRules, ChartAloneTakesTheSeverityColour) {
    struct Case {
        MenuBarDisplayMode mode;
        double load;
        bool severityInk;
    };
    const std::vector<Case> cases = {
        {MenuBarDisplayMode::chart, 80, true},
        {MenuBarDisplayMode::chart, 95, true},
        {MenuBarDisplayMode::chart, 20, false},
        {MenuBarDisplayMode::numbersAndChart, 95, false},
    };
    for (const bool dark : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << ", load " << c.load
                                              << (dark ? ", dark" : ", light"));
            Scene scene(dark);
            CPUSnapshot cpu;
            cpu.usageAvailable = true;
            cpu.total = c.load;
            scene.store.setCpu(cpu);
            // Three equal samples keep the recent mean equal to the total, so the severity is the
            // same whichever of them decides it.
            pushAll(scene.store, HistoryKey::cpu, {c.load, c.load, c.load});
            const StripItemModel model = scene.model(ModuleID::cpu, c.mode);
            const QColor severity = model.style.valueColor();
            // Compares the equality itself with the expectation, so a row with false fails if the
            // chart does take the severity colour. Both body and edge are checked, as either could
            // keep the palette alone.
            EXPECT_EQ(model.chart.ink.body == severity, c.severityInk);
            EXPECT_EQ(model.chart.ink.edge == severity, c.severityInk);
            // The normal-level palette ink is never the severity colour.
            Scene normal(dark);
            // Guards the comparison above: if the palette ink matched the severity colour, the two
            // outcomes could not be told apart. The new scene has no CPU load set.
            EXPECT_NE(normal.model(ModuleID::cpu, c.mode).style.ink().body, severity);
            if (c.severityInk) {
                EXPECT_NE(model.style.severity, StripSeverity::normal);
                // rgb() leaves out alpha, so the secondary ink has to match the severity in colour
                // but may differ in opacity.
                EXPECT_EQ(model.chart.secondaryInk.body.rgb(), severity.rgb());
            }
        }
    }
}
