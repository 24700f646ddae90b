/*
 * Paints the chip that follows the pointer during a drag in the menu bar editor, with a warning
 * capsule below it when the item would be removed. layout derives the geometry from the editor's
 * current drag, and both ghostArea and drawGhost start from it, so the reported area and the
 * painting agree. paintGhost renders through drawGhost into a pixmap and reuses it while its key
 * is unchanged, so a move by whole device pixels only places the picture again. The geometry is in
 * the editor's coordinates, not the widget's.
 */
#include "editor/DragGhost.h"

#include "editor/EditorSymbols.h"
#include "editor/EditorTexts.h"
#include "editor/MenuBarEditor.h"
#include "editor/StagePainting.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kestrevane {

DragGhost::DragGhost(MenuBarEditor& editor) : QWidget(&editor), editor_(editor) {
    // The ghost lies under the pointer, so mouse events have to pass through it to the widgets
    // below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAccessibleName(QString());
}

void DragGhost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The widget is a child of the editor, so shifting by its own position makes the painter
    // accept editor coordinates.
    painter.translate(-QPointF(pos()));
    paintGhost(painter);
}

DragGhost::Layout DragGhost::layout() const {
    const std::optional<EditorDrag> drag = editor_.currentDrag();
    Layout layout;
    // Without a drag the chip stays an empty rectangle, which ghostArea turns into an empty area.
    if (!drag) {
        return layout;
    }
    const ViewEnvironment& env = editor_.environment();
    layout.outside = !editor_.dropIndex().has_value();
    // Only an item that came from the bar can be removed from it; one from another source is drawn
    // as outside, without the warning.
    layout.removing = layout.outside && drag->source == EditorDrag::Source::bar;
    const QSizeF chip = chipSize(stage::widthOf(editor_.itemWidths(), drag->id));
    const QFontMetricsF metrics(env.fonts.label(10.5, QFont::DemiBold));
    const QString warning = QString::fromUtf8(editortexts::ghostReleaseToRemove);
    // The width is 14 of side padding, 11 for the symbol, a gap of 4 and the text. drawGhost
    // places its parts with the same 7, 11 and 4, so these numbers have to change together.
    layout.label = QSizeF(layout.removing ? 14 + 11 + 4 + metrics.horizontalAdvance(warning) : 0,
                          layout.removing ? metrics.height() + 4 : 0);
    const double totalHeight = chip.height() + (layout.removing ? 4 + layout.label.height() : 0);
    const QPointF centre = drag->location;
    // Chip, gap and label are centred on the drag's location as one block: a chip 24 high with a
    // label 16 high makes 44, so the chip starts 22 above that point.
    layout.chip = QRectF(centre.x() - chip.width() / 2, centre.y() - totalHeight / 2, chip.width(), chip.height());
    return layout;
}

QRect DragGhost::ghostArea() const {
    const Layout l = layout();
    if (l.chip.isEmpty()) {
        return {};
    }
    // The chip grown by its 1.05 scale, its shadow (5 around, 5 down) and the warning's capsule.
    const double grow = l.chip.width() * 0.025 + 6;
    // Scaling about the centre adds 2.5 percent of the width on each side: a chip 80 wide grows by
    // 2, which makes the margin 8.
    QRectF area = l.chip.adjusted(-grow, -grow, grow, grow + 5);
    if (l.removing) {
        const QRectF capsule(l.chip.center().x() - l.label.width() / 2, l.chip.bottom() + 4, l.label.width(),
                             l.label.height());
        area |= capsule.adjusted(-2, -2, 2, 2);
    }
    return area.toAlignedRect();
}

void DragGhost::invalidate() {
    // Dropping the picture forces a new rendering for changes its key does not cover, such as what
    // the chip shows from the store.
    picture_ = QPixmap();
    if (isVisible()) {
        update();
    }
}

void DragGhost::paintGhost(QPainter& painter) const {
    const std::optional<EditorDrag> drag = editor_.currentDrag();
    const QRect area = ghostArea();
    if (!drag || area.isEmpty()) {
        return;
    }
    const ViewEnvironment& env = editor_.environment();
    const Layout l = layout();
    const QTransform device = painter.deviceTransform();
    const double deviceRatio = targetPixelRatio(painter);
    const QPointF anchor = device.map(drag->location);
    // The anchor is split into a whole pixel and a fraction: 100.3 gives 100 and 0.3. The fraction
    // belongs to the key because it changes the antialiased edges; the whole pixel only moves the
    // picture.
    const QPoint anchorPixel(static_cast<int>(std::floor(anchor.x())), static_cast<int>(std::floor(anchor.y())));
    const PictureKey key{drag->id,
                         l.outside,
                         l.removing,
                         stage::widthOf(editor_.itemWidths(), drag->id),
                         deviceRatio,
                         anchor - QPointF(anchorPixel),
                         env.isDark(),
                         env.theme.accent.rgba(),
                         env.theme.bad.rgba()};
    if (picture_.isNull() || key != pictureKey_) {
        // The ghost's area in device pixels, a pixel wider on each side for its antialiased edges.
        const QRect pixels = device.mapRect(QRectF(area)).toAlignedRect().adjusted(-1, -1, 1, 1);
        QPixmap picture(pixels.size());
        // Painting on the pixmap multiplies coordinates by this ratio, which the scale of 1 /
        // deviceRatio below cancels.
        picture.setDevicePixelRatio(deviceRatio);
        picture.fill(Qt::transparent);
        QPainter into(&picture);
        // The editor's coordinates land where they would on the device, shifted to the picture.
        into.setWorldTransform(device * QTransform::fromTranslate(-pixels.left(), -pixels.top()) *
                               QTransform::fromScale(1 / deviceRatio, 1 / deviceRatio));
        drawGhost(into);
        // Painting has to end before the pixmap is moved into the cache.
        into.end();
        picture_ = std::move(picture);
        pictureKey_ = key;
        // Stored relative to the anchor's pixel, so it stays valid when the same picture is drawn
        // elsewhere.
        pictureOffset_ = pixels.topLeft() - anchorPixel;
    }
    // Placed pixel for pixel: the world transform undone, the picture's top-left device pixel mapped
    // back through the painter's own device transform.
    painter.save();
    painter.resetTransform();
    const QPointF at = painter.deviceTransform().inverted().map(QPointF(anchorPixel + pictureOffset_));
    painter.drawPixmap(at, picture_);
    painter.restore();
}

void DragGhost::drawGhost(QPainter& painter) const {
    const std::optional<EditorDrag> drag = editor_.currentDrag();
    if (!drag) {
        return;
    }
    const ViewEnvironment& env = editor_.environment();
    const bool dark = env.isDark();
    const Layout l = layout();
    const bool outside = l.outside;
    const bool removing = l.removing;
    const QRectF chipRect = l.chip;
    const QSizeF label = l.label;
    const QPointF centre = drag->location;
    const QFont font = env.fonts.label(10.5, QFont::DemiBold);
    const QString warning = QString::fromUtf8(editortexts::ghostReleaseToRemove);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = outside ? 1.05 : 1;
    // Moving the centre to the origin before scaling and back afterwards makes the chip grow in
    // place.
    painter.translate(chipRect.center());
    painter.scale(scale, scale);
    painter.translate(-chipRect.center());
    // Shadow: black at 0.35, radius 10, 5 down.
    QPainterPath shape;
    shape.addRoundedRect(chipRect, 7, 7);
    // Five translucent shapes, grown by 1 to 5 on each side, stand in for a blur: they overlap
    // most in the middle and thin out towards the edge.
    for (int i = 0; i < 5; ++i) {
        QPainterPath blur;
        const double grow = 2.0 * (i + 1);
        blur.addRoundedRect(chipRect.translated(0, 5).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2), 7 + grow / 2,
                            7 + grow / 2);
        painter.fillPath(blur, QColor::fromRgbF(0, 0, 0, 0.35f / 6));
    }
    paintChip(painter, chipRect, drag->id, editor_.store(), editor_.state(), dark);
    painter.setPen(QPen(removing ? env.theme.bad : env.theme.accent, 1.5));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen's width of 1.5, so the stroke stays inside the chip; the radius drops
    // from 7 to 6.25 to match.
    painter.drawRoundedRect(chipRect.adjusted(0.75, 0.75, -0.75, -0.75), 6.25, 6.25);
    painter.restore();

    if (removing) {
        // The same rectangle as in ghostArea. It is painted after the restore, so the chip's scale
        // does not apply to it.
        const QRectF capsule(centre.x() - label.width() / 2, chipRect.bottom() + 4, label.width(), label.height());
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = env.theme.panel;
        fill.setAlphaF(fill.alphaF() * 0.9f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        paintEditorSymbol(painter, QRectF(capsule.left() + 7, capsule.top(), 11, capsule.height()),
                          EditorSymbol::minusCircleFill, 10.5, env.theme.bad);
        painter.setFont(font);
        painter.setPen(env.theme.bad);
        painter.drawText(QRectF(capsule.left() + 7 + 11 + 4, capsule.top(), capsule.width(), capsule.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, warning);
        painter.restore();
    }
}

} // namespace kestrevane
