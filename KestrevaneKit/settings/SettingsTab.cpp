#include "settings/SettingsTab.h"

namespace kestrevane {

QString rawValue(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general: return QStringLiteral("general");
    case SettingsTab::menuBar: return QStringLiteral("menuBar");
    case SettingsTab::notifications: return QStringLiteral("notifications");
    case SettingsTab::aiAccounts: return QStringLiteral("aiAccounts");
    case SettingsTab::advanced: return QStringLiteral("advanced");
    }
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

} // namespace kestrevane
