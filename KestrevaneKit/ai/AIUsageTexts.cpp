/*
 * Turns usage numbers and dates into the short English texts of the AI panels. Each function
 * checks for missing or non-finite input first and answers with a placeholder text or no value.
 * Units are chosen from the rounded number, so a text does not show a value that belongs to the
 * next unit. Dates go through one formatter with a fixed locale and the current clock time zone.
 */
#include "ai/AIUsageTexts.h"

#include "ai/AICalc.h"
#include "ai/AITexts.h"
#include "core/ClockFormatters.h"
#include "core/Formatters.h"
#include "core/SafeRounding.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kestrevane::AICalc {

namespace {

constexpr double maxCountdownSeconds = 315360000.0;  // ten 365-day years
// Fixed so that month and weekday names match the English texts around them.
const QString dateLocale = QStringLiteral("en_US");

QString wholeNumber(double value) { return safeRoundText(value); }

} // namespace

QString countdownText(std::optional<Date> target, Date now) {
    if (!target) {
        return aitexts::notAvailable();
    }
    double s = target->secondsSince(now);
    // A target already past, or one that is not finite, counts down as zero.
    if (!std::isfinite(s) || s < 0) {
        s = 0;
    }
    // The cap keeps the conversions to long long below within range.
    s = std::min(s, maxCountdownSeconds);
    const auto days = static_cast<long long>(std::floor(s / 86400.0));
    // Each unit is taken from the remainder of the next larger one: 93784 s is 1 day, 2 hours, 3
    // minutes and 4 seconds, shown as "1d 2h".
    const auto hours = static_cast<long long>(std::floor(std::fmod(s, 86400.0) / 3600.0));
    const auto minutes = static_cast<long long>(std::floor(std::fmod(s, 3600.0) / 60.0));
    const auto seconds = static_cast<long long>(std::floor(std::fmod(s, 60.0)));
    if (days >= 1) {
        return aitexts::countdownDays(days, hours);
    }
    if (hours >= 1) {
        return aitexts::countdownHours(hours, minutes);
    }
    return aitexts::countdownMinutes(minutes, seconds);
}

QString formatDate(Date date, const QString& format) {
    return ClockFormatters::shared()
        .formatter(ClockFormatters::Style::fixedPattern(format), dateLocale, currentClockTimeZone())
        .format(date);
}

std::optional<SessionPace> sessionPaceText(std::optional<Date> reset, Date now, int windowMinutes, double usedPercent,
                                           double burnPercentPerHour) {
    // Without a positive burn rate there is no moment to predict, and windows longer than a day
    // (1440 minutes) get no pace line.
    if (!reset || !std::isfinite(usedPercent) || !std::isfinite(burnPercentPerHour) || burnPercentPerHour <= 0 ||
        windowMinutes > 1440) {
        return std::nullopt;
    }
    const double hoursToReset = reset->secondsSince(now) / 3600.0;
    if (!(hoursToReset > 0)) {
        return std::nullopt;
    }
    // Already at or over the cap: the moment it was hit is past, so the line says so.
    if (usedPercent >= 100) {
        return SessionPace{true, aitexts::paceCapReached()};
    }
    // Example: 60 % used, 20 % per hour and 3 hours left project to 120 %, so the cap is hit after
    // (100 - 60) / 20 = 2 hours.
    const double projected = usedPercent + burnPercentPerHour * hoursToReset;
    if (projected >= 100) {
        const Date hit = now.adding((100 - usedPercent) / burnPercentPerHour * 3600.0);
        const AICalendar calendar = AICalc::calendar();
        // The weekday is added when the hit falls on another local day, where a bare time would be
        // ambiguous.
        const bool sameDay = calendar.localDate(hit) == calendar.localDate(now);
        const QString time = formatDate(hit, sameDay ? QStringLiteral("h:mm a") : QStringLiteral("EEE h:mm a"));
        return SessionPace{true, aitexts::paceHitsCap(time)};
    }
    // Capped at 99 because 99.6 would round to 100 while the text says the window stays under the
    // cap.
    return SessionPace{false, aitexts::paceClears(wholeNumber(std::min(projected, 99.0)))};
}

QString tokenCountText(double count) {
    if (!std::isfinite(count)) {
        return noValueText();
    }
    // Negative counts are shown as zero.
    const double x = std::max(count, 0.0);
    // The rounded value picks the unit: 999.6 becomes "1K", not "1000".
    if (std::round(x) < 1000) {
        return wholeNumber(x);
    }
    if (std::round(x / 1000.0) < 1000) {
        return aitexts::thousands(wholeNumber(x / 1000.0));
    }
    const double millions = x / 1e6;
    // Rounds to the two decimals that are displayed, so 999.996 million already moves on to
    // billions.
    if (std::round(millions * 100.0) / 100.0 < 1000) {
        return aitexts::millions(formatDecimal(2, millions));
    }
    return aitexts::billions(formatDecimal(2, x / 1e9));
}

QString usdText(int fractionDigits, double amount) {
    if (!std::isfinite(amount)) {
        return noValueText();
    }
    static const QLocale dollars(QLocale::English, QLocale::UnitedStates);
    // The digit count is clamped to 0 to 15 before it reaches the number formatter.
    return aitexts::dollarPrefix() + dollars.toString(amount, 'f', std::clamp(fractionDigits, 0, 15));
}

QString dayLabel(Date date, int daysBack) {
    const AICalendar calendar = AICalc::calendar();
    // Steps back by calendar days rather than 24-hour blocks, which could miss a day around a
    // clock change.
    const QDate day = calendar.localDate(date).addDays(-static_cast<qint64>(daysBack));
    return formatDate(day.isValid() ? calendar.startOf(day) : date, QStringLiteral("MMM d"));
}

// Builds up to three rows, leaving out those without data. It expects dailySpend to run from
// oldest to today, and models to have the top one first, since neither is sorted here.
std::vector<InsightRow> insights(const std::vector<double>& dailySpend, const std::vector<ModelUsage>& models,
                                 const std::optional<QString>& topProject, Date now) {
    std::vector<InsightRow> rows;
    // The earliest of equal maxima; entries that are not numbers never win.
    std::optional<std::size_t> biggest;
    for (std::size_t i = 0; i < dailySpend.size(); ++i) {
        if (std::isfinite(dailySpend[i]) && (!biggest || dailySpend[i] > dailySpend[*biggest])) {
            biggest = i;
        }
    }
    // No row when the largest spend is zero or negative, as there is no biggest day to name.
    if (biggest && dailySpend[*biggest] > 0) {
        // The last entry is today: with 7 entries, a maximum at index 4 lies 7 - 1 - 4 = 2 days
        // back.
        const auto daysBack = static_cast<int>(dailySpend.size() - 1 - *biggest);
        const QString label = daysBack == 0 ? aitexts::todayLower() : dayLabel(now, daysBack);
        rows.push_back({QStringLiteral("calendar"), aitexts::biggestDay(static_cast<qsizetype>(dailySpend.size()), label),
                        usdText(2, dailySpend[*biggest])});
    }
    if (!models.empty()) {
        const ModelUsage& top = models.front();
        rows.push_back({QStringLiteral("cpu"), aitexts::topModel(),
                        top.name + QStringLiteral(" \u00B7 ") +
                            (std::isfinite(top.pct) ? wholeNumber(top.pct) + QLatin1Char('%') : noValueText())});
    }
    if (topProject) {
        rows.push_back({QStringLiteral("folder"), aitexts::topProjectToday(), *topProject});
    }
    return rows;
}

// Keeps the selection only while a project of that name is still listed, otherwise falls back to
// the first project, or to nothing for an empty list.
std::optional<QString> selectedProjectName(const std::optional<QString>& selected,
                                           const std::vector<AIProjectUsage>& projects) {
    if (selected && std::any_of(projects.begin(), projects.end(),
                                [&](const AIProjectUsage& project) { return project.name == *selected; })) {
        return selected;
    }
    if (projects.empty()) {
        return std::nullopt;
    }
    return projects.front().name;
}

} // namespace kestrevane::AICalc
