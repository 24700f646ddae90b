#pragma once
// The tabs of the Settings window, by their raw values.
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

} // namespace kestrevane
