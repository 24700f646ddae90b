/*
 * Supplies the panels' wording as QStrings, some fixed and some with arguments placed into a
 * sentence. Callers choose which text applies and do the formatting first: AIPanelModel.cpp, for
 * instance, picks the reset and window wording and passes finished countdowns and counts, while
 * AIPanel.cpp takes the names of the switch and its tabs. Nothing here checks, rounds or
 * pluralises an argument, so an empty one leaves a gap in the sentence. The functions share no
 * state and can be called in any order; being inline, they can be included by several source
 * files.
 */
#pragma once
// User-visible texts of the Claude Code and Codex panels, in one place.
#include <QString>

namespace kestrevane::aipaneltexts {

// Frame.
inline QString claudeTitle() { return QStringLiteral("Claude Code"); }
inline QString codexTitle() { return QStringLiteral("Codex"); }
inline QString limitsTab() { return QStringLiteral("Limits"); }
inline QString costsTab() { return QStringLiteral("Costs"); }
// Chained arg calls fill the lowest marker left, so the tool goes in first and the seconds second:
// "Codex" and 5 give "Polled from the Codex CLI every 5s." The lower limit of one second is
// applied by aiPollingNote.
inline QString pollingNote(const QString& tool, long long seconds) {
    return QStringLiteral("Polled from the %1 CLI every %2s.").arg(tool).arg(seconds);
}
inline QString tabSwitchName() { return QStringLiteral("Usage view"); }

// Limits tab.
inline QString claudeNoPlanLimits() {
    return QStringLiteral("Claude Code doesn't save plan limits on this computer, so Kestrevane shows token usage and "
                          "costs instead.");
}
inline QString codexNoReading() {
    return QStringLiteral("No rate-limit reading in recent Codex sessions. Limits appear after your next Codex turn.");
}
inline QString codexLoading() { return QStringLiteral("Reading Codex usage\u2026 (first scan can take a moment)"); }
inline QString claudeLoading() { return QStringLiteral("Reading ~/.claude usage\u2026 (first scan can take a moment)"); }
// The age lands right after "from" and must read as a phrase there: overADayAgo() gives "Reading
// from over a day ago", then the dash and "not live".
inline QString staleBanner(const QString& age) { return QStringLiteral("Reading from %1 \u2014 not live").arg(age); }
inline QString overADayAgo() { return QStringLiteral("over a day ago"); }
inline QString resetBanner(const QString& time) {
    return QStringLiteral("Reset at %1 \u2014 no Codex activity on this computer since, so current usage is unknown.")
        .arg(time);
}
// The trailing space belongs to the prefix, so a label can be joined on directly: with
// windowHours(5) it reads "SESSION · 5H WINDOW".
inline QString sessionPrefix() { return QStringLiteral("SESSION \u00B7 "); }
inline QString limitPrefix() { return QStringLiteral("LIMIT \u00B7 "); }
inline QString weeklyLimitTitle() { return QStringLiteral("WEEKLY LIMIT"); }
inline QString weeklyRowTitle() { return QStringLiteral("Weekly limit"); }
inline QString beforeTheReset() { return QStringLiteral("before the reset"); }
// Only a percent sign followed by a digit is a marker, so the second one is printed as it stands:
// "12" gives "▲ 12%/hr".
inline QString burnRate(const QString& rate) { return QStringLiteral("\u25B2 %1%/hr").arg(rate); }
// aiResetText chooses between this and the next two: no reset known, a reset already reached, or
// one still ahead.
inline QString resetUnknown() { return QStringLiteral("reset unknown"); }
inline QString resetAt(const QString& time) { return QStringLiteral("reset at %1").arg(time); }
inline QString resetsIn(const QString& countdown) { return QStringLiteral("resets in %1").arg(countdown); }
// Takes the count in its own unit, not minutes; aiWindowLabel divides first, so 10080 minutes
// arrive here as 7.
inline QString windowDays(long long n) { return QStringLiteral("%1D WINDOW").arg(n); }
inline QString windowHours(long long n) { return QStringLiteral("%1H WINDOW").arg(n); }
inline QString windowMinutes(long long n) { return QStringLiteral("%1M WINDOW").arg(n); }
inline QString projectsToday() { return QStringLiteral("Projects \u00B7 today"); }
inline QString tasks() { return QStringLiteral("Tasks"); }
inline QString modelSplit() { return QStringLiteral("Model split \u00B7 last 7 days"); }
inline QString tokensTile() { return QStringLiteral("Tokens"); }
inline QString estCostTile() { return QStringLiteral("Est. cost"); }
inline QString cacheHitTile() { return QStringLiteral("Cache hit"); }
inline QString todaySub() { return QStringLiteral("today"); }
inline QString estCostHelp() { return QStringLiteral("API-equivalent estimate in USD, not your subscription bill."); }
// Repeats the whole of estCostHelp() before its own sentence, so a change of wording there belongs
// here too.
inline QString estCostHelpUnpriced() {
    return QStringLiteral("API-equivalent estimate in USD, not your subscription bill. It leaves out today's usage of "
                          "a model Kestrevane has no price for yet.");
}
inline QString estCostUnavailableHelp() {
    return QStringLiteral("Cost unavailable: local records or model prices are incomplete. Open Costs for details.");
}
inline QString costUnavailable() { return QStringLiteral("Cost unavailable"); }
inline QString statusRunning() { return QStringLiteral("Running"); }
inline QString statusQueued() { return QStringLiteral("Queued"); }
inline QString statusDone() { return QStringLiteral("Done"); }
inline QString activityName() { return QStringLiteral("Activity"); }

// Costs tab.
inline QString readingLocal(const QString& tool) { return QStringLiteral("Reading local %1 usage\u2026").arg(tool); }
inline QString claudeCostUnavailable() {
    return QStringLiteral("API-equivalent cost unavailable. Local usage remains visible, but no known rate covers the "
                          "recorded model.");
}
inline QString codexCostUnavailable() {
    return QStringLiteral("Cost estimate unavailable: some local records or model prices are incomplete. Usage shown "
                          "comes from this computer\u2019s Codex session logs, not your complete account or "
                          "subscription bill.");
}
inline QString todayTile() { return QStringLiteral("Today"); }
inline QString monthToDateTile() { return QStringLiteral("Month to date"); }
// The line break puts the month on a line of its own, so the tile's label needs room for two
// lines.
inline QString projectedTile(const QString& month) { return QStringLiteral("Projected\n%1").arg(month); }
inline QString todayHelp() { return QStringLiteral("API-equivalent estimate in USD."); }
inline QString todayUnavailableHelp() {
    return QStringLiteral("Today's estimate is unavailable because local records or prices are incomplete.");
}
// The day is part of the text, so it has to change together with the rule that decides when
// projections start.
inline QString projectedEarlyHelp() {
    return QStringLiteral("Projections start on the 4th, once there's enough of the month to go on.");
}
inline QString projectedHelp() { return QStringLiteral("Spend so far carried over the whole month."); }
inline QString olderSessions() {
    return QStringLiteral("Still reading older Claude Code sessions. Totals will rise as they're added.");
}
// The word opens the sentence, which is why the provenance words below start with a capital.
// "Named above" relies on the note from unpricedNote standing higher in the tab.
inline QString provenanceNote(const QString& word) {
    return QStringLiteral("%1 in USD, based on this computer\u2019s local logs\u2014not your subscription bill or "
                          "activity on other devices. Calculated from recorded input, output and cache categories; "
                          "usage without a known price is left out and named above.")
        .arg(word);
}
inline QString apiEquivalentEstimate() { return QStringLiteral("API-equivalent estimate"); }
inline QString providerReported() { return QStringLiteral("Provider reported"); }
inline QString unavailable() { return QStringLiteral("Unavailable"); }
inline QString monthlyBudget() { return QStringLiteral("MONTHLY BUDGET"); }
// The two-argument form of arg replaces both markers in one pass, so a percent sign and digit
// inside the first amount wouldn't be taken for a marker.
inline QString budgetAmounts(const QString& spent, const QString& budget) {
    return QStringLiteral("%1 / %2").arg(spent, budget);
}
inline QString percentOverBudget(int percent) { return QStringLiteral("%1% over budget").arg(percent); }
// Takes no number: it stands in for percentOverBudget when the figure is too large to print, and
// the caller's limit has to agree with the 9,999 written here.
inline QString farOverBudget() { return QStringLiteral("over 9,999% above budget"); }
// The delta is a finished phrase, not a number: "$125" and percentOverBudget(25) give "Over budget
// already · $125 spent — 25% over budget". overPace takes its delta the same way.
inline QString overBudgetAlready(const QString& spent, const QString& delta) {
    return QStringLiteral("Over budget already \u00B7 %1 spent \u2014 %2").arg(spent, delta);
}
inline QString earlyInMonth(const QString& spent) {
    return QStringLiteral("Early in the month \u00B7 %1 spent so far").arg(spent);
}
inline QString overPace(const QString& projected, const QString& delta) {
    return QStringLiteral("Over pace \u00B7 projected %1 \u2014 %2").arg(projected, delta);
}
inline QString onPace(const QString& projected, const QString& budget) {
    return QStringLiteral("On pace \u00B7 projected %1 of %2").arg(projected, budget);
}
inline QString dailySpend() { return QStringLiteral("Daily spend \u00B7 API-equivalent"); }
inline QString dailySpendLeavesOut() {
    return QStringLiteral("Days that used a model Kestrevane has no price for leave that usage out.");
}
inline QString insights() { return QStringLiteral("Insights"); }
// The month is fixed in the wording, so the token count must cover this month only. aiUnpricedNote
// passes both arguments as finished text, the models already joined into one list.
inline QString unpricedNote(const QString& tokens, const QString& models) {
    return QStringLiteral("This month's costs leave out %1 tokens from %2, which Kestrevane has no price for yet, so "
                          "they read low.")
        .arg(tokens, models);
}
// Starts with a space because aiUnpricedNote appends it straight to the last model name.
inline QString andOthers() { return QStringLiteral(" and others"); }
inline QString dailySpendChartName() { return QStringLiteral("Daily spend chart"); }

// Usage depth view.
inline QString monthToDateScope() { return QStringLiteral("month to date"); }
inline QString costByModel(const QString& scope) { return QStringLiteral("Cost by model \u00B7 %1").arg(scope); }
inline QString usageComparisons() { return QStringLiteral("Usage comparisons"); }
inline QString projectsMonthToDate() { return QStringLiteral("Projects \u00B7 month to date"); }
inline QString projectPicker() { return QStringLiteral("Project"); }
inline QString total() { return QStringLiteral("Total"); }

} // namespace kestrevane::aipaneltexts
