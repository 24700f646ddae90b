// The dashboard and the app menu rendered offscreen, dark and light, native and expressive, from
// the laptop store and from a store where nothing can be read, into contact sheets
// (panels-sheets/ in the build tree), with probes that catch clipped cards, a gauge that ignores
// its reading, a text that reads "nan" and a dashboard that changes with the panel layout.
#include "DashboardFixture.h"
#include "PanelSheetSupport.h"
#include "theme/RenderSupport.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "panels/AppMenuPanel.h"
#include "panels/DashCard.h"
#include "panels/DashboardCards.h"
#include "panels/DashboardHeader.h"
#include "panels/DashboardPanel.h"
#include "panels/MenuRow.h"
#include "panels/PanelHost.h"
#include "panels/PanelViewport.h"
#include "theme/Chrome.h"
#include "theme/FontRegistration.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QElapsedTimer>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrevane;

namespace {

constexpr int dashWidth = 560;
constexpr int menuWidth = 248;

ViewEnvironment environmentFor(const AppState& state) {
    ViewEnvironment env;
    env.theme = state.theme();
    env.fonts = Fonts{state.skin()};
    env.reduceMotion = true;
    return env;
}

struct DashboardShot {
    QImage image;
    std::unique_ptr<PanelViewport> viewport;
    PanelHost* host = nullptr;
};

DashboardShot renderDashboardModule(ModuleID module, MetricStore& store, AppState& state, int width) {
    const ViewEnvironment env = environmentFor(state);
    DashboardShot shot;
    shot.host = new PanelHost(module, store, state, env, PanelCallbacks{});
    const bool controls = module != ModuleID::app;
    shot.viewport = std::make_unique<PanelViewport>(shot.host, env, controls, ViewportCallbacks{});
    const int height = shot.host->heightForWidth(width) + (controls ? 26 : 0);
    shot.image = themetest::render(*shot.viewport, QSize(width, height), chromeBackground(env.theme));
    return shot;
}

QImage sheetOf(const std::vector<QImage>& images, Appearance appearance) {
    int width = 16;
    int height = 0;
    for (const QImage& image : images) {
        width += image.width() + 16;
        height = std::max(height, image.height());
    }
    QImage sheet(QSize(width, height + 32), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(appearance == Appearance::light ? QColor(0xc8, 0xcc, 0xd4) : QColor(0x30, 0x34, 0x3c));
    QPainter painter(&sheet);
    int x = 16;
    for (const QImage& image : images) {
        painter.drawImage(QPoint(x, 16), image);
        x += image.width() + 16;
    }
    return sheet;
}

DashboardPanel* dashboardOf(const DashboardShot& shot) { return static_cast<DashboardPanel*>(shot.host->moduleView()); }

// A point of the card's gauge band at `fraction` of its width, in the viewport's coordinates.
QPoint bandPoint(const DashboardShot& shot, const DashCard* card, double fraction) {
    const QRectF band = card->bandRect();
    return card->mapTo(shot.viewport.get(), QPointF(band.left() + fraction * band.width(), band.center().y()).toPoint());
}

class DashboardSheet : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerBundledFonts(); }
    void SetUp() override {
        panelfixtures::fillState(state);
        dashfixture::fillLaptop(laptop);
        dashfixture::fillUnavailable(empty);
    }
    MetricStore laptop{dashfixture::now(), nullptr};
    MetricStore empty{dashfixture::now(), nullptr};
    AppState state{false};
};

} // namespace

TEST_F(DashboardSheet, LaptopAndUnavailableDarkAndLight) {
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        state.setAppearance(appearance);
        std::vector<QImage> images;
        for (const Skin skin : {Skin::native, Skin::expressive}) {
            state.setSkin(skin);
            const Theme theme = state.theme();
            DashboardShot shot = renderDashboardModule(ModuleID::dash, laptop, state, dashWidth);
            DashboardPanel* dash = dashboardOf(shot);
            ASSERT_EQ(dash->cards().size(), 12u);
            for (const DashCard* card : dash->cards()) {
                // Nothing clipped: every card gets the height it asks for, inside the viewport.
                EXPECT_EQ(card->height(), card->sizeHint().height()) << card->spec().label.toStdString();
                const QRect frame(card->mapTo(shot.viewport.get(), QPoint(0, 0)), card->size());
                EXPECT_TRUE(QRect(QPoint(0, 0), shot.image.size()).contains(frame));
            }
            // The Disk card's gauge (61 %) is filled in the card's tint at a third and empty at
            // nine tenths; the card's own fill lies behind it.
            const DashCard* disk = dash->cards()[3];
            const QColor tint = dashCardTint(disk->spec(), theme);
            EXPECT_TRUE(themetest::near(shot.image.pixelColor(bandPoint(shot, disk, 0.3)), tint, 24))
                << shot.image.pixelColor(bandPoint(shot, disk, 0.3)).name().toStdString();
            EXPECT_FALSE(themetest::near(shot.image.pixelColor(bandPoint(shot, disk, 0.9)), tint, 24));
            const QPoint inside = disk->mapTo(shot.viewport.get(), QPoint(disk->width() / 2, 3));
            EXPECT_TRUE(themetest::near(shot.image.pixelColor(inside), shot.image.pixelColor(inside + QPoint(1, 0)), 2));
            // The expressive skin tints each card with its module's colour.
            if (skin == Skin::expressive) {
                EXPECT_NE(dashCardTint(dash->cards()[0]->spec(), theme), dashCardTint(dash->cards()[1]->spec(), theme));
            }
            images.push_back(shot.image);

            // The dashboard is the same whatever panel layout is chosen.
            for (const PanelLayout layout : {PanelLayout::tiles, PanelLayout::hero}) {
                state.modifyPrefs([layout](Prefs& prefs) { prefs.panelLayout = layout; });
                EXPECT_EQ(renderDashboardModule(ModuleID::dash, laptop, state, dashWidth).image, shot.image);
            }
            state.modifyPrefs([](Prefs& prefs) { prefs.panelLayout = PanelLayout::classic; });
        }
        state.setSkin(Skin::native);
        DashboardShot unavailable = renderDashboardModule(ModuleID::dash, empty, state, dashWidth);
        for (const DashCard* card : dashboardOf(unavailable)->cards()) {
            EXPECT_FALSE(card->spec().gauge.has_value());
            EXPECT_FALSE(card->spec().value.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
        }
        images.push_back(unavailable.image);
        const QString name = QStringLiteral("dashboard-%1.png").arg(rawValue(appearance));
        EXPECT_TRUE(sheetOf(images, appearance).save(QDir(panelsheets::sheetFolder()).filePath(name)));
    }
}

TEST_F(DashboardSheet, AppMenuDarkAndLightWithAHoveredRow) {
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        state.setAppearance(appearance);
        std::vector<QImage> images;
        for (const Skin skin : {Skin::native, Skin::expressive}) {
            state.setSkin(skin);
            const Theme theme = state.theme();
            DashboardShot plain = renderDashboardModule(ModuleID::app, laptop, state, menuWidth);
            images.push_back(plain.image);
            DashboardShot hovered = renderDashboardModule(ModuleID::app, laptop, state, menuWidth);
            auto* menu = static_cast<AppMenuPanel*>(hovered.host->moduleView());
            MenuRow* settings = menu->rows()[3];
            QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
            QCoreApplication::sendEvent(settings, &enter);
            const QImage image = themetest::render(*hovered.viewport, hovered.image.size(), chromeBackground(theme));
            images.push_back(image);
            // The hovered row fills with the accent across the whole width; the others stay clear.
            const QPoint left = settings->mapTo(hovered.viewport.get(), QPoint(3, settings->height() / 2));
            const QPoint right = settings->mapTo(hovered.viewport.get(),
                                                 QPoint(settings->width() - 3, settings->height() / 2));
            EXPECT_TRUE(themetest::near(image.pixelColor(left), theme.accent, 8));
            EXPECT_TRUE(themetest::near(image.pixelColor(right), theme.accent, 8));
            const QPoint other = menu->rows()[0]->mapTo(hovered.viewport.get(), QPoint(3, 10));
            EXPECT_FALSE(themetest::near(image.pixelColor(other), theme.accent, 8));
            // Nothing clipped: every row has the width its title and hint need, and the last row
            // lies inside the image.
            for (const MenuRow* row : menu->rows()) {
                EXPECT_LE(row->sizeHint().width(), row->width()) << row->text().toStdString();
            }
            const MenuRow* quit = menu->rows().back();
            EXPECT_LE(quit->mapTo(hovered.viewport.get(), QPoint(0, quit->height())).y(), image.height());
        }
        const QString name = QStringLiteral("app-menu-%1.png").arg(rawValue(appearance));
        EXPECT_TRUE(sheetOf(images, appearance).save(QDir(panelsheets::sheetFolder()).filePath(name)));
    }
}

// The texts every user meets on a default dashboard are drawn whole, in both skins: an idle
// player's "Nothing playing" and the Codex countdown with two-digit minutes (fitted, not cut).
TEST_F(DashboardSheet, EverydayCardTextsAreDrawnWholeAtTheDefaultWidth) {
    CodexSnapshot codex = laptop.codex();
    codex.weeklyResetAt = dashfixture::now().adding(19 * 3600 + 59 * 60 + 30);
    laptop.setCodex(codex);
    laptop.setNowPlaying(NowPlayingSnapshot::nothingPlaying());
    for (const Skin skin : {Skin::native, Skin::expressive}) {
        state.setSkin(skin);
        DashboardShot shot = renderDashboardModule(ModuleID::dash, laptop, state, dashWidth);
        int checked = 0;
        for (const DashCard* card : dashboardOf(shot)->cards()) {
            if (card->spec().module != ModuleID::mus && card->spec().module != ModuleID::cx) {
                continue;
            }
            ++checked;
            EXPECT_EQ(card->shownValue().text.toStdString(), card->spec().value.toStdString());
            EXPECT_EQ(card->shownSub().text.toStdString(), card->spec().sub.toStdString());
        }
        EXPECT_EQ(checked, 2);
        EXPECT_TRUE(std::any_of(dashboardOf(shot)->cards().begin(), dashboardOf(shot)->cards().end(),
                                [](const DashCard* card) {
                                    return card->spec().sub == QStringLiteral("weekly · resets in 19h 59m");
                                }));
    }
    // Past its floor a line is still cut rather than drawn outside the card.
    const ViewEnvironment env = environmentFor(state);
    DashCardSpec spec;
    spec.label = QStringLiteral("Now Playing");
    spec.value = QStringLiteral("An Unusually Long Track Title That Cannot Fit");
    DashCard card(spec, env);
    card.resize(170, card.sizeHint().height());
    EXPECT_TRUE(card.shownValue().text.endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(card.shownValue().font).horizontalAdvance(card.shownValue().text), 170 - 22);
}

TEST_F(DashboardSheet, CardsFollowTheStoreAndTheHeaderDotBreathesUnlessMotionIsReduced) {
    ViewEnvironment env = environmentFor(state);
    std::vector<ModuleID> opened;
    DashboardPanel panel(laptop, state, env, [&opened](ModuleID module) { opened.push_back(module); });
    // Hidden, the dashboard leaves its cards as they are; shown, it takes the reading in at once and
    // follows the next ones.
    const QString hiddenValue = panel.cards()[0]->spec().value;
    CPUSnapshot cpu = laptop.cpu();
    cpu.total = 88;
    laptop.setCpu(cpu);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.cards()[0]->spec().value, hiddenValue);
    panel.show();
    EXPECT_EQ(panel.cards()[0]->spec().value, QStringLiteral("88%"));
    cpu.total = 42;
    laptop.setCpu(cpu);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.cards()[0]->spec().value, QStringLiteral("42%"));

    // A click opens the card's module once the click is over; the Uptime card opens the CPU panel.
    panel.cards()[7]->click();
    EXPECT_TRUE(opened.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, std::vector<ModuleID>{ModuleID::cpu});
    EXPECT_EQ(panel.cards()[10]->accessibleDescription(), QStringLiteral("Opens the Clock & Calendar panel"));

    // Reduce motion keeps the dot opaque and still; otherwise it starts breathing when shown.
    panel.show();
    EXPECT_FALSE(panel.header()->isBreathing());
    EXPECT_EQ(panel.header()->dotOpacity(), 1);
    env.reduceMotion = false;
    DashboardPanel moving(laptop, state, env, [](ModuleID) {});
    moving.show();
    EXPECT_TRUE(moving.header()->isBreathing());
    // The dot really dims, and stops breathing when the panel goes.
    QElapsedTimer waited;
    waited.start();
    while (moving.header()->dotOpacity() >= 0.9 && waited.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_LT(moving.header()->dotOpacity(), 0.9);
    moving.hide();
    EXPECT_FALSE(moving.header()->isBreathing());
    EXPECT_EQ(moving.header()->dotOpacity(), 1);
}
