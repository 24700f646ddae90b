// The battery charge gauge's geometry and drawing, and the battery history disclosure.
#include "theme/RenderSupport.h"

#include "panels/BatteryChargeGauge.h"
#include "panels/BatteryHistoryDisclosure.h"
#include "support/NonFinite.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <gtest/gtest.h>

#include <limits>

using namespace kestrevane;

namespace {

// Probes the battery gauge in two ways, first through its free geometry functions with exact
// numbers, then by rendering the widget and reading single pixels at places worked out from that
// geometry. The disclosure tests click its button or use its accessible action, and compare the
// button's checked state and description with the history's visibility. Both widgets take the
// environment built here, where the reduce-motion flag decides whether the disclosure can be
// checked as fully closed straight after a toggle.
ViewEnvironment darkEnvironment(bool reduceMotion = false) {
    ViewEnvironment env;
    env.theme = Theme::make(Appearance::dark, Skin::native, AccentChoice::blue);
    env.reduceMotion = reduceMotion;
    return env;
}

} // namespace

TEST(BatteryChargeGauge, BarGeometry) {
    struct Case {
        double charge;
        double fraction;
        double barWidth; // in a body 206 wide: room 200 between the insets
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // The width is the fraction of 200, raised to 6 for any small positive charge: 2.5 gives 5 and
    // becomes 6, while 3 gives exactly 6. Above 100 the bar is held at full width. Negative, NaN
    // and infinite charges all count as empty, so infinity does not become a full bar.
    for (const Case& c : std::vector<Case>{{0, 0, 0},
                                           {1, 0.01, 6}, // the least any positive charge shows
                                           {2.5, 0.025, 6},
                                           {3, 0.03, 6},
                                           {50, 0.5, 100},
                                           {100, 1, 200},
                                           {140, 1, 200},
                                           {-5, 0, 0},
                                           {notANumber, 0, 0},
                                           {infinity, 0, 0}}) {
        SCOPED_TRACE(c.charge);
        EXPECT_DOUBLE_EQ(chargeFillFraction(c.charge), c.fraction);
        const QRectF bar = chargeBarRect(c.charge, 206, 22);
        EXPECT_DOUBLE_EQ(bar.width(), c.barWidth);
        // An inset of 3 on each side leaves 200 by 16 of the 206 by 22 body.
        EXPECT_EQ(bar.topLeft(), QPointF(3, 3));
        EXPECT_DOUBLE_EQ(bar.height(), 16);
    }
    // Charging takes precedence: the bolt shows whatever the power flag says, and the plug needs
    // power without charging.
    EXPECT_EQ(chargeGaugeIcon(true, true), ChargeGaugeIcon::bolt);
    EXPECT_EQ(chargeGaugeIcon(true, false), ChargeGaugeIcon::bolt);
    EXPECT_EQ(chargeGaugeIcon(false, true), ChargeGaugeIcon::plug);
    EXPECT_EQ(chargeGaugeIcon(false, false), ChargeGaugeIcon::none);
}

TEST(BatteryChargeGauge, DrawsTheBarTicksNubAndIcon) {
    const ViewEnvironment env = darkEnvironment();
    const Theme& theme = env.theme;
    BatteryChargeGauge gauge(env);
    const QColor fill(0x30, 0xd1, 0x58);
    // One gauge serves all the pictures, so each call replaces its whole state. The width of 212
    // leaves 6 beyond the 206 wide body for the nub.
    const auto shot = [&](double charge, bool charging, bool onPower) {
        gauge.setState({charge, fill, charging, onPower});
        return themetest::render(gauge, QSize(212, BatteryChargeGauge::height), theme.panel);
    };
    // Body 206 wide, bar room 200 from x = 3; probes at mid height.
    const QImage empty = shot(0, false, false);
    EXPECT_FALSE(themetest::near(empty.pixelColor(8, 11), fill, 30));
    // At 1 percent the bar runs from x = 3 to 9, so x = 6 is inside and x = 12 outside. Without
    // the minimum width it would be 2 wide, end at 5 and miss the first probe.
    const QImage one = shot(1, false, false);
    EXPECT_TRUE(themetest::near(one.pixelColor(6, 11), fill, 30));
    EXPECT_FALSE(themetest::near(one.pixelColor(12, 11), fill, 30));
    const QImage full = shot(100, false, false);
    EXPECT_TRUE(themetest::near(full.pixelColor(200, 11), fill, 30));
    // The nub stands right of the body, centred on its height.
    QImage backdrop(1, 1, QImage::Format_ARGB32_Premultiplied);
    // The panel colour is read back from an image, as the probes are, so the exact comparisons
    // below are between like values.
    backdrop.fill(theme.panel);
    EXPECT_NE(full.pixelColor(210, 11), backdrop.pixelColor(0, 0));
    // At y = 3 the same column shows bare backdrop, which proves that the nub is shorter than the
    // body.
    EXPECT_EQ(full.pixelColor(210, 3), backdrop.pixelColor(0, 0));
    const QImage nan = shot(notANumber, false, false);
    // A NaN charge must look like an empty gauge; a bar of half length or more would cover this
    // point.
    EXPECT_EQ(nan.pixelColor(100, 8), empty.pixelColor(100, 8));

    // The quarter ticks stand on the bottom edge over the bar.
    const QImage half = shot(100, false, false);
    // The middle tick is at x = 103. The bar is full here because a 50 percent bar would end at
    // 103 too, and its edge could pass for a tick. Four pixels to the right there is no tick, and
    // at y = 8 both columns match because the tick does not reach that high.
    const int tickX = static_cast<int>(0.5 * 206);
    EXPECT_NE(half.pixelColor(tickX, 18), half.pixelColor(tickX + 4, 18));
    EXPECT_EQ(half.pixelColor(tickX, 8), half.pixelColor(tickX + 4, 8));

    // An icon in the middle only while charging or on external power.
    const QImage bolt = shot(50, true, true);
    const QImage plug = shot(50, false, true);
    const QImage none = shot(50, false, false);
    // Scans a box of 17 by 13 pixels around the body's centre (103, 11). All three pictures have
    // the same charge and colour, so a differing pixel there comes from the icon.
    const auto differs = [&](const QImage& a) {
        for (int x = 95; x <= 111; ++x) {
            for (int y = 5; y <= 17; ++y) {
                if (a.pixelColor(x, y) != none.pixelColor(x, y)) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(differs(bolt));
    EXPECT_TRUE(differs(plug));
    EXPECT_NE(bolt, plug);
}

TEST(BatteryHistoryDisclosure, TogglesChevronHintAndHistory) {
    for (const bool reduceMotion : {true, false}) {
        SCOPED_TRACE(reduceMotion);
        BatteryHistoryDisclosure disclosure(darkEnvironment(reduceMotion));
        disclosure.resize(300, 200);
        EXPECT_FALSE(disclosure.isShowingHistory());
        EXPECT_FALSE(disclosure.button()->isChecked());
        EXPECT_EQ(disclosure.button()->accessibleDescription(), QStringLiteral("Shows battery history"));
        EXPECT_TRUE(disclosure.history()->isHidden());
        // Kept as the reference picture of the closed button, to be compared after the click.
        const QImage closed = themetest::render(*disclosure.button(), QSize(240, 20));

        disclosure.button()->click();
        EXPECT_TRUE(disclosure.isShowingHistory());
        EXPECT_TRUE(disclosure.button()->isChecked());
        EXPECT_EQ(disclosure.button()->accessibleDescription(), QStringLiteral("Hides battery history"));
        EXPECT_FALSE(disclosure.history()->isHidden());
        // Reduce motion opens at once; otherwise the opening animates.
        EXPECT_EQ(disclosure.isAnimating(), !reduceMotion);
        EXPECT_NE(themetest::render(*disclosure.button(), QSize(240, 20)), closed); // the chevron turned

        disclosure.button()->click();
        EXPECT_FALSE(disclosure.isShowingHistory());
        EXPECT_EQ(disclosure.button()->accessibleDescription(), QStringLiteral("Shows battery history"));
        // Just the reduced-motion pass checks this, since there the history is hidden at once;
        // with motion on, the closing may still be under way.
        if (reduceMotion) {
            EXPECT_TRUE(disclosure.history()->isHidden());
        }
    }
}

// A screen reader toggles the disclosure through its accessible action, which checks the button
// without a click: the history opens and closes with it all the same.
TEST(BatteryHistoryDisclosure, TheAccessibleToggleOpensAndClosesTheHistory) {
    // Reduce motion is on so that the hidden state can be checked right after the second toggle.
    BatteryHistoryDisclosure disclosure(darkEnvironment(true));
    disclosure.resize(300, 200);
    // Qt's accessibility cache owns the interface, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(disclosure.button());
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(disclosure.button()->isChecked());
    EXPECT_TRUE(disclosure.isShowingHistory());
    EXPECT_FALSE(disclosure.history()->isHidden());
    EXPECT_EQ(disclosure.button()->accessibleDescription(), QStringLiteral("Hides battery history"));

    // The same action closes it again, so the disclosure has to follow the checked state in both
    // directions.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(disclosure.button()->isChecked());
    EXPECT_FALSE(disclosure.isShowingHistory());
    EXPECT_TRUE(disclosure.history()->isHidden());
}
