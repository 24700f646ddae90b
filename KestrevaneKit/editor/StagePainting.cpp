/*
 * Holds the drawing helpers the editor's views share. A chip is built in layers: the gradient, the
 * translucent bar colour that lets it show through, and the module's item on top. The other
 * helpers draw a framed cell, find the target's pixel ratio and recolour a widget's text.
 */
#include "editor/StagePainting.h"

#include "strip/MenuBarItemPreview.h"
#include "strip/StripMetrics.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QWidget>

namespace kestrevane {

QLinearGradient stageGradient(const QRectF& rect, bool dark) {
    // The ends are tied to `rect`, so even a small chip shows the whole blend.
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    if (dark) {
        gradient.setColorAt(0, QColor::fromRgbF(0.13f, 0.2f, 0.4f));
        gradient.setColorAt(1, QColor::fromRgbF(0.3f, 0.18f, 0.42f));
    } else {
        gradient.setColorAt(0, QColor::fromRgbF(0.46f, 0.62f, 0.93f));
        gradient.setColorAt(1, QColor::fromRgbF(0.78f, 0.58f, 0.9f));
    }
    return gradient;
}

QColor stageBarColor(bool dark) { return dark ? QColor::fromRgbF(0, 0, 0, 0.42f) : QColor::fromRgbF(1, 1, 1, 0.62f); }

QSizeF chipSize(double itemWidth) { return QSizeF(itemWidth + 8, stripmetrics::height + 4); }

void paintChip(QPainter& painter, const QRectF& rect, ModuleID module, const MetricStore& store,
               const AppState& state, bool dark, double gradientOpacity) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, 7, 7);
    painter.save();
    // Multiplies the caller's opacity instead of replacing it, and the inner save and restore
    // confine the fade to the gradient.
    painter.setOpacity(painter.opacity() * gradientOpacity);
    painter.fillPath(shape, stageGradient(rect, dark));
    painter.restore();
    painter.fillPath(shape, stageBarColor(dark));
    MenuBarItemPreview::paint(painter, rect, module, store, state, std::nullopt, std::nullopt, true);
    painter.restore();
}

void paintCell(QPainter& painter, const QRectF& bounds, double radius, const QColor& fill, const QPen& border) {
    // A stroke is centred on its path, so half its width is taken off: a border of 2 runs along a
    // path 1 inside and ends exactly at `bounds`.
    const double inset = border.widthF() / 2;
    QPainterPath shape;
    shape.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.fillPath(shape, fill);
    painter.strokePath(shape, border);
}

double targetPixelRatio(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    if (engine != nullptr && engine->paintDevice() != nullptr) {
        return engine->paintDevice()->devicePixelRatioF();
    }
    // A painter that is not active has no device, and the ratio is then 1.
    return painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
}

void setInk(QWidget* widget, const QColor& color) {
    // Starts from the widget's own palette to keep its other roles. Labels and buttons read
    // different text roles, hence the three below, each set for the disabled state as well.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace kestrevane
