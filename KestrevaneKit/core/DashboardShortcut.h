#pragma once
// The user's choice of global shortcut that opens the dashboard.
#include "core/JsonValues.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kestrevane {

enum class DashboardShortcut { off, controlOptionCommandS, controlOptionCommandD, controlOptionCommandM };

inline constexpr std::array<DashboardShortcut, 4> allDashboardShortcuts{
    DashboardShortcut::off, DashboardShortcut::controlOptionCommandS, DashboardShortcut::controlOptionCommandD,
    DashboardShortcut::controlOptionCommandM};

// The choice used while none is stored.
inline constexpr DashboardShortcut defaultDashboardShortcut = DashboardShortcut::controlOptionCommandS;

// The stored form: the case name.
QString rawValue(DashboardShortcut shortcut);
std::optional<DashboardShortcut> dashboardShortcutFromRaw(QStringView raw);
// Decoding never fails: anything but a case name reads as controlOptionCommandS.
DashboardShortcut dashboardShortcutFromJson(const Json& value);

} // namespace kestrevane
