/*
 * Gathers what one strip item draws into a plain value that can be compared with the previous one.
 * makeStripItemModel fills the model in dependency order: presentation first, then the style that
 * copies from it, then the width that needs the mode, and last the chart. makeStripChart reads the
 * half-finished model back, so the id, styles and readout must be set before it runs. Sample rings
 * come out of the store as vectors and are moved into the chart. stripModuleReading answers the
 * reverse question, from a history key to the module that shows it.
 */
#include "strip/StripItemModel.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "strip/StripMetrics.h"
#include "strip/StripWidth.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

std::vector<double> series(const MetricStore& store, HistoryKey key) {
    return store.recentSamples(key, MetricStore::ringCapacity);
}

// Takes the vector by value, so a caller's temporary is moved in, changed in place and moved out
// again.
std::vector<double> scaled(std::vector<double> values, double factor) {
    for (double& v : values) {
        v *= factor;
    }
    return values;
}

// 0…max(1.1 × the largest sample, floor); 0…floor without samples.
StripRange growingRange(const std::vector<double>& values, double floor) {
    // Starting at minus infinity lets the return below tell "no finite sample" from a real largest
    // value. NaN and infinite samples are skipped, so one bad reading cannot stretch the axis.
    double largest = -std::numeric_limits<double>::infinity();
    for (const double v : values) {
        if (std::isfinite(v)) {
            largest = std::max(largest, v);
        }
    }
    // With a floor of 3000, a largest sample of 4000 gives 0…4400, while 2000 gives 2200 and is
    // raised to 0…3000. The floor keeps small readings from filling the whole chart.
    return {0, std::isfinite(largest) ? std::max(1.1 * largest, floor) : floor};
}

// Any style other than bars becomes a line, so a `cores` style on a module without core bars still
// gets a chart. An empty `range` is passed on as it is, and the bucket size is used when the
// painter draws bars.
void lineOrBars(StripChartSpec& chart, const StripItemModel& model, std::vector<double> samples,
                std::optional<StripRange> range, int bucketSize) {
    chart.kind = model.chartStyle == MenuBarChartStyle::bars ? StripChartKind::bars : StripChartKind::line;
    chart.samples = std::move(samples);
    chart.range = range;
    chart.bucketSize = bucketSize;
}

} // namespace

// The switch has no default, which lets the compiler warn when a new key is added without a case.
// The return after it covers a value outside the enumerators.
std::optional<ModuleID> stripModuleReading(HistoryKey key) {
    switch (key) {
    case HistoryKey::cpu:
    case HistoryKey::cpuEfficiency: return ModuleID::cpu;
    case HistoryKey::gpu: return ModuleID::gpu;
    case HistoryKey::mem:
    case HistoryKey::memUsed: return ModuleID::mem;
    case HistoryKey::up:
    case HistoryKey::dn: return ModuleID::net;
    case HistoryKey::tmp:
    case HistoryKey::tmpHot: return ModuleID::sen;
    case HistoryKey::cxWeek: return ModuleID::cx;
    case HistoryKey::fan: return ModuleID::fan;
    case HistoryKey::gpuTmp: return ModuleID::gpuTemp;
    case HistoryKey::watts: return ModuleID::power;
    case HistoryKey::dskR:
    case HistoryKey::dskW: return ModuleID::diskIO;
    case HistoryKey::charge: return std::nullopt; // the battery draws its drain series
    }
    return std::nullopt;
}

// Reads the id, chart style, readout and style from the model, which must already be filled in.
// Modules without a case keep kind `none` and get just their ink. `width` matters to the battery
// alone, where it decides the number of bars.
StripChartSpec makeStripChart(const StripItemModel& model, const MetricStore& store, double width) {
    StripChartSpec chart;
    chart.ink = model.style.ink();
    switch (model.id) {
    case ModuleID::cpu:
        chart.secondaryInk = model.style.secondaryInk();
        // Core bars show the present load per core and need no history, so this branch leaves
        // before any ring is read.
        if (model.chartStyle == MenuBarChartStyle::cores) {
            chart.kind = StripChartKind::cores;
            chart.loads = store.cpu().perCore;
            chart.kinds = store.cpu().coreKinds;
            break;
        }
        lineOrBars(chart, model, series(store, HistoryKey::cpu), StripRange{0, 100}, 5);
        chart.lower = series(store, HistoryKey::cpuEfficiency);
        // The efficiency band is drawn with the main series under a single ink, so its colour has
        // to travel inside that ink.
        chart.ink.lower = chart.secondaryInk.body;
        break;
    case ModuleID::gpu: lineOrBars(chart, model, series(store, HistoryKey::gpu), StripRange{0, 100}, 5); break;
    case ModuleID::mem:
        lineOrBars(chart, model,
                   series(store, model.readout == MenuBarReadout::memoryUsed ? HistoryKey::memUsed : HistoryKey::mem),
                   StripRange{0, 100}, 5);
        break;
    case ModuleID::dsk:
        chart.kind = StripChartKind::level;
        // The level is a share, not a percentage: 75 % used becomes 0.75.
        chart.level = store.disk().usedPct / 100;
        break;
    case ModuleID::net:
        chart.kind = StripChartKind::mirrored;
        chart.mirroredBars = model.chartStyle == MenuBarChartStyle::bars;
        chart.samples = series(store, HistoryKey::up);
        chart.secondary = series(store, HistoryKey::dn);
        // The order matters: the main ink is copied to the lower series before it is overwritten.
        // Swapping these two lines would give both halves the secondary ink. The result is upload
        // above in the secondary ink and download below in the main one, the opposite of disk
        // activity.
        chart.secondaryInk = chart.ink;
        chart.ink = model.style.secondaryInk();
        break;
    case ModuleID::sen:
        lineOrBars(chart, model,
                   series(store, model.readout == MenuBarReadout::cpuHottest ? HistoryKey::tmpHot : HistoryKey::tmp),
                   StripRange{30, 100}, 3);
        break;
    case ModuleID::cc:
        // There is no fixed scale for this series, so the range is left empty for the chart
        // painter to settle. Non-finite samples are filtered out first.
        lineOrBars(chart, model, finiteStripSamples(store.claude().sessionActivity), std::nullopt, 1);
        break;
    case ModuleID::cx: lineOrBars(chart, model, series(store, HistoryKey::cxWeek), StripRange{0, 100}, 1); break;
    case ModuleID::fan: {
        std::vector<double> fan = series(store, HistoryKey::fan);
        // The range has to be worked out before the samples are moved into the chart, since the
        // vector must not be relied on afterwards.
        const StripRange range = growingRange(fan, 3000);
        lineOrBars(chart, model, std::move(fan), range, 3);
        break;
    }
    case ModuleID::gpuTemp: lineOrBars(chart, model, series(store, HistoryKey::gpuTmp), StripRange{30, 100}, 3); break;
    case ModuleID::power: {
        std::vector<double> watts = series(store, HistoryKey::watts);
        // As for the fan, the range is taken before the move. With the floor of 20, a peak of 15
        // stays on 0…20 and a peak of 30 gives 0…33.
        const StripRange range = growingRange(watts, 20);
        lineOrBars(chart, model, std::move(watts), range, 5);
        break;
    }
    case ModuleID::diskIO:
        chart.kind = StripChartKind::mirrored;
        chart.mirroredBars = model.chartStyle == MenuBarChartStyle::bars;
        // The factor is the one makeStripItemModel applies to the disk's rate rows, so chart and
        // figures share a unit.
        chart.samples = scaled(series(store, HistoryKey::dskR), 1000);
        chart.secondary = scaled(series(store, HistoryKey::dskW), 1000);
        chart.secondaryInk = model.style.secondaryInk();
        break;
    case ModuleID::bat: {
        chart.kind = StripChartKind::drainBars;
        chart.ink = model.style.batteryInk();
        // The bar count comes from the same inset area of the canvas, one point in on each side,
        // so the drain history is resampled to one value per bar. The range is then taken from
        // those resampled values, not from the raw history.
        const int n = stripBarLayout(QRectF(1, 1, width - 2, 16)).count;
        chart.samples = store.batteryDrain().resampled(n, store.battery().chargePct);
        chart.range = BatteryDrain::chartRange(chart.samples);
        chart.bucketSize = 4;
        break;
    }
    default: break;
    }
    return chart;
}

StripItemModel makeStripItemModel(ModuleID module, const MetricStore& store, const AppState& appState,
                                  std::optional<MenuBarDisplayMode> mode,
                                  std::optional<MenuBarChartStyle> chartStyle) {
    StripItemModel m;
    m.id = module;
    const Theme theme = appState.theme();
    const Prefs& prefs = appState.prefs();
    // What the item draws; its spoken value is made when it is asked for.
    m.presentation = StripPresentation::make(module, store, appState, StripPresentation::Speech::silent);
    // A mode or style passed in wins over the stored one, so an item can be modelled in a setting
    // the user has not saved.
    m.mode = mode.value_or(appState.displayMode(module));
    m.chartStyle = chartStyle.value_or(appState.chartStyle(module));
    m.readout = appState.readout(module);
    m.labels = prefs.networkLabelStyle.value_or(NetworkLabelStyle::arrows);
    m.compact = prefs.compactMenuBar;
    m.skin = appState.skin();
    m.active = appState.active() == module;
    m.accent = module == ModuleID::app ? theme.accent : accentColor(module);
    m.style.dark = !theme.isLight();
    m.style.primary = theme.barTx;
    m.style.palette = appState.paletteBase(module);
    // Severity and availability are copied from the presentation made above. The chart inks are
    // taken from this style later, so both must be in place before makeStripChart is called.
    m.style.severity = m.presentation.severity;
    m.style.availability = m.presentation.availability;
    m.style.mode = m.mode;

    const StripWidthInputs inputs = stripWidthInputs(store, appState);
    // The width depends on the mode chosen above, including one passed in, not on the stored mode.
    m.width = stripItemWidth(module, m.mode, inputs);
    m.padding = stripItemPadding(inputs.compact, inputs.spacing);
    m.batteryRunningDown = inputs.batteryRunningDown;

    switch (module) {
    case ModuleID::net:
        m.upperRate = store.net().upKBs;
        m.lowerRate = store.net().downKBs;
        break;
    case ModuleID::diskIO:
        // Brings megabytes to the kilobytes the rate rows expect: 2.5 becomes 2500.
        m.upperRate = store.disk().readMBs * 1000;
        m.lowerRate = store.disk().writeMBs * 1000;
        break;
    case ModuleID::bat:
        m.charging = store.battery().isCharging;
        m.onBatteryPower = store.battery().isOnBatteryPower;
        break;
    case ModuleID::mus:
        m.hasTrack = store.nowPlaying().hasTrack;
        m.playing = store.nowPlaying().isPlaying;
        break;
    default: break;
    }

    // Only the charts that are drawn are gathered.
    const bool liveBattery = module == ModuleID::bat && m.presentation.availability == StripAvailability::live &&
                             m.batteryRunningDown;
    // Loading and unavailable items keep an empty chart, because the painter puts an arc or a
    // placeholder in its slot. The battery is stricter: it needs live data and must be running
    // down, as its other layouts have no chart. Leaving the chart empty also stops unseen samples
    // from making two models differ and causing a repaint.
    const bool chartShown = m.mode != MenuBarDisplayMode::numbers &&
                            (module != ModuleID::bat || liveBattery) &&
                            (m.presentation.availability == StripAvailability::live ||
                             m.presentation.availability == StripAvailability::stale);
    if (chartShown) {
        // These widths must match the ones the painter picks for the same mode, or the battery's
        // bar count would not fit its canvas.
        const double chartWidth = m.mode == MenuBarDisplayMode::chart ? stripmetrics::soloChartWidth(m.compact)
                                                                      : stripmetrics::sideChartWidth(m.compact);
        m.chart = makeStripChart(m, store, chartWidth);
    }
    return m;
}

} // namespace kestrevane
