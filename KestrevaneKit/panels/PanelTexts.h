/*
 * Holds the panels' wording as compile-time constants, many of them fragments to be joined with a
 * value at run time. A fragment carries the spaces and separators it needs at its open ends, so
 * trimming one runs words together on screen. Several literals hold characters outside ASCII, so
 * they must be decoded as UTF-8, as PanelViewport does for its button labels with
 * QString::fromUtf8.
 */
#pragma once
// User-visible texts of the dropdown panels, and their one log line.
namespace kestrevane::paneltexts {

// The viewport's control row.
inline constexpr const char* resetSize = "Reset size";
inline constexpr const char* close = "Close";
// Quotes the label in resetSize, so the two have to change together or the help names a button
// that isn't there.
inline constexpr const char* resizeHandleHelp =
    "Drag this corner to resize the panel. Reset size restores its default dimensions.";

// Logged when the strip has no window to hang a panel under; the module's raw value goes between.
inline constexpr const char* noItemWindowBefore = "the menu-bar item has no window; leaving the ";
// With x as the raw value the line ends "leaving the x panel hidden."; both inner spaces come from
// the literals.
inline constexpr const char* noItemWindowAfter = " panel hidden.";

// The metric panels.
inline constexpr const char* historyChartSuffix = " history chart";
inline constexpr const char* powerDrawHeader = "Power draw · last minute";
inline constexpr const char* unavailableGPU = "GPU activity is currently unavailable on this computer.";
inline constexpr const char* unavailableDisk = "Disk capacity hasn't been read yet.";
inline constexpr const char* readingSensors = "Reading sensors…";
inline constexpr const char* unavailableSensors = "Temperatures aren't available on this computer.";
// The fan speed panel on a computer that reports no fan, in the strip item's words.
inline constexpr const char* noFansPanel = "This computer has no fans.";
// Promises a device list, so it suits only a place that shows one; noBattery is the same first
// sentence without the promise.
inline constexpr const char* noBatteryNoDevices =
    "This computer has no built-in battery. Connected keyboards, mice, touchpads and headphones appear here.";
inline constexpr const char* noBattery = "This computer has no built-in battery.";
inline constexpr const char* unavailableReading = "This reading is currently unavailable.";

// The scrub chart's readout.
inline constexpr const char* readoutNow = "now";
inline constexpr const char* readoutSeparator = " · ";
inline constexpr const char* secondsSuffix = "s";
// U+2212, the typographic minus, takes three bytes in UTF-8 and doesn't equal the ASCII hyphen, so
// a search or comparison looking for '-' won't find it.
inline constexpr const char* minusSign = "\u2212";

// The chart value formatters.
inline constexpr const char* efficiencyPrefix = "E ";
inline constexpr const char* readPrefix = "R ";
inline constexpr const char* writePrefix = "W ";
inline constexpr const char* downPrefix = "↓ ";
inline constexpr const char* upPrefix = "↑ ";
// Units bring their leading space and the prefixes above their trailing one: "R ", 12 and " MB/s"
// join to "R 12 MB/s".
inline constexpr const char* megabytesPerSecond = " MB/s";
inline constexpr const char* gigabytesPerSecond = " GB/s";
inline constexpr const char* watts = " W";

// The dashboard.
inline constexpr const char* dashboardTitle = "Dashboard";
inline constexpr const char* dashboardSubtitle = "Your computer at a glance";
inline constexpr const char* dashboardHint = "Click a card to open its panel · ← → cycle panels";
inline constexpr const char* cardOpensBefore = "Opens the ";
inline constexpr const char* cardOpensAfter = " panel";
inline constexpr const char* cardCPU = "CPU";
inline constexpr const char* cardGPU = "GPU";
inline constexpr const char* cardMemory = "Memory";
inline constexpr const char* cardDisk = "Disk";
inline constexpr const char* cardNetwork = "Network";
inline constexpr const char* cardSensors = "Sensors";
inline constexpr const char* cardBattery = "Battery";
inline constexpr const char* cardUptime = "Uptime";
inline constexpr const char* cardClaude = "Claude";
inline constexpr const char* cardCodex = "Codex";
inline constexpr const char* cardUpNext = "Up next";
inline constexpr const char* cardNowPlaying = "Now playing";
inline constexpr const char* uptimeKey = "uptime";
inline constexpr const char* percent = "%";
inline constexpr const char* loadPrefix = "load ";
inline constexpr const char* graphicsActivity = "graphics activity";
inline constexpr const char* activityUnavailable = "activity unavailable";
inline constexpr const char* loading = "Loading…";
inline constexpr const char* gigabytesSuffix = " GB";
inline constexpr const char* pressurePrefix = "pressure ";
inline constexpr const char* pressureUnavailable = "pressure unavailable";
inline constexpr const char* partSeparator = " · ";
// Brings its own percent sign: 42 gives "42% used", and adding percent as well would double it.
inline constexpr const char* usedSuffix = "% used";
inline constexpr const char* gigabytesFree = " GB free";
inline constexpr const char* unavailable = "Unavailable";
inline constexpr const char* noFans = "No fans";
inline constexpr const char* fanSpeedUnavailable = "Fan speed unavailable";
inline constexpr const char* rpm = " rpm";
inline constexpr const char* rpmMax = " max";
// powertexts has fanOff and fansOff too, in lower case, so code using both namespaces must qualify
// the names to get the intended form.
inline constexpr const char* fanOff = "Fan off";
inline constexpr const char* fansOff = "Fans off";
inline constexpr const char* noBatteryShort = "No battery";
inline constexpr const char* toFull = " to full";
// Qualify this name where std is opened with a using-directive: together with one for this
// namespace, a bare left can be ambiguous with std::left.
inline constexpr const char* left = " left";
inline constexpr const char* sincePrefix = "since ";
inline constexpr const char* tokensToday = "tokens today · incl. cache";
inline constexpr const char* unavailableLower = "unavailable";
inline constexpr const char* scanning = "Scanning…";
inline constexpr const char* noLimitReading = "No limit reading yet";
inline constexpr const char* resetAt = " reset at ";
// Opens with its own separator, as asOf does, while resetAt starts with a plain space and
// continues the words before it; putting partSeparator in front of this one would show two dots.
inline constexpr const char* resetsIn = " · resets in ";
inline constexpr const char* asOf = " · as of ";
inline constexpr const char* calendarAccessNeeded = "Calendar access needed";
inline constexpr const char* nothingScheduled = "Nothing scheduled";
inline constexpr const char* openPanelForDetails = "Open the panel for details";
inline constexpr const char* paused = "Paused";
// Ends in a separator and needs text after it; with nothing to add, paused is the form without a
// dangling dot.
inline constexpr const char* pausedPrefix = "Paused · ";
inline constexpr const char* nothingPlaying = "Nothing playing";

// The helper setup notice (never shown in this edition: every reading is sampled in-process).
inline constexpr const char* helperConnecting = "Connecting to Kestrevane Helper…";
inline constexpr const char* helperUpdate = "Update Kestrevane Helper";
inline constexpr const char* helperAdd = "Add advanced monitoring";
inline constexpr const char* helperBodyWaiting =
    "These readings come from Kestrevane Helper. They appear as soon as it answers.";
// Adjacent literals are joined by the compiler, so the space after "then" is what parts it from
// "return".
inline constexpr const char* helperBodyInstall =
    "These readings come from the optional Kestrevane Helper. Download it from our website, install it, then "
    "return here. Kestrevane connects automatically.";
inline constexpr const char* helperGetLink = "Get Kestrevane Helper…";
inline constexpr const char* helperGetHelp = "Open the Kestrevane Helper download page in your browser.";
inline constexpr const char* helperNoLinkBefore = "The helper download link is unavailable. Visit ";
inline constexpr const char* helperNoLinkAfter = " for support.";

// The app menu.
inline constexpr const char* menuAbout = "About Kestrevane";
inline constexpr const char* menuCheckUpdates = "Check for Updates…";
inline constexpr const char* menuCustomise = "Customise Menu Bar…";
inline constexpr const char* menuSettings = "Settings…";
inline constexpr const char* menuHistory = "Usage History…";
inline constexpr const char* menuQuit = "Quit Kestrevane";
// The last comma is the key itself; in a QKeySequence string a trailing comma isn't taken as a
// divider between chords.
inline constexpr const char* shortcutSettings = "Ctrl+,";
inline constexpr const char* shortcutHistory = "Ctrl+Alt+H";
inline constexpr const char* shortcutQuit = "Ctrl+Q";

// Placeholder bodies of the panels that other parts of the application fill in.
inline constexpr const char* placeholderBody = "This panel is on its way.";

} // namespace kestrevane::paneltexts
