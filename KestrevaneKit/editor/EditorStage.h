#pragma once
// The editor's stage: a small imitation of the top bar with the app's mark at the left, the
// visible items against the controls glyph at the right, and a hint below. It draws what the
// editor's geometry says and routes the mouse: hover, click (select), a press that moves 3 points
// or more drags the item, the context menu. Its items are buttons in the accessibility tree.
#include "core/ModuleID.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <map>
#include <optional>

class QMenu;

namespace kestrevane {

class MenuBarEditor;

class EditorStage : public QWidget {
    Q_OBJECT
public:
    explicit EditorStage(MenuBarEditor& editor, QWidget* parent = nullptr);

    MenuBarEditor& editor() const { return editor_; }
    // The frame of a visible item (not the one being dragged) in the stage's coordinates.
    std::optional<QRectF> itemRect(ModuleID module) const;
    std::optional<ModuleID> itemAt(const QPointF& point) const;
    // The item's context menu: "Change Look…" and "Remove from Menu Bar".
    QMenu* createContextMenu(ModuleID module, QWidget* parent);

    // Drops the drawn items kept between frames (a reading, a look or the theme changed).
    void invalidateItems();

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
    QTimer animation_;
    QElapsedTimer animationClock_;
};

// Installs the accessibility of the stage's items (once per process).
void installEditorStageAccessibility();

} // namespace kestrevane
