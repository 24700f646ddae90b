// Placement of utility windows on the screens: the clamp table and the fit before showing.
#include "shell/WindowPlacement.h"
#include "support/NonFinite.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrevane;

namespace {

// Checks the geometry that keeps utility windows on a screen, with plain rectangles in place of
// real screens. The screen with the largest overlap is chosen first; clampWindowOrigin then moves
// the window onto it, and fitWindow also shrinks the size and the minimum size. The order of the
// list matters, since the first screen wins a tie and serves when nothing overlaps or a coordinate
// is not finite. Without screens the window stays as it was.
struct ClampCase {
    const char* name;
    std::vector<QRectF> screens;
    QPointF origin;
    QSizeF size;
    QPointF expected;
};

}  // namespace

TEST(WindowPlacement, ClampTable) {
    const QRectF laptop(0, 0, 1440, 900);
    const QRectF external(1440, 0, 1920, 1080);
    // 540 is 1440 - 900 and 280 is 900 - 620. A window at x 1200 covers 240 columns of the laptop
    // and 660 of the external screen, so it moves to 1440. At x 550 it covers 450 of both; the
    // first wins and gives 1000 - 900 = 100. A non-finite coordinate is replaced alone and the
    // other is kept.
    const std::vector<ClampCase> cases = {
        {"no screens: unchanged", {}, {5000, -300}, {900, 620}, {5000, -300}},
        {"inside: unchanged", {laptop}, {100, 80}, {900, 620}, {100, 80}},
        {"off the right edge moves left", {laptop}, {900, 100}, {900, 620}, {540, 100}},
        {"above the top moves down", {laptop}, {100, -50}, {900, 620}, {100, 0}},
        {"below the bottom moves up", {laptop}, {100, 600}, {900, 620}, {100, 280}},
        {"disconnected screen: first screen", {laptop}, {4000, 2000}, {900, 620}, {540, 280}},
        {"wider than the screen: left edge", {QRectF(0, 25, 800, 560)}, {300, 40}, {900, 400}, {0, 40}},
        {"taller than the screen: top edge", {QRectF(0, 25, 800, 560)}, {100, 300}, {700, 620}, {100, 25}},
        {"NaN origin: the screen's top left", {laptop}, {notANumber, notANumber}, {900, 620}, {0, 0}},
        {"infinite x only", {laptop}, {infinity, 100}, {900, 620}, {0, 100}},
        {"NaN origin with two screens: the first", {external, laptop}, {notANumber, 10}, {900, 620}, {1440, 10}},
        {"largest overlap wins", {laptop, external}, {1200, 100}, {900, 620}, {1440, 100}},
        {"equal overlap: the first wins", {QRectF(0, 0, 1000, 800), QRectF(1000, 0, 1000, 800)},
         {550, 10}, {900, 620}, {100, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF got = clampWindowOrigin(c.screens, c.origin, c.size);
        EXPECT_DOUBLE_EQ(got.x(), c.expected.x());
        EXPECT_DOUBLE_EQ(got.y(), c.expected.y());
    }
}

TEST(WindowPlacement, FitShrinksToASmallScreenAndPlacesInsideIt) {
    const WindowFit fit = fitWindow({QRectF(0, 0, 800, 560)}, QRectF(50, 30, 900, 620), QSizeF(900, 620));
    // The minimum has to shrink along with the size, or it would hold the window at 900x620.
    EXPECT_EQ(fit.minimumSize, QSizeF(800, 560));
    EXPECT_EQ(fit.size, QSizeF(800, 560));
    EXPECT_EQ(fit.origin, QPointF(0, 0));
}

TEST(WindowPlacement, FitLeavesAWindowThatFitsAlone) {
    const WindowFit fit = fitWindow({QRectF(0, 0, 1920, 1080)}, QRectF(100, 100, 700, 426), QSizeF(700, 426));
    EXPECT_EQ(fit, (WindowFit{QSizeF(700, 426), QSizeF(700, 426), QPointF(100, 100)}));
    EXPECT_EQ(fitWindow({}, QRectF(9, 9, 700, 426), QSizeF(700, 426)),
              (WindowFit{QSizeF(700, 426), QSizeF(700, 426), QPointF(9, 9)}));
}

// A window mostly on a large screen that also touches a small one listed first is fitted and
// clamped against the large one: it keeps its size and only moves fully onto that screen.
TEST(WindowPlacement, FitAndClampUseTheSameScreen) {
    const QRectF small(0, 0, 800, 600);
    const QRectF large(800, 0, 1920, 1080);
    // Covers 100 x 500 of small and 800 x 620 of large. Measured against small it would have been
    // cut to 800x600.
    const WindowFit fit = fitWindow({small, large}, QRectF(700, 100, 900, 620), QSizeF(900, 620));
    EXPECT_EQ(fit.minimumSize, QSizeF(900, 620));
    EXPECT_EQ(fit.size, QSizeF(900, 620));
    EXPECT_EQ(fit.origin, QPointF(800, 100));

    // Mostly on the small screen: shrunk to it and kept inside it.
    const WindowFit onSmall = fitWindow({small, large}, QRectF(-100, 50, 900, 620), QSizeF(900, 620));
    // It covers 800 x 550 of small and nothing of large, which starts at 800. Once it is as big as
    // the screen, (0, 0) is the one origin left.
    EXPECT_EQ(onSmall.size, QSizeF(800, 600));
    EXPECT_EQ(onSmall.origin, QPointF(0, 0));
}

TEST(WindowPlacement, LargestOverlapIgnoresNonFiniteWindows) {
    const std::vector<QRectF> screens{QRectF(0, 0, 100, 100), QRectF(100, 0, 100, 100)};
    // NaN gives no usable overlap, so the first screen is the fallback; without screens there is
    // no index at all.
    EXPECT_EQ(screenWithLargestOverlap(screens, QRectF(notANumber, 0, 50, 50)), 0u);
    EXPECT_EQ(screenWithLargestOverlap(screens, QRectF(150, 0, 50, 50)), 1u);
    EXPECT_EQ(screenWithLargestOverlap({}, QRectF(0, 0, 5, 5)), std::nullopt);
}
