#pragma once
// The dashboard's twelve cards as pure functions of the store, the state and the theme: always
// all twelve, always in the same order, whatever the strip shows or the panel layout is.
#include "panels/DashCardSpec.h"

#include <QColor>
#include <QString>

#include <vector>

namespace kestrevane {

class AppState;
class MetricStore;
struct BatterySnapshot;
struct SensorsSnapshot;
struct Theme;

std::vector<DashCardSpec> dashboardCardSpecs(const MetricStore& store, const AppState& state, const Theme& theme);

// A module's colour in the current skin: its own accent with the expressive skin, the theme's
// accent with the native skin.
QColor moduleSkinColor(ModuleID module, const Theme& theme);
// The colour a card is tinted with.
QColor dashCardTint(const DashCardSpec& spec, const Theme& theme);

// The card rules that are worth naming on their own.
// The Sensors card's line: discovery, no sensors, no fans, unreadable fans, the fastest fan, off.
QString dashboardFanSummary(const SensorsSnapshot& sensors);
// The Battery card's line: time to full or left, else the battery's state.
QString dashboardBatteryText(const BatterySnapshot& battery);

} // namespace kestrevane
