#pragma once
// The user's preferences: one plain record, saved under "prefs" in the state file and read back
// key by key, so that no single key can make the file unreadable.
#include "core/ClockLayout.h"
#include "core/DashboardShortcut.h"
#include "core/JsonValues.h"
#include "core/MenuBarChartStyle.h"
#include "core/MenuBarReadout.h"
#include "core/NetworkLabelStyle.h"
#include "core/NotificationSettings.h"
#include "core/PanelLayout.h"
#include "core/TemperatureUnit.h"
#include "core/WorldClockCity.h"

#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace kestrevane {

// A user-resized panel size in points.
struct PanelSize {
    double width = 0;
    double height = 0;

    friend bool operator==(const PanelSize&, const PanelSize&) = default;
};

struct Prefs {
    PanelLayout panelLayout = PanelLayout::classic;
    bool showSeconds = true;
    // Earlier single-purpose alert switches, read only by effectiveNotificationSettings().
    bool notifyClaude = false;
    bool notifyThermal = false;
    bool notifyNetwork = false;
    bool notifyBattery = false;
    qint64 aiThreshold = 85;
    qint64 claudePollSeconds = 5;
    qint64 codexPollSeconds = 5;
    bool launchAtLogin = false;
    bool hasOnboarded = false;
    bool compactMenuBar = false;
    std::optional<MenuBarChartStyle> menuBarChartStyle;
    std::optional<std::map<QString, MenuBarChartStyle>> menuBarChartStyles; // by module raw value
    std::optional<NetworkLabelStyle> networkLabelStyle;
    std::optional<TemperatureUnit> temperatureUnit; // absent: the locale's unit
    std::optional<double> menuBarSpacing;
    std::optional<std::map<QString, MenuBarReadout>> menuBarReadouts; // by module raw value
    std::optional<ClockLayout> clockLayout;
    std::optional<bool> clockShowsAMPM;
    std::optional<DashboardShortcut> dashboardShortcut;
    std::optional<std::vector<WorldClockCity>> worldClocks;
    std::optional<std::map<QString, PanelSize>> panelSizes; // by module raw value
    double claudeMonthlyBudget = 0;
    double codexMonthlyBudget = 0;
    bool budgetPacingAlerts = false;
    std::optional<NotificationSettings> notificationSettings;

    friend bool operator==(const Prefs&, const Prefs&) = default;

    // The stored alert settings, or the defaults built from the earlier switches.
    NotificationSettings effectiveNotificationSettings() const;

    // Tolerant decoding: nothing only when the value is no object; every key on its own.
    static std::optional<Prefs> fromJson(const Json& value);
    // Every non-optional key, and each optional key only when present. A number that is not
    // finite is written as its field's default (optional numbers and panel sizes are left out).
    Json toJson() const;
};

} // namespace kestrevane
