#pragma once
// Everything the battery history view shows, worked out from the store's contents: the texts of
// its cards, the comparable discharge rates and the health chart's scale. The view only draws it.
#include "history/BatterySession.h"
#include "history/BatterySessionTracker.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kestrevane {

struct BatteryHistoryRow {
    Date startedAt;
    QString when;      // day, abbreviated month, hour and minute in the user's locale
    QString charges;   // "80% → 64%"
    QString observed;  // "42 min observed"
    QString rate;      // "12.5%/h" or "More discharge needed"
    friend bool operator==(const BatteryHistoryRow&, const BatteryHistoryRow&) = default;
};

struct BatteryHistoryContent {
    bool loading = false;
    std::optional<QString> message;

    std::optional<QString> currentHeadline;  // none: no period is being recorded
    QString currentDetail;

    std::vector<double> comparableRates;  // the card shows for two or more
    QString comparableHeadline;
    QString comparableDetail;

    std::vector<BatteryHistoryRow> recent;  // newest first; empty: `recentEmpty` instead
    QString recentEmpty;

    std::optional<QString> healthHeadline;  // none: no health points
    QString healthDetail;                   // the empty text, the one-point text or the cycle change
    std::vector<double> healthValues;       // the chart's points, two or more
    double chartMin = 0;
    double chartMax = 100;
    QString oldestDay;
    QString newestDay;

    bool showsComparable() const { return comparableRates.size() >= 2; }
    bool showsHealthChart() const { return healthValues.size() >= 2; }
    friend bool operator==(const BatteryHistoryContent&, const BatteryHistoryContent&) = default;
};

// The start charge of the open period, else of the newest stored one, else none.
std::optional<double> referenceStartCharge(const std::vector<BatterySession>& sessions,
                                           const BatterySessionTracker& tracker);
// Rates (points per hour) of the newest 30 stored periods that started within 10 points of the
// reference and lasted 300 s or more with a drop of at least one point, in stored order.
std::vector<double> comparableRates(const std::vector<BatterySession>& sessions, std::optional<double> reference);
// "About 2h 5m remaining at the recent discharge rate", or the text that says why there is none.
QString runtimeText(std::optional<double> minutes);

// What the recent periods card says before any period completed: how to begin, or, while a period
// is being recorded (the computer runs on its battery), that completed ones appear there.
QString recentEmptyText(bool recording);
// The health chart's bottom: 5 below the lowest value, down to a multiple of 10, at least 0.
double healthChartMinimum(double lowest);

// Formats a date in the user's locale from a date template ("dMMMjmm", "dMMM").
using BatteryHistoryDateFormat = std::function<QString(const Date&, const QString& dateTemplate)>;
// The user's locale and time zone.
BatteryHistoryDateFormat localBatteryHistoryDateFormat();

BatteryHistoryContent makeBatteryHistoryContent(const std::vector<BatterySession>& sessions,
                                                const std::vector<BatteryHealthPoint>& health,
                                                const BatterySessionTracker& tracker, bool loading,
                                                const std::optional<QString>& message,
                                                const BatteryHistoryDateFormat& formatDate);

} // namespace kestrevane
