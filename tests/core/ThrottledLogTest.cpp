// At most one line of a kind per interval; what was held back is counted into the next line of
// that kind, and kinds do not hold each other back.
#include "core/LogCapture.h"
#include "core/ThrottledLog.h"

#include <gtest/gtest.h>

using kestrevane::ThrottledLog;

TEST(ThrottledLog, OneLineOfAKindPerIntervalWithTheHeldBackCount) {
    double now = 1000;
    ThrottledLog log([&now] { return now; }, 60);
    testsupport::LogCapture capture;
    struct Step {
        double at;
        const char* kind;
        const char* expected;  // the line logged, or nullptr for none
    };
    const Step steps[] = {
        {1000, "word", "Kestrevane: bad word"},
        {1000.5, "word", nullptr},
        {1010, "peer", "Kestrevane: bad peer"},
        {1059.9, "word", nullptr},
        {1060, "word", "Kestrevane: bad word (2 more since the last such line)"},
        {1069, "peer", nullptr},
        {1130, "peer", "Kestrevane: bad peer (1 more since the last such line)"},
        {1200, "word", "Kestrevane: bad word"},
    };
    for (const Step& step : steps) {
        now = step.at;
        const qsizetype before = capture.lines().size();
        log.log(QString::fromLatin1(step.kind), QStringLiteral("bad ") + QString::fromLatin1(step.kind));
        if (step.expected == nullptr) {
            EXPECT_EQ(capture.lines().size(), before) << step.at;
        } else {
            ASSERT_EQ(capture.lines().size(), before + 1) << step.at;
            EXPECT_EQ(capture.lines().back(), QString::fromLatin1(step.expected)) << step.at;
        }
    }
}
