#pragma once
// Which figure a module's menu-bar item shows.
#include "core/ModuleID.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

namespace kestrevane {

enum class MenuBarReadout { standard, memoryUsed, diskFree, cpuHottest, batteryChargeWatts, batteryWatts, batteryTime };

inline constexpr std::array<MenuBarReadout, 7> allMenuBarReadouts{
    MenuBarReadout::standard,           MenuBarReadout::memoryUsed,   MenuBarReadout::diskFree,
    MenuBarReadout::cpuHottest,         MenuBarReadout::batteryChargeWatts,
    MenuBarReadout::batteryWatts,       MenuBarReadout::batteryTime};

QString rawValue(MenuBarReadout readout);
std::optional<MenuBarReadout> menuBarReadoutFromRaw(QStringView raw);

// The readouts the module offers, `standard` first; only `standard` for modules without a choice.
std::vector<MenuBarReadout> offeredReadouts(ModuleID module);
bool moduleOffersReadout(ModuleID module, MenuBarReadout readout);

// The title shown in the menu-bar editor.
QString readoutTitle(MenuBarReadout readout, ModuleID module);

} // namespace kestrevane
