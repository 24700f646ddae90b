#pragma once
// The style of a strip item's small chart.
#include "core/ModuleID.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kestrevane {

enum class MenuBarChartStyle { line, bars, cores };

inline constexpr std::array<MenuBarChartStyle, 3> allMenuBarChartStyles{
    MenuBarChartStyle::line, MenuBarChartStyle::bars, MenuBarChartStyle::cores};

QString rawValue(MenuBarChartStyle style);
std::optional<MenuBarChartStyle> menuBarChartStyleFromRaw(QStringView raw);

// Whether the menu-bar editor offers a chart-style choice for the module.
bool offersChartStyles(ModuleID module);
// Whether the module can draw the style: cpu offers line, bars and cores; every other module
// line and bars.
bool moduleOffersChartStyle(ModuleID module, MenuBarChartStyle style);

} // namespace kestrevane
