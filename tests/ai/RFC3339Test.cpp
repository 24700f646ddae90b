#include "ai/RFC3339.h"

#include <gtest/gtest.h>

using namespace kestrevane;

TEST(RFC3339, AcceptedForms) {
    // 2025-03-01T10:15:30Z is 762_516_930 s after 2001-01-01.
    const double base = 762516930;
    struct Case { const char* text; double expected; } cases[] = {
        {"2025-03-01T10:15:30Z", base},
        {"2025-03-01T10:15:30.123Z", base + 0.123},
        {"2025-03-01T10:15:30.5z", base + 0.5},
        {"2025-03-01t10:15:30Z", base},
        {"2025-03-01T11:15:30+01:00", base},
        {"2025-03-01T05:45:30.000-04:30", base},
    };
    for (const Case& c : cases) {
        auto d = parseRFC3339(c.text);
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_NEAR(d->secondsSinceReference, c.expected, 1e-6) << c.text;
    }
    EXPECT_TRUE(parseRFC3339("2024-02-29T00:00:00Z").has_value());  // leap day
    EXPECT_DOUBLE_EQ(parseRFC3339("2001-01-01T00:00:00Z")->secondsSinceReference, 0.0);
}

TEST(RFC3339, RefusedForms) {
    const char* refused[] = {
        "2025-03-01T10:15:30",          // no zone
        "2025-03-01T10:15:30.123",      // no zone, with fraction
        "2025-03-01 10:15:30Z",         // space separator
        "2025-03-01",                   // date only
        "2025-02-30T10:15:30Z",         // no such day
        "2023-02-29T10:15:30Z",         // not a leap year
        "2025-13-01T10:15:30Z",         // month 13
        "2025-03-01T24:00:00Z",         // hour 24
        "2025-03-01T10:60:00Z",         // minute 60
        "2025-03-01T10:15:60Z",         // leap second
        "2025-03-01T10:15:30.Z",        // empty fraction
        "2025-03-01T10:15:30+0100",     // offset without colon
        "2025-03-01T10:15:30+24:00",    // offset out of range
        "2025-03-01T10:15:30Zjunk",     // trailing bytes
        " 2025-03-01T10:15:30Z",        // leading space
        "25-03-01T10:15:30Z",           // short year
        "",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(parseRFC3339(text).has_value()) << text;
    }
}
