#pragma once
// A module's tile in the editor's palette: its live chip, name, description and a button that adds
// it to the end of the bar ("Add") or takes it out ("Added"). A click on a tile whose module is in
// the bar opens its options; a press that moves 3 points drags the module toward the bar.
#include "core/ModuleID.h"

#include <QAbstractButton>
#include <QPointF>
#include <QWidget>

namespace kestrevane {

class MenuBarEditor;

// The tile's "Add" / "Added" capsule.
class TileButton : public QAbstractButton {
    Q_OBJECT
public:
    TileButton(MenuBarEditor& editor, ModuleID module, QWidget* parent);
    void refresh();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MenuBarEditor& editor_;
    ModuleID module_;
};

class PaletteTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileHeight = 98;

    PaletteTile(MenuBarEditor& editor, ModuleID module, QWidget* parent = nullptr);

    ModuleID module() const { return module_; }
    TileButton* button() const { return button_; }
    // Follows the bar: button, tooltip, fill and fading.
    void refresh();
    // Paints the live chip again (a new reading).
    void refreshChip();

    QSize sizeHint() const override { return QSize(186, tileHeight); }
    QSize minimumSizeHint() const override { return QSize(120, tileHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MenuBarEditor& editor_;
    ModuleID module_;
    TileButton* button_ = nullptr;
    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressAt_;
};

} // namespace kestrevane
