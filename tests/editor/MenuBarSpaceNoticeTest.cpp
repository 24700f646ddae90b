// The notice about a strip that does not fit: its texts, its two buttons and keys, and its look in
// both appearances and skins (contact sheet in the build tree).
#include "core/AppState.h"
#include "editor/EditorTexts.h"
#include "editor/MenuBarSpaceNotice.h"
#include "theme/Chrome.h"
#include "theme/RenderSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace kestrevane;

TEST(MenuBarSpaceNotice, ButtonsAndKeysOnlyCallBack) {
    AppState state(false);
    int settings = 0;
    int closes = 0;
    MenuBarSpaceNotice notice(state, [&] { ++settings; }, [&] { ++closes; });
    EXPECT_EQ(notice.notNowButton()->text(), QStringLiteral("Not Now"));
    EXPECT_EQ(notice.settingsButton()->text(), QStringLiteral("Menu Bar Settings"));
    EXPECT_TRUE(notice.settingsButton()->isDefault());
    notice.notNowButton()->click();
    notice.settingsButton()->click();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(settings, 1);
    // Keys go to the button that has the keyboard focus first, as they do in the shown window:
    // Return and Enter open Settings whichever button has it, Escape closes, Space presses it.
    struct Case {
        const char* what;
        QPushButton* focused;
        int key;
        int settings;
        int closes;
    };
    const std::vector<Case> cases = {
        {"Return on Not Now", notice.notNowButton(), Qt::Key_Return, 1, 0},
        {"Enter on Not Now", notice.notNowButton(), Qt::Key_Enter, 1, 0},
        {"Return on Settings", notice.settingsButton(), Qt::Key_Return, 1, 0},
        {"Escape on Not Now", notice.notNowButton(), Qt::Key_Escape, 0, 1},
        {"Escape on Settings", notice.settingsButton(), Qt::Key_Escape, 0, 1},
        {"Space on Not Now", notice.notNowButton(), Qt::Key_Space, 0, 1},
        {"Space on Settings", notice.settingsButton(), Qt::Key_Space, 1, 0},
    };
    for (const Case& c : cases) {
        settings = 0;
        closes = 0;
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QCoreApplication::sendEvent(c.focused, &press);
        QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier, c.key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QCoreApplication::sendEvent(c.focused, &release);
        EXPECT_EQ(settings, c.settings) << c.what;
        EXPECT_EQ(closes, c.closes) << c.what;
    }
    // Three paragraphs under the mark: title, explanation, hint.
    EXPECT_EQ(notice.findChildren<QLabel*>().size(), 3);
}

TEST(MenuBarSpaceNotice, ContactSheetInBothAppearancesAndSkins) {
    const int w = MenuBarSpaceNotice::width;
    std::vector<QImage> tiles;
    std::vector<Theme> themes;
    std::vector<std::pair<QPoint, QPoint>> buttonProbes; // inside Not Now's and Settings' fill
    for (const Skin skin : {Skin::native, Skin::expressive}) {
        for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
            AppState state(false);
            state.setSkin(skin);
            state.setAppearance(appearance);
            MenuBarSpaceNotice notice(state, [] {}, [] {});
            const QSize size(w, notice.contentHeight());
            EXPECT_GE(size.height(), MenuBarSpaceNotice::minimumHeight);
            tiles.push_back(themetest::render(notice, size));
            themes.push_back(state.theme());
            const auto probe = [](const QPushButton* button) {
                return button->geometry().topLeft() + QPoint(5, button->height() / 2);
            };
            buttonProbes.emplace_back(probe(notice.notNowButton()), probe(notice.settingsButton()));
            // A theme change while open restyles it at once.
            const QImage before = tiles.back();
            state.setAppearance(appearance == Appearance::dark ? Appearance::light : Appearance::dark);
            EXPECT_NE(themetest::render(notice, size), before);
        }
    }
    int height = 0;
    for (const QImage& tile : tiles) {
        height += tile.height() + 8;
    }
    QImage sheet(w, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::gray);
    QPainter painter(&sheet);
    int y = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const QImage& tile = tiles[i];
        // Probes: the window colour of the application's windows fills the background (opaque,
        // not the panel's translucent material); the mark's tile fills the top-left corner area
        // (22 px inset, 44 px square) and differs from the background; the buttons are filled
        // with the tile and accent colours, not the platform's.
        const QColor ground = chromeBackground(themes[i]);
        EXPECT_TRUE(themetest::near(themetest::pixel(tile, 4, 4), ground)) << i;
        const QColor markCentre = themetest::pixel(tile, 22 + 12, 22 + 12);
        EXPECT_FALSE(themetest::near(markCentre, ground, 20)) << i;
        const QColor settingsFill = themetest::pixel(tile, buttonProbes[i].second.x(), buttonProbes[i].second.y());
        EXPECT_TRUE(themetest::near(settingsFill, themes[i].accent, 6)) << i;
        const QColor notNowFill = themetest::pixel(tile, buttonProbes[i].first.x(), buttonProbes[i].first.y());
        QColor tileOnGround = themes[i].tile;
        const double a = tileOnGround.alphaF();
        tileOnGround = QColor::fromRgbF(static_cast<float>(tileOnGround.redF() * a + ground.redF() * (1 - a)),
                                        static_cast<float>(tileOnGround.greenF() * a + ground.greenF() * (1 - a)),
                                        static_cast<float>(tileOnGround.blueF() * a + ground.blueF() * (1 - a)));
        EXPECT_TRUE(themetest::near(notNowFill, tileOnGround, 6)) << i;
        painter.drawImage(0, y, tile);
        y += tile.height() + 8;
    }
    painter.end();
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("shell-sheets"));
    EXPECT_TRUE(sheet.save(dir.filePath(QStringLiteral("shell-sheets/menu-bar-space-notice.png"))));
}
