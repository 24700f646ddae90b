#pragma once
// The three ready-made module sets of the menu bar, identified by their raw values.
#include "core/ModuleID.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace kestrevane {

enum class MenuBarPreset { everyday, development, rendering };

inline constexpr std::array<MenuBarPreset, 3> allMenuBarPresets{MenuBarPreset::everyday, MenuBarPreset::development,
                                                                MenuBarPreset::rendering};

// "everyday", "development", "rendering"; also the preset's identifier.
QString rawValue(MenuBarPreset preset);
// Exact match; any other text gives no preset.
std::optional<MenuBarPreset> menuBarPresetFromRaw(QStringView raw);
// The raw value with its first letter capitalised ("Everyday").
QString title(MenuBarPreset preset);
// The modules the preset shows, in the preset's own order.
const std::vector<ModuleID>& presetModules(MenuBarPreset preset);

} // namespace kestrevane
