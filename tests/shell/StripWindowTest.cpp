// Where the strip window goes, and the strut it reserves.
#include "platform/X11DockWindow.h"
#include "shell/StripWindow.h"

#include <gtest/gtest.h>

#include <vector>

using kestrevane::stripWindowFrame;

TEST(StripWindowPlacement, TopRightOfTheAvailableAreaWithoutWalkingDown) {
    struct Case {
        const char* what;
        QRectF available;
        std::optional<QRectF> reservation;
        QRectF expected;
    };
    const QSizeF size(200, 24);
    const std::vector<Case> cases = {
        {"no window manager, first placement", {0, 0, 1920, 1080}, std::nullopt, {1720, 0, 200, 24}},
        {"below a desktop panel", {0, 32, 1920, 1048}, std::nullopt, {1720, 32, 200, 24}},
        {"our own strut already applied", {0, 24, 1920, 1056}, QRectF(1720, 0, 200, 24), {1720, 0, 200, 24}},
        {"our strut below a panel", {0, 56, 1920, 1024}, QRectF(1720, 32, 200, 24), {1720, 32, 200, 24}},
        {"a panel appeared above us", {0, 40, 1920, 1040}, QRectF(1720, 0, 200, 24), {1720, 40, 200, 24}},
        {"a second screen to the right", {1920, 0, 1280, 1024}, std::nullopt, {3000, 0, 200, 24}},
        {"wider than the screen sticks out left", {0, 0, 150, 800}, std::nullopt, {-50, 0, 200, 24}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stripWindowFrame(c.available, c.reservation, size), c.expected) << c.what;
    }
}

TEST(StripWindowPlacement, TopStrutCoversTheWindowsRowsAndColumns) {
    const auto strut = kestrevane::x11::topStrut(QRect(1720, 32, 200, 24));
    const std::vector<std::uint32_t> values(std::begin(strut.values), std::end(strut.values));
    EXPECT_EQ(values, (std::vector<std::uint32_t>{0, 0, 56, 0, 0, 0, 0, 0, 1720, 1919, 0, 0}));
    const auto cleared = kestrevane::x11::topStrut(QRect());
    EXPECT_EQ(std::vector<std::uint32_t>(std::begin(cleared.values), std::end(cleared.values)),
              std::vector<std::uint32_t>(12, 0));
}

TEST(StripWindowPlacement, WithoutX11TheWindowStillShowsAsAnOrdinaryWindow) {
    kestrevane::StripWindow window;
    window.setLength(120);
    window.present();
    EXPECT_FALSE(window.dockAvailable());
    ASSERT_TRUE(window.buttonWindowFrame().has_value());
    EXPECT_EQ(window.buttonWindowFrame()->width(), 120);
    kestrevane::x11::DockWindow dock(window.window()->winId());
    EXPECT_FALSE(dock.available());
    EXPECT_FALSE(dock.makeDock());
}
