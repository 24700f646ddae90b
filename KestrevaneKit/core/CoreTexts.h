#pragma once
// User-visible texts of the core: module names and descriptions, formatter words, application
// state and preferences, and the words of the snapshot records.
#include <QString>

#include <array>

namespace kestrevane::coretexts {

struct ModuleText {
    const char* rawValue;
    const char* name;
    const char* desc;
};

// The module catalogue in its own order (not the enumeration's); `app` has no row.
inline constexpr std::array<ModuleText, 16> moduleCatalogue{{
    {"dash", "Dashboard", "Everything at a glance"},
    {"cpu", "CPU", "Usage, cores, top processes"},
    {"gpu", "GPU", "Activity, memory, temperature"},
    {"mem", "Memory", "Pressure, swap, per-app"},
    {"dsk", "Disk", "R/W activity, capacity"},
    {"net", "Network", "Throughput, Wi-Fi, IP"},
    {"sen", "Sensors", "CPU temperature, sensors and fans"},
    {"gpuTemp", "GPU Temperature", "GPU die temperature"},
    {"fan", "Fan Speed", "The fastest fan, in rpm"},
    {"power", "Power Draw", "What the whole computer draws, in watts"},
    {"diskIO", "Disk Activity", "Read and write speed"},
    {"bat", "Battery", "Charge, health, energy"},
    {"cc", "Claude Code", "Tokens, costs and usage"},
    {"cx", "Codex", "Usage limits and token activity"},
    {"mus", "Now Playing", "Playback controls"},
    {"clk", "Clock & Calendar", "Date, events, world clocks"},
}};

// Shown for a missing or non-finite figure.
inline constexpr const char* missingValue = "—";
// In/out rate pair when both rates are idle.
inline constexpr const char* noActivity = "None";
inline constexpr const char* inPrefix = "in ";
inline constexpr const char* outSeparator = " · out ";

inline constexpr const char* unitMB = " MB";
inline constexpr const char* unitGB = " GB";
inline constexpr const char* unitTB = " TB";
inline constexpr const char* rateKBs = "KB/s";
inline constexpr const char* rateMBs = "MB/s";
inline constexpr const char* rateGBs = "GB/s";

// Duration and percentage suffixes ("1d 2h 3m", "45%").
inline constexpr const char* daysSuffix = "d";
inline constexpr const char* hoursSuffix = "h";
inline constexpr const char* minutesSuffix = "m";
inline constexpr const char* percentSuffix = "%";

inline constexpr const char* degreesCelsiusSymbol = "°C";
inline constexpr const char* degreesFahrenheitSymbol = "°F";
inline constexpr const char* degreeSymbol = "°";
inline constexpr const char* degreesCelsiusName = "degrees Celsius";
inline constexpr const char* degreesFahrenheitName = "degrees Fahrenheit";

// Titles of the menu-bar readouts in the menu-bar editor.
inline constexpr const char* readoutPressure = "Pressure";
inline constexpr const char* readoutUsed = "Used";
inline constexpr const char* readoutAverage = "Average";
inline constexpr const char* readoutCharge = "Charge";
inline constexpr const char* readoutStandard = "Standard";
inline constexpr const char* readoutMemoryUsed = "Memory used";
inline constexpr const char* readoutFreeSpace = "Free space";
inline constexpr const char* readoutHottest = "Hottest";
inline constexpr const char* readoutChargeAndWatts = "Charge and watts";
inline constexpr const char* readoutWatts = "Watts";
inline constexpr const char* readoutTimeLeft = "Time left";

// Upload and download markers of the network item.
inline constexpr const char* upArrow = "↑";
inline constexpr const char* downArrow = "↓";
inline constexpr const char* upLetter = "U";
inline constexpr const char* downLetter = "D";

// The helper status this edition publishes.
inline constexpr const char* helperBuiltInDetail = "Advanced monitoring is built into this edition.";

// Folder access errors.
inline constexpr const char* folderNotChosen = "No folder has been chosen.";
inline constexpr const char* folderNotAbsolute = "The saved folder is not an absolute path.";
inline constexpr const char* folderMissing = "The folder no longer exists: %1";
inline constexpr const char* folderNotDirectory = "This is not a folder: %1";
inline constexpr const char* folderNotReadable = "The folder cannot be read: %1";

// When a calendar event starts, relative to now.
inline constexpr const char* eventNow = "Now";
inline constexpr const char* eventToday = "Today";
inline constexpr const char* eventTomorrow = "Tomorrow";
inline constexpr const char* eventAllDaySuffix = " · all day";

// Parts of a peripheral's battery detail ("L 80% · R 75% · Case 60%").
inline constexpr const char* peripheralLeftPrefix = "L ";
inline constexpr const char* peripheralRightPrefix = "R ";
inline constexpr const char* peripheralCasePrefix = "Case ";
inline constexpr const char* peripheralPartSeparator = " · ";

// --- the application's name
inline constexpr const char* appName = "Kestrevane";

// --- titles of the clock layouts
inline QString clockTime() { return QStringLiteral("Time"); }
inline QString clockDayTime() { return QStringLiteral("Day and time"); }
inline QString clockDateTime() { return QStringLiteral("Date and time"); }
inline QString clockFullDate() { return QStringLiteral("Full date"); }
inline QString clockNumericDate() { return QStringLiteral("Numeric date"); }
inline QString clockStacked() { return QStringLiteral("Stacked"); }
inline QString clockDateOnly() { return QStringLiteral("Date only"); }

// --- the battery's time left
// Under an hour: minutes ("45m").
inline QString minutesOnly(long long minutes) { return QStringLiteral("%1m").arg(minutes); }
// An hour or more: hours and two-digit minutes ("2h05").
inline QString hoursAndMinutes(long long hours, long long minutes) {
    return QStringLiteral("%1h%2").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
}

} // namespace kestrevane::coretexts
