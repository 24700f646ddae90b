/*
 * Holds the strip's fixed wording as whole sentences and as fragments to be joined around figures
 * and names. The spacing and punctuation at a fragment's ends are part of its contract: some bring
 * their own spaces, others leave them to the joining code, so trimming or adding one changes the
 * joined text. Capitals matter too, as they mark what can open a sentence. Each constant is an
 * inline variable, so all sources that include the header share one object, and QStringLiteral
 * builds its characters at compile time.
 */
#pragma once
// Every user-visible text of the menu-bar strip: readouts, spoken values, reasons and menus.
#include <QString>

namespace kestrevane::striptext {

// --- loading
inline const QString loadingCPU = QStringLiteral("Loading CPU usage");
inline const QString loadingGPU = QStringLiteral("Loading GPU usage");
inline const QString loadingMemory = QStringLiteral("Loading memory pressure");
inline const QString loadingDisk = QStringLiteral("Loading disk capacity");
inline const QString loadingNetwork = QStringLiteral("Loading network throughput");
inline const QString loadingTemperature = QStringLiteral("Loading temperature");
inline const QString loading = QStringLiteral("Loading");
inline const QString loadingDiskActivity = QStringLiteral("Loading disk activity");
inline const QString scanningClaude = QStringLiteral("Scanning Claude Code usage");
inline const QString scanningCodex = QStringLiteral("Scanning Codex usage");

// --- states
inline const QString unavailable = QStringLiteral("Unavailable");
inline const QString systemOverview = QStringLiteral("System overview");
inline const QString appMenu = QStringLiteral("Kestrevane menu");
inline const QString noBattery = QStringLiteral("No battery");
inline const QString noCodexReading = QStringLiteral("No rate-limit reading in recent Codex sessions");
inline const QString codexStale = QStringLiteral("Codex usage is stale");
// Ends in a space, so a time can follow directly.
inline const QString readingFrom = QStringLiteral("Reading from ");
// The capitalised form opens a text; the spoken form below starts with a space and a small letter,
// so it continues one, for instance after a limit's name.
inline const QString limitResetAt = QStringLiteral("Limit reset at ");
inline const QString limitResetAtSpoken = QStringLiteral(" limit reset at ");
// Continues a sentence through its semicolon but ends without a space, so what follows "since" has
// to bring its own.
inline const QString noCodexActivitySince = QStringLiteral("; no Codex activity on this computer since");
inline const QString playbackUnavailable = QStringLiteral("Playback information unavailable");
inline const QString nothingPlaying = QStringLiteral("Nothing playing");
inline const QString noFans = QStringLiteral("This computer has no fans");
inline const QString fanSpeedUnavailable = QStringLiteral("Fan speed unavailable");
// Singular and plural are separate texts, so the choice by fan count is made where they are used.
inline const QString fanOff = QStringLiteral("Fan off");
inline const QString fansOff = QStringLiteral("Fans off");
inline const QString off = QStringLiteral("Off");
// A missing reading and a sensor that was never found are told apart by this text and the next.
inline const QString noGPUTemperature = QStringLiteral("No GPU temperature reading");
inline const QString noGPUTemperatureSensor = QStringLiteral("No GPU temperature sensor was found");
inline const QString noPowerDraw = QStringLiteral("This computer doesn't report its power draw");
inline const QString diskActivityUnavailable = QStringLiteral("Disk activity is unavailable");

// --- spoken pieces
inline const QString warning = QStringLiteral("warning");
inline const QString critical = QStringLiteral("critical");
inline const QString normal = QStringLiteral("normal");
// The leading space lets it follow a bare number: "42" gives "42 per cent".
inline const QString perCent = QStringLiteral(" per cent");
inline const QString perCentUtilised = QStringLiteral(" per cent utilised");
inline const QString perCentMemoryPressure = QStringLiteral(" per cent memory pressure, ");
inline const QString gigabytesInUse = QStringLiteral(" gigabytes in use");
// Has no leading space, unlike " per cent of " further down, so it needs one from the text before
// it.
inline const QString of = QStringLiteral("of ");
inline const QString pressure = QStringLiteral(", pressure ");
inline const QString free = QStringLiteral(" free");
// Already contains " per cent"; adding it after perCent would say the unit twice.
inline const QString perCentUsed = QStringLiteral(" per cent used");
// Upload is capitalised and download is not, since the pair forms one sentence with upload first.
// The separator between the two halves is in neither text.
inline const QString upload = QStringLiteral("Upload ");
inline const QString download = QStringLiteral("download ");
inline const QString thermalPressure = QStringLiteral(", thermal pressure ");
inline const QString cpuPrefix = QStringLiteral("CPU ");
inline const QString gpuPrefix = QStringLiteral("GPU ");
inline const QString hottest = QStringLiteral("hottest");
inline const QString average = QStringLiteral("average");
// This and the time phrases "to full" and "left" carry no spaces at either end, so the joining
// code supplies them.
inline const QString charging = QStringLiteral("charging");
inline const QString toFull = QStringLiteral("to full");
inline const QString left = QStringLiteral("left");
inline const QString watts = QStringLiteral(" watts");
inline const QString tokensToday = QStringLiteral(" tokens today");
inline const QString perCentOf = QStringLiteral(" per cent of ");
// Choose this or limitStale, not both: the stale form repeats the word, and joining them would
// give " limit limit, stale".
inline const QString limit = QStringLiteral(" limit");
inline const QString limitStale = QStringLiteral(" limit, stale");
inline const QString rpm = QStringLiteral(" rpm");
// The same pairing as upload and download: the capitalised half opens the sentence.
inline const QString read = QStringLiteral("Read ");
inline const QString write = QStringLiteral("write ");
// The small-letter twin of unavailable, for use inside a sentence.
inline const QString unavailableWord = QStringLiteral("unavailable");
inline const QString memoryInUseUnavailable = QStringLiteral("Memory in use unavailable");
inline const QString freeSpaceUnavailable = QStringLiteral("Free space unavailable");
inline const QString tokensTodayUnavailable = QStringLiteral("Tokens today unavailable");
// The rate units have no leading space, unlike " watts" and " rpm", so a number needs a space
// before them.
inline const QString kilobytesPerSecond = QStringLiteral("kilobytes per second");
inline const QString megabytesPerSecond = QStringLiteral("megabytes per second");
inline const QString gigabytesPerSecond = QStringLiteral("gigabytes per second");

// --- chart descriptions
inline const QString chartJoin = QStringLiteral(". Chart: ");
// Follows a series label directly, in place of the current value and range: "CPU usage: no
// readings".
inline const QString noReadings = QStringLiteral(": no readings");
// With the two pieces below it builds one line: "CPU usage", ": current ", "42", "; range ", "10",
// " to ", "60" reads "CPU usage: current 42; range 10 to 60".
inline const QString current = QStringLiteral(": current ");
inline const QString range = QStringLiteral("; range ");
inline const QString to = QStringLiteral(" to ");
inline const QString trendNotAvailable = QStringLiteral("trend not available");
inline const QString rising = QStringLiteral("rising");
inline const QString falling = QStringLiteral("falling");
inline const QString steady = QStringLiteral("steady");
inline const QString cpuUsage = QStringLiteral("CPU usage");
// Starts with a full stop to extend a finished description. With a share of 30 per cent and the
// next two pieces it reads ". Efficiency cores carry 30 per cent of the load, drawn as the lighter
// band".
inline const QString efficiencyCoresCarry = QStringLiteral(". Efficiency cores carry ");
inline const QString ofTheLoad = QStringLiteral(" of the load, ");
inline const QString lighterBand = QStringLiteral("drawn as the lighter band");
inline const QString gpuUsage = QStringLiteral("GPU usage");
inline const QString memoryPressure = QStringLiteral("Memory pressure");
inline const QString capacityGauge = QStringLiteral("Capacity gauge, ");
// Goes after a figure that already has its unit; perCentUsed brings both words for a bare number.
inline const QString used = QStringLiteral(" used");
// Ends its sentence and leaves a space, so series descriptions can follow at once.
inline const QString throughputChart = QStringLiteral("Throughput chart. ");
// The label forms have no trailing space, unlike upload, because a piece such as ": current "
// comes straight after them.
inline const QString uploadLabel = QStringLiteral("Upload");
inline const QString downloadLabel = QStringLiteral("Download");
inline const QString cpuTemperature = QStringLiteral("CPU temperature");
// Wraps a number of minutes together with the next piece: "Charge since unplugged 40 minutes ago:
// from ", after which the starting charge and " to " can follow.
inline const QString chargeSinceUnplugged = QStringLiteral("Charge since unplugged ");
inline const QString minutesAgoFrom = QStringLiteral(" minutes ago: from ");
inline const QString tokenActivity = QStringLiteral("Token activity");
inline const QString tokensTodayLabel = QStringLiteral("Tokens today");
inline const QString tokens = QStringLiteral(" tokens");
inline const QString fanSpeed = QStringLiteral("Fan speed");
inline const QString gpuTemperature = QStringLiteral("GPU temperature");
inline const QString powerDraw = QStringLiteral("Power draw");
inline const QString diskActivityChart = QStringLiteral("Disk activity chart. ");
inline const QString readLabel = QStringLiteral("Read");
inline const QString writeLabel = QStringLiteral("Write");
inline const QString dataIsStale = QStringLiteral("data is stale");
inline const QString warningLevel = QStringLiteral("warning level");
inline const QString criticalLevel = QStringLiteral("critical level");

// --- item texts, actions and menu
inline const QString readMarker = QStringLiteral("R");
inline const QString writeMarker = QStringLiteral("W");
inline const QString moveLeft = QStringLiteral("Move left");
inline const QString moveRight = QStringLiteral("Move right");
// The ellipsis is one character, written as an escape so the source stays plain ASCII.
inline const QString customiseMenuBar = QStringLiteral("Customise Menu Bar\u2026");
// The item's name goes between prefix and suffix, whose spaces set it off: "Remove " and " from
// Menu Bar" around "CPU" give "Remove CPU from Menu Bar".
inline const QString removePrefix = QStringLiteral("Remove ");
inline const QString removeSuffix = QStringLiteral(" from Menu Bar");

} // namespace kestrevane::striptext
