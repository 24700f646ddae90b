/*
 * Composes what an item says when a screen reader is running. stripSpokenValue() decides by
 * display mode whether the plain value, the value with a chart description or the description
 * alone is spoken. The description comes from stripChartDescription(), which reads the rings of
 * the store and words them through chartSummary() and trendWord(), then adds notes on staleness
 * and severity. The presentation passed in must have been made with speech, since its spoken value
 * is the fallback throughout.
 */
#include "strip/StripSpokenValue.h"

#include "core/AppState.h"
#include "core/Formatters.h"
#include "core/MetricStore.h"
#include "core/SafeRounding.h"
#include "strip/StripChartGeometry.h"
#include "strip/StripFormatters.h"
#include "strip/StripTexts.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace st = striptext;

namespace {

// Trend and summary work on this filtered copy, because a NaN would upset the ordering that
// minmax_element relies on.
std::vector<double> finite(std::span<const double> values) { return finiteStripSamples(values); }

// Must list the same modules as the switch in stripChartDescription(). A module named only here
// would get its plain value back as the description and, beside numbers, speak it twice.
bool describesChart(ModuleID module) {
    switch (module) {
    case ModuleID::cpu:
    case ModuleID::gpu:
    case ModuleID::mem:
    case ModuleID::dsk:
    case ModuleID::net:
    case ModuleID::sen:
    case ModuleID::bat:
    case ModuleID::cc:
    case ModuleID::cx:
    case ModuleID::fan:
    case ModuleID::gpuTemp:
    case ModuleID::power:
    case ModuleID::diskIO: return true;
    default: return false;
    }
}

// The chart summary itself says nothing of age or level, so both are added here, staleness first.
// With nothing to note the description is returned unchanged.
QString withNotes(const QString& description, const StripPresentation& p) {
    QStringList notes;
    if (p.availability == StripAvailability::stale) {
        notes << st::dataIsStale;
    }
    if (p.severity == StripSeverity::warning) {
        notes << st::warningLevel;
    } else if (p.severity == StripSeverity::critical) {
        notes << st::criticalLevel;
    }
    return notes.isEmpty() ? description : description + QStringLiteral(". ") + notes.join(QStringLiteral(", "));
}

} // namespace

// Compares only the first and last reading; the range just sets how large the difference must be.
QString trendWord(std::span<const double> values) {
    const std::vector<double> v = finite(values);
    if (v.size() < 2) {
        return st::trendNotAvailable;
    }
    const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
    // The bar is 8% of the range but at least 0.5. For 40, 60, 42 it is 1.6, so the rise of 2
    // counts as rising. For 10, 10.4 the minimum of 0.5 applies and the result is steady.
    const double threshold = std::max((*mx - *mn) * 0.08, 0.5);
    if (v.back() - v.front() > threshold) {
        return st::rising;
    }
    if (v.front() - v.back() > threshold) {
        return st::falling;
    }
    return st::steady;
}

QString chartSummary(const QString& label, std::span<const double> values,
                     const std::function<QString(double)>& formatter) {
    const std::vector<double> v = finite(values);
    if (v.empty()) {
        return label + st::noReadings;
    }
    // The early return above guarantees an element to point at. A single reading is its own
    // minimum and maximum, and its trend is spoken as not available.
    const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
    return label + st::current + formatter(v.back()) + QStringLiteral(", ") + trendWord(v) + st::range +
           formatter(*mn) + st::to + formatter(*mx);
}

QString stripChartDescription(ModuleID module, const MetricStore& store, const AppState& appState,
                              const StripPresentation& p, bool chartOnly) {
    // Loading and unavailable items have no chart worth describing, so their spoken value is
    // returned without notes.
    if (p.availability != StripAvailability::live && p.availability != StripAvailability::stale) {
        return p.accessibilityValue;
    }
    // A chart shown alone is described over more samples than one beside numbers.
    const int k = chartOnly ? 32 : 20;
    const auto ring = [&](HistoryKey key) { return store.recentSamples(key, k); };
    // Scaling happens before the trend is judged, so the 0.5 minimum applies in kilobytes. A
    // change from 0.010 to 0.012 MB/s becomes 10 to 12 and is rising; unscaled it would be steady.
    const auto times = [](std::vector<double> v, double factor) {
        for (double& x : v) {
            x *= factor;
        }
        return v;
    };
    const auto percent = [](double v) { return spokenPercent(v); };
    const auto rate = [](double v) { return spokenRate(v); };
    const TemperatureUnit unit = appState.temperatureUnit();
    const auto temperature = [unit](double v) { return spokenTemperature(v, unit); };
    QString d;
    switch (module) {
    case ModuleID::cpu:
        d = chartSummary(st::cpuUsage, ring(HistoryKey::cpu), percent);
        // The share is spoken only on a CPU that has efficiency cores and a finite figure for
        // them.
        if (store.cpu().eCores >= 1 && std::isfinite(store.cpu().efficiencyShare)) {
            d += st::efficiencyCoresCarry + spokenPercent(store.cpu().efficiencyShare) + st::ofTheLoad +
                 st::lighterBand;
        }
        break;
    case ModuleID::gpu: d = chartSummary(st::gpuUsage, ring(HistoryKey::gpu), percent); break;
    case ModuleID::mem: d = chartSummary(st::memoryPressure, ring(HistoryKey::mem), percent); break;
    // A gauge of the present level without history, so there is no trend or range to speak.
    case ModuleID::dsk: d = st::capacityGauge + spokenPercent(store.disk().usedPct) + st::used; break;
    case ModuleID::net:
        d = st::throughputChart + chartSummary(st::uploadLabel, ring(HistoryKey::up), rate) + QStringLiteral(". ") +
            chartSummary(st::downloadLabel, ring(HistoryKey::dn), rate);
        break;
    case ModuleID::sen: d = chartSummary(st::cpuTemperature, ring(HistoryKey::tmp), temperature); break;
    case ModuleID::bat: {
        const BatteryDrain& drain = store.batteryDrain();
        // The discharge sentence needs a first charge and a start time. If one is missing, or the
        // battery is not being drained, the ordinary spoken value takes its place.
        if (store.battery().drawingFromBattery() && !drain.charges.empty() && std::isfinite(drain.charges.front()) &&
            drain.startedAt) {
            // Whole minutes elapsed, rounded down: 150 seconds are spoken as 2.
            const double minutes = std::floor(store.now().secondsSince(*drain.startedAt) / 60);
            d = st::chargeSinceUnplugged + QString::number(safeRound(minutes, 0, 1000000000).value_or(0)) +
                st::minutesAgoFrom + spokenPercent(drain.charges.front()) + st::to +
                spokenPercent(store.battery().chargePct) + QStringLiteral(". ") + p.accessibilityValue;
        } else {
            d = p.accessibilityValue;
        }
        break;
    }
    case ModuleID::cc: {
        const auto tokens = [](double v) { return formatCompactCount(v) + st::tokens; };
        // Unusable values are removed before the newest are taken, so gaps do not use up the
        // sample limit.
        const std::vector<double> activity = lastStripSamples(finite(store.claude().sessionActivity), static_cast<std::size_t>(k));
        if (activity.empty()) {
            const double today = store.claude().tokensToday;
            // Without session activity, today's total stands in as a series of one. The span only
            // points at the local variable, which outlives the call.
            d = chartSummary(st::tokensTodayLabel, std::span<const double>(&today, 1), tokens);
        } else {
            d = chartSummary(st::tokenActivity, activity, tokens);
        }
        break;
    }
    case ModuleID::cx:
        d = chartSummary(capitalisedFirst(store.codex().limitWindowLabel()) + st::limit, ring(HistoryKey::cxWeek), percent);
        break;
    case ModuleID::fan:
        d = chartSummary(st::fanSpeed, ring(HistoryKey::fan), [](double v) { return spokenRPM(v); });
        break;
    case ModuleID::gpuTemp: d = chartSummary(st::gpuTemperature, ring(HistoryKey::gpuTmp), temperature); break;
    case ModuleID::power:
        d = chartSummary(st::powerDraw, ring(HistoryKey::watts),
                         [](double v) { return formatDecimal(1, v) + st::watts; });
        break;
    case ModuleID::diskIO:
        d = st::diskActivityChart + chartSummary(st::readLabel, times(ring(HistoryKey::dskR), 1000), rate) +
            QStringLiteral(". ") + chartSummary(st::writeLabel, times(ring(HistoryKey::dskW), 1000), rate);
        break;
    default: return p.accessibilityValue;
    }
    // Reached by the cases that describe a chart; the default case above returns the bare spoken
    // value without notes.
    return withNotes(d, p);
}

// Without a screen reader, in numbers mode or for a module without a described chart, the plain
// spoken value is used and no ring is read.
QString stripSpokenValue(ModuleID module, const MetricStore& store, const AppState& appState,
                         const StripPresentation& p, MenuBarDisplayMode mode, bool screenReader) {
    if (!screenReader || mode == MenuBarDisplayMode::numbers || !describesChart(module)) {
        return p.accessibilityValue;
    }
    const bool chartOnly = mode == MenuBarDisplayMode::chart;
    const QString d = stripChartDescription(module, store, appState, p, chartOnly);
    if (d.isEmpty()) {
        return p.accessibilityValue;
    }
    if (!chartOnly) {
        // For items that are neither live nor stale the description is the spoken value itself, so
        // joining the two would say it twice.
        const bool shown = p.availability == StripAvailability::live || p.availability == StripAvailability::stale;
        return shown ? p.accessibilityValue + st::chartJoin + d : p.accessibilityValue;
    }
    // With the chart alone the spoken value is dropped, and with it the reason build() had joined
    // to it. It is added back for stale items unless the description already contains it.
    if (p.availability == StripAvailability::stale && p.diagnosticReason && !d.contains(*p.diagnosticReason)) {
        return d + QStringLiteral(". ") + *p.diagnosticReason;
    }
    return d;
}

} // namespace kestrevane
