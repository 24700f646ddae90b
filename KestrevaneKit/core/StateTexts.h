#pragma once
// User-visible texts of the application state and preferences.
namespace kestrevane::statetexts {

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

} // namespace kestrevane::statetexts
