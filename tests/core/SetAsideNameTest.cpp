// The one name every store sets a file aside under: the file's name, the reason and the local time
// in plain digits, whatever the locale.
#include "core/SetAsideName.h"
#include "support/TestSupport.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kestrevane;

TEST(SetAsideName, FileReasonAndLocalTimeInPlainDigits) {
    const testsupport::ScopedLocale arabic(QLocale(QLocale::Arabic, QLocale::Egypt));
    const testsupport::ScopedTimeZone zone("Asia/Tokyo");
    const Date at = Date::fromQDateTime(QDateTime(QDate(2026, 3, 5), QTime(6, 7, 8), QTimeZone(QByteArrayLiteral("Asia/Tokyo"))));
    EXPECT_EQ(setAsideName(QStringLiteral("battery-history.json"), QStringLiteral("unreadable"), at),
              QStringLiteral("battery-history.json.unreadable-20260305-060708"));
    EXPECT_EQ(setAsideName(QStringLiteral("history.json"), QStringLiteral("out-of-range"), at),
              QStringLiteral("history.json.out-of-range-20260305-060708"));
}
