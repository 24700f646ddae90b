/*
 * Checks the helper's self-test mode without a socket or real sensors. Each test shapes the
 * samples of a fake source, runs the self-test into in-memory buffers, then decodes the printed
 * line and looks at the exit code. The fake writes its running sample number into disk.iops, which
 * lets a test tell which sample was printed.
 */
#include "FakeMetricsSource.h"
#include "HelperApplication.h"

#include "contract/HelperCodec.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <limits>

using namespace kestrevane;
using helpertest::FakeMetricsSource;
using helpertest::ManualClock;

namespace {

// The wait of 0.3 s keeps the case in which discovery never ends short; tests that must not reach
// the deadline raise it.
HelperSettings quickSettings() {
    HelperSettings settings;
    settings.helperVersion = QStringLiteral("0.1.0");
    settings.selfTestWaitSeconds = 0.3;
    settings.selfTestSliceMs = 50;
    return settings;
}

// One reading is enough for the self-test to count the sensors as ready.
void giveReadings(HelperMetrics& metrics) {
    metrics.sensors.readings = QList<HelperSensorReading>{
        {QStringLiteral("t1"), QStringLiteral("CPU"), QStringLiteral("celsius"), 50, QStringLiteral("temperatures"),
         std::nullopt}};
}

} // namespace

TEST(HelperApplication, SelfTestFlagIsAnExactWholeArgument) {
    struct Case {
        QStringList arguments;
        bool selfTest;
    };
    // Only an exact, case-sensitive match of one whole argument counts, wherever it stands in the
    // list. A value, a prefix or a longer word does not.
    const Case cases[] = {
        {{QStringLiteral("--self-test")}, true},
        {{QStringLiteral("--verbose"), QStringLiteral("--self-test")}, true},
        {{}, false},
        {{QStringLiteral("--self-test=1")}, false},
        {{QStringLiteral("--Self-Test")}, false},
        {{QStringLiteral("x--self-test")}, false},
        {{QStringLiteral("--self-testing")}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelperApplication::wantsSelfTest(c.arguments), c.selfTest) << c.arguments.join(' ').toStdString();
    }
    EXPECT_EQ(HelperApplication::versionText(QString()), QStringLiteral("development"));
    EXPECT_EQ(HelperApplication::versionText(QStringLiteral("1.2.3")), QStringLiteral("1.2.3"));
}

TEST(HelperApplication, SelfTestPrintsOneCompactLineAtOnceWhenSensorsAreReady) {
    FakeMetricsSource source;
    source.shape = [](HelperMetrics& metrics, int) { giveReadings(metrics); };
    HelperApplication helper(source, quickSettings());
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);

    EXPECT_EQ(helper.runSelfTest(out, err), 0);
    // The first sample already has readings, so no second one is taken, and the source is stopped
    // once.
    EXPECT_EQ(source.samples, 1);
    EXPECT_EQ(source.stops, 1);
    EXPECT_TRUE(err.data().isEmpty());

    const QByteArray output = out.data();
    ASSERT_TRUE(output.endsWith('\n'));
    // The single line feed is the one at the end, and the absence of spaces shows the JSON is
    // compact. None of the expected texts contains a space, so the check holds for the whole line.
    EXPECT_EQ(output.count('\n'), 1);
    EXPECT_EQ(output.indexOf(' '), -1);
    const auto response = HelperCodec::decode<HelperMetricsResponse>(output.chopped(1));
    ASSERT_TRUE(response.ok()) << response.error.toStdString();
    EXPECT_EQ(response.value->protocolVersion, 1);
    // The settings say 0.1.0, but the self-test reports this fixed text in place of the configured
    // version.
    EXPECT_EQ(response.value->helperVersion, QStringLiteral("self-test"));
    EXPECT_EQ(response.value->capabilities,
              (QList<HelperCapability>{HelperCapability::diskIO, HelperCapability::detailedBattery,
                                       HelperCapability::temperatures, HelperCapability::fans,
                                       HelperCapability::gpuUtilisation}));
    ASSERT_TRUE(response.value->metrics.has_value());
    EXPECT_FALSE(response.value->failure.has_value());
}

TEST(HelperApplication, SelfTestWaitsForDiscoveryUntilTheDeadline) {
    // Discovery finishes with the third sample.
    FakeMetricsSource finishing;
    // The count starts at 1, so samples 1 and 2 are still discovering and sample 3 is the first
    // with readings.
    finishing.shape = [](HelperMetrics& metrics, int count) {
        metrics.sensors.discovering = count < 3;
        if (count >= 3) {
            giveReadings(metrics);
        }
    };
    HelperSettings settings = quickSettings();
    // With 10 s to spare, ending after three samples has to come from discovery finishing and not
    // from the deadline.
    settings.selfTestWaitSeconds = 10;
    HelperApplication patient(finishing, settings);
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    EXPECT_EQ(patient.runSelfTest(out, err), 0);
    EXPECT_EQ(finishing.samples, 3);
    const auto response = HelperCodec::decode<HelperMetricsResponse>(out.data().chopped(1));
    ASSERT_TRUE(response.ok());
    // The fake puts its sample number here, so 3 means the finished sample was printed and not an
    // earlier one.
    EXPECT_EQ(response.value->metrics->disk.iops, 3);

    // Discovery finds no sensors: the wait ends with it, long before the deadline.
    FakeMetricsSource sensorless;
    // From the third sample on discovery is over but there are still no readings; this must end
    // the wait as well.
    sensorless.shape = [](HelperMetrics& metrics, int count) { metrics.sensors.discovering = count < 3; };
    HelperApplication quick(sensorless, settings);
    QBuffer out3;
    out3.open(QIODevice::WriteOnly);
    EXPECT_EQ(quick.runSelfTest(out3, err), 0);
    EXPECT_EQ(sensorless.samples, 3);

    // Discovery never finishes: the last sample taken by the deadline is printed.
    FakeMetricsSource endless;
    endless.shape = [](HelperMetrics& metrics, int) { metrics.sensors.discovering = true; };
    HelperApplication helper(endless, quickSettings());
    QBuffer out2;
    out2.open(QIODevice::WriteOnly);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(helper.runSelfTest(out2, err), 0);
    // The wait is 0.3 s; 250 ms leaves room for timer rounding, and 3000 ms leaves room for a slow
    // machine.
    EXPECT_GE(elapsed.elapsed(), 250);
    EXPECT_LT(elapsed.elapsed(), 3000);
    EXPECT_GT(endless.samples, 1);
    const auto last = HelperCodec::decode<HelperMetricsResponse>(out2.data().chopped(1));
    ASSERT_TRUE(last.ok());
    // Equality with the total number of samples proves that the printed one is the newest.
    EXPECT_EQ(last.value->metrics->disk.iops, endless.samples);
    EXPECT_EQ(last.value->metrics->sensors.discovering, true);
}

TEST(HelperApplication, SelfTestFailsWhenTheSampleCannotBeWritten) {
    FakeMetricsSource source;
    source.shape = [](HelperMetrics& metrics, int) {
        giveReadings(metrics);
        // JSON has no way to write infinity, so encoding fails although the sensors are ready at
        // once.
        metrics.gpu.watts = std::numeric_limits<double>::infinity();
    };
    HelperApplication helper(source, quickSettings());
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    EXPECT_EQ(helper.runSelfTest(out, err), 1);
    // A failure leaves standard output empty, so a reader never gets half a line. The reason goes
    // to the error stream as one line, the exit code is 1, and the source is still stopped.
    EXPECT_TRUE(out.data().isEmpty());
    EXPECT_TRUE(err.data().startsWith("Kestrevane Helper self-test failed: "));
    EXPECT_TRUE(err.data().endsWith('\n'));
    EXPECT_EQ(err.data().count('\n'), 1);
    EXPECT_EQ(source.stops, 1);
}
