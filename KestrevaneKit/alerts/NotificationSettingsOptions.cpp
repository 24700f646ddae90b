/*
 * Builds the texts of the alert settings' choices from plain numbers, taking the units from the
 * shared alert texts.
 */
#include "alerts/NotificationSettingsOptions.h"

#include "core/AlertTexts.h"

namespace kestrevane {

QString cooldownLabel(int minutes) { return QString::number(minutes) + QString::fromUtf8(alerttexts::minutesSuffix); }

QString durationLabel(int seconds) {
    if (seconds <= 0) {
        return QString::fromUtf8(alerttexts::immediately);
    }
    if (seconds < 60) {
        return QString::number(seconds) + QString::fromUtf8(alerttexts::secondsSuffix);
    }
    // Whole minutes only: 300 gives 5 and 90 gives 1.
    return QString::number(seconds / 60) + QString::fromUtf8(alerttexts::minutesSuffix);
}

// The number is padded to two digits, so 7 gives 07:00.
QString hourLabel(int hour) { return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')); }

} // namespace kestrevane
