#pragma once
// The overlay that draws the dragged item under the pointer: its chip (bordered in the accent, or
// in red and a little larger with "Release to remove" while a bar item is outside the drop zone).
// The editor keeps it over the ghost's own area, so a move repaints only where the ghost was and
// is; it is hidden without a drag and takes no pointer events. The ghost with its shadow is drawn
// once into a picture when the drag starts (again only when its look changes: the warning, a
// reading, the appearance, the device pixel ratio), and a move only places that picture.
#include "core/ModuleID.h"

#include <QPixmap>
#include <QPointF>
#include <QRgb>
#include <QWidget>

namespace kestrevane {

class MenuBarEditor;

class DragGhost : public QWidget {
    Q_OBJECT
public:
    explicit DragGhost(MenuBarEditor& editor);

    // Draws the ghost for the editor's drag in effect (nothing without one), from its picture.
    void paintGhost(QPainter& painter) const;
    // Drops the picture (a reading, the look or the appearance changed) and repaints.
    void invalidate();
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
    // Draws the ghost itself, shadow, chip, border and warning, in the editor's coordinates.
    void drawGhost(QPainter& painter) const;

    MenuBarEditor& editor_;
    // What the picture shows; the fraction is where the drag's point falls within a device pixel,
    // so the picture's antialiased edges are those of the ghost drawn in place.
    struct PictureKey {
        ModuleID module = ModuleID::cpu;
        bool outside = false;
        bool removing = false;
        double width = 0;
        double deviceRatio = 0;
        QPointF fraction;
        bool dark = false;
        QRgb accent = 0;
        QRgb bad = 0;
        friend bool operator==(const PictureKey&, const PictureKey&) = default;
    };
    mutable PictureKey pictureKey_;
    mutable QPixmap picture_;
    // The picture's top-left device pixel from the device pixel holding the drag's point.
    mutable QPoint pictureOffset_;
};

} // namespace kestrevane
