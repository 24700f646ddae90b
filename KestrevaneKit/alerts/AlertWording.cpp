/*
 * Builds the sentences and titles of alerts and the text keys of periods. The functions share no
 * state: each joins its arguments with the fixed pieces from alerttexts or formats them as
 * numbers. The period keys depend only on the instant and, for months, on the zone, so equal
 * inputs give equal text.
 */
#include "alerts/AlertWording.h"

#include "core/AlertTexts.h"

#include <charconv>
#include <cmath>

namespace kestrevane {

QString conditionSentence(NotificationKind kind, TemperatureUnit unit, double threshold, double durationSeconds) {
    QString text = QString::fromUtf8(firesBelow(kind) ? alerttexts::conditionBelow : alerttexts::conditionAbove) +
                   formatValue(kind, unit, threshold) + QString::fromUtf8(alerttexts::conditionThreshold);
    // The rules clamp durations into 0...3600; anything else counts as immediate.
    const double rounded = std::isfinite(durationSeconds) ? std::round(durationSeconds) : 0;
    // Negative durations become 0, and the upper bound keeps the cast in range. Rounding comes
    // before the unit is chosen, so 59.6 reads "1 min", 150 reads "2 min 30 s" and 0.4 counts as
    // immediate.
    const auto seconds = static_cast<qint64>(std::clamp(rounded, 0.0, 1.0e9));
    if (seconds < 1) {
        return text + QLatin1Char('.');
    }
    if (seconds < 60) {
        return text + QStringLiteral(" for %1 seconds.").arg(seconds);
    }
    text += QStringLiteral(" for %1 min").arg(seconds / 60);
    if (seconds % 60 != 0) {
        text += QStringLiteral(" %1 s").arg(seconds % 60);
    }
    return text + QLatin1Char('.');
}

QString budgetSentence(const QString& valueText) {
    return QString::fromUtf8(alerttexts::budgetBodyStart) + valueText + QString::fromUtf8(alerttexts::budgetBodyEnd);
}

QString alertTitle(NotificationKind kind, const std::optional<QString>& windowLabel, const QString& valueText) {
    QString text = title(kind);
    // Only the presence of a label is tested, so an empty one still adds its separator.
    if (windowLabel) {
        text += QString::fromUtf8(alerttexts::windowSeparator) + *windowLabel;
    }
    return text + QString::fromUtf8(alerttexts::titleSeparator) + valueText;
}

// The bounds are 1, 7 and 28 days in minutes, and each belongs to the longer label: 1439 is a
// session, 1440 is daily.
QString codexWindowLabel(int windowMinutes) {
    if (windowMinutes < 1440) {
        return QString::fromUtf8(alerttexts::windowSession);
    }
    if (windowMinutes < 10080) {
        return QString::fromUtf8(alerttexts::windowDaily);
    }
    if (windowMinutes < 40320) {
        return QString::fromUtf8(alerttexts::windowWeekly);
    }
    return QString::fromUtf8(alerttexts::windowMonthly);
}

QString resetPeriod(Date resetAt) {
    const double unix = resetAt.toUnix();
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, unix);
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    // A text that already has a point or an exponent stays as it is, as do infinity and NaN:
    // 1767225600 becomes "1767225600.0", while 1767225600.5 gets no suffix.
    if (std::isfinite(unix) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString monthPeriod(Date date, const QTimeZone& zone) {
    // The zone decides the month: 23:30 UTC on 31 March 2026 is already April two hours east,
    // giving "1-2026-4".
    const QDate day = date.toQDateTime().toTimeZone(zone).date();
    if (!day.isValid()) {
        return QStringLiteral("0-0-0");
    }
    // Before the common era (QDate has no year 0) the years count backwards in era 0.
    const int year = day.year();
    const int era = year > 0 ? 1 : 0;
    return QStringLiteral("%1-%2-%3").arg(era).arg(year > 0 ? year : -year).arg(day.month());
}

} // namespace kestrevane
