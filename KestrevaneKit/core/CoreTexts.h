#pragma once
// User-visible texts of the core: module names and descriptions, formatter words.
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

} // namespace kestrevane::coretexts
