#pragma once
// The tabs of the Settings window, by their raw values.
#include <QColor>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace kestrevane {

enum class SettingsTab { general, menuBar, notifications, aiAccounts, advanced };

inline constexpr std::array<SettingsTab, 5> allSettingsTabs{SettingsTab::general, SettingsTab::menuBar,
                                                            SettingsTab::notifications, SettingsTab::aiAccounts,
                                                            SettingsTab::advanced};

// "general", "menuBar", "notifications", "aiAccounts", "advanced".
QString rawValue(SettingsTab tab);
// Exact, case-sensitive match; no tab for any other text.
std::optional<SettingsTab> settingsTabFromRaw(QStringView raw);
// The rail's title: "General", "Menu Bar", "Notifications", "AI Accounts", "Advanced".
QString railTitle(SettingsTab tab);
// The rail's dot: the accent for General; a fixed colour of its own for every other tab.
QColor dotColor(SettingsTab tab, const QColor& accent);

} // namespace kestrevane
