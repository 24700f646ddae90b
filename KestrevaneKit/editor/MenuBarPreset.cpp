/*
 * Maps each preset to its raw text, title and modules, and finds a preset again from its text by
 * comparing with rawValue, so the spellings live in one switch.
 */
#include "editor/MenuBarPreset.h"

namespace kestrevane {

QString rawValue(MenuBarPreset preset) {
    switch (preset) {
    case MenuBarPreset::everyday: return QStringLiteral("everyday");
    case MenuBarPreset::development: return QStringLiteral("development");
    case MenuBarPreset::rendering: return QStringLiteral("rendering");
    }
    // Reached only by a value outside the enum, which then counts as everyday, as in
    // presetModules.
    return QStringLiteral("everyday");
}

std::optional<MenuBarPreset> menuBarPresetFromRaw(QStringView raw) {
    for (const MenuBarPreset preset : allMenuBarPresets) {
        if (raw == rawValue(preset)) {
            return preset;
        }
    }
    return std::nullopt;
}

QString title(MenuBarPreset preset) {
    QString text = rawValue(preset);
    // Indexing needs no empty check because rawValue returns a non-empty text on every path.
    text[0] = text[0].toUpper();
    return text;
}

const std::vector<ModuleID>& presetModules(MenuBarPreset preset) {
    using M = ModuleID;
    // Static lists are built on the first call and live on, so the returned reference stays valid.
    static const std::vector<ModuleID> everyday{M::dash, M::cpu, M::mem, M::bat, M::clk};
    static const std::vector<ModuleID> development{M::dash, M::cpu, M::mem, M::net, M::cc, M::cx, M::bat};
    static const std::vector<ModuleID> rendering{M::dash, M::cpu, M::gpu, M::mem, M::sen, M::bat};
    switch (preset) {
    case MenuBarPreset::everyday: return everyday;
    case MenuBarPreset::development: return development;
    case MenuBarPreset::rendering: return rendering;
    }
    return everyday;
}

} // namespace kestrevane
