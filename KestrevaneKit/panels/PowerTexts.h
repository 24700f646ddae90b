#pragma once
// User-visible texts of the sensors panel and the battery and power panel.
namespace kestrevane::powertexts {

// Shared pieces.
inline constexpr const char* separator = " · ";
inline constexpr const char* off = "Off";
inline constexpr const char* rpmSuffix = " rpm";
inline constexpr const char* percentSign = "%";
inline constexpr const char* voltsSuffix = " V";
inline constexpr const char* ampsSuffix = " A";

// --- Sensors panel.

// Section titles of the sensor list.
inline constexpr const char* sectionTemperatures = "Temperatures";
inline constexpr const char* sectionDrives = "Drives";
inline constexpr const char* sectionFans = "Fans";
inline constexpr const char* sectionPower = "Power";

// Fan rows: "Fan" for a single fan, "Fan 2" when there are several.
inline constexpr const char* fanLabel = "Fan";
inline constexpr const char* fanNumberedPrefix = "Fan ";

// Rows shown while the sensor list is empty.
inline constexpr const char* cpuAverageRow = "CPU · average";
inline constexpr const char* cpuHottestRow = "CPU · hottest core";
inline constexpr const char* gpuAverageRow = "GPU · average";
inline constexpr const char* batteryRow = "Battery";

// The figure's unit follows the temperature symbol.
inline constexpr const char* cpuAverageUnitSuffix = " CPU average";
inline constexpr const char* hottestPrefix = "hottest ";

// The fan line beside the figure.
inline constexpr const char* fanStatusReading = "reading sensors…";
inline constexpr const char* fanSpeedUnavailable = "fan speed unavailable";
inline constexpr const char* passivelyCooled = "no fans · passively cooled";
inline constexpr const char* fanOff = "fan off";
inline constexpr const char* fansOff = "fans off";
inline constexpr const char* oneFanPrefix = "Fan ";
inline constexpr const char* severalFansPrefix = "fans ";

// The sensor count in the title row.
inline constexpr const char* countReading = "Reading sensors…";
inline constexpr const char* sensorsCountSuffix = " sensors · ";
inline constexpr const char* oneFan = "1 fan";
inline constexpr const char* fansCountSuffix = " fans";
inline constexpr const char* noFans = "no fans";
inline constexpr const char* sensorsUnavailable = "Sensors unavailable";

// The thermal note; the pressure word goes between.
inline constexpr const char* thermalNoteBefore = "Thermal pressure — ";
inline constexpr const char* nominalPressure = "nominal";
inline constexpr const char* thermalNoteAfter = ". CPU Core Average is the mean of the CPU core sensors.";

// Tiles.
inline constexpr const char* tileCPU = "CPU";
inline constexpr const char* tileAverage = "average";
inline constexpr const char* tileHottest = "Hottest";
inline constexpr const char* tileCPUCore = "CPU core";
inline constexpr const char* tileRPM = "rpm";
inline constexpr const char* tileNotSpinning = "not spinning";
inline constexpr const char* tileUnreadable = "unreadable";
inline constexpr const char* tileGPU = "GPU";
inline constexpr const char* tileFans = "Fans";
inline constexpr const char* tileNone = "None";
inline constexpr const char* tilePassiveCooling = "passive cooling";

// --- Battery and power panel.

inline constexpr const char* toFullSuffix = " to full";
inline constexpr const char* remainingSuffix = " remaining";
inline constexpr const char* noBattery = "No battery";
inline constexpr const char* noBatteryLower = "no battery";

inline constexpr const char* rowCharge = "Charge";
inline constexpr const char* rowState = "State";
inline constexpr const char* rowTimeToFull = "Time to full";
inline constexpr const char* rowTimeRemaining = "Time remaining";
inline constexpr const char* rowPowerDraw = "Computer power draw";
inline constexpr const char* rowCharger = "Charger";
inline constexpr const char* rowBattery = "Battery";
inline constexpr const char* rowHealth = "Health";
inline constexpr const char* rowCycleCount = "Cycle count";
inline constexpr const char* rowTemperature = "Temperature";

inline constexpr const char* flowCharging = " W charging";
inline constexpr const char* flowDischarging = " W discharging";
inline constexpr const char* plusSign = "+";

inline constexpr const char* tileCharge = "Charge";
inline constexpr const char* tileToFull = "To full";
inline constexpr const char* tileRemaining = "Remaining";
inline constexpr const char* tileCharging = "charging";
inline constexpr const char* tileAtThisRate = "at this rate";
inline constexpr const char* tileDraw = "Draw";
inline constexpr const char* tileWholeComputer = "whole computer";
inline constexpr const char* tileHealth = "Health";
inline constexpr const char* tileCyclesSuffix = " cycles";
inline constexpr const char* tileBattery = "battery";

inline constexpr const char* powerChartNote =
    "The chart shows what the whole computer draws, from the charger or the battery.";

// Below the battery layout.
inline constexpr const char* devicesHeader = "Devices";
inline constexpr const char* historyDisclosure = "Battery history and trends";
inline constexpr const char* historyHideHint = "Hides battery history";
inline constexpr const char* historyShowHint = "Shows battery history";
// Seam: stands in for the battery history view until the battery history lands.
inline constexpr const char* historyPending = "Battery history isn't recorded yet.";

} // namespace kestrevane::powertexts
