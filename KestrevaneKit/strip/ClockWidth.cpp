/*
 * Finds a fixed width for the clock item so that it needn't be resized as the time changes.
 * clockWidth answers from the shared cache and calls measureClockWidth on a miss. Measuring picks
 * the widest time and the widest date separately, then composes the pair, so the measured line may
 * match no single real moment.
 */
#include "strip/ClockWidth.h"

#include "core/ClockFormatters.h"
#include "strip/ClockFonts.h"
#include "strip/ClockText.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kestrevane {

namespace {

const QString sampleZone = QStringLiteral("UTC");

Date sampleDate(int month, int day, int hour) {
    return Date::fromQDateTime(QDateTime(QDate(2026, month, day), QTime(hour, 58, 58), QTimeZone::utc()));
}

bool showsMonth(ClockLayout layout) {
    switch (layout) {
    case ClockLayout::fullDateTime:
    case ClockLayout::numericDateTime:
    case ClockLayout::stacked:
    case ClockLayout::dateOnly: return true;
    case ClockLayout::time:
    case ClockLayout::dayTime:
    case ClockLayout::dateTime: return false;
    }
    return false;
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

// The time zone is left out because samples are formatted in UTC. A new setting that alters the
// text has to join the key, or clocks set differently would share one width.
QString clockWidthKey(const ClockSettings& settings, const QString& locale) {
    return locale + QLatin1Char('|') + rawValue(settings.layout) + QLatin1Char('|') + boolText(settings.showsSeconds) +
           QLatin1Char('|') + boolText(settings.showsAMPM);
}

double clockWidth(const ClockSettings& settings, const QString& locale) {
    const QString key = clockWidthKey(settings, locale);
    ClockFormatters& formatters = ClockFormatters::shared();
    if (const auto cached = formatters.cachedWidth(key)) {
        return *cached;
    }
    const double width = measureClockWidth(settings, locale);
    formatters.storeWidth(key, width);
    return width;
}

double clockWidth(const ClockSettings& settings) { return clockWidth(settings, currentClockLocale()); }

double measureClockWidth(const ClockSettings& settings, const QString& locale) {
    const bool stacked = settings.layout == ClockLayout::stacked;
    const QFont& timeFont = stacked ? clockStackedTimeFont() : clockFont();
    const QFont& dateFont = stacked ? clockStackedDateFont() : clockFont();

    // The earliest of equally wide samples wins.
    double widestTime = -1;
    QString timeText;
    // On a 12-hour clock 0 and 12 both read 12, and 21 reads 9, so the hours cover both halves of
    // the day with one and two digits.
    for (const int hour : {0, 9, 10, 11, 12, 21, 22, 23}) {
        const QString time = clockTextParts(sampleDate(9, 21, hour), settings, locale, sampleZone).time;
        if (const double width = clockTextWidth(timeFont, time); width > widestTime) {
            widestTime = width;
            timeText = time;
        }
    }

    double widestDate = -1;
    std::optional<QString> dateText;
    const int firstMonth = showsMonth(settings.layout) ? 1 : 9;
    const int lastMonth = showsMonth(settings.layout) ? 12 : 9;
    for (int month = firstMonth; month <= lastMonth; ++month) {
        // Seven days in a row cover each weekday once, and all have two digits. Layouts with a
        // month measure 12 × 7 = 84 dates, the others 7.
        for (int day = 21; day <= 27; ++day) {
            const auto date = clockTextParts(sampleDate(month, day, 12), settings, locale, sampleZone).date;
            if (!date) {
                continue;
            }
            if (const double width = clockTextWidth(dateFont, *date); width > widestDate) {
                widestDate = width;
                dateText = date;
            }
        }
    }

    const ClockLines lines = composeClockText(settings.layout, timeText, dateText);
    double width = clockTextWidth(timeFont, lines.line1);
    if (lines.line2) {
        width = std::max(width, clockTextWidth(dateFont, *lines.line2));
    }
    // A text 61.2 wide gives 62 + 1 = 63.
    return std::ceil(width) + 1;
}

} // namespace kestrevane
