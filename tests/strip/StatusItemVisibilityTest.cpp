// The visibility test of the strip's window against its screen or safe area.
#include "strip/StatusItemVisibility.h"

#include <gtest/gtest.h>

using namespace kestrevane;

TEST(StatusItemVisibility, Table) {
    const QRectF screen(0, 0, 1512, 982);
    // Ends at 870 + 642 = 1512, the screen's own right edge, so the two areas differ horizontally
    // only in where they start.
    const QRectF rightOfNotch(870, 0, 642, 32);
    struct Case {
        const char* name;
        QRectF item;
        std::optional<QRectF> safe;
        bool fits;
    };
    // One pixel of overhang is tolerated at either side: 1313 + 200 = 1513 against 1512 fits, 1514
    // does not; a left edge of 869 against 870 fits, 868 does not. The item at x = 100 fits only
    // because an empty safe area counts as none.
    const std::vector<Case> cases{
        {"null frame", QRectF(), std::nullopt, false},
        {"zero width", QRectF(1400, 0, 0, 22), std::nullopt, false},
        {"inside the screen", QRectF(1300, 0, 200, 22), std::nullopt, true},
        {"1 px past the right edge", QRectF(1313, 0, 200, 22), std::nullopt, true},
        {"2 px past the right edge", QRectF(1314, 0, 200, 22), std::nullopt, false},
        {"2 px left of the safe area", QRectF(868, 0, 300, 22), rightOfNotch, false},
        {"1 px left of the safe area", QRectF(869, 0, 300, 22), rightOfNotch, true},
        {"empty safe area uses the screen", QRectF(100, 0, 300, 22), QRectF(870, 0, 0, 0), true},
        {"on another screen", QRectF(1600, 0, 200, 22), std::nullopt, false},
        {"vertical position is not tested", QRectF(1300, 900, 200, 22), std::nullopt, true},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    for (const Case& c : cases) {
        EXPECT_EQ(statusItemFitsOnScreen(c.item, screen, c.safe), c.fits) << c.name;
    }
}
