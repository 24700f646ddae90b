/*
 * Ties each Settings tab to its raw text, rail title and dot colour, and turns raw text back into
 * a tab. The way back compares against the forward switch, so the two directions agree without a
 * second table.
 */
#include "settings/SettingsTab.h"

#include "core/OKLCH.h"
#include "settings/SettingsTexts.h"

namespace kestrevane {

QString rawValue(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("general");
    case SettingsTab::menuBar: return QStringLiteral("menuBar");
    case SettingsTab::notifications: return QStringLiteral("notifications");
    case SettingsTab::aiAccounts: return QStringLiteral("aiAccounts");
    case SettingsTab::advanced: return QStringLiteral("advanced");
    }
    // Reached only by a value outside the enum, such as a cast integer. The switch has no default,
    // so a compiler can warn when a new tab lacks a case.
    return QStringLiteral("general");
}

std::optional<SettingsTab> settingsTabFromRaw(QStringView raw) {
    for (SettingsTab tab : allSettingsTabs) {
        if (rawValue(tab) == raw) {
            return tab;
        }
    }
    return std::nullopt;
}

QString railTitle(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general: return settingstexts::railGeneral();
    case SettingsTab::menuBar: return settingstexts::railMenuBar();
    case SettingsTab::notifications: return settingstexts::railNotifications();
    case SettingsTab::aiAccounts: return settingstexts::railAIAccounts();
    case SettingsTab::advanced: return settingstexts::railAdvanced();
    }
    return {};
}

// The accent is copied into the result, so callers must ask again when it changes.
QColor dotColor(SettingsTab tab, const QColor& accent) {
    switch (tab) {
    case SettingsTab::general: return accent;
    case SettingsTab::menuBar: return OKLCH{0.72, 0.17, 145}.toColor();
    case SettingsTab::notifications: return OKLCH{0.75, 0.15, 55}.toColor();
    case SettingsTab::aiAccounts: return OKLCH{0.68, 0.14, 45}.toColor();
    case SettingsTab::advanced: return OKLCH{0.70, 0.15, 250}.toColor();
    }
    return accent;
}

} // namespace kestrevane
