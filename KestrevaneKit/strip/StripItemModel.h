#pragma once
// Everything one strip item draws, gathered from the store and the state into one value. The
// strip compares an item's new model with the last one and repaints only items that changed;
// the drawing reads nothing else.
#include "core/CPUCoreKind.h"
#include "core/HistoryKey.h"
#include "core/MenuBarChartStyle.h"
#include "core/MenuBarDisplayMode.h"
#include "core/MenuBarReadout.h"
#include "core/ModuleID.h"
#include "core/NetworkLabelStyle.h"
#include "core/Skin.h"
#include "strip/StripChartGeometry.h"
#include "strip/StripInk.h"
#include "strip/StripPresentation.h"
#include "strip/StripStyle.h"

#include <optional>
#include <vector>

namespace kestrevane {

class AppState;
class MetricStore;

enum class StripChartKind { none, line, bars, cores, level, mirrored, drainBars };

struct StripChartSpec {
    StripChartKind kind = StripChartKind::none;
    std::vector<double> samples;   // the series; the upper series of a mirrored chart
    std::vector<double> lower;     // the lower band (line and bars)
    std::vector<double> secondary; // the lower series of a mirrored chart
    std::optional<StripRange> range;
    int bucketSize = 5;
    bool mirroredBars = false;
    StripInk ink;          // the series, the upper mirrored series, performance cores
    StripInk secondaryInk; // the lower mirrored series, efficiency cores
    std::vector<double> loads;
    std::vector<CPUCoreKind> kinds;
    double level = 0;

    bool operator==(const StripChartSpec&) const = default;
};

struct StripItemModel {
    ModuleID id = ModuleID::app;
    StripPresentation presentation;
    MenuBarDisplayMode mode = MenuBarDisplayMode::numbersAndChart;
    MenuBarChartStyle chartStyle = MenuBarChartStyle::line;
    MenuBarReadout readout = MenuBarReadout::standard;
    NetworkLabelStyle labels = NetworkLabelStyle::arrows;
    bool compact = false;
    Skin skin = Skin::native;
    StripStyle style;
    double width = 0;   // the item's whole width
    double padding = 5; // on each side
    bool active = false;
    QColor accent;      // the app item's glyph; the module's own colour for the active mark

    // Rate rows of net (up, down) and diskIO (read, write), in KB/s.
    double upperRate = 0;
    double lowerRate = 0;
    // Battery and Now Playing.
    bool batteryRunningDown = true;
    bool charging = false;
    std::optional<bool> onBatteryPower;
    bool hasTrack = false;
    bool playing = false;

    StripChartSpec chart;

    bool operator==(const StripItemModel&) const = default;
};

// The model of a module item (or the app item); a missing mode or style is the module's stored one.
StripItemModel makeStripItemModel(ModuleID module, const MetricStore& store, const AppState& appState,
                                  std::optional<MenuBarDisplayMode> mode = std::nullopt,
                                  std::optional<MenuBarChartStyle> chartStyle = std::nullopt);

// The module whose strip item reads the key's ring (its chart, and for the CPU, the GPU, the
// network and disk activity its loading state or severity), if any.
std::optional<ModuleID> stripModuleReading(HistoryKey key);

// The chart a module shows at `width` (the mode and style come from the model).
StripChartSpec makeStripChart(const StripItemModel& model, const MetricStore& store, double width);

} // namespace kestrevane
