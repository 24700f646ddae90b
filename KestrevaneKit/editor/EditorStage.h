#pragma once
// The editor's stage: a small imitation of the top bar with the app's mark at the left, the
// visible items against the controls glyph at the right, and a hint below. It draws what the
// editor's geometry says and routes the mouse: hover, click (select), a press that moves 3 points
// or more drags the item, the context menu. Each visible item has a Tab stop laid over it
// (`StageItemStop`), which is the item's button in the accessibility tree.
//
// What never changes while the editor is open (the gradient, the bar, the app's mark and the
// controls glyph) and the border are drawn once per size, appearance, device pixel ratio and drop
// state into a picture; a paint copies the damaged part of it and draws on top only the items, the
// gap and the hint it touches. A change of the drag repaints only what it changed: the items that moved (by any
// fraction of a pixel), the app's item when the row's width changes, the gap, the hint and the
// border (the ghost is its own overlay).
#include "core/ModuleID.h"
#include "editor/StageGeometry.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

class QMenu;

namespace kestrevane {

class MenuBarEditor;
class StageItemStop;

class EditorStage : public QWidget {
    Q_OBJECT
public:
    explicit EditorStage(MenuBarEditor& editor, QWidget* parent = nullptr);

    MenuBarEditor& editor() const { return editor_; }
    // The frame of a visible item (not the one being dragged) in the stage's coordinates.
    std::optional<QRectF> itemRect(ModuleID module) const;
    std::optional<ModuleID> itemAt(const QPointF& point) const;
    // The Tab stop laid over a visible item; none for a module that is not in the bar.
    StageItemStop* itemStop(ModuleID module) const;
    // The item's context menu: "Change Look…" and "Remove from Menu Bar".
    QMenu* createContextMenu(ModuleID module, QWidget* parent);

    // Drops the drawn items kept between frames (a reading, a look or the theme changed) and
    // repaints the whole stage.
    void invalidateItems();
    // Repaints what a change of the editor's drag (its module, drop slot or hint) changed on the
    // stage: the items that moved, the gap, the hint and the border, nothing else.
    void repaintDragChanges();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPointF toEditor(const QPointF& point) const;
    // Moves the drawn item and gap positions toward the geometry's (a spring of about 0.22 s;
    // at once with reduce motion) and keeps animating while they differ.
    void followTargets();
    void animationTick();
    // What the stage shows that a drag changes, in the stage's coordinates (frames as drawn, to
    // the fraction of a pixel).
    struct Shown {
        QRectF app; // the app's item at the row's left end
        std::map<ModuleID, QRectF> items; // each item's drawn frame
        QRectF gap;
        stage::StageHint hint = stage::StageHint::idle;
        bool dropping = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    Shown shown() const;
    // Where two states of the stage differ.
    QRegion difference(const Shown& before, const Shown& after) const;
    // Repaints where the stage now differs from what it last showed.
    void repaintChanges();
    // Makes a Tab stop for every visible item and takes away those of items gone from the bar (a
    // focused one hands the focus to its neighbour first); lays each over its item as drawn.
    void syncStops();
    void placeStops();
    // The left edge (unscaled row coordinates) at which the item is drawn now.
    double drawnLeft(ModuleID module, const stage::BarSlots& layout) const;
    QRectF hintArea() const;
    // The gradient, the bar, the app's mark and the controls glyph (the caller clips them to the
    // stage's rounded shape).
    void paintFixed(QPainter& painter) const;
    // Where the hint's symbol and text go, kept for the hint and the stage's width (and dropped
    // with the items when the look changes).
    struct HintLayout {
        stage::StageHint hint = stage::StageHint::idle;
        int width = 0;
        QFont font;
        QColor ink;
        QRectF symbol;
        QRectF text;
        QRect reach; // what drawing them may touch
    };
    const HintLayout& hintLayout(stage::StageHint hint);
    // The border: a hairline, or the accent, two points wide, while a drop would land.
    void paintBorder(QPainter& painter, bool dropping) const;
    // The fixed layers and the border drawn once for the stage's size, appearance, the device's
    // pixel ratio and whether a drop would land.
    const QPixmap& fixedPicture(double deviceRatio, bool dropping);
    // The module's item drawn once at the row's scale and kept until invalidated, so a frame of a
    // drag only places pictures.
    const QImage& itemImage(ModuleID module, double width, double scale, double deviceRatio);

    MenuBarEditor& editor_;
    std::optional<ModuleID> pressed_;
    QPointF pressAt_;
    bool dragging_ = false;
    // Drawn positions in unscaled row coordinates, following the geometry's slots.
    std::map<ModuleID, double> drawn_;
    std::optional<double> drawnGap_;
    struct CachedItem {
        QImage image;
        double width = 0;
        double scale = 0;
        double deviceRatio = 0;
    };
    std::map<ModuleID, CachedItem> items_;
    struct FixedKey {
        QSize size;
        double deviceRatio = 0;
        bool dark = false;
        QRgb accent = 0;
        QRgb hair = 0;
        bool dropping = false;
        friend bool operator==(const FixedKey&, const FixedKey&) = default;
    };
    std::optional<HintLayout> hint_;
    FixedKey fixedKey_;
    QPixmap fixed_;
    Shown shown_;
    std::map<ModuleID, StageItemStop*> stops_;
    std::vector<ModuleID> stopOrder_; // the visible items the stops were last made for
    QTimer animation_;
    QElapsedTimer animationClock_;
};

// Installs the accessibility of the stage's items (once per process).
void installEditorStageAccessibility();

} // namespace kestrevane
