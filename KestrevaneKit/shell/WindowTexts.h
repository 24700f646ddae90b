/*
 * Supplies the wording for several windows through small inline functions that build a string when
 * called and keep no state, so calls may come in any order. Fixed texts are string literals; the
 * rest are joined from a caller's version, folder, file or reason, which go in exactly as given.
 * The version wording passes through one helper that the About line and the update message both
 * use, so the two can't drift apart. The privacy statement is read by index, with a count constant
 * that has to agree with the switch behind it.
 */
#pragma once
// The user-visible texts of the application's own windows: the utility-window frame, About, the
// privacy statement, onboarding, launch at login. One table, so a wording change is one edit.
#include <QString>

#include <optional>

namespace kestrevane::windowtexts {

// --- utility window frame
inline QString settingsTitle() { return QStringLiteral("Settings"); }
inline QString usageHistoryTitle() { return QStringLiteral("Usage History"); }
inline QString closeWindow() { return QStringLiteral("Close window"); }
// The shortcut is plain text here and binds nothing, so it has to be changed together with the key
// handling.
inline QString closeWindowHelp() { return QStringLiteral("Close window (Ctrl+W)"); }

// --- About
inline QString appName() { return QStringLiteral("Kestrevane"); }
inline QString aboutWindowTitle() { return QStringLiteral("About Kestrevane"); }
// The version followed by the build number in parentheses, when there is one.
inline QString versionWithBuild(const QString& version, const std::optional<QString>& build) {
    // Version "1.2" with build "45" gives "1.2 (45)", and without a build just "1.2". The test is
    // for presence, not content: a build that is present but empty gives "1.2 ()", so callers pass
    // nullopt when there is none.
    return build ? version + QStringLiteral(" (") + *build + QStringLiteral(")") : version;
}
inline QString versionLine(const QString& version, const std::optional<QString>& build) {
    return QStringLiteral("Version ") + versionWithBuild(version, build);
}
// welcomeBody lists the same modules in nearly the same sentence, so a change to that list belongs
// in both. The adjacent literals are joined with nothing between them, which is why the first ends
// in a space.
inline QString aboutDescription() {
    return QStringLiteral("A native Linux menu-bar system monitor \u2014 CPU, GPU, memory, disk, network, sensors, "
                          "battery, and live tracking of your Claude Code & Codex usage.");
}
inline QString aboutTagline() {
    return QStringLiteral("System insight at a glance. AI usage processed on your computer.");
}
inline QString support() { return QStringLiteral("Support"); }
inline QString privacy() { return QStringLiteral("Privacy"); }
inline QString ok() { return QStringLiteral("OK"); }

// --- privacy statement
inline QString privacyTitle() { return QStringLiteral("Your privacy"); }
struct PrivacySection {
    QString title;
    QString body;
};
// Indexes run from 0 to privacySectionCount - 1 in the order the sections are numbered here. The
// last section is the default branch, so index 3 reaches it, and so does any index outside the
// range, negative ones included; a bad index therefore repeats the contact section instead of
// failing.
inline PrivacySection privacySection(int index) {
    switch (index) {
    case 0:
        return {QStringLiteral("Your computer, your data"),
                QStringLiteral("System readings, usage history and preferences stay on your computer. Kestrevane "
                               "does not include advertising or analytics.")};
    case 1:
        return {QStringLiteral("Permissions are your choice"),
                QStringLiteral("Calendar access is optional. Claude Code and Codex usage is processed locally.")};
    case 2:
        return {QStringLiteral("Connected services"),
                QStringLiteral("Kestrevane makes no network requests of its own.") + QLatin1Char(' ') +
                    QStringLiteral("Opening support or other external links uses your browser or email app.")};
    default:
        return {QStringLiteral("Contact"),
                QStringLiteral("If you email support, we receive the information you choose to send. Please "
                               "don\u2019t include passwords, private keys or unredacted conversation logs.")};
    }
}
// Three cases plus the default make 4. A new section needs its own case and a higher count: with
// the count alone raised, a loop over it would show the contact section twice.
inline constexpr int privacySectionCount = 4;
inline QString readPrivacyPolicy() { return QStringLiteral("Read the full privacy policy"); }
inline QString done() { return QStringLiteral("Done"); }

// --- onboarding: navigation
inline QString back() { return QStringLiteral("Back"); }
// `continue` is a C++ keyword and can't name a function, hence the longer name beside back() and
// done().
inline QString continueLabel() { return QStringLiteral("Continue"); }
inline QString openKestrevane() { return QStringLiteral("Open Kestrevane"); }

// --- onboarding: welcome
inline QString welcomeTitle() { return QStringLiteral("Welcome to Kestrevane"); }
inline QString welcomeBody() {
    return QStringLiteral("A native menu-bar monitor for your computer \u2014 CPU, GPU, memory, disk, network, "
                          "sensors, battery, and live tracking of your Claude Code & Codex usage.");
}

// --- onboarding: permissions
inline QString permissionsTitle() { return QStringLiteral("Permissions"); }
inline QString permissionsSubtitle() {
    return QStringLiteral("Grant these so the matching modules can show real data. You can change them anytime "
                          "in Kestrevane\u2019s Settings.");
}
inline QString calendar() { return QStringLiteral("Calendar"); }
inline QString calendarDetail() { return QStringLiteral("Shows your upcoming events in the Clock panel."); }
inline QString grant() { return QStringLiteral("Grant"); }
inline QString requesting() { return QStringLiteral("Requesting\u2026"); }
inline QString nowPlaying() { return QStringLiteral("Now Playing"); }
inline QString nowPlayingDetail() {
    return QStringLiteral("Reads what any MPRIS media player is playing.");
}
inline QString nowPlayingNote() { return QStringLiteral("No prompt needed"); }

// --- onboarding: AI usage
inline QString aiUsageTitle() { return QStringLiteral("Your AI usage stays local"); }
inline QString claudeCode() { return QStringLiteral("Claude Code"); }
inline QString codex() { return QStringLiteral("Codex"); }
// The folder is shown as passed, with no shortening: "~/logs" gives "Detected · reading ~/logs
// locally".
inline QString detectedReading(const QString& folder) {
    return QStringLiteral("Detected \u00b7 reading ") + folder + QStringLiteral(" locally");
}
inline QString notDetectedYet() { return QStringLiteral("Not detected yet"); }
inline QString aiUsageFootnote() {
    return QStringLiteral("Usage is read locally from each CLI \u2014 nothing about your AI usage leaves this "
                          "computer.");
}

// --- onboarding: all set
inline QString allSetTitle() { return QStringLiteral("You're all set"); }
// The path to the Menu Bar settings is spelled out here and again in narrowScreenHint, and the two
// shortcuts are plain text. Renaming that page or rebinding a key means editing these sentences
// too.
inline QString allSetBody() {
    return QStringLiteral("Kestrevane lives in its strip at the top of your screen. Click any item for its panel, "
                          "and reorder or hide items in Settings \u25b8 Menu Bar. The strip\u2019s Kestrevane "
                          "menu has Settings and Usage History; in Kestrevane\u2019s own windows and panels, Ctrl+, and "
                          "Ctrl+Alt+H open them.");
}
inline QString narrowScreenHint() {
    return QStringLiteral("Some items are hidden \u2014 enable any of them in Settings \u25b8 Menu Bar.");
}
inline QString openSettings() { return QStringLiteral("Open Settings"); }

// --- launch at login (the log line's prefix is fixed; the details are shown in Settings too)
inline QString launchAtLoginFailedLog(const QString& description) {
    return QStringLiteral("launch-at-login update failed: ") + description;
}
// Both values go into one arg() call, which fills %1 and %2 in a single pass. A folder name that
// itself contains "%2" stays as it is; with chained arg() calls the reason would be put inside it.
// The two messages below rely on the same thing.
inline QString autostartFolderFailed(const QString& folder, const QString& reason) {
    return QStringLiteral("Could not create the autostart folder %1: %2").arg(folder, reason);
}
inline QString autostartWriteFailed(const QString& file, const QString& reason) {
    return QStringLiteral("Could not write the autostart entry %1: %2").arg(file, reason);
}
inline QString autostartRemoveFailed(const QString& file, const QString& reason) {
    return QStringLiteral("Could not remove the autostart entry %1: %2").arg(file, reason);
}
// Takes no path because there is none to show. The wording covers a variable that is unset as well
// as one that holds a relative path.
inline QString autostartNoConfigFolder() {
    return QStringLiteral("No configuration folder: neither XDG_CONFIG_HOME nor HOME names an absolute path.");
}

// The update information (there is no update check: it says what is installed and where new
// versions come from).
inline QString updateTitleDirect() { return QStringLiteral("No update check available"); }
// Uses versionWithBuild without the "Version " prefix, so "1.2" and "45" begin the message
// "Kestrevane 1.2 (45) is installed."
inline QString updateMessageDirect(const QString& version, const std::optional<QString>& build) {
    return QStringLiteral("Kestrevane ") + versionWithBuild(version, build) +
           QStringLiteral(" is installed. This build does not check for updates automatically; download new "
                          "versions from the website.");
}
inline QString updateOpenWebsite() { return QStringLiteral("Open Website"); }
inline QString updateClose() { return QStringLiteral("Close"); }

}  // namespace kestrevane::windowtexts
