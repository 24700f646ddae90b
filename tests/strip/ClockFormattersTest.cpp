// The formatter cache: one entry per style, locale and zone; emptied by invalidation, also from
// another thread while the clock is being formatted.
#include "core/ClockFormatters.h"
#include "strip/ClockText.h"
#include "strip/StripTestInputs.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace kestrevane {
namespace {

using Style = ClockFormatters::Style;

const QString us = QStringLiteral("en_US");
Date sample() { return Date::fromQDateTime(QDateTime(QDate(2026, 3, 5), QTime(9, 41, 5), QTimeZone::utc())); }

class ClockFormattersTest : public ::testing::Test {
protected:
    void SetUp() override { cache.invalidate(); }
    void TearDown() override { cache.invalidate(); }
    ClockFormatters& cache = ClockFormatters::shared();
};

TEST_F(ClockFormattersTest, OneEntryPerStyleLocaleAndZone) {
    const ClockFormatter jm = cache.formatter(Style::localized(QStringLiteral("jm")), us, utc);
    EXPECT_TRUE(cache.formatter(Style::localized(QStringLiteral("jm")), us, utc).sharesFormatterWith(jm));
    EXPECT_EQ(cache.formatterCount(), 1u);

    // Each of these differs from the first in one part of the key.
    const ClockFormatter others[] = {
        cache.formatter(Style::withoutAMPM(QStringLiteral("jm")), us, utc),
        cache.formatter(Style::localized(QStringLiteral("jms")), us, utc),
        cache.formatter(Style::localized(QStringLiteral("jm")), QStringLiteral("en_GB"), utc),
        cache.formatter(Style::localized(QStringLiteral("jm")), us, QStringLiteral("Europe/Berlin")),
        cache.formatter(Style::spoken(true), us, utc),
        cache.formatter(Style::spoken(false), us, utc),
    };
    EXPECT_EQ(cache.formatterCount(), 7u);
    for (const ClockFormatter& other : others) {
        EXPECT_FALSE(other.sharesFormatterWith(jm));
    }
    EXPECT_EQ(jm.format(sample()), QStringLiteral("9:41\u202FAM"));
    EXPECT_EQ(others[0].format(sample()), QStringLiteral("9:41\u202F"));  // the caller collapses the rest
    EXPECT_EQ(others[3].format(sample()), QStringLiteral("10:41\u202FAM"));
    // Speech: the full date, with the time in medium (seconds) or short style.
    EXPECT_EQ(others[4].format(sample()), QStringLiteral("Thursday, March 5, 2026 at 9:41:05\u202FAM"));
    EXPECT_EQ(others[5].format(sample()), QStringLiteral("Thursday, March 5, 2026 at 9:41\u202FAM"));
}

TEST_F(ClockFormattersTest, InvalidateEmptiesBothCachesAndOldHandlesKeepWorking) {
    const ClockFormatter before = cache.formatter(Style::localized(QStringLiteral("jm")), us, utc);
    cache.storeWidth(QStringLiteral("en_US|time|false|true"), 50);
    ASSERT_EQ(cache.cachedWidth(QStringLiteral("en_US|time|false|true")), 50.0);

    cache.invalidate();
    EXPECT_EQ(cache.formatterCount(), 0u);
    EXPECT_EQ(cache.widthCount(), 0u);
    EXPECT_EQ(cache.cachedWidth(QStringLiteral("en_US|time|false|true")), std::nullopt);

    const ClockFormatter after = cache.formatter(Style::localized(QStringLiteral("jm")), us, utc);
    EXPECT_FALSE(after.sharesFormatterWith(before));
    EXPECT_EQ(before.format(sample()), after.format(sample()));
}

TEST_F(ClockFormattersTest, AnEmptyFormatterFormatsAsEmpty) {
    EXPECT_EQ(ClockFormatter().format(sample()), QString());
    EXPECT_EQ(ClockFormatter().pattern(), QString());
}

// A formatter remembers its last text for the rest of a minute when its pattern shows no seconds,
// and with one field of seconds the text around it for the minute and each second's own text.
// Each instant below is formatted right after the one before it on one formatter, and must read
// as a new formatter reads it: across a minute's end, a change of summer time, a zone whose
// offset had seconds (Liberia before 1972: the local minute turns at 30 s past the UTC minute),
// and patterns with seconds, fractions of a second or the zone's name.
TEST_F(ClockFormattersTest, ARememberedTextIsWhatAFreshFormatterWouldSay) {
    const auto at = [](int year, int month, int day, int hour, int minute, int second) {
        return Date::fromQDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc()));
    };
    const auto later = [](Date date, double seconds) { return Date::fromUnix(date.toUnix() + seconds); };
    struct Case {
        const char* pattern;
        const char* zone;
        std::vector<Date> instants;
    };
    const Case cases[] = {
        {"HH:mm", "UTC", {at(2026, 3, 5, 9, 41, 0), at(2026, 3, 5, 9, 41, 59), at(2026, 3, 5, 9, 42, 0)}},
        // 01:59 CET, then 03:00 CEST one second later.
        {"HH:mm z", "Europe/Berlin", {at(2026, 3, 29, 0, 59, 30), at(2026, 3, 29, 0, 59, 59), at(2026, 3, 29, 1, 0, 0)}},
        // 02:30 CEST, then 02:30 CET an hour later: the same local minute in another offset.
        {"HH:mm z", "Europe/Berlin", {at(2026, 10, 25, 0, 30, 0), at(2026, 10, 25, 1, 30, 0)}},
        {"HH:mm", "Africa/Monrovia", {at(1970, 6, 1, 12, 0, 0), at(1970, 6, 1, 12, 0, 29), at(1970, 6, 1, 12, 0, 30),
                                      at(1970, 6, 1, 12, 0, 59), at(1970, 6, 1, 12, 1, 0)}},
        {"HH:mm:ss", "UTC", {at(2026, 3, 5, 9, 41, 0), at(2026, 3, 5, 9, 41, 1), at(2026, 3, 5, 9, 41, 1)}},
        // Within one second, across a second's end, and fractions of a second.
        {"HH:mm:ss", "UTC", {later(at(2026, 3, 5, 9, 41, 1), 0.001), later(at(2026, 3, 5, 9, 41, 1), 0.999),
                             at(2026, 3, 5, 9, 41, 2), later(at(2026, 3, 5, 9, 41, 1), 0.5)}},
        {"HH:mm 'Ss' ss", "Europe/Berlin", {at(2026, 3, 29, 0, 59, 59), later(at(2026, 3, 29, 0, 59, 59), 0.75),
                                            at(2026, 3, 29, 1, 0, 0)}},
        {"ss.SSS", "UTC", {later(at(2026, 3, 5, 9, 41, 1), 0.25), later(at(2026, 3, 5, 9, 41, 1), 0.5)}},
        // A second's text seen in one minute, then in the next; unpadded seconds; two seconds
        // fields; a summer-time change within the hour.
        {"HH:mm:ss", "UTC", {at(2026, 3, 5, 9, 41, 5), at(2026, 3, 5, 9, 41, 7), at(2026, 3, 5, 9, 42, 5),
                             at(2026, 3, 5, 9, 42, 7), at(2026, 3, 6, 9, 42, 7), at(2026, 3, 6, 9, 42, 5)}},
        {"H:m:s", "UTC", {at(2026, 3, 5, 9, 41, 5), at(2026, 3, 5, 9, 41, 15), at(2026, 3, 5, 9, 42, 15),
                          at(2026, 3, 5, 9, 42, 5), at(2026, 3, 5, 9, 42, 15)}},
        {"ss 'and' ss mm", "UTC", {at(2026, 3, 5, 9, 41, 5), at(2026, 3, 5, 9, 41, 7), at(2026, 3, 5, 9, 42, 5),
                                   at(2026, 3, 5, 9, 42, 7)}},
        {"HH:mm:ss z", "Europe/Berlin", {at(2026, 10, 25, 0, 30, 5), at(2026, 10, 25, 0, 30, 7),
                                         at(2026, 10, 25, 1, 30, 5), at(2026, 10, 25, 1, 30, 7)}},
        {"HH:mm:ss", "Africa/Monrovia", {at(1970, 6, 1, 12, 0, 5), at(1970, 6, 1, 12, 0, 29),
                                         at(1970, 6, 1, 12, 0, 30), at(1970, 6, 1, 12, 0, 35),
                                         at(1970, 6, 1, 12, 1, 5), at(1970, 6, 1, 12, 1, 29)}},
        {"HH:mm:ss", "Africa/Monrovia", {later(at(1970, 6, 1, 12, 0, 29), 0.5), at(1970, 6, 1, 12, 0, 30)}},
        // A second seen before the zone dropped the seconds of its offset (7 January 1972), then
        // in a minute after it: 23:59:06, 00:44:35, 00:44:36.
        {"HH:mm:ss", "Africa/Monrovia", {at(1972, 1, 7, 0, 43, 36), at(1972, 1, 7, 0, 44, 35), at(1972, 1, 7, 0, 44, 36)}},
        {"HH:mm 'sharp'", "UTC", {at(2026, 3, 5, 9, 41, 0), at(2026, 3, 5, 9, 41, 58), at(2026, 3, 5, 9, 42, 0)}},
        // Back in time, and to another day at the same minute.
        {"d MMM HH:mm", "UTC", {at(2026, 3, 5, 9, 42, 0), at(2026, 3, 5, 9, 41, 0), at(2026, 3, 6, 9, 41, 0)}},
    };
    for (const Case& c : cases) {
        const QString pattern = QString::fromLatin1(c.pattern);
        const QString zone = QString::fromLatin1(c.zone);
        const ClockFormatter shared = ClockFormatter::fromPattern(pattern, us, zone);
        QStringList texts;
        for (const Date& instant : c.instants) {
            const QString fresh = ClockFormatter::fromPattern(pattern, us, zone).format(instant);
            EXPECT_EQ(shared.format(instant), fresh) << c.pattern << " in " << c.zone << " at " << instant.toUnix();
            texts << fresh;
        }
        // Each case's instants do show more than one text.
        texts.removeDuplicates();
        EXPECT_GT(texts.size(), 1) << c.pattern << " in " << c.zone;
    }
}

// Run once by hand under ThreadSanitizer as well (see the clock notes in docs/architecture.md).
TEST_F(ClockFormattersTest, InvalidateFromAnotherThreadWhileFormatting) {
    const ClockSettings withSeconds{ClockLayout::fullDateTime, true, false};
    const ClockSettings stacked{ClockLayout::stacked, false, true};
    const QString expectedTime = QStringLiteral("9:41:05");
    const QString expectedDate = QStringLiteral("Thu, Mar 5");

    std::atomic<bool> go{false};
    std::atomic<bool> done{false};
    std::atomic<int> flushes{0};
    std::thread flusher([&] {
        while (!go.load()) {
            std::this_thread::yield();
        }
        while (!done.load()) {
            cache.invalidate();
            flushes.fetch_add(1);
        }
    });
    // A second formatting thread shares the formatters with this one.
    std::atomic<int> wrong{0};
    std::thread formatter([&] {
        while (!go.load()) {
            std::this_thread::yield();
        }
        for (int i = 0; i < 500; ++i) {
            if (clockTextParts(sample(), stacked, us, utc).date != expectedDate) {
                wrong.fetch_add(1);
            }
        }
    });
    go.store(true);
    int checked = 0;
    for (int i = 0; i < 500 || flushes.load() < 50; ++i) {
        const ClockParts parts = clockTextParts(sample(), withSeconds, us, utc);
        EXPECT_EQ(parts.time, expectedTime);
        EXPECT_EQ(parts.date, expectedDate);
        ++checked;
    }
    formatter.join();
    done.store(true);
    flusher.join();
    EXPECT_GE(checked, 500);
    EXPECT_GE(flushes.load(), 50);
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
} // namespace kestrevane
