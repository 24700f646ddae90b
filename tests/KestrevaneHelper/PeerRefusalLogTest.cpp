// Refused clients are logged, at most one line per interval, with the count of those in between.
#include "PeerRefusalLog.h"

#include "../core/LogCapture.h"

#include <gtest/gtest.h>

using namespace kestrevane;

TEST(PeerRefusalLog, OneLinePerIntervalCountingTheRefusalsInBetween) {
    double now = 50;
    testsupport::LogCapture log;
    PeerRefusalLog refusals([&] { return now; }, 10);
    refusals.refused(QStringLiteral("uid 1000, executable /usr/bin/nc (not the application)"));
    now = 55;
    refusals.refused(QStringLiteral("uid 1001, executable unknown (another user)"));
    now = 59.9;
    refusals.refused(QStringLiteral("uid 1001, executable unknown (another user)"));
    now = 60;
    refusals.refused(QStringLiteral("uid 0, executable /usr/bin/python3 (another user)"));
    now = 75;
    refusals.refused(QStringLiteral("uid 1000, executable /usr/bin/nc (not the application)"));
    EXPECT_EQ(log.lines(),
              (QStringList{
                  QStringLiteral("Kestrevane: helper refused a client: uid 1000, executable /usr/bin/nc (not the application)"),
                  QStringLiteral("Kestrevane: helper refused a client: uid 0, executable /usr/bin/python3 (another user); "
                                 "2 more refused since the last line"),
                  QStringLiteral("Kestrevane: helper refused a client: uid 1000, executable /usr/bin/nc (not the application)"),
              }));
}
