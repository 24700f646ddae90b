/*
 * Supplies the wording of the Settings window as functions grouped by page, with no state and no
 * order of calls. They are inline so that several sources can include the header without clashing
 * at link time. Fixed texts are laid out at compile time by QStringLiteral, so a call copies no
 * characters; those that take an argument build a new string each time. The wording is fixed
 * English with no translation lookup, and symbols outside ASCII are written as escapes.
 */
#pragma once
// The user-visible texts of the Settings window, in one table so a wording change is one edit.
// Texts that named another platform's places and keys say what applies on this desktop.
#include <QString>

namespace kestrevane::settingstexts {

// --- shell
inline QString railGeneral() { return QStringLiteral("General"); }
inline QString railMenuBar() { return QStringLiteral("Menu Bar"); }
inline QString railNotifications() { return QStringLiteral("Notifications"); }
inline QString railAIAccounts() { return QStringLiteral("AI Accounts"); }
inline QString railAdvanced() { return QStringLiteral("Advanced"); }
// versionFooter() takes the name from here, but other sentences spell it out, launchAtLoginDesc()
// among them, so a rename means editing those as well.
inline QString appName() { return QStringLiteral("Kestrevane"); }
// SettingsView sets this as the rail column's accessible name, so it is heard from a screen reader
// rather than drawn.
inline QString settingsTabs() { return QStringLiteral("Settings tabs"); }
// "Kestrevane 2.0 (48)".
inline QString versionFooter(const QString& version, const QString& build) {
    return appName() + QLatin1Char(' ') + version + QStringLiteral(" (") + build + QLatin1Char(')');
}

// --- General
inline QString generalTitle() { return QStringLiteral("General"); }
inline QString appearance() { return QStringLiteral("Appearance"); }
inline QString appearanceDesc() { return QStringLiteral("Panels, windows and alerts"); }
inline QString appearanceAuto() { return QStringLiteral("Auto"); }
inline QString appearanceDark() { return QStringLiteral("Dark"); }
inline QString appearanceLight() { return QStringLiteral("Light"); }
inline QString skin() { return QStringLiteral("Skin"); }
inline QString skinDesc() { return QStringLiteral("Native Linux or expressive"); }
inline QString skinNative() { return QStringLiteral("Native"); }
inline QString skinExpressive() { return QStringLiteral("Expressive"); }
inline QString panelLayout() { return QStringLiteral("Panel layout"); }
inline QString panelLayoutDesc() { return QStringLiteral("How metric dropdowns arrange data"); }
inline QString layoutClassic() { return QStringLiteral("Classic"); }
inline QString layoutTiles() { return QStringLiteral("Tiles"); }
inline QString layoutHero() { return QStringLiteral("Hero"); }
inline QString accent() { return QStringLiteral("Accent"); }
inline QString accentDescExpressive() { return QStringLiteral("Expressive uses each module's colour"); }
inline QString accentDescNative() { return QStringLiteral("Highlight colour"); }
inline QString launchAtLogin() { return QStringLiteral("Launch at login"); }
inline QString launchAtLoginDesc() { return QStringLiteral("Start Kestrevane when you log in"); }
inline QString compactCharts() { return QStringLiteral("Compact charts"); }
inline QString compactChartsDesc() { return QStringLiteral("Shorter menu bar charts to fit more items"); }
inline QString menuBarClock() { return QStringLiteral("Menu bar clock"); }
// Spells out the path using the rail's own title, so it must change together with railMenuBar().
// The escape is a small right-pointing triangle.
inline QString menuBarClockDesc() { return QStringLiteral("More layouts in Settings \u25B8 Menu Bar"); }
inline QString seconds() { return QStringLiteral("Seconds"); }
inline QString temperature() { return QStringLiteral("Temperature"); }
inline QString temperatureDesc() { return QStringLiteral("Sensors, GPU, battery and alerts"); }
inline QString celsius() { return QStringLiteral("\u00B0C"); }
inline QString fahrenheit() { return QStringLiteral("\u00B0F"); }
inline QString openDashboard() { return QStringLiteral("Open Dashboard"); }
inline QString openDashboardDesc() { return QStringLiteral("Shortcut that works from any app"); }
inline QString shortcutTaken() { return QStringLiteral("Another app is using this shortcut"); }
inline QString shortcutOff() { return QStringLiteral("Off"); }
// These three are only the readable form of the combinations. No key is registered here, so an
// edit changes what is read and not which keys respond.
inline QString shortcutS() { return QStringLiteral("Ctrl+Alt+Super+S"); }
inline QString shortcutD() { return QStringLiteral("Ctrl+Alt+Super+D"); }
inline QString shortcutM() { return QStringLiteral("Ctrl+Alt+Super+M"); }

// --- World clocks
inline QString worldClocks() { return QStringLiteral("World clocks"); }
inline QString worldClocksDesc() { return QStringLiteral("Shown in the Clock panel"); }
inline QString worldClocksDescFull(int limit) {
    // The number comes last, so a limit of 8 ends the line with "up to 8". With no noun after it,
    // a limit of 1 needs no singular form.
    return QStringLiteral("Shown in the Clock panel \u00B7 up to ") + QString::number(limit);
}
inline QString reset() { return QStringLiteral("Reset"); }
// The four cities are written out rather than taken from a list, so this sentence must be edited
// by hand if the default clocks change.
inline QString resetHelp() { return QStringLiteral("Go back to San Francisco, New York, London and Tokyo"); }
inline QString addCity() { return QStringLiteral("Add City\u2026"); }
inline QString removeCity(const QString& name) { return QStringLiteral("Remove ") + name; }
inline QString searchCities() { return QStringLiteral("Search cities or time zones"); }
inline QString noMatchingCity() { return QStringLiteral("No matching city"); }
inline QString matchingCities() { return QStringLiteral("Matching cities"); }

// --- AI Accounts
inline QString aiAccountsTitle() { return QStringLiteral("AI Accounts"); }
inline QString claudeCode() { return QStringLiteral("Claude Code"); }
inline QString codex() { return QStringLiteral("Codex"); }
inline QString localUsageData() { return QStringLiteral("Local usage data"); }
inline QString monthlyBudget() { return QStringLiteral("Monthly budget"); }
inline QString pollInterval() { return QStringLiteral("Poll interval"); }
// The poll interval's choices as a screen reader hears them named, by the tool they poll.
inline QString toolPollInterval(const QString& tool) { return QStringLiteral("%1 poll interval").arg(tool); }
inline QString claudeBudgetLabel() { return QStringLiteral("Claude monthly budget"); }
inline QString codexBudgetLabel() { return QStringLiteral("Codex monthly budget"); }
inline QString budgetPlaceholder() { return QStringLiteral("0"); }
inline QString dollar() { return QStringLiteral("$"); }
inline QString aiFootnote() {
    return QStringLiteral("Usage is read locally from each CLI \u2014 nothing leaves this computer.");
}
// Each tool has three texts: a read under way, data found and nothing found. The two sets differ
// in more than the tool's name, so they are written out separately instead of being built from one
// pattern.
inline QString claudeReading() { return QStringLiteral("Reading Claude Code usage\u2026"); }
inline QString claudeConnected() { return QStringLiteral("Connected \u2014 reading Claude usage locally"); }
// The 35 days are part of the sentence and not a parameter, so the text must be edited if the span
// that is searched changes.
inline QString claudeNoUsage() { return QStringLiteral("No Claude Code usage found in the last 35 days"); }
inline QString codexReading() { return QStringLiteral("Reading Codex usage\u2026"); }
inline QString codexConnected() { return QStringLiteral("Connected \u2014 reading Codex sessions locally"); }
inline QString codexNoUsage() { return QStringLiteral("No Codex sessions found yet"); }

// --- Advanced monitoring
inline QString advancedTitle() { return QStringLiteral("Advanced Monitoring"); }
inline QString advancedSubtitle() { return QStringLiteral("Detailed hardware readings are included with Kestrevane."); }
inline QString statusBuiltIn() { return QStringLiteral("Advanced monitoring built in"); }
inline QString statusChecking() { return QStringLiteral("Kestrevane Helper"); }
inline QString statusConnected() { return QStringLiteral("Kestrevane Helper connected"); }
inline QString statusReconnecting() { return QStringLiteral("Reconnecting"); }
inline QString statusNotConnected() { return QStringLiteral("Kestrevane Helper not connected"); }
inline QString statusIncompatible() { return QStringLiteral("Update required"); }
// A version of "2.0" gives "v2.0". An empty one leaves a bare "v", so whether a version is known
// has to be decided by the caller.
inline QString versionChip(const QString& version) { return QStringLiteral("v") + version; }
inline QString featuresHeader() { return QStringLiteral("What advanced monitoring adds"); }
struct Feature {
    QString title;
    QString detail;
};
// Must equal the number of entries in feature(): five numbered cases plus the default make 6, with
// indexes 0 to 5. In a loop that runs up to it, a larger count would repeat the last entry and a
// smaller one would leave entries out.
inline constexpr int featureCount = 6;
// The default branch is the real entry for index 5 and also answers every index out of range, so
// -1 or 6 yields "Now Playing" rather than failing. To append an entry, turn that branch into case
// 5 first, then add the new one and raise featureCount.
inline Feature feature(int index) {
    switch (index) {
    case 0: return {QStringLiteral("Disk activity"), QStringLiteral("Read/write rates and IOPS")};
    case 1:
        return {QStringLiteral("Battery detail"), QStringLiteral("Cycles, health, temperature, watts and power draw")};
    case 2: return {QStringLiteral("CPU and GPU temperatures"), QStringLiteral("On supported computers")};
    case 3: return {QStringLiteral("Fan speeds"), QStringLiteral("Live RPM on computers with fans")};
    case 4: return {QStringLiteral("GPU utilisation"), QStringLiteral("Live graphics activity")};
    default: return {QStringLiteral("Now Playing"), QStringLiteral("Track metadata and media controls")};
    }
}
inline QString privateByDesign() { return QStringLiteral("Private by design"); }
inline QString privateByDesignBody() {
    return QStringLiteral("Hardware readings are processed on your computer. No separate helper is needed.");
}

// --- helper setup card (no page of this edition shows it)
inline QString setupConnecting() { return QStringLiteral("Connecting to Kestrevane Helper\u2026"); }
inline QString setupUpdate() { return QStringLiteral("Update Kestrevane Helper"); }
inline QString setupOneMoreStep() { return QStringLiteral("One more step for hardware readings"); }
// Goes with setupConnecting(), as setupUpdateBody() goes with setupUpdate() and setupBody() with
// setupOneMoreStep(). Heading and body describe the same state, so reword them together.
inline QString setupConnectingBody() {
    return QStringLiteral("GPU activity, temperatures, fan speeds and Now Playing appear as soon as the helper answers.");
}
inline QString setupUpdateBody() {
    // The compiler joins the two literals with nothing between them, so the space before the first
    // closing quote is what keeps "one" and "from" apart.
    return QStringLiteral("The installed helper is too old for this version of Kestrevane. Install the current one "
                          "from our website; Kestrevane reconnects on its own.");
}
inline QString setupBody() {
    return QStringLiteral("GPU activity, temperatures, fan speeds and Now Playing come from the free Kestrevane "
                          "Helper. Once it's installed, Kestrevane connects to it automatically.");
}
inline QString getHelper() { return QStringLiteral("Get Kestrevane Helper"); }
inline QString getHelperTip() { return QStringLiteral("Open the Kestrevane Helper download page in your browser."); }
inline QString getHelperHint() { return QStringLiteral("Opens the download page in your browser"); }

}  // namespace kestrevane::settingstexts
