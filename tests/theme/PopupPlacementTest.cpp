/*
 * Checks where a popup lands next to its button, using a table of anchors around one fixed screen.
 * The preferred place is below the button, then above it, and the result is finally moved to stay
 * inside the available area. Each case compares the full rectangle and separately checks that the
 * screen contains it.
 */
#include "theme/PopupPlacement.h"

#include <gtest/gtest.h>

using namespace kestrevane;

TEST(PopupPlacement, StaysInsideTheAvailableArea)
{
    // A 1280×800 screen whose top 24 px the strip keeps; a 300×274 popup 4 px from its button.
    const QRect screen(0, 24, 1280, 776);
    const QSize popup(300, 274);
    struct Case {
        const char* what;
        QRect anchor;
        PopupAlignment alignment;
        QRect expected;
    };
    // Centred under the first button, x is 650 − 150 = 500 and y is 300 + 28 + 4 = 332. In the
    // "exactly" case the popup ends at 526 + 274 = 800, the screen's bottom, which still counts as
    // room. In the last case below would end at 858 and above would start at −98, so it is pushed
    // up to 800 − 274 = 526 and covers part of its button.
    const Case cases[] = {
        {"room below: centred under the button", QRect(600, 300, 100, 28), PopupAlignment::centred,
         QRect(500, 332, 300, 274)},
        {"no room below: above the button", QRect(600, 620, 100, 28), PopupAlignment::centred,
         QRect(500, 342, 300, 274)},
        {"exactly room below", QRect(600, 494, 100, 28), PopupAlignment::centred, QRect(500, 526, 300, 274)},
        {"at the right edge: moved left", QRect(1200, 300, 80, 28), PopupAlignment::centred,
         QRect(980, 332, 300, 274)},
        {"at the left edge: moved right", QRect(0, 300, 60, 28), PopupAlignment::centred, QRect(0, 332, 300, 274)},
        {"in the bottom-right corner", QRect(1220, 770, 60, 28), PopupAlignment::centred,
         QRect(980, 492, 300, 274)},
        {"a menu opens at the button's left edge", QRect(600, 300, 100, 28), PopupAlignment::leading,
         QRect(600, 332, 300, 274)},
        {"a menu of the right edge, low on the screen", QRect(1200, 700, 80, 28), PopupAlignment::leading,
         QRect(980, 422, 300, 274)},
        {"room on neither side: below, moved up to fit", QRect(600, 180, 100, 400), PopupAlignment::centred,
         QRect(500, 526, 300, 274)},
    };
    for (const Case& c : cases) {
        const QRect frame = popupFrame(c.anchor, popup, screen, 4, c.alignment);
        EXPECT_EQ(frame, c.expected) << c.what;
        EXPECT_TRUE(screen.contains(frame)) << c.what;
    }
    // Larger than the screen: its top-left corner is kept on screen.
    EXPECT_EQ(popupFrame(QRect(600, 300, 100, 28), QSize(1400, 900), screen, 4).topLeft(), QPoint(0, 24));
}
