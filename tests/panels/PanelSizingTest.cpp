// Sizing over a table of screens, placement under an item in Qt coordinates, and the corner
// handle's resize rule.
#include "panels/PanelSizing.h"
#include "strip/StripLayout.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrevane;

namespace {

struct SizingCase {
    const char* name;
    ModuleID module;
    std::optional<QRectF> screen;
    std::optional<PanelSize> saved;
    std::optional<double> measured;
    PanelSizing expected;
};

} // namespace

TEST(PanelSizing, OverATableOfScreens) {
    const QRectF mac(0, 25, 1440, 875); // a 1440 x 900 screen under a 25 high bar
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<SizingCase> cases{
        {"cpu default", ModuleID::cpu, mac, {}, 250, {324, 250, {300, 120}, {800, 863}}},
        {"dash default", ModuleID::dash, mac, {}, {}, {560, 400, {400, 120}, {800, 863}}},
        {"cc default", ModuleID::cc, mac, {}, {}, {352, 400, {300, 120}, {800, 863}}},
        {"clk default", ModuleID::clk, mac, {}, {}, {312, 400, {300, 120}, {800, 863}}},
        {"app default", ModuleID::app, mac, {}, 180, {248, 180, {248, 120}, {800, 863}}},
        {"dash on 500 wide", ModuleID::dash, QRectF(0, 0, 500, 700), {}, {}, {484, 400, {400, 120}, {484, 688}}},
        {"dash on 300 wide", ModuleID::dash, QRectF(0, 0, 300, 700), {}, {}, {284, 400, {284, 120}, {284, 688}}},
        {"saved width 1000", ModuleID::cpu, mac, PanelSize{1000, 500}, {}, {800, 500, {300, 120}, {800, 863}}},
        {"saved width 100 for dash", ModuleID::dash, mac, PanelSize{100, 500}, {}, {400, 500, {400, 120}, {800, 863}}},
        {"saved height 50", ModuleID::cpu, mac, PanelSize{330, 50}, 600, {330, 120, {300, 120}, {800, 863}}},
        {"saved nonsense ignored", ModuleID::cpu, mac, PanelSize{notANumber, -4}, 260, {324, 260, {300, 120}, {800, 863}}},
        {"saved infinity ignored", ModuleID::net, mac, PanelSize{infinity, infinity}, {}, {324, 400, {300, 120}, {800, 863}}},
        {"tall content on a short screen", ModuleID::cpu, QRectF(0, 30, 1024, 400), {}, 900,
         {324, 388, {300, 120}, {800, 388}}},
        {"tiny screen", ModuleID::cpu, QRectF(0, 0, 100, 100), {}, {}, {84, 88, {84, 88}, {84, 88}}},
        {"no screen", ModuleID::cpu, std::nullopt, {}, {}, {324, 400, {300, 120}, {800, 708}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PanelSizing sizing = panelSizing(c.module, c.saved, c.measured, panelAvailableArea(c.screen));
        EXPECT_DOUBLE_EQ(sizing.width, c.expected.width);
        EXPECT_DOUBLE_EQ(sizing.height, c.expected.height);
        EXPECT_EQ(sizing.minimumSize, c.expected.minimumSize);
        EXPECT_EQ(sizing.maximumSize, c.expected.maximumSize);
    }
}

TEST(PanelSizing, ControlRowOnEveryPanelButTheAppMenu) {
    EXPECT_EQ(panelControlsHeight(ModuleID::cpu), 26);
    EXPECT_EQ(panelControlsHeight(ModuleID::dash), 26);
    EXPECT_EQ(panelControlsHeight(ModuleID::app), 0);
}

TEST(PanelPlacement, SixUnderTheItemInQtCoordinates) {
    StripLayout layout;
    layout.frames[ModuleID::app] = QRectF(0, 0, 24, 24);
    layout.frames[ModuleID::cpu] = QRectF(24, 0, 60, 24);
    layout.frames[ModuleID::mem] = QRectF(84, 0, 60, 24);
    const std::vector<ModuleID> visible{ModuleID::cpu, ModuleID::mem};
    const QRectF strip(1000, 30, 400, 24); // the strip window under a 30 high desktop panel
    const QRectF screen(0, 54, 1920, 1026);

    const double anchor = panelAnchorX(ModuleID::mem, layout, visible, strip.width());
    EXPECT_DOUBLE_EQ(anchor, 114);
    const QRectF frame = panelFrame(strip, anchor, screen, QSizeF(324, 300));
    EXPECT_DOUBLE_EQ(frame.top(), 60);                 // the strip's bottom (54) + 6
    EXPECT_DOUBLE_EQ(frame.center().x(), 1000 + 114); // centred under the item
    EXPECT_EQ(frame.size(), QSizeF(324, 300));

    // A module the strip doesn't show, and `app` itself, hang under the app item.
    EXPECT_DOUBLE_EQ(panelAnchorX(ModuleID::gpu, layout, visible, strip.width()), 12);
    EXPECT_DOUBLE_EQ(panelAnchorX(ModuleID::app, layout, visible, strip.width()), 12);
    // Without any frame: the middle of the strip.
    EXPECT_DOUBLE_EQ(panelAnchorX(ModuleID::cpu, StripLayout{}, visible, strip.width()), 200);
}

TEST(PanelPlacement, KeepsEightInsideTheEdges) {
    const QRectF screen(0, 24, 1440, 876);
    // An item near the right edge: the right edge stays 8 inside.
    const QRectF right = panelFrame(QRectF(1300, 0, 140, 24), 120, screen, QSizeF(324, 300));
    EXPECT_DOUBLE_EQ(right.right(), 1440 - 8);
    EXPECT_DOUBLE_EQ(right.top(), 30);
    // Near the left edge: 8 from the left.
    const QRectF left = panelFrame(QRectF(0, 0, 140, 24), 20, screen, QSizeF(324, 300));
    EXPECT_DOUBLE_EQ(left.left(), 8);
    // Wider than the screen: the left margin wins.
    const QRectF wide = panelFrame(QRectF(0, 0, 140, 24), 20, QRectF(0, 24, 300, 876), QSizeF(400, 300));
    EXPECT_DOUBLE_EQ(wide.left(), 8);
    // A short screen: a panel taller than the room below keeps 8 above the bottom edge.
    const QRectF shortScreen(0, 24, 1024, 376); // bottom at 400
    const QRectF tall = panelFrame(QRectF(700, 0, 300, 24), 150, shortScreen, QSizeF(324, 380));
    EXPECT_DOUBLE_EQ(tall.bottom(), 400 - 8);
    EXPECT_DOUBLE_EQ(tall.top(), 12);
}

// The area a panel may use starts under the strip, whether or not the screen's available area
// already leaves the strip out (a window manager honours its reservation; without one the whole
// screen is available): a panel as tall as the area allows then hangs under the strip.
TEST(PanelPlacement, TheAreaStartsUnderTheStrip) {
    struct Case {
        QRectF available;
        std::optional<QRectF> strip;
        QRectF area;
    };
    for (const Case& c : std::vector<Case>{
             {QRectF(0, 0, 1024, 768), QRectF(0, 0, 1159, 22), QRectF(0, 22, 1024, 746)},  // no window manager
             {QRectF(0, 22, 1024, 746), QRectF(0, 0, 1159, 22), QRectF(0, 22, 1024, 746)}, // reserved
             {QRectF(0, 40, 1280, 760), QRectF(300, 40, 980, 24), QRectF(0, 64, 1280, 736)}, // under a desktop panel
             {QRectF(0, 0, 1280, 800), std::nullopt, QRectF(0, 0, 1280, 800)},
             {QRectF(1280, 0, 1920, 1080), QRectF(0, 0, 1280, 22), QRectF(1280, 0, 1920, 1080)}, // another screen's
         }) {
        SCOPED_TRACE(c.area.top());
        const QRectF area = panelScreenArea(c.available, c.strip);
        EXPECT_EQ(area, c.area);
        if (c.strip && c.strip->intersects(c.available)) {
            const QSizeF size(352, panelSizing(ModuleID::cc, std::nullopt, 5000, panelAvailableArea(area)).height);
            EXPECT_GE(panelFrame(*c.strip, 100, area, size).top(), c.strip->bottom());
        }
    }
}

TEST(PanelResize, FollowsThePointerWithinTheLimits) {
    const QRectF screen(0, 24, 1440, 876); // right 1440, bottom 900
    const QRectF start(1000, 30, 324, 300);
    const QPointF grab(1320, 326);
    const QSizeF minimum(300, 120);
    const QSizeF maximum(800, 864);
    // Plain drag: the top-left corner stays.
    EXPECT_EQ(resizedPanelFrame(start, grab, grab + QPointF(50, 100), screen, minimum, maximum),
              QRectF(1000, 30, 374, 400));
    // Beyond the right and bottom edges: 8 inside the visible frame.
    EXPECT_EQ(resizedPanelFrame(start, grab, QPointF(2000, 2000), screen, minimum, maximum),
              QRectF(1000, 30, 432, 862));
    // Smaller than the minimum: stops at it.
    EXPECT_EQ(resizedPanelFrame(start, grab, grab - QPointF(200, 250), screen, minimum, maximum),
              QRectF(1000, 30, 300, 120));
    // The window's maximum wins over the screen.
    EXPECT_EQ(resizedPanelFrame(QRectF(0, 30, 324, 300), QPointF(320, 326), QPointF(1400, 326), screen, minimum,
                                maximum),
              QRectF(0, 30, 800, 300));
}
