/*
 * Computes widths by adding fixed metrics to settings, without laying anything out.
 * stripItemWidth() holds the rules for one item; menuBarItemWidth() feeds it from the live store
 * and state, and estimatedStripWidth() from values passed in, then adds gaps and outer padding.
 * Both go through the same function, so a rule changed there reaches both results.
 */
#include "strip/StripWidth.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "strip/StripClockText.h"
#include "strip/StripMetrics.h"

#include <algorithm>

namespace kestrevane {

namespace sm = stripmetrics;

double stripItemWidth(ModuleID module, MenuBarDisplayMode mode, const StripWidthInputs& inputs) {
    const double padding = 2 * stripItemPadding(inputs.compact, inputs.spacing);
    // An empty spacing differs from zero: empty gives 10, zero gives 0, and 4 gives 8.
    const double allowance = inputs.spacing ? 2 * *inputs.spacing : 10;
    // These four ignore the display mode and return before the minimum width is applied.
    switch (module) {
    case ModuleID::dash: return allowance + sm::dashboardGlyph;
    case ModuleID::mus: return allowance + sm::nowPlayingGlyph;
    case ModuleID::app: return allowance + sm::appGlyph;
    case ModuleID::clk: return padding + stripClockWidth(inputs.clock);
    default: break;
    }
    // A battery that isn't running down has one fixed width in every mode, with no room for a
    // chart and no minimum applied.
    if (module == ModuleID::bat && !inputs.batteryRunningDown) {
        return padding + sm::powerSymbolWidth + sm::powerSymbolGap + sm::valueWidth;
    }
    double content = 0;
    switch (mode) {
    case MenuBarDisplayMode::numbers: content = stripNumbersWidth(module); break;
    case MenuBarDisplayMode::numbersAndChart:
        content = sm::sideChartWidth(inputs.compact) + sm::chartGap + stripNumbersWidth(module);
        break;
    case MenuBarDisplayMode::chart: content = sm::soloChartWidth(inputs.compact); break;
    }
    // The minimum is compared with the padded width, not the content alone.
    return std::max(padding + content, sm::minimumItemWidth);
}

StripWidthInputs stripWidthInputs(const MetricStore& store, const AppState& appState) {
    StripWidthInputs inputs;
    inputs.compact = appState.prefs().compactMenuBar;
    inputs.spacing = stripSpacing(appState.prefs());
    inputs.clock = appState.clockSettings();
    inputs.batteryRunningDown = store.batteryDrain().isRunningDown(store.battery());
    return inputs;
}

double menuBarItemWidth(ModuleID module, const MetricStore& store, const AppState& appState,
                        std::optional<MenuBarDisplayMode> mode) {
    return stripItemWidth(module, mode.value_or(appState.displayMode(module)), stripWidthInputs(store, appState));
}

double estimatedStripWidth(const std::vector<ModuleID>& visible, const std::map<ModuleID, MenuBarDisplayMode>& modes,
                           bool compact, const ClockSettings& clock, bool batteryRunningDown,
                           std::optional<double> spacing) {
    const StripWidthInputs inputs{compact, spacing, clock, batteryRunningDown};
    // The app item is always added, so a list that also held it would count it twice. It also
    // keeps the size at least 1, so the unsigned size() - 1 below can't wrap.
    std::vector<ModuleID> items{ModuleID::app};
    items.insert(items.end(), visible.begin(), visible.end());
    double total = 0;
    for (const ModuleID module : items) {
        const auto stored = modes.find(module);
        const MenuBarDisplayMode mode = stored != modes.end() ? stored->second : defaultDisplayMode(module);
        total += stripItemWidth(module, mode, inputs);
    }
    // Two visible modules make three items and so two gaps.
    return total + sm::itemSpacing * static_cast<double>(items.size() - 1) + 2 * sm::stripPadding;
}

} // namespace kestrevane
