// The ticking figure on a test animation clock.
#include "panels/VTick.h"
#include "support/StepAnimationDriver.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace kestrevane;

namespace {

using StepDriver = testsupport::StepAnimationDriver;

// Steps a ticking figure through its fade by hand and checks its opacity and how often it
// repaints. The fixture installs the step driver before each test and takes it out after, so
// animation time moves only through driver.step, in milliseconds. A changed text drops the opacity
// to 0.3 at once, and the steps then carry it back to 1.0.
class VTickTest : public ::testing::Test {
protected:
    void SetUp() override { driver.install(); }
    void TearDown() override { driver.uninstall(); }

    // The figure is shown here because a hidden one does not dim.
    std::unique_ptr<VTick> shownTick(bool reduceMotion) {
        ViewEnvironment env;
        env.reduceMotion = reduceMotion;
        auto tick = std::make_unique<VTick>(QStringLiteral("42"), QFont(), Qt::white, -0.6, env);
        tick->show();
        return tick;
    }

    // A fixture member, so it outlives the figures, which are locals of the test bodies and are
    // gone before TearDown.
    StepDriver driver;
};

} // namespace

TEST_F(VTickTest, DimsAtOnceAndFadesBackOverFourTenthsOfASecond) {
    auto tick = shownTick(false);
    tick->setText(QStringLiteral("43"));
    EXPECT_DOUBLE_EQ(tick->shownOpacity(), 0.3);
    EXPECT_TRUE(tick->isAnimating());
    driver.step(1);
    driver.step(200);
    EXPECT_GT(tick->shownOpacity(), 0.3);
    EXPECT_LT(tick->shownOpacity(), 1.0);
    // The steps now add up to 451 ms, past the 400 ms fade.
    driver.step(250);
    EXPECT_DOUBLE_EQ(tick->shownOpacity(), 1.0);
    EXPECT_FALSE(tick->isAnimating());
}

TEST_F(VTickTest, TheSameTextDoesNotTickAndASecondChangeRestartsTheDip) {
    auto tick = shownTick(false);
    tick->setText(QStringLiteral("42"));
    EXPECT_FALSE(tick->isAnimating());
    EXPECT_DOUBLE_EQ(tick->shownOpacity(), 1.0);

    tick->setText(QStringLiteral("43"));
    driver.step(1);
    driver.step(300);
    EXPECT_GT(tick->shownOpacity(), 0.3);
    tick->setText(QStringLiteral("44"));
    EXPECT_DOUBLE_EQ(tick->shownOpacity(), 0.3);
    driver.step(1);
    driver.step(300);
    // Only 301 ms have passed since the second change. Had the fade not restarted, 602 ms would
    // have finished it.
    EXPECT_LT(tick->shownOpacity(), 1.0);
    driver.step(150);
    EXPECT_DOUBLE_EQ(tick->shownOpacity(), 1.0);
}

TEST_F(VTickTest, ReduceMotionAndHiddenFiguresNeverDim) {
    auto reduced = shownTick(true);
    reduced->setText(QStringLiteral("43"));
    EXPECT_DOUBLE_EQ(reduced->shownOpacity(), 1.0);
    EXPECT_FALSE(reduced->isAnimating());
    EXPECT_EQ(reduced->text(), QStringLiteral("43"));

    // Motion is not reduced here; the figure simply was never shown.
    ViewEnvironment env;
    VTick hidden(QString(), QFont(), Qt::white, -1.3, env);
    hidden.setText(QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(hidden.shownOpacity(), 1.0);
}

namespace {
// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // Returning false passes the event on, so the widget still paints.
        return false;
    }
};
} // namespace

TEST_F(VTickTest, TheFadeRepaintsInVisibleStepsNotEveryAnimationFrame) {
    auto tick = shownTick(false);
    PaintCounter counter;
    tick->installEventFilter(&counter);
    // Delivers the paint caused by show() before the counting starts.
    QCoreApplication::processEvents();
    tick->setText(QStringLiteral("43"));
    driver.step(1);
    // 60 frames a second over the 0.4 s fade: 24 animation steps.
    counter.paints = 0;
    // 30 frames of 16 ms make 480 ms, so the fade ends inside the loop.
    for (int frame = 0; frame < 30; ++frame) {
        driver.step(16);
        QCoreApplication::processEvents();  // paints what the frame marked for update
    }
    EXPECT_DOUBLE_EQ(tick->shownOpacity(), 1.0);
    EXPECT_FALSE(tick->isAnimating());
    // The lower bound keeps the fade visibly gradual; the upper one fails if every animation step
    // repaints.
    EXPECT_GE(counter.paints, 5);
    EXPECT_LE(counter.paints, 15);
}
