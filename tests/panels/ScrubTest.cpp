// Hover position -> sample index -> readout text, and the chart's geometry.
#include "panels/ChartValueFormatters.h"
#include "panels/ScrubGeometry.h"
#include "support/NonFinite.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <limits>

using namespace kestrevane;

namespace {

std::vector<double> ramp(int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        v.push_back(10.0 * i);
    }
    return v;
}
} // namespace

TEST(ScrubHover, SixtySlotsWithTenSamples) {
    const double w = 303; // plot width 300, 300/59 between samples
    const double p = scrubPlotWidth(w);
    ASSERT_DOUBLE_EQ(p, 300);
    // The line spans the rightmost 9/59 of the plot.
    EXPECT_NEAR(scrubSampleX(0, 10, p, 60), 300 - 300.0 * 9 / 59, 1e-9);
    EXPECT_DOUBLE_EQ(scrubSampleX(9, 10, p, 60), 300);
    // The far right reads the newest sample, "now".
    EXPECT_EQ(scrubIndexForHover(w, 10, w, 60), 9);
    EXPECT_EQ(scrubTimeText(9, 10, 1), QStringLiteral("now"));
    // The third newest sample is 2 s back.
    const double third = scrubSampleX(7, 10, p, 60);
    EXPECT_EQ(scrubIndexForHover(third, 10, w, 60), 7);
    EXPECT_EQ(scrubTimeText(7, 10, 1), QStringLiteral("\u22122s"));
    // The oldest sample, and up to 4 left of it, still scrub; further left clears.
    const double oldest = scrubSampleX(0, 10, p, 60);
    EXPECT_EQ(scrubIndexForHover(oldest - 3.9, 10, w, 60), 0);
    EXPECT_EQ(scrubIndexForHover(oldest - 4.1, 10, w, 60), std::nullopt);
    EXPECT_EQ(scrubIndexForHover(0, 10, w, 60), std::nullopt);
}

TEST(ScrubHover, WithoutSlotsTheSamplesSpreadOverTheWidth) {
    for (int slotCount : {0, 1}) {
        EXPECT_EQ(scrubIndexForHover(0, 5, 103, slotCount), 0);
        EXPECT_EQ(scrubIndexForHover(100, 5, 103, slotCount), 4);
        EXPECT_EQ(scrubIndexForHover(49, 5, 103, slotCount), 2); // 0.49 x 4 = 1.96
        EXPECT_DOUBLE_EQ(scrubSampleX(0, 5, 100, slotCount), 0);
    }
}

TEST(ScrubHover, NothingToScrub) {
    EXPECT_EQ(scrubIndexForHover(50, 1, 100, 60), std::nullopt); // fewer than 2 samples
    EXPECT_EQ(scrubIndexForHover(50, 10, 0, 60), std::nullopt);  // no width
    EXPECT_EQ(scrubIndexForHover(notANumber, 10, 100, 60), std::nullopt);
}

TEST(ScrubReadout, ValueTexts) {
    const std::vector<double> cpu{12, 42.5, 99.4};
    const std::vector<double> efficiency{3, 17};
    const auto fmt = [](double v) { return percentText(v); };
    const auto fmt2 = [](double v) { return efficiencyPercentText(v); };
    EXPECT_EQ(scrubValueText(1, cpu, efficiency, true, fmt, fmt2), QStringLiteral("43% · E 17%"));
    // Beyond the shorter secondary series only the primary value is read.
    EXPECT_EQ(scrubValueText(2, cpu, efficiency, true, fmt, fmt2), QStringLiteral("99%"));
    EXPECT_EQ(scrubValueText(1, cpu, efficiency, false, fmt, fmt2), QStringLiteral("43%"));
    // A non-finite sample reads "—" and has no marker; the formatter never sees it.
    int calls = 0;
    const auto counting = [&calls](double v) {
        ++calls;
        return percentText(v);
    };
    const std::vector<double> broken{notANumber, 50};
    EXPECT_EQ(scrubValueText(0, broken, {}, false, counting, counting), QStringLiteral("—"));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(scrubMarkerY(notANumber, 100, 0, 72), std::nullopt);
    EXPECT_EQ(scrubValueText(1, broken, std::vector<double>{notANumber, notANumber}, true, counting, counting),
              QStringLiteral("50% · —"));
}

TEST(ScrubReadout, TimeTextsAndLabelPlace) {
    EXPECT_EQ(scrubTimeText(0, 60, 2), QStringLiteral("\u2212118s"));
    EXPECT_EQ(scrubTimeText(10, 11, notANumber), QStringLiteral("now"));
    EXPECT_EQ(scrubTimeText(0, 11, notANumber), QStringLiteral("—"));
    EXPECT_DOUBLE_EQ(scrubLabelCentreX(3, 300), 44);
    EXPECT_DOUBLE_EQ(scrubLabelCentreX(299, 300), 256);
    EXPECT_DOUBLE_EQ(scrubLabelCentreX(50, 80), 44); // narrower than 88
}

TEST(ScrubGeometry, PointsAndMarker) {
    // A zero span draws no line; the marker sits 2 above the bottom.
    EXPECT_TRUE(scrubSeriesPoints(std::vector<double>{5, 5}, 50, 50, 100, 72, 60).empty());
    EXPECT_DOUBLE_EQ(*scrubMarkerY(5, 50, 50, 72), 70);
    // Any non-finite sample draws nothing.
    EXPECT_TRUE(scrubSeriesPoints(std::vector<double>{1, notANumber}, 100, 0, 100, 72, 60).empty());
    // One sample: a 1-wide flat segment at the right edge.
    const auto one = scrubSeriesPoints(std::vector<double>{50}, 100, 0, 103, 72, 60);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0], QPointF(99, 36));
    EXPECT_EQ(one[1], QPointF(100, 36));
    // Values are clamped into the inset band.
    const auto ramped = scrubSeriesPoints(ramp(20), 100, 0, 103, 72, 60);
    EXPECT_DOUBLE_EQ(ramped.front().y(), 70);
    EXPECT_DOUBLE_EQ(ramped.back().y(), 2);
}

TEST(ChartValueFormatters, Texts) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(percentText(42.5), QStringLiteral("43%"));
    EXPECT_EQ(percentText(notANumber), QStringLiteral("—"));
    EXPECT_EQ(diskRateText(QStringLiteral("R "), 12.44), QStringLiteral("R 12.4 MB/s"));
    EXPECT_EQ(diskRateText(QStringLiteral("W "), 1250), QStringLiteral("W 1.25 GB/s"));
    EXPECT_EQ(diskRateText(QStringLiteral("W "), 999.96), QStringLiteral("W 1.00 GB/s"));
    EXPECT_EQ(diskRateText(QStringLiteral("R "), -3), QStringLiteral("R 0.0 MB/s"));
    EXPECT_EQ(networkRateText(QStringLiteral("↓ "), 840), QStringLiteral("↓ 840 KB/s"));
    EXPECT_EQ(wattsText(18.62), QStringLiteral("18.6 W"));
    EXPECT_EQ(temperatureText(TemperatureUnit::celsius, 64.2), QStringLiteral("64°C"));
}
