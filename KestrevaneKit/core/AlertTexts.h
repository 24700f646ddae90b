/*
 * Holds the alert wording as constants that every including file shares. Some are whole sentences,
 * others fragments to be joined around a value, so leading and trailing spaces are part of the
 * text. Several contain non-ASCII characters and need decoding as UTF-8, not Latin-1.
 */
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
// No space before the percent sign, but one before MB/s: "80%" and "12 MB/s".
inline constexpr const char* percentSuffix = "%";
inline constexpr const char* megabytesPerSecondSuffix = " MB/s";

// Alert titles and bodies.
inline constexpr const char* titleSeparator = ": ";
inline constexpr const char* windowSeparator = " · ";
inline constexpr const char* windowSession = "session";
inline constexpr const char* windowDaily = "daily";
inline constexpr const char* windowWeekly = "weekly";
inline constexpr const char* windowMonthly = "monthly";
// The trailing space here and the leading one in conditionThreshold leave room for the limit: "At
// or above your 80% threshold".
inline constexpr const char* conditionAbove = "At or above your ";
inline constexpr const char* conditionBelow = "At or below your ";
inline constexpr const char* conditionThreshold = " threshold";
// With 120% in between, the two halves read "Projected month-end API-equivalent usage is 120% of
// your budget."
inline constexpr const char* budgetBodyStart = "Projected month-end API-equivalent usage is ";
inline constexpr const char* budgetBodyEnd = " of your budget. This is an estimate, not a bill.";

// The banner card.
inline constexpr const char* ageNow = "now";
// Follows the number directly, as in "5m ago"; ageNow is complete without a number.
inline constexpr const char* ageMinutesSuffix = "m ago";
inline constexpr const char* dismissMark = "✕";
inline constexpr const char* dismiss = "Dismiss";
// The panel's name goes between the two pieces, which bring their own spaces.
inline constexpr const char* opensPanelStart = "Opens ";
inline constexpr const char* opensPanelEnd = " panel";
inline constexpr const char* overlayName = "Alerts";

// The alert settings page.
inline constexpr const char* pageHeading = "Notifications";
inline constexpr const char* masterSwitch = "Enable notifications";
// Tells the user how alerts behave by default and how spikes are treated, so it has to change
// along with those rules.
inline constexpr const char* pageExplanation =
    "Off by default. Choose the alerts you want below. Brief spikes are ignored unless you choose an immediate alert.";
inline constexpr const char* repeatCooldown = "Repeat cooldown";
// Promises two separate conditions for a repeat: the reading has recovered, and the cooldown has
// passed.
inline constexpr const char* cooldownNote =
    "An alert must recover before it can trigger again. The cooldown also limits repeat alerts of the same type.";
inline constexpr const char* quietHours = "Quiet hours";
inline constexpr const char* quietFrom = "From";
inline constexpr const char* quietUntil = "Until";
// Equal times, say 22:00 to 22:00, mean the whole day here, not an empty span.
inline constexpr const char* quietNote = "Uses your computer’s local time. Matching times silence alerts all day.";
inline constexpr const char* minutesSuffix = " min";
inline constexpr const char* secondsSuffix = " seconds";
inline constexpr const char* immediately = "Immediately";
inline constexpr const char* forAtLeast = "For at least";
// Complete label without a trailing space, unlike conditionAbove, which expects a value after it.
inline constexpr const char* atOrAbove = "At or above";
inline constexpr const char* atOrBelow = "At or below";
inline constexpr const char* threshold = "Threshold";
// The compiler joins the two literals; the space after "AI" keeps "AI Accounts" as two words.
inline constexpr const char* budgetNote = "Percentage of your monthly USD API-equivalent budget. Set the budget in AI "
                                          "Accounts. Estimates are not subscription charges.";
inline constexpr const char* availabilityNote = "Requires an available reading.";
inline constexpr const char* recentAlerts = "Recent alerts";
inline constexpr const char* sendTest = "Send test";
inline constexpr const char* sendTestTooltip = "Show one preview even when automatic notifications are off";
inline constexpr const char* noAlerts = "No alerts this session.";
inline constexpr const char* openRelated = "Open related activity";

} // namespace kestrevane::alerttexts
