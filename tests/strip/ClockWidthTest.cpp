// The clock item's width against the width of the clock text actually drawn, and its cache.
#include "core/ClockFormatters.h"
#include "strip/ClockFonts.h"
#include "strip/ClockText.h"
#include "strip/ClockWidth.h"
#include "strip/StripTestInputs.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrevane {
namespace {

// The width the strip draws for one clock text: one line in clockFont, or the wider of the
// stacked lines in their own fonts.
double drawnWidth(const ClockLines& lines) {
    if (lines.line2) {
        return std::max(clockTextWidth(clockStackedTimeFont(), lines.line1),
                        clockTextWidth(clockStackedDateFont(), *lines.line2));
    }
    return clockTextWidth(clockFont(), lines.line1);
}

// The widest text over every hour of a week and every day of 2026 (at :58:58, in UTC).
double widestDrawn(const ClockSettings& settings, const QString& locale) {
    double widest = 0;
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 58, 58), QTimeZone::utc());
    for (int day = 0; day < 365; ++day) {
        for (int hour = 0; hour < 24; hour += (day < 7 ? 1 : 24)) {
            const Date date = Date::fromQDateTime(start.addDays(day).addSecs(hour * 3600));
            const ClockParts parts = clockTextParts(date, settings, locale, utc);
            widest = std::max(widest, drawnWidth(composeClockText(settings.layout, parts.time, parts.date)));
        }
    }
    return widest;
}

class ClockWidthTest : public ::testing::Test {
protected:
    void SetUp() override { ClockFormatters::shared().invalidate(); }
    void TearDown() override { ClockFormatters::shared().invalidate(); }
};

TEST_F(ClockWidthTest, FitsEveryDrawnClockTextAndIsTight) {
    for (const char* locale : {"en_US", "de_DE", "ko_KR"}) {
        for (const ClockLayout layout : allClockLayouts) {
            for (const bool seconds : {false, true}) {
                for (const bool ampm : {false, true}) {
                    const ClockSettings settings{layout, seconds, ampm};
                    const QString loc = QString::fromLatin1(locale);
                    const double width = clockWidth(settings, loc);
                    const double widest = widestDrawn(settings, loc);
                    // Rounded up to a whole pixel plus one: every text fits with at least 1 px to spare.
                    EXPECT_EQ(width, std::ceil(widest) + 1) << clockWidthKey(settings, loc).toStdString();
                }
            }
        }
    }
}

TEST_F(ClockWidthTest, WidthRulesBetweenSettings) {
    const QString us = QStringLiteral("en_US");
    const QString gb = QStringLiteral("en_GB");
    for (const ClockLayout layout : allClockLayouts) {
        // 24-hour: the AM/PM setting changes nothing.
        EXPECT_EQ(clockWidth({layout, false, true}, gb), clockWidth({layout, false, false}, gb));
        if (layout == ClockLayout::dateOnly) {
            continue;
        }
        if (layout == ClockLayout::stacked) {
            // The date line may be the wider one; the time never makes it narrower.
            EXPECT_GE(clockWidth({layout, true, true}, us), clockWidth({layout, false, false}, us));
            continue;
        }
        EXPECT_GT(clockWidth({layout, true, true}, us), clockWidth({layout, false, true}, us));
        EXPECT_GT(clockWidth({layout, false, true}, us), clockWidth({layout, false, false}, us));
    }
    // The date alone: seconds and AM/PM make no difference.
    EXPECT_EQ(clockWidth({ClockLayout::dateOnly, true, true}, us), clockWidth({ClockLayout::dateOnly, false, false}, us));
    // Two lines are as wide as the wider line, not the sum.
    EXPECT_LT(clockWidth({ClockLayout::stacked, false, true}, us), clockWidth({ClockLayout::fullDateTime, false, true}, us));
}

TEST_F(ClockWidthTest, CachedPerSettingsAndLocaleUntilInvalidated) {
    ClockFormatters& cache = ClockFormatters::shared();
    const ClockSettings settings{ClockLayout::dateTime, false, true};
    const QString key = clockWidthKey(settings, QStringLiteral("en_GB"));
    EXPECT_EQ(key, QStringLiteral("en_GB|dateTime|false|true"));

    const double measured = clockWidth(settings, QStringLiteral("en_GB"));
    EXPECT_EQ(cache.cachedWidth(key), measured);
    EXPECT_EQ(measured, measureClockWidth(settings, QStringLiteral("en_GB")));

    // A stored entry is what later calls return.
    cache.storeWidth(key, 123);
    EXPECT_EQ(clockWidth(settings, QStringLiteral("en_GB")), 123);
    // Another locale is another key.
    clockWidth(settings, QStringLiteral("de_DE"));
    EXPECT_EQ(cache.widthCount(), 2u);

    cache.invalidate();
    EXPECT_EQ(clockWidth(settings, QStringLiteral("en_GB")), measured);
}

} // namespace
} // namespace kestrevane
