#pragma once
// The texts the alert rules build when an alert fires, and the identifiers of the periods that
// restart a rule (a Codex window's reset time, a calendar month).
#include "core/Date.h"
#include "core/NotificationKind.h"
#include "core/TemperatureUnit.h"

#include <QString>
#include <QTimeZone>
#include <optional>

namespace kestrevane {

// "At or above your 90% threshold for 30 seconds." / "At or below your 20% threshold." /
// "… for 2 min 30 s." The duration is rounded to whole seconds.
QString conditionSentence(NotificationKind kind, TemperatureUnit unit, double threshold, double durationSeconds);

// "Projected month-end API-equivalent usage is 120% of your budget. This is an estimate, not a bill."
QString budgetSentence(const QString& valueText);

// The kind's title, the window part (" · " and the label when there is one) and the value:
// "Codex usage limits · session: 91%".
QString alertTitle(NotificationKind kind, const std::optional<QString>& windowLabel, const QString& valueText);

// The label of a Codex window by its length: "session" under a day, "daily" under a week,
// "weekly" under four weeks, "monthly" beyond.
QString codexWindowLabel(int windowMinutes);

// A reset time as seconds since 1970 in the shortest decimal text that reads back to the same
// number, with ".0" for whole numbers.
QString resetPeriod(Date resetAt);

// The era, year and month of `date` in the Gregorian calendar of `zone`: "1-2026-3".
QString monthPeriod(Date date, const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace kestrevane
