// SEAM: a plain QLocale stand-in until the shared ICU clock formatters land; the strip calls
// only these four functions, so the swap stays in this file.
#include "strip/StripClockText.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>

#include <cmath>
#include <map>
#include <tuple>

#include "theme/Fonts.h"

namespace kestrevane {

StripClockLines stripClockLines(const Date& now, const ClockSettings& settings) {
    const QDateTime local = now.toQDateTime().toLocalTime();
    const QLocale locale;
    const QString time = locale.toString(local.time(), settings.showsSeconds ? QStringLiteral("HH:mm:ss")
                                                                             : QStringLiteral("HH:mm"));
    const QString date = locale.toString(local.date(), QStringLiteral("ddd d"));
    switch (settings.layout) {
    case ClockLayout::time: return {time, {}};
    case ClockLayout::dateOnly: return {date, {}};
    case ClockLayout::stacked: return {time, date};
    case ClockLayout::dateTime: return {date + QStringLiteral(" \u00B7 ") + time, {}};
    default: return {date + QLatin1Char(' ') + time, {}};
    }
}

QString stripClockSpoken(const Date& now, const ClockSettings&) {
    return QLocale().toString(now.toQDateTime().toLocalTime(), QLocale::LongFormat);
}

double stripClockWidth(const ClockSettings& settings) {
    static std::map<std::tuple<QString, ClockLayout, bool, bool>, double> cache;
    const auto key = std::make_tuple(QLocale().name(), settings.layout, settings.showsSeconds, settings.showsAMPM);
    if (const auto found = cache.find(key); found != cache.end()) {
        return found->second;
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    setFontPixelSize(font, 11.5);
    font.setWeight(QFont::Medium);
    const StripClockLines lines = stripClockLines(Date::fromUnix(1700000000), settings);
    const double width = std::ceil(QFontMetricsF(font).horizontalAdvance(lines.line1));
    cache[key] = width;
    return width;
}

QString stripShortTime(const Date& date) {
    return QLocale().toString(date.toQDateTime().toLocalTime().time(), QLocale::ShortFormat);
}

} // namespace kestrevane
