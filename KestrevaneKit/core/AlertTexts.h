#pragma once
// User-visible texts of the alerts.
namespace kestrevane::alerttexts {

inline constexpr const char* titleCPU = "CPU activity";
inline constexpr const char* titleGPU = "GPU activity";
inline constexpr const char* titleMemory = "Memory pressure";
inline constexpr const char* titleThermal = "CPU temperature";
inline constexpr const char* titleNetwork = "Network transfer";
inline constexpr const char* titleBattery = "Low battery";
inline constexpr const char* titleClaudeLimit = "Claude usage limits";
inline constexpr const char* titleCodexLimit = "Codex usage limits";
inline constexpr const char* titleClaudeBudget = "Claude budget pacing";
inline constexpr const char* titleCodexBudget = "Codex budget pacing";

inline constexpr const char* missingValue = "—";
inline constexpr const char* percentSuffix = "%";
inline constexpr const char* megabytesPerSecondSuffix = " MB/s";

} // namespace kestrevane::alerttexts
