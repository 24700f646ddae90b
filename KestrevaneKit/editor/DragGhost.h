#pragma once
// The overlay that draws the dragged item under the pointer: its chip (bordered in the accent, or
// in red and a little larger with "Release to remove" while a bar item is outside the drop zone).
// The editor keeps it over the ghost's own area, so a move repaints only where the ghost was and
// is; it is hidden without a drag and takes no pointer events.
#include <QWidget>

namespace kestrevane {

class MenuBarEditor;

class DragGhost : public QWidget {
    Q_OBJECT
public:
    explicit DragGhost(MenuBarEditor& editor);

    // Draws the ghost for the editor's drag in effect (nothing without one).
    void paintGhost(QPainter& painter) const;
    // The area the ghost covers in the editor's coordinates, its shadow and warning included;
    // empty without a drag.
    QRect ghostArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        QRectF chip;
        QSizeF label;
        bool outside = false;
        bool removing = false;
    };
    Layout layout() const;

    MenuBarEditor& editor_;
};

} // namespace kestrevane
