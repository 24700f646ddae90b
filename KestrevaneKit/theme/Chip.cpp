/*
 * Sizes itself to its text and paints it centred in a filled capsule. sizeHint and paintEvent both
 * go through font(), so the measured text is the drawn text.
 */
#include "theme/Chip.h"

#include "theme/TextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kestrevane {

Chip::Chip(const QString& text, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), text_(text), environment_(environment) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void Chip::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    // The new environment may bring other fonts, so the layout must ask for sizeHint again as well
    // as repaint.
    updateGeometry();
    update();
}

QFont Chip::font() const { return withLetterSpacing(environment_.fonts.figure(10, QFont::DemiBold), 0.4); }

QSize Chip::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Adds 8 pixels on each side and 3 above and below, rounded up so the text is not cut.
    return QSize(ceilInt(metrics.horizontalAdvance(text_) + 16), ceilInt(metrics.height() + 6));
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.fillPath(capsule, environment_.theme.tile);
    painter.setFont(font());
    painter.setPen(environment_.theme.sub);
    painter.drawText(r, Qt::AlignCenter, text_);
}

} // namespace kestrevane
