/*
 * Builds the looks a module can take in the menu bar, words their labels and carries the chosen
 * look to and from the state. lookOptions makes the candidates, currentLook reads the stored one
 * and selectLook writes one back. Looks compare by mode and style together, so the first two must
 * agree on when a style is set: without styles, or with numbers alone, the style stays empty.
 */
#include "editor/MenuBarLook.h"

#include "core/AppState.h"
#include "editor/EditorTexts.h"

namespace kestrevane {

namespace {

// Works on its own copy; the empty check is needed because indexing the first character requires
// one.
QString capitalised(QString text) {
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

QString noun(ModuleID module) {
    switch (module) {
    case ModuleID::net:
    case ModuleID::diskIO: return QStringLiteral("speeds");
    case ModuleID::clk: return QStringLiteral("time");
    default: return QStringLiteral("number");
    }
}

// A set style decides the word by itself; the module only matters when the look has no style.
QString chartNoun(ModuleID module, std::optional<MenuBarChartStyle> chart) {
    if (chart) {
        switch (*chart) {
        case MenuBarChartStyle::line: return QStringLiteral("graph");
        case MenuBarChartStyle::bars: return QStringLiteral("bars");
        case MenuBarChartStyle::cores: return QStringLiteral("cores");
        }
    }
    switch (module) {
    case ModuleID::dsk: return QStringLiteral("gauge");
    case ModuleID::bat: return QStringLiteral("drain chart");
    default: return QStringLiteral("chart");
    }
}

} // namespace

QString MenuBarLook::id() const {
    return rawValue(mode) + QLatin1Char('|') + (chart ? rawValue(*chart) : QStringLiteral("-"));
}

std::vector<MenuBarLook> lookOptions(ModuleID module) {
    if (!offersDisplayModes(module)) {
        return {};
    }
    // The single empty style makes the loop below run once per chart mode for modules without
    // styles. That gives 1 + 2 x 1 = 3 looks; line and bars give 1 + 2 x 2 = 5, and cpu with cores
    // gives 1 + 2 x 3 = 7.
    std::vector<std::optional<MenuBarChartStyle>> styles{std::nullopt};
    if (offersChartStyles(module)) {
        styles = {MenuBarChartStyle::line, MenuBarChartStyle::bars};
        if (module == ModuleID::cpu) {
            styles.push_back(MenuBarChartStyle::cores);
        }
    }
    std::vector<MenuBarLook> looks{{MenuBarDisplayMode::numbers, std::nullopt}};
    for (const MenuBarDisplayMode mode : {MenuBarDisplayMode::numbersAndChart, MenuBarDisplayMode::chart}) {
        for (const auto& style : styles) {
            looks.push_back({mode, style});
        }
    }
    return looks;
}

QString lookLabel(ModuleID module, const MenuBarLook& look) {
    switch (look.mode) {
    case MenuBarDisplayMode::numbers: return capitalised(noun(module));
    case MenuBarDisplayMode::numbersAndChart:
        return capitalised(chartNoun(module, look.chart)) + QStringLiteral(" + ") + noun(module);
    case MenuBarDisplayMode::chart: return capitalised(chartNoun(module, look.chart));
    }
    return {};
}

MenuBarLook currentLook(const AppState& state, ModuleID module) {
    MenuBarLook look{state.displayMode(module), std::nullopt};
    // The state may hold a style while the mode is numbers. Copying it would make the look differ
    // from the numbers entry of lookOptions, and no look would match as current.
    if (offersChartStyles(module) && look.mode != MenuBarDisplayMode::numbers) {
        look.chart = state.chartStyle(module);
    }
    return look;
}

void selectLook(AppState& state, ModuleID module, const MenuBarLook& look) {
    state.setDisplayMode(look.mode, module);
    if (look.chart) {
        state.setChartStyle(*look.chart, module);
    }
}

std::vector<MenuBarReadout> readoutChoices(ModuleID module) {
    std::vector<MenuBarReadout> readouts = offeredReadouts(module);
    // One readout leaves nothing to pick, so it is reported as an empty list; two or more are
    // returned unchanged.
    return readouts.size() > 1 ? readouts : std::vector<MenuBarReadout>{};
}

std::optional<QString> itemNote(ModuleID module) {
    switch (module) {
    case ModuleID::dash: return QString::fromUtf8(editortexts::noteDashboard);
    case ModuleID::dsk: return QString::fromUtf8(editortexts::noteDisk);
    case ModuleID::sen: return QString::fromUtf8(editortexts::noteSensors);
    case ModuleID::bat: return QString::fromUtf8(editortexts::noteBattery);
    case ModuleID::mus: return QString::fromUtf8(editortexts::noteNowPlaying);
    default: return std::nullopt;
    }
}

} // namespace kestrevane
