// Contact sheets of the editor (editor-sheets/ in the build tree, editor.png at 1x and
// editor@2x.png at 2x): the default layout, a palette drag held over the bar with its gap and
// ghost, a bar item dragged along the bar, a bar item dragged off with the remove warning, the
// clock's options and the CPU's looks, dark and light, with pixel probes of what a fault would
// change.
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "editor/DragGhost.h"
#include "editor/EditorStage.h"
#include "editor/MenuBarEditor.h"
#include "editor/MenuBarItemOptions.h"
#include "editor/PaletteTile.h"
#include "theme/Chrome.h"
#include "theme/FontRegistration.h"
#include "theme/RenderSupport.h"

#include "../strip/StripScenes.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace kestrevane;
using M = ModuleID;

namespace {

constexpr QSize editorSize(720, 980);

QString sheetFolder() {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("editor-sheets"));
    return dir.filePath(QStringLiteral("editor-sheets"));
}

struct Scene {
    MetricStore store{Date::fromUnix(1765700000), nullptr};
    AppState state{false};
    std::unique_ptr<MenuBarEditor> editor;

    explicit Scene(Appearance appearance) {
        state.setAppearance(appearance);
        striptest::fillStore(store);
        editor = std::make_unique<MenuBarEditor>(store, state);
        // Reduce motion: the stage shows where a drag puts the items at once, not on its way there.
        ViewEnvironment still;
        still.reduceMotion = true;
        editor->setEnvironment(still);
        editor->resize(editorSize);
        editor->show();
        QCoreApplication::processEvents();
    }

    QImage shot(qreal scale = 1) { return themetest::render(*editor, editorSize, state.theme().panel, scale); }
};


} // namespace

TEST(MenuBarEditorSheet, DefaultDragClockAndLooksInBothAppearances) {
    registerBundledFonts();
    std::vector<QImage> shots;
    std::vector<QImage> doubled; // the same states at 2x
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        Scene scene(appearance);
        MenuBarEditor& editor = *scene.editor;
        const QImage plain = scene.shot();
        shots.push_back(plain);
        doubled.push_back(scene.shot(2));
        const Theme theme = scene.state.theme();
        const QRectF stage = editor.stageFrame();
        // The stage's border is the hairline at rest.
        const QColor restBorder = themetest::pixel(plain, stage.center().x(), stage.top() + 0.5);

        // A palette tile (fan) held over the bar between the second and third items.
        const QRectF row = editor.rowFrame();
        editor.setPreviewDrag(std::make_pair(M::fan, QPointF(row.left() + 70, row.center().y())));
        ASSERT_TRUE(editor.dropIndex().has_value());
        const QImage held = scene.shot();
        shots.push_back(held);
        doubled.push_back(scene.shot(2));
        // The border turns to the accent, two points wide.
        EXPECT_TRUE(themetest::near(themetest::pixel(held, stage.center().x(), stage.top() + 1.5), theme.accent, 40))
            << themetest::pixel(held, stage.center().x(), stage.top() + 1.5).name().toStdString();
        EXPECT_FALSE(themetest::near(restBorder, theme.accent, 40));
        // The faded fan tile differs from its idle look.
        const QRect fanTile(editor.paletteTile(M::fan)->mapTo(&editor, QPoint(0, 0)), editor.paletteTile(M::fan)->size());
        EXPECT_NE(held.copy(fanTile), plain.copy(fanTile));
        editor.setPreviewDrag(std::nullopt);

        // The first item dragged along the bar to the right of the third.
        const std::optional<QRectF> third = editor.stageView()->itemRect(editor.state().visibleModules().at(2));
        ASSERT_TRUE(third.has_value());
        const QPointF along(editor.stageView()->mapTo(&editor, third->center().toPoint()) + QPoint(6, 0));
        editor.trackDrag(along, editor.state().visibleModules().front(), EditorDrag::Source::bar);
        ASSERT_TRUE(editor.dropIndex().has_value());
        shots.push_back(scene.shot());
        doubled.push_back(scene.shot(2));
        editor.cancelDrag();

        // A bar item dragged 60 points below the stage: the remove warning under the ghost.
        const QPointF below(stage.center().x(), stage.bottom() + 60);
        editor.trackDrag(below, M::gpu, EditorDrag::Source::bar);
        ASSERT_FALSE(editor.dropIndex().has_value());
        const QImage lifted = scene.shot();
        shots.push_back(lifted);
        doubled.push_back(scene.shot(2));
        bool red = false;
        for (int dx = -60; dx <= 60 && !red; ++dx) {
            for (int dy = 10; dy <= 30 && !red; ++dy) {
                red = themetest::near(themetest::pixel(lifted, below.x() + dx, below.y() + dy), theme.bad, 30);
            }
        }
        EXPECT_TRUE(red) << "no remove warning under the ghost";
        editor.finishDrag();

        // The clock selected: its options card with the seven layouts.
        editor.select(M::clk);
        QCoreApplication::processEvents();
        ASSERT_NE(editor.optionsCard(), nullptr);
        shots.push_back(scene.shot());
        doubled.push_back(scene.shot(2));
        const QRect card(editor.optionsCard()->mapTo(&editor, QPoint(0, 0)), editor.optionsCard()->size());
        EXPECT_GT(card.height(), 150);
        EXPECT_TRUE(QRect(QPoint(0, 0), editorSize).contains(card)) << "the card is cut off";

        // The CPU selected: its seven looks, the current one in the accent.
        editor.select(M::cpu);
        QCoreApplication::processEvents();
        ASSERT_NE(editor.optionsCard(), nullptr);
        const QImage cpu = scene.shot();
        shots.push_back(cpu);
        doubled.push_back(scene.shot(2));
        auto* cpuOptions = editor.optionsCard()->findChild<MenuBarItemOptions*>();
        ASSERT_EQ(cpuOptions->lookCells().size(), 7u);
        for (LookCell* cell : cpuOptions->lookCells()) {
            const QPoint edge = cell->mapTo(&editor, QPoint(cell->width() / 2, 0));
            const bool accented = themetest::near(cpu.pixelColor(edge), theme.accent, 40);
            EXPECT_EQ(accented, cell->isCurrent()) << cell->text().toStdString();
        }
    }

    const auto save = [](const std::vector<QImage>& images, qreal scale, const QString& name) {
        const int gap = 16;
        const QSize size = editorSize * scale;
        const int columns = static_cast<int>(images.size() / 2);
        QImage sheet(QSize(gap + columns * (size.width() + gap), 2 * (size.height() + gap) + gap),
                     QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(0x80, 0x84, 0x8c));
        QPainter painter(&sheet);
        for (std::size_t i = 0; i < images.size(); ++i) {
            const int column = static_cast<int>(i) % columns;
            const int line = static_cast<int>(i) / columns;
            QImage image = images[i];
            image.setDevicePixelRatio(1); // placed pixel for pixel
            painter.drawImage(QPoint(gap + column * (size.width() + gap), gap + line * (size.height() + gap)), image);
        }
        painter.end();
        // Quick, light compression for a big sheet.
        EXPECT_TRUE(sheet.save(QDir(sheetFolder()).filePath(name), "PNG", 70));
    };
    save(shots, 1, QStringLiteral("editor.png"));
    save(doubled, 2, QStringLiteral("editor@2x.png"));
}

TEST(MenuBarEditorSheet, ThePalettePaintsThePageColourAndItsScrollBarFollowsTheAppearance) {
    registerBundledFonts();
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        Scene scene(appearance);
        MenuBarEditor& editor = *scene.editor;
        const QSize small(720, 560); // short enough for the palette to scroll
        editor.resize(small);
        QCoreApplication::processEvents();
        const QColor page = chromeBackground(scene.state.theme());
        // Over a fill the theme never uses, the palette's ground between and beside the tiles is the page.
        const QImage loud = themetest::render(editor, small, QColor(255, 0, 255));
        const QWidget* viewport = editor.paletteScroll()->viewport();
        const QPoint margin = viewport->mapTo(&editor, QPoint(6, viewport->height() / 2));
        EXPECT_TRUE(themetest::near(themetest::pixel(loud, margin.x(), margin.y()), page, 2))
            << themetest::pixel(loud, margin.x(), margin.y()).name(QColor::HexArgb).toStdString();

        // The scroll bar over the page: no light stock groove in dark appearance.
        const QScrollBar* bar = editor.paletteScroll()->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        const QImage shot = themetest::render(editor, small, page);
        const QRect barRect(bar->mapTo(&editor, QPoint(0, 0)), bar->size());
        int lightest = 0;
        for (int y = barRect.top(); y <= barRect.bottom(); y += 2) {
            for (int x = barRect.left(); x <= barRect.right(); ++x) {
                lightest = std::max(lightest, shot.pixelColor(x, y).lightness());
            }
        }
        if (appearance == Appearance::dark) {
            EXPECT_LT(lightest, 128);
        }
    }
}
