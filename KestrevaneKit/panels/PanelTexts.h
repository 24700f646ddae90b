#pragma once
// User-visible texts of the dropdown panels, and their one log line.
namespace kestrevane::paneltexts {

// The viewport's control row.
inline constexpr const char* resetSize = "Reset size";
inline constexpr const char* close = "Close";
inline constexpr const char* resizeHandleHelp =
    "Drag this corner to resize the panel. Reset size restores its default dimensions.";

// Logged when the strip has no window to hang a panel under; the module's raw value goes between.
inline constexpr const char* noItemWindowBefore = "the menu-bar item has no window; leaving the ";
inline constexpr const char* noItemWindowAfter = " panel hidden.";

// The metric panels.
inline constexpr const char* historyChartSuffix = " history chart";
inline constexpr const char* powerDrawHeader = "Power draw · last minute";
inline constexpr const char* unavailableGPU = "GPU activity is currently unavailable on this computer.";
inline constexpr const char* unavailableDisk = "Disk capacity hasn't been read yet.";
inline constexpr const char* readingSensors = "Reading sensors…";
inline constexpr const char* unavailableSensors = "Temperatures aren't available on this computer.";
inline constexpr const char* noBatteryNoDevices =
    "This computer has no built-in battery. Connected keyboards, mice, trackpads and headphones appear here.";
inline constexpr const char* noBattery = "This computer has no built-in battery.";
inline constexpr const char* unavailableReading = "This reading is currently unavailable.";

// The scrub chart's readout.
inline constexpr const char* readoutNow = "now";
inline constexpr const char* readoutSeparator = " · ";
inline constexpr const char* secondsSuffix = "s";
inline constexpr const char* minusSign = "\u2212";

// The chart value formatters.
inline constexpr const char* efficiencyPrefix = "E ";
inline constexpr const char* readPrefix = "R ";
inline constexpr const char* writePrefix = "W ";
inline constexpr const char* downPrefix = "↓ ";
inline constexpr const char* upPrefix = "↑ ";
inline constexpr const char* megabytesPerSecond = " MB/s";
inline constexpr const char* gigabytesPerSecond = " GB/s";
inline constexpr const char* watts = " W";

// Placeholder bodies of the panels that other parts of the application fill in.
inline constexpr const char* placeholderBody = "This panel is on its way.";

} // namespace kestrevane::paneltexts
