/*
 * Maps the dashboard shortcut choices to stored names and back. The JSON reader separates two
 * failures, a value that is no text and a text that is no case name, and answers both with the
 * default.
 */
#include "core/DashboardShortcut.h"

namespace kestrevane {

QString rawValue(DashboardShortcut shortcut) {
    switch (shortcut) {
    case DashboardShortcut::off: return QStringLiteral("off");
    case DashboardShortcut::controlOptionCommandS: return QStringLiteral("controlOptionCommandS");
    case DashboardShortcut::controlOptionCommandD: return QStringLiteral("controlOptionCommandD");
    case DashboardShortcut::controlOptionCommandM: return QStringLiteral("controlOptionCommandM");
    }
    // Only a value outside the enumeration gets here; the text matches defaultDashboardShortcut
    // and has to change along with it.
    return QStringLiteral("controlOptionCommandS");
}

std::optional<DashboardShortcut> dashboardShortcutFromRaw(QStringView raw) {
    return json::caseNamed(allDashboardShortcuts, raw, [](DashboardShortcut v) { return rawValue(v); });
}

DashboardShortcut dashboardShortcutFromJson(const Json& value) {
    auto text = json::stringValue(value);
    if (!text) {
        return defaultDashboardShortcut;
    }
    return dashboardShortcutFromRaw(*text).value_or(defaultDashboardShortcut);
}

} // namespace kestrevane
