#pragma once
// The looks an item offers in the editor (a display mode with an optional chart style), their
// labels, the item's current look, its readout choices and its note.
#include "core/MenuBarChartStyle.h"
#include "core/MenuBarDisplayMode.h"
#include "core/MenuBarReadout.h"
#include "core/ModuleID.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrevane {

class AppState;

struct MenuBarLook {
    MenuBarDisplayMode mode = MenuBarDisplayMode::numbers;
    std::optional<MenuBarChartStyle> chart;

    // mode raw value, "|", chart raw value or "-" ("numbers|-", "chart|cores").
    QString id() const;

    friend bool operator==(const MenuBarLook&, const MenuBarLook&) = default;
};

// Numbers first, then numbers and chart with each style, then the chart with each style; cpu also
// has cores; dsk and bat have no styles; dash, mus, clk and app have no looks.
std::vector<MenuBarLook> lookOptions(ModuleID module);
// "Number", "Graph + speeds", "Gauge", "Drain chart + number" …
QString lookLabel(ModuleID module, const MenuBarLook& look);
// The stored mode, with the stored chart style when the module offers styles and shows a chart.
MenuBarLook currentLook(const AppState& state, ModuleID module);
// Sets the mode and, when the look has one, the chart style (a look without one keeps the stored style).
void selectLook(AppState& state, ModuleID module, const MenuBarLook& look);

// The readouts of the "Shows" picker; empty for modules without a choice.
std::vector<MenuBarReadout> readoutChoices(ModuleID module);
// The short note under the options of dash, dsk, sen, bat and mus.
std::optional<QString> itemNote(ModuleID module);

} // namespace kestrevane
