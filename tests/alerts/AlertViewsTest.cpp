// The banner card, the overlay window and its stack of cards: ages, clicks and hovers, wrapping
// without truncation, placement under the strip, showing and hiding with the cards; contact
// sheets of a stack of cards of every glyph, dark and light (alerts-sheets/ in the build tree).
#include "AlertsFixture.h"

#include "alerts/NotificationBanner.h"
#include "alerts/NotificationOverlayController.h"
#include "alerts/NotificationStackView.h"
#include "theme/Chrome.h"
#include "theme/FontRegistration.h"
#include "theme/RenderSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QPainter>
#include <gtest/gtest.h>

using namespace kestrevane;
using alertstest::AlertsFixture;

namespace {

// Creates the folder beside the test binary when it is missing; mkpath also succeeds when it
// already exists. Its result is not checked here, so a folder that cannot be made shows up as a
// failed image.save() in the sheet test.
QString sheetPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("alerts-sheets"));
    return dir.filePath(QStringLiteral("alerts-sheets/") + name);
}

// Each call makes a new id, so two cards with the same texts still count as different
// notifications. The date is in seconds; tests whose clock stands at 0 pass negative dates for
// cards posted in the past.
VNotification card(ModuleID module, QString title, QString body, double date = 0) {
    return VNotification{QUuid::createUuid(), module, std::move(title), std::move(body), Date{date}, false};
}

// `top` laid over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom) {
    // Blends each channel by the alpha of `top`: at 0.22 the result is 22% `top` and 78% `bottom`.
    // The result is opaque, so it can be compared with a rendered pixel.
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

class AlertViews : public ::testing::Test {
protected:
    // The layout tests measure wrapped text, so the fonts have to be registered before the first
    // card is built. Once for the suite is enough.
    static void SetUpTestSuite() { registerBundledFonts(); }
};

} // namespace

TEST_F(AlertViews, AgeLabel) {
    // Ages are whole minutes rounded down, with no hour unit: 3 * 3600 s / 60 gives "180m ago".
    // Below 60 s the label is "now", and so it is for a card dated 600 s ahead of the clock.
    const struct {
        double age;
        const char* text;
    } cases[]{{0, "now"}, {59, "now"}, {60, "1m ago"}, {61 * 60, "61m ago"}, {3 * 3600, "180m ago"}, {-600, "now"}};
    for (const auto& c : cases) {
        EXPECT_EQ(NotificationBanner::relativeTime(Date{1000}, Date{1000 + c.age}), QString::fromUtf8(c.text)) << c.age;
    }
}

TEST_F(AlertViews, CardClicksHoverAndAccessibility) {
    int opened = 0;
    int dismissed = 0;
    std::vector<bool> hovers;
    // The callbacks are given in the order open, dismiss, hover. They write to the locals above by
    // reference, so those must outlive the banner.
    NotificationBanner::Actions actions{[&opened] { ++opened; }, [&dismissed] { ++dismissed; },
                                        [&hovers](bool inside) { hovers.push_back(inside); }};
    NotificationBanner banner(card(ModuleID::net, QStringLiteral("Network transfer: 27 MB/s"), QStringLiteral("Body")),
                              ViewEnvironment{}, actions, [] { return Date{30}; });
    // The dismiss button sits on a card that is itself clickable, so its click must not open the
    // panel as well.
    banner.dismissButton()->click();
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(opened, 0);
    banner.click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(dismissed, 1);
    // Made-up enter and leave events need no real pointer. sendEvent delivers them before it
    // returns, so `hovers` is complete when it is compared.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&banner, &enter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&banner, &leave);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(hovers, (std::vector<bool>{true, false}));
    EXPECT_EQ(banner.accessibleName(), QStringLiteral("Network transfer: 27 MB/s"));
    EXPECT_EQ(banner.accessibleDescription(), QStringLiteral("Body"));
    EXPECT_EQ(banner.whatsThis(), QStringLiteral("Opens Network panel"));
    EXPECT_EQ(banner.dismissButton()->accessibleName(), QStringLiteral("Dismiss"));
    EXPECT_EQ(banner.width(), 348);
}

TEST_F(AlertViews, LongTextsWrapAndTheCardGrows) {
    const ViewEnvironment env;
    // The clock equals the cards' date, so both labels read "now" and only the titles and bodies
    // can make the two layouts differ.
    const auto now = [] { return Date{0}; };
    NotificationBanner shortCard(card(ModuleID::cpu, QStringLiteral("CPU activity: 94%"), QStringLiteral("Short.")), env,
                                 {}, now);
    const QString longTitle = QStringLiteral("Codex usage limits · session: 91% and a title that goes on and on");
    const QString longBody = QStringLiteral("At or above your 90% threshold for 2 min 30 s. ").repeated(4);
    NotificationBanner longCard(card(ModuleID::cx, longTitle, longBody), env, {}, now);
    const auto small = shortCard.cardLayout();
    const auto big = longCard.cardLayout();
    // Even a card with short texts keeps 30 px of content between two 11 px margins, 52 px in all.
    EXPECT_GE(small.height, 11 + 30 + 11);
    EXPECT_GT(big.height, small.height + 40);
    EXPECT_GT(big.title.height(), small.title.height()) << "the title wraps";
    // The half pixel allows for fractional text metrics; otherwise the body must end above the 11
    // px bottom margin.
    EXPECT_LE(big.body.bottom(), big.height - 11 + 0.5) << "the body is not cut";
    EXPECT_LE(big.title.right(), big.age.left()) << "the age keeps its place beside the title";
    // The right edge of the age may reach 310 px at most (plus the tolerance), which keeps 38 px
    // of the card's 348 clear beside it.
    EXPECT_LE(big.age.right(), 348 - 12 - 16 - 10 + 0.5);
    EXPECT_NEAR(big.age.top(), small.age.top(), 0.01) << "on the title's first baseline";
}

// When the age label gains a digit ("9m ago" to "10m ago") the title beside it may wrap onto
// another line: the card takes the height its texts now need and the cards under it move down.
TEST_F(AlertViews, ACardGrowsWhenItsAgeLabelWrapsTheTitle) {
    const ViewEnvironment env;
    const double posted = 1000;
    // A title whose last word just fits beside "9m ago" but not beside "10m ago".
    QString title;
    // Text widths depend on the font, so the title is found by trial. One narrow letter is added
    // at a time, because a coarser step could jump over the small range of widths where only the
    // extra digit forces a wrap.
    for (int length = 1; length < 200 && title.isEmpty(); ++length) {
        const QString candidate = QStringLiteral("Memory pressure ") + QString(length, QLatin1Char('i'));
        // The two cards differ only in their clocks, 540 s and 600 s after posting, so a
        // difference in height can only come from "9m ago" against "10m ago".
        NotificationBanner nine(card(ModuleID::mem, candidate, QStringLiteral("Body"), posted), env, {},
                                [&] { return Date{posted + 9 * 60}; });
        NotificationBanner ten(card(ModuleID::mem, candidate, QStringLiteral("Body"), posted), env, {},
                               [&] { return Date{posted + 10 * 60}; });
        if (ten.cardLayout().height > nine.cardLayout().height) {
            title = candidate;
        }
    }
    ASSERT_FALSE(title.isEmpty());

    AlertsFixture f;
    // The age starts at 599.98 s, which still rounds down to 9 minutes. This clock stands still
    // until the test moves it.
    double now = posted + 10 * 60 - 0.02;  // the age label turns to "10m ago" in 20 ms
    std::vector<int> heights;
    // The stack reports its heights through the first callback and reads `now` by reference
    // through the second, so both variables are declared before it.
    NotificationStackView stack(f.state, &f.notifier, [&heights](int height) { heights.push_back(height); },
                                [&now] { return Date{now}; });
    f.notifier.post(ModuleID::bat, QStringLiteral("Low battery: 15%"), QStringLiteral("Body"), Date{posted},
                    AlertLink::moduleDefault());
    f.notifier.post(ModuleID::mem, title, QStringLiteral("Body"), Date{posted}, AlertLink::moduleDefault());
    ASSERT_EQ(stack.banners().size(), 2u);
    stack.show();
    // The growing card is found by its title, so the test does not depend on which end of the
    // stack new cards join.
    NotificationBanner* growing = stack.banners()[0]->notification().title == title ? stack.banners()[0]
                                                                                     : stack.banners()[1];
    NotificationBanner* other = growing == stack.banners()[0] ? stack.banners()[1] : stack.banners()[0];
    const int before = growing->height();
    const int stackBefore = stack.contentHeight();
    // The age goes from 599.98 s to 600.98 s, past the 600 s where the label gains its digit.
    now += 1;
    // The card redraws its age on its own schedule: wait (with a deadline) for it to take its new height.
    QElapsedTimer waited;
    waited.start();
    while (growing->height() == before && waited.elapsed() < 3000) {
        // The redraw needs the event loop to run. If it never comes, the deadline ends the loop
        // and the checks below fail instead of the test hanging.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(growing->height(), static_cast<int>(growing->cardLayout().height));
    EXPECT_GT(growing->height(), before);
    EXPECT_LE(growing->cardLayout().body.bottom(), growing->height() - 11 + 0.5) << "the body is not cut";
    // The stack grows by exactly what the card gained: the other card and the spacing stay as they
    // were.
    EXPECT_EQ(stack.contentHeight(), stackBefore + growing->height() - before);
    EXPECT_EQ(heights.back(), stack.contentHeight());
    // Only a card below the growing one has to move. QRect::bottom() is the last row inside the
    // rectangle, hence the + 1 before the spacing.
    if (other->y() > growing->y()) {
        EXPECT_EQ(other->y(), growing->geometry().bottom() + 1 + NotificationStackView::spacing);
    }
}

TEST_F(AlertViews, OverlayFrameHangsBelowTheStripAtTheTopRight) {
    const QRectF screen(0, 0, 1280, 800);
    // The frame starts 370 px left of the area's right edge and is 368 wide, leaving 2 px free.
    // Without a strip it hangs from the area's top, and a content height of 0 is raised to the
    // minimum of 60.
    EXPECT_EQ(overlayFrame({screen, std::nullopt}, 0), QRectF(1280 - 370, 0, 368, 60));
    EXPECT_EQ(overlayFrame({screen, QRectF(1000, 0, 280, 24)}, 200), QRectF(910, 24, 368, 200));
    // A window manager that honours the strip's reservation already moved the area's top.
    EXPECT_EQ(overlayFrame({QRectF(0, 24, 1280, 776), QRectF(1000, 0, 280, 24)}, 70), QRectF(910, 24, 368, 70));
    // A second screen to the right, with a desktop panel of 30 at its top.
    EXPECT_EQ(overlayFrame({QRectF(1280, 30, 1920, 1050), std::nullopt}, 90), QRectF(3200 - 370, 30, 368, 90));
}

TEST_F(AlertViews, OverlayWindowFollowsTheCards) {
    AlertsFixture f;
    NotificationOverlayController overlay(f.state, f.notifier, [] { return Date{0}; });
    f.notifier.setOverlay(&overlay);
    // A fixed anchor keeps the expected geometry independent of the real screen. It is set before
    // the first post, which shows the window at once.
    overlay.anchor = [] { return OverlayAnchor{QRectF(0, 0, 1280, 800), QRectF(1000, 0, 280, 24)}; };
    int desktopCalls = 0;
    overlay.showOnAllDesktops = [&desktopCalls](QWidget&, bool) { ++desktopCalls; };
    overlay.refresh();
    EXPECT_EQ(overlay.window(), nullptr) << "nothing before the first alert";
    f.notifier.post(ModuleID::cpu, QStringLiteral("CPU activity: 94%"), QStringLiteral("Body"), Date{0},
                    AlertLink::moduleDefault());
    QWidget* window = overlay.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowRole(), QStringLiteral("alerts"));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    // The first showing calls the hook exactly twice; the test counts the calls and ignores the
    // flag they pass.
    EXPECT_EQ(desktopCalls, 2);
    const int oneCard = overlay.stack()->contentHeight();
    // The window hangs at the strip's bottom, 24, and x is 1280 - 370 = 910. A single card may be
    // lower than the 60 px minimum, hence the max.
    EXPECT_EQ(window->geometry(), QRect(910, 24, 368, std::max(oneCard, 60)));
    f.notifier.post(ModuleID::bat, QStringLiteral("Low battery: 15%"), QStringLiteral("Body"), Date{0},
                    AlertLink::moduleDefault());
    EXPECT_EQ(window->geometry().height(), overlay.stack()->contentHeight());
    EXPECT_GT(overlay.stack()->contentHeight(), oneCard + 50);
    // An empty region would mean that no mask is set, and the check of the point below would then
    // pass without proving anything.
    EXPECT_FALSE(window->mask().isEmpty());
    EXPECT_FALSE(window->mask().contains(QPoint(2, 2))) << "clicks beside the cards pass through";
    // Time is moved through the fixture, so nothing really waits. Both cards must be gone by then,
    // and the window is hidden but kept for the next alert.
    f.calls.advance(7.5);
    EXPECT_FALSE(window->isVisible());
    f.notifier.post(ModuleID::cpu, QStringLiteral("Again"), QStringLiteral("Body"), Date{0}, AlertLink::moduleDefault());
    EXPECT_EQ(overlay.window(), window) << "the same window comes back";
    EXPECT_TRUE(window->isVisible());
}

TEST_F(AlertViews, StackSheetsDarkAndLight) {
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        SCOPED_TRACE(rawValue(appearance).toStdString());
        AlertsFixture f;
        f.state.setAppearance(appearance);
        // The cards go straight into the state, without being posted. Against a clock at 0 their
        // ages read "now", "3m ago" (190 s), "180m ago" and, for the default date, "now".
        f.state.setNotifications({
            card(ModuleID::cpu, QStringLiteral("CPU activity: 94%"),
                 QStringLiteral("At or above your 90% threshold for 30 seconds."), -30),
            card(ModuleID::sen, QStringLiteral("CPU temperature: 203°F"),
                 QStringLiteral("At or above your 185°F threshold for 2 min 30 s."), -190),
            card(ModuleID::bat, QStringLiteral("Low battery: 15%"), QStringLiteral("At or below your 20% threshold."),
                 -3600 * 3),
            card(ModuleID::cc, QStringLiteral("Claude budget pacing: 130%"),
                 QStringLiteral("Projected month-end API-equivalent usage is 130% of your budget. This is an "
                                "estimate, not a bill.")),
        });
        NotificationStackView stack(f.state, &f.notifier, {}, [] { return Date{0}; });
        const auto banners = stack.banners();
        ASSERT_EQ(banners.size(), 4u);
        // The backdrop differs from the card colour in both appearances, so the gap between cards
        // can be told from the cards themselves.
        const QImage image = themetest::render(stack, stack.size(), appearance == Appearance::light
                                                                        ? QColor(0xc8, 0xcc, 0xd4)
                                                                        : QColor(0x30, 0x34, 0x3c));
        ASSERT_TRUE(image.save(sheetPath(QStringLiteral("stack-%1.png").arg(rawValue(appearance)))));
        const Theme theme = f.state.theme();
        // The panel colour is laid over the chrome background to get the opaque colour that the
        // rendered card should show.
        const QColor cardColour = over(theme.panel, chromeBackground(theme));
        for (NotificationBanner* banner : banners) {
            SCOPED_TRACE(banner->notification().title.toStdString());
            const QRect g = banner->geometry();
            // The card's own colour right of the body; the tint of the module on the glyph tile's
            // left edge, beside the glyph.
            EXPECT_TRUE(themetest::near(themetest::pixel(image, g.right() - 12, g.bottom() - 8), cardColour));
            QColor tint = accent(banner->notification().module).toColor();
            tint.setAlphaF(0.22f);
            // The sample is taken 15 px below the 11 px top margin, where the module's accent at
            // 22% lies over the card colour.
            EXPECT_TRUE(themetest::near(themetest::pixel(image, g.x() + 13, g.y() + 11 + 15), over(tint, cardColour)));
        }
        // Between two cards the card colour does not show.
        const QRect first = banners[0]->geometry();
        // Five pixels below the first card is in the gap. The check fails if the cards touch or if
        // a panel is painted behind the whole stack.
        EXPECT_FALSE(themetest::near(themetest::pixel(image, first.center().x(), first.bottom() + 5), cardColour, 3));
    }
}
