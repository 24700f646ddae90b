// The module arrangement, per-module menu-bar settings and derived looks of the application state.
#include "core/AppState.h"

#include <QLocale>
#include <algorithm>

namespace kestrevane {

// The result follows order_, so a module missing from order_ is left out even when it is not
// hidden.
std::vector<ModuleID> AppState::visibleModules() const {
    std::vector<ModuleID> visible;
    for (ModuleID module : order_) {
        if (hidden_.count(module) == 0) {
            visible.push_back(module);
        }
    }
    return visible;
}

// Places the module directly before the target, from either side. In [a, b, c, d], moving a to c
// gives [b, a, c, d], and moving d to b gives [a, d, b, c]. If either one is not in the order,
// nothing changes and nothing is signalled.
void AppState::moveModule(ModuleID module, ModuleID target) {
    auto from = std::find(order_.begin(), order_.end(), module);
    if (from == order_.end()) {
        return;
    }
    auto targetAt = std::find(order_.begin(), order_.end(), target);
    if (targetAt == order_.end()) {
        return;
    }
    // Kept as indices because erasing from the vector invalidates the iterators found above.
    const auto targetIndex = targetAt - order_.begin();
    const auto fromIndex = from - order_.begin();
    modifyOrder([&](std::vector<ModuleID>& order) { order.erase(order.begin() + fromIndex); });
    modifyOrder([&](std::vector<ModuleID>& order) {
        auto shortened = std::find(order.begin(), order.end(), target);
        // The target is looked up again because the erase may have shifted it. It is missing only
        // when module and target are the same; the old index then puts the module back, as with b
        // onto b: [a, b, c] becomes [a, c] and then [a, b, c] again.
        auto index = shortened != order.end() ? shortened - order.begin() : targetIndex;
        order.insert(order.begin() + index, module);
    });
}

void AppState::toggleHidden(ModuleID module) {
    if (hidden_.count(module) != 0) {
        modifyHidden([&](std::set<ModuleID>& hidden) { hidden.erase(module); });
        return;
    }
    modifyHidden([&](std::set<ModuleID>& hidden) { hidden.insert(module); });
    // A hidden module must not stay active, so hiding it clears the selection. Showing a module
    // leaves the selection as it is.
    if (active_ == module) {
        setActive(std::nullopt);
    }
}

void AppState::stepActive(int step) {
    const std::vector<ModuleID> visible = visibleModules();
    if (visible.empty()) {
        return;
    }
    const int count = static_cast<int>(visible.size());
    // The first visible module is the answer when nothing is active or the active module is not
    // visible, whichever way the step goes.
    ModuleID next = visible.front();
    // ModuleID::app is treated as standing outside the row: a step back enters at the last module,
    // any other step at the first.
    if (active_ == ModuleID::app) {
        next = step < 0 ? visible.back() : visible.front();
    } else if (active_) {
        auto at = std::find(visible.begin(), visible.end(), *active_);
        if (at != visible.end()) {
            // In C++ the remainder keeps the sign, so count is added before the second remainder.
            // With 5 visible modules, index 0 and step -1 give -1, then 4; index 3 and step 7 give
            // 0.
            const int index = static_cast<int>(at - visible.begin());
            // Wraps for any step; the formula of one step back or forward is (i + step + n) mod n.
            const int wrapped = ((index + step) % count + count) % count;
            next = visible[static_cast<std::size_t>(wrapped)];
        }
    }
    setActive(next);
}

// Only computes a proposal and changes no state; applyFirstRunMenuBarFit stores it.
std::optional<AppState::MenuBarFit> AppState::firstRunMenuBarFit(const std::vector<ScreenDescription>& screens,
                                                                 const std::function<bool()>& hasInternalBattery) {
    if (screens.empty()) {
        return std::nullopt;
    }
    // The first screen stands in when none is marked as main.
    auto main = std::find_if(screens.begin(), screens.end(), [](const ScreenDescription& s) { return s.isMain; });
    const ScreenDescription& mainScreen = main != screens.end() ? *main : screens.front();
    const bool notched = std::any_of(screens.begin(), screens.end(),
                                     [](const ScreenDescription& s) { return s.topSafeAreaInset > 0; });
    // Width is judged on the main screen alone, but a top inset on any screen counts. A main width
    // of 1600 without insets is not cramped; 1599 is.
    const bool cramped = mainScreen.width < 1600 || notched;

    MenuBarFit fit;
    fit.compact = cramped;
    if (cramped) {
        const std::set<ModuleID> compactSet{ModuleID::dash, ModuleID::cpu, ModuleID::mem,
                                            ModuleID::net,  ModuleID::bat, ModuleID::clk};
        // Hides everything in the default order outside the compact set, so a module added to that
        // order later starts hidden on cramped screens unless it is also added to the set.
        for (ModuleID module : defaultModuleOrder()) {
            if (compactSet.count(module) == 0) {
                fit.hidden.insert(module);
            }
        }
    } else {
        fit.hidden = defaultHiddenModules();
    }
    // Without an answer from the power supplies (no reader, or no class folder) the machine counts
    // as having no battery, so the battery item starts hidden; the user can show it again.
    const bool battery = hasInternalBattery && hasInternalBattery();
    // Applies to both branches, so it also takes the battery out of the compact set.
    if (!battery) {
        fit.hidden.insert(ModuleID::bat);
    }
    return fit;
}

std::optional<std::set<ModuleID>> AppState::applyFirstRunMenuBarFit(const std::vector<ScreenDescription>& screens,
                                                                    const std::function<bool()>& hasInternalBattery) {
    auto fit = firstRunMenuBarFit(screens, hasInternalBattery);
    // With nothing to hide, prefs.compactMenuBar is left untouched as well.
    if (!fit || fit->hidden.empty()) {
        return std::nullopt;
    }
    // Replaces the hidden set instead of merging into it. This call and the prefs edit below each
    // schedule a save, but normally share one write because they fall within the same delay.
    setHidden(fit->hidden);
    modifyPrefs([&](Prefs& prefs) { prefs.compactMenuBar = fit->compact; });
    return fit->hidden;
}

void AppState::fillDefaultClockLayout() {
    if (prefs_.clockLayout) {
        return;
    }
    // Worked out from the current prefs before the edit begins; a layout already stored is kept by
    // the check above.
    const ClockLayout layout = clockSettings().layout;
    modifyPrefs([&](Prefs& prefs) { prefs.clockLayout = layout; });
}

// A stored mode is ignored for a module that offers no choice, so a stale entry cannot take
// effect.
MenuBarDisplayMode AppState::displayMode(ModuleID module) const {
    if (!offersDisplayModes(module)) {
        return defaultDisplayMode(module);
    }
    auto found = menuBarDisplayModes_.find(module);
    return found != menuBarDisplayModes_.end() ? found->second : defaultDisplayMode(module);
}

void AppState::setDisplayMode(MenuBarDisplayMode mode, ModuleID module) {
    modifyMenuBarDisplayModes([&](std::map<ModuleID, MenuBarDisplayMode>& modes) {
        if (offersDisplayModes(module)) {
            modes[module] = mode;
        } else {
            // Removes a leftover entry instead of storing a mode that displayMode would ignore.
            modes.erase(module);
        }
    });
}

// Replaces the whole map, so modules absent from it return to their default mode. The argument is
// a copy, and the four erased modules never get an entry through this path.
void AppState::replaceDisplayModes(std::map<ModuleID, MenuBarDisplayMode> modes) {
    for (ModuleID module : {ModuleID::dash, ModuleID::mus, ModuleID::clk, ModuleID::app}) {
        modes.erase(module);
    }
    setMenuBarDisplayModes(modes);
}

// The module's own style wins over the shared one, and line is used when neither is set. The
// winner is then checked once: a module style that is not offered gives bars, without trying the
// shared style.
MenuBarChartStyle AppState::chartStyle(ModuleID module) const {
    MenuBarChartStyle style = prefs_.menuBarChartStyle.value_or(MenuBarChartStyle::line);
    if (prefs_.menuBarChartStyles) {
        auto found = prefs_.menuBarChartStyles->find(rawValue(module));
        if (found != prefs_.menuBarChartStyles->end()) {
            style = found->second;
        }
    }
    return moduleOffersChartStyle(module, style) ? style : MenuBarChartStyle::bars;
}

void AppState::setChartStyle(MenuBarChartStyle style, ModuleID module) {
    if (!offersDisplayModes(module)) {
        return;
    }
    modifyPrefs([&](Prefs& prefs) {
        // Starts from a copy of the stored map, or an empty one on the first choice, so the styles
        // of other modules survive. Keys are the modules' raw names.
        auto styles = prefs.menuBarChartStyles.value_or(std::map<QString, MenuBarChartStyle>{});
        styles[rawValue(module)] = style;
        prefs.menuBarChartStyles = std::move(styles);
    });
}

MenuBarReadout AppState::readout(ModuleID module) const {
    MenuBarReadout readout = MenuBarReadout::standard;
    if (prefs_.menuBarReadouts) {
        auto found = prefs_.menuBarReadouts->find(rawValue(module));
        if (found != prefs_.menuBarReadouts->end()) {
            readout = found->second;
        }
    }
    return moduleOffersReadout(module, readout) ? readout : MenuBarReadout::standard;
}

void AppState::setReadout(MenuBarReadout readout, ModuleID module) {
    modifyPrefs([&](Prefs& prefs) {
        auto readouts = prefs.menuBarReadouts.value_or(std::map<QString, MenuBarReadout>{});
        // Standard is stored as the absence of an entry, which is what readout falls back to.
        if (readout == MenuBarReadout::standard) {
            readouts.erase(rawValue(module));
        } else {
            readouts[rawValue(module)] = readout;
        }
        // Removing the last entry clears the optional too, so there is only one stored form for no
        // custom readouts.
        if (readouts.empty()) {
            prefs.menuBarReadouts.reset();
        } else {
            prefs.menuBarReadouts = std::move(readouts);
        }
    });
}

Appearance AppState::resolvedAppearance() const {
    return appearance_ == Appearance::system ? systemAppearance_ : appearance_;
}

// Without a stored choice the unit is taken from the default locale on each call and is not
// written to prefs.
TemperatureUnit AppState::temperatureUnit() const {
    return prefs_.temperatureUnit.value_or(temperatureUnitForLocale(QLocale()));
}

OKLCH AppState::paletteBase(ModuleID module) const {
    // The qualified name is required because the member accent() hides the free function of the
    // same name.
    return skin_ == Skin::expressive ? kestrevane::accent(module) : accentOKLCH(accent_);
}

Theme AppState::theme() const {
    std::optional<ModuleID> baseModule;
    if (skin_ == Skin::expressive) {
        // The expressive skin always needs a module for its colour, so cpu stands in when nothing
        // or ModuleID::app is active. In other skins baseModule stays empty, and a change of the
        // active module keeps the memo valid.
        baseModule = !active_ || *active_ == ModuleID::app ? ModuleID::cpu : *active_;
    }
    const bool light = resolvedAppearance() == Appearance::light;
    // Every input of the theme must be compared here and stored in ThemeMemo; an input left out
    // would keep returning the old theme after it changes.
    if (themeMemo_ && themeMemo_->skin == skin_ && themeMemo_->base == baseModule && themeMemo_->light == light &&
        themeMemo_->accent == accent_ && themeMemo_->increaseContrast == increaseContrast_) {
        return themeMemo_->theme;
    }
    std::optional<OKLCH> base;
    if (baseModule) {
        base = kestrevane::accent(*baseModule);
    }
    Theme theme = Theme::make(light ? Appearance::light : Appearance::dark, skin_, accent_, base);
    const OKLCH softBase = base ? *base : accentOKLCH(accent_);
    // Keeps the hue and reduces the chroma to 52%, so a chroma of 0.20 becomes 0.104, with a fixed
    // lightness for each appearance.
    theme.accentSoft = OKLCH{light ? 0.74 : 0.86, 0.52 * softBase.c, softBase.h}.toColor(1.0);
    // Runs after accentSoft is set, so that assignment cannot overwrite the adjustment, and before
    // the memo is stored, so a repeated call returns the adjusted theme.
    if (increaseContrast_) {
        theme.applyIncreasedContrast();
    }
    themeMemo_ = ThemeMemo{skin_, baseModule, light, accent_, increaseContrast_, theme};
    return theme;
}

} // namespace kestrevane
