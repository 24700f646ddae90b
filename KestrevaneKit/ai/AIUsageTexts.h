#pragma once
// The text half of AICalc: countdowns, dates, the session pace line, token counts, dollar
// amounts, day labels, the insight rows of the costs tab and the project the usage-depth view
// shows. Texts are English; dates use cached "en_US" formatters in the user's current time zone
// and dollar amounts the "en_US" number format. Every function may run on any thread.
#include "core/AIProjectUsage.h"
#include "core/Date.h"
#include "core/ModelUsage.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrevane::AICalc {

// Time left until `target`: "Nd Nh" from a day, "Nh Nm" from an hour, else "Nm NNs"; "n/a"
// without a target. A past or non-finite span counts as 0, and spans are capped at ten
// 365-day years.
QString countdownText(std::optional<Date> target, Date now);

// The date in a fixed ICU pattern ("h:mm a", "EEE h:mm a", "MMM d", "LLLL" …), in "en_US" and
// the current time zone. Formatters are cached per pattern for the life of the process and
// follow zone changes; calls serialise on one lock.
QString formatDate(Date date, const QString& format);

// The line under the session limit meter.
struct SessionPace {
    bool warning = false;  // the cap will be reached before the window resets
    QString text;
    friend bool operator==(const SessionPace&, const SessionPace&) = default;
};

// Projects `usedPercent` forward at `burnPercentPerHour` until `reset`: "On pace to hit the
// session cap ≈ 4:35 PM — before reset" (the weekday is added when the hit falls on another day)
// or "On pace to clear this window at 30% — under the cap" (at most 99%); at 100% or more it is
// "Session cap reached — waiting for reset", never a time already past. Absent without a reset
// time, for a burn rate ≤ 0, a window longer than a day, a reset already passed, or a
// non-finite percentage or rate.
std::optional<SessionPace> sessionPaceText(std::optional<Date> reset, Date now, int windowMinutes, double usedPercent,
                                           double burnPercentPerHour);

// "0" … "999", "1K" … "999K", "1.00M" … "999.99M" (the locale's decimal separator), then
// "N.NNB"; negative counts as 0, non-finite is "—".
QString tokenCountText(double count);

// "$" and the amount with "en_US" grouping and exactly `fractionDigits` digits ("$1,234.50",
// "$-5.00"); "—" for a non-finite amount.
QString usdText(int fractionDigits, double amount);

// The day `daysBack` calendar days before `date`, as "MMM d" ("Mar 7").
QString dayLabel(Date date, int daysBack);

// One row of the costs tab's insights: a glyph key ("calendar", "cpu", "folder"), a title and
// a figure.
struct InsightRow {
    QString iconKey;
    QString label;
    QString value;
    friend bool operator==(const InsightRow&, const InsightRow&) = default;
};

// Up to three rows, in order: the biggest day of `dailySpend` (oldest first, today last; the
// earliest of equal maxima; only when above 0), the top model of `models` (largest share
// first) and `topProject` when given.
std::vector<InsightRow> insights(const std::vector<double>& dailySpend, const std::vector<ModelUsage>& models,
                                 const std::optional<QString>& topProject, Date now);

// `selected` while the list still has a project of that name, else the first project's name;
// absent for an empty list.
std::optional<QString> selectedProjectName(const std::optional<QString>& selected,
                                           const std::vector<AIProjectUsage>& projects);

} // namespace kestrevane::AICalc
