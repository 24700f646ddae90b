#pragma once
// How a module's item looks in the menu bar: numbers, numbers with a chart, or a chart alone.
#include "core/ModuleID.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kestrevane {

enum class MenuBarDisplayMode { numbers, numbersAndChart, chart };

inline constexpr std::array<MenuBarDisplayMode, 3> allMenuBarDisplayModes{
    MenuBarDisplayMode::numbers, MenuBarDisplayMode::numbersAndChart, MenuBarDisplayMode::chart};

QString rawValue(MenuBarDisplayMode mode);
std::optional<MenuBarDisplayMode> menuBarDisplayModeFromRaw(QStringView raw);

// The mode used when none is stored: `numbers` for net and diskIO, `numbersAndChart` otherwise.
MenuBarDisplayMode defaultDisplayMode(ModuleID module);

} // namespace kestrevane
