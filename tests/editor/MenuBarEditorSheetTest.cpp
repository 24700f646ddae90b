// Contact sheets of the editor (editor-sheets/ in the build tree): the default layout, a palette
// drag held over the bar with its gap and ghost, a bar item dragged off with the remove warning,
// and the clock's options, dark and light, with pixel probes of what a fault would change.
#include "core/AppState.h"
#include "core/MetricStore.h"
#include "editor/DragGhost.h"
#include "editor/MenuBarEditor.h"
#include "editor/PaletteTile.h"
#include "theme/FontRegistration.h"
#include "theme/RenderSupport.h"

#include "../strip/StripScenes.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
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
        registerBundledFonts();
        state.setAppearance(appearance);
        striptest::fillStore(store);
        editor = std::make_unique<MenuBarEditor>(store, state);
        editor->resize(editorSize);
        editor->show();
        QCoreApplication::processEvents();
    }

    QImage shot() { return themetest::render(*editor, editorSize, state.theme().panel); }
};


} // namespace

TEST(MenuBarEditorSheet, DefaultDragAndClockOptionsInBothAppearances) {
    std::vector<QImage> shots;
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        Scene idle(appearance);
        const QImage plain = idle.shot();
        shots.push_back(plain);
        const Theme theme = idle.state.theme();
        const QRectF stage = idle.editor->stageFrame();
        // The stage's border is the hairline at rest.
        const QColor restBorder = themetest::pixel(plain, stage.center().x(), stage.top() + 0.5);

        // A palette tile (fan) held over the bar between the second and third items.
        Scene dragging(appearance);
        const QRectF row = dragging.editor->rowFrame();
        dragging.editor->trackDrag(QPointF(row.left() + 70, row.center().y()), M::fan, EditorDrag::Source::palette);
        ASSERT_TRUE(dragging.editor->dropIndex().has_value());
        const QImage held = dragging.shot();
        shots.push_back(held);
        // The border turns to the accent, two points wide.
        EXPECT_TRUE(themetest::near(themetest::pixel(held, stage.center().x(), stage.top() + 1.5), theme.accent, 40))
            << themetest::pixel(held, stage.center().x(), stage.top() + 1.5).name().toStdString();
        EXPECT_FALSE(themetest::near(restBorder, theme.accent, 40));
        // The faded fan tile differs from its idle look.
        const QRect fanTile(dragging.editor->paletteTile(M::fan)->mapTo(dragging.editor.get(), QPoint(0, 0)),
                            dragging.editor->paletteTile(M::fan)->size());
        EXPECT_NE(held.copy(fanTile), plain.copy(fanTile));

        // A bar item dragged 40 points below the stage: the remove warning under the ghost.
        Scene removing(appearance);
        const QRectF removeStage = removing.editor->stageFrame();
        const QPointF below(removeStage.center().x(), removeStage.bottom() + 60);
        removing.editor->trackDrag(below, removing.state.visibleModules()[1], EditorDrag::Source::bar);
        ASSERT_FALSE(removing.editor->dropIndex().has_value());
        const QImage lifted = removing.shot();
        shots.push_back(lifted);
        bool red = false;
        for (int dx = -60; dx <= 60 && !red; ++dx) {
            for (int dy = 10; dy <= 30 && !red; ++dy) {
                red = themetest::near(themetest::pixel(lifted, below.x() + dx, below.y() + dy), theme.bad, 30);
            }
        }
        EXPECT_TRUE(red) << "no remove warning under the ghost";

        // The clock selected: its options card with the seven layouts.
        Scene clock(appearance);
        clock.editor->select(M::clk);
        QCoreApplication::processEvents();
        ASSERT_NE(clock.editor->optionsCard(), nullptr);
        const QImage options = clock.shot();
        shots.push_back(options);
        const QRect card(clock.editor->optionsCard()->mapTo(clock.editor.get(), QPoint(0, 0)),
                         clock.editor->optionsCard()->size());
        EXPECT_GT(card.height(), 150);
        EXPECT_TRUE(QRect(QPoint(0, 0), editorSize).contains(card)) << "the card is cut off";
    }

    const int gap = 16;
    QImage sheet(QSize(gap + static_cast<int>(shots.size() / 2) * (editorSize.width() + gap), 2 * (editorSize.height() + gap) + gap),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x80, 0x84, 0x8c));
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const int column = static_cast<int>(i % 4);
        const int line = static_cast<int>(i / 4);
        painter.drawImage(QPoint(gap + column * (editorSize.width() + gap), gap + line * (editorSize.height() + gap)),
                          shots[i]);
    }
    painter.end();
    EXPECT_TRUE(sheet.save(QDir(sheetFolder()).filePath(QStringLiteral("editor.png"))));
}
