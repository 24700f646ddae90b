/*
 * Builds the texts, rows and chart values of the battery history view from sessions, health points
 * and the tracker. Both lists must be ordered oldest first, because the newest entry is taken from
 * the back and the oldest from the front. The unplugged period in progress, when there is one,
 * supplies the headline and the reference charge that picks which past sessions are comparable.
 * Nothing is stored between calls, and dates go through the formatter passed in.
 */
#include "history/BatteryHistoryContent.h"

#include "core/ClockFormatters.h"
#include "core/Formatters.h"
#include "history/BatteryHistoryTexts.h"

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace bt = batteryhistorytexts;

namespace {

constexpr std::size_t comparableWindow = 30;
constexpr double comparableDistance = 10;
constexpr double rateShortestSeconds = 300;
constexpr double rateSmallestDrop = 1;
constexpr std::size_t recentRows = 8;

// Fixed decimals as printf writes them: a full stop whatever the locale, exact ties to even.
QString fixed(double value, int decimals) { return formatFixedPoint(decimals, value); }

// Whole number towards zero; 0 for what is not finite.
long long whole(double value) { return std::isfinite(value) ? static_cast<long long>(std::trunc(value)) : 0; }

// Short or tiny discharges give wild rates, so both minimums must be met. They also keep rateOf
// from dividing by zero, which is why it is called only after this test.
bool hasRate(const BatterySession& s) { return s.activeSeconds >= rateShortestSeconds && s.chargeUsed >= rateSmallestDrop; }

// Percent per hour: 5 percent used in 1800 active seconds gives 5 / 1800 * 3600 = 10.
double rateOf(const BatterySession& s) { return s.chargeUsed / s.activeSeconds * 3600; }

} // namespace

// The period in progress comes first, then the newest finished session; with neither there is
// nothing to compare against.
std::optional<double> referenceStartCharge(const std::vector<BatterySession>& sessions,
                                           const BatterySessionTracker& tracker) {
    if (tracker.current) {
        return tracker.current->startCharge;
    }
    if (!sessions.empty()) {
        return sessions.back().startCharge;
    }
    return std::nullopt;
}

std::vector<double> comparableRates(const std::vector<BatterySession>& sessions, std::optional<double> reference) {
    std::vector<double> rates;
    if (!reference) {
        return rates;
    }
    // The window is cut before filtering, so older sessions never fill in for rejected ones: with
    // 45 sessions the loop starts at index 15 and may return far fewer than 30 rates. The size
    // test keeps the unsigned subtraction from wrapping.
    const std::size_t from = sessions.size() > comparableWindow ? sessions.size() - comparableWindow : 0;
    for (std::size_t i = from; i < sessions.size(); ++i) {
        const BatterySession& s = sessions[i];
        // The distance is inclusive: against a reference of 80, starts from 70 to 90 count.
        if (std::abs(s.startCharge - *reference) <= comparableDistance && hasRate(s)) {
            rates.push_back(rateOf(s));
        }
    }
    return rates;
}

QString runtimeText(std::optional<double> minutes) {
    if (!minutes || !std::isfinite(*minutes)) {
        return QString::fromUtf8(bt::noEstimate);
    }
    // Both parts are cut towards zero, not rounded: 135.9 minutes gives 2 hours and 15 minutes.
    const long long hours = whole(*minutes / 60);
    const long long rest = whole(std::fmod(*minutes, 60));
    return QStringLiteral("About %1h %2m remaining at the recent discharge rate").arg(hours).arg(rest);
}

// Leaves at least 5 points below the lowest value, then goes down to a multiple of ten: 87 gives
// 80, 84 gives 70. A lowest value of 4 would give -10 and is raised to 0.
double healthChartMinimum(double lowest) { return std::max(0.0, std::floor((lowest - 5) / 10) * 10); }

BatteryHistoryDateFormat localBatteryHistoryDateFormat() {
    // Locale and time zone are looked up at each call, so a function kept for long still follows a
    // change of either.
    return [](const Date& date, const QString& dateTemplate) {
        return ClockFormatters::shared()
            .formatter(ClockFormatters::Style::localized(dateTemplate), currentClockLocale(), currentClockTimeZone())
            .format(date);
    };
}

QString recentEmptyText(bool recording) {
    return QString::fromUtf8(recording ? bt::noRecentWhileUnplugged : bt::noRecent);
}

BatteryHistoryContent makeBatteryHistoryContent(const std::vector<BatterySession>& sessions,
                                                const std::vector<BatteryHealthPoint>& health,
                                                const BatterySessionTracker& tracker, bool loading,
                                                const std::optional<QString>& message,
                                                const BatteryHistoryDateFormat& formatDate) {
    BatteryHistoryContent content;
    content.loading = loading;
    content.message = message;

    if (const std::optional<BatterySession>& current = tracker.current) {
        content.currentHeadline = fixed(current->chargeUsed, 0) + QStringLiteral("% used") + QStringLiteral(" \u00B7 ") +
                                  QString::number(whole(current->activeSeconds / 60)) + QString::fromUtf8(bt::minObserved);
        content.currentDetail = runtimeText(tracker.runtimeEstimate());
    } else {
        content.currentDetail = QString::fromUtf8(bt::noCurrent);
    }

    content.comparableRates = comparableRates(sessions, referenceStartCharge(sessions, tracker));
    if (content.showsComparable()) {
        double sum = 0;
        for (double rate : content.comparableRates) {
            sum += rate;
        }
        // Each session weighs the same however long it lasted. The division needs showsComparable
        // to be true only when there is at least one rate.
        const double mean = sum / static_cast<double>(content.comparableRates.size());
        content.comparableHeadline = fixed(mean, 1) + QStringLiteral("% per hour on average");
        content.comparableDetail =
            QString::number(content.comparableRates.size()) + QString::fromUtf8(bt::comparableTail);
    }

    content.recentEmpty = recentEmptyText(tracker.current.has_value());
    const std::size_t count = std::min(recentRows, sessions.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Walks back from the newest: with 20 sessions, i = 0 reads index 19 and i = 7 reads index
        // 12. The count is capped at the list's size, so the index cannot wrap below zero.
        const BatterySession& s = sessions[sessions.size() - 1 - i];
        BatteryHistoryRow row;
        row.startedAt = s.startedAt;
        row.when = formatDate(s.startedAt, QStringLiteral("dMMMjmm"));
        row.charges = fixed(s.startCharge, 0) + QStringLiteral("% \u2192 ") + fixed(s.endCharge, 0) + QStringLiteral("%");
        row.observed = QString::number(whole(s.activeSeconds / 60)) + QString::fromUtf8(bt::minObserved);
        // A session too short or too small for a rate keeps its row and shows a text instead of a
        // number.
        row.rate = hasRate(s) ? fixed(rateOf(s), 1) + QStringLiteral("%/h") : QString::fromUtf8(bt::moreDischarge);
        content.recent.push_back(std::move(row));
    }

    if (health.empty()) {
        content.healthDetail = QString::fromUtf8(bt::noHealth);
    } else {
        const BatteryHealthPoint& newest = health.back();
        // std::round takes halves away from zero, so 92.5 shows as 93, unlike `fixed`, which sends
        // ties to even.
        content.healthHeadline = QString::number(whole(std::round(newest.health))) + QStringLiteral("% health \u00B7 ") +
                                 QString::number(newest.cycles) + QStringLiteral(" cycles");
        // One point makes no line to draw, so the chart values, limits and day labels stay unset.
        if (health.size() == 1) {
            content.healthDetail = QString::fromUtf8(bt::oneHealthPoint);
        } else {
            double lowest = health.front().health;
            double highest = health.front().health;
            for (const BatteryHealthPoint& point : health) {
                content.healthValues.push_back(point.health);
                lowest = std::min(lowest, point.health);
                highest = std::max(highest, point.health);
            }
            // The top is 100 unless a reading is higher, so a battery reporting 104 still fits.
            content.chartMax = std::max(highest, 100.0);
            content.chartMin = healthChartMinimum(lowest);
            content.oldestDay = formatDate(health.front().date, QStringLiteral("dMMM"));
            content.newestDay = formatDate(newest.date, QStringLiteral("dMMM"));
            content.healthDetail =
                QString::number(static_cast<long long>(newest.cycles) - health.front().cycles) + QString::fromUtf8(bt::cycleChangeTail);
        }
    }
    return content;
}

} // namespace kestrevane
