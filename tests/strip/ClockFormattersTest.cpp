// The formatter cache: one entry per style, locale and zone; emptied by invalidation, also from
// another thread while the clock is being formatted.
#include "core/ClockFormatters.h"
#include "strip/ClockText.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kestrevane {
namespace {

using Style = ClockFormatters::Style;

const QString us = QStringLiteral("en_US");
const QString utc = QStringLiteral("UTC");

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
