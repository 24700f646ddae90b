/*
 * Paints a menu entry by hand on top of QAbstractButton, which supplies clicks and keyboard
 * activation. Enter and leave events flip one hover flag and ask for a repaint; painting reads the
 * flag to choose fill and ink. The size hint and the painting use the same font, padding and gap,
 * so the width asked for is the width the drawing needs.
 */
#include "panels/MenuRow.h"

#include "core/Luminance.h"
#include "theme/TextDrawing.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kestrevane {

namespace {
constexpr double padH = 12;
constexpr double padV = 5;
constexpr double radius = 6;
constexpr double hintGap = 8;
} // namespace

MenuRow::MenuRow(const QString& title, std::optional<QString> shortcut, const ViewEnvironment& environment,
                 QWidget* parent)
    : QAbstractButton(parent), shortcut_(std::move(shortcut)), environment_(environment) {
    setText(title);
    setAttribute(Qt::WA_Hover);
    // A Tab stop (not taken by a click) with the panel's ring around its rounded shape.
    setFocusPolicy(Qt::TabFocus);
    setProperty("focusRingRadius", radius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Both texts are painted by hand, so the shortcut is put into the accessible name for
    // assistive tools to announce it.
    setAccessibleName(shortcut_ ? title + QLatin1Char(' ') + *shortcut_ : title);
}

QFont MenuRow::rowFont() const { return environment_.fonts.label(13); }

QColor MenuRow::titleColor() const { return hovering_ ? inkForFill(environment_.theme.accent) : environment_.theme.text; }

QSize MenuRow::sizeHint() const {
    const QFontMetricsF metrics(rowFont());
    // A title 80 wide with a shortcut 20 wide asks for 24 + 80 + 8 + 20 = 132.
    double width = 2 * padH + metrics.horizontalAdvance(text());
    if (shortcut_) {
        width += hintGap + metrics.horizontalAdvance(*shortcut_);
    }
    return {ceilInt(width), ceilInt(2 * padV + metrics.height())};
}

// Zero width lets a layout squeeze the row below its hint; the title is then elided.
QSize MenuRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

void MenuRow::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MenuRow::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MenuRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = environment_.theme;
    if (hovering_) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(fill, theme.accent);
    }
    const QFont font = rowFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    const QRectF inner = QRectF(rect()).adjusted(padH, padV, -padH, -padV);
    double titleRight = inner.right();
    if (shortcut_) {
        const double hintWidth = metrics.horizontalAdvance(*shortcut_);
        QColor hint = hovering_ ? inkForFill(theme.accent) : theme.sub;
        if (hovering_) {
            hint.setAlphaF(0.8F);
        }
        painter.setPen(hint);
        painter.drawText(QRectF(inner.right() - hintWidth, inner.top(), hintWidth, inner.height()),
                         Qt::AlignRight | Qt::AlignVCenter, *shortcut_);
        // The shortcut keeps its full width and the title gets the rest. In a row 132 wide with a
        // shortcut of 20, the title ends at 120 - 28 = 92, leaving 80.
        titleRight -= hintWidth + hintGap;
    }
    painter.setPen(titleColor());
    // In a very narrow row the shortcut can use up all the space; the clamp keeps the title's
    // width from going negative.
    const QRectF titleRect(inner.left(), inner.top(), std::max(0.0, titleRight - inner.left()), inner.height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, titleRect.width()));
}

} // namespace kestrevane
