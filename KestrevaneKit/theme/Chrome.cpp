/*
 * Draws a rounded card with shadow, fill and hairline border, either in one go through
 * paintChromeCard or as the ChromeFrame widget. ChromeFrame stacks three layers: a cached image
 * with shadow and fill, the content widget clipped to the card, and a ChromeBorder overlay on top.
 * The setters and resizes all run relayout, which places content and border on the card, the
 * widget's area less the shadow margins. Setters that alter the look also drop the cached image,
 * and paintEvent rebuilds it.
 */
#include "theme/Chrome.h"

#include "core/ColorHex.h"
#include "theme/ShadowPainter.h"
#include "theme/TranslucentFill.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <cmath>

namespace kestrevane {

namespace {

QPainterPath cardPath(const QRectF& card, double radius) {
    QPainterPath path;
    path.addRoundedRect(card, radius, radius);
    return path;
}

// Draws the hairline border above the content, letting the mouse through.
class ChromeBorder : public QWidget {
public:
    ChromeBorder(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    // The mask depends on the radius, so a new look has to refit it even when the size stays the
    // same.
    void setLook(const QColor& color, double radius) {
        color_ = color;
        radius_ = radius;
        fitMask();
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override { fitMask(); }

    // The overlay owns only the ring the border is drawn in (the edges and the corners' squares):
    // a repaint of the content inside the card passes under it without repainting the border.
    void fitMask() {
        const QRect all = rect();
        // The extra pixel leaves room for the antialiased curve: a radius of 13 gives squares of
        // 14.
        const int corner = static_cast<int>(std::ceil(radius_)) + 1;
        QRegion ring = QRegion(all) - QRegion(all.adjusted(2, 2, -2, -2));
        // QRect's right() and bottom() name the last pixel inside, hence the + 1: in a width of
        // 100 a 14-pixel corner starts at 86 and ends at 99.
        for (const QPoint& at : {all.topLeft(), QPoint(all.right() - corner + 1, all.top()),
                                 QPoint(all.left(), all.bottom() - corner + 1),
                                 QPoint(all.right() - corner + 1, all.bottom() - corner + 1)}) {
            ring += QRect(at, QSize(corner, corner));
        }
        setMask(ring);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        strokeRoundedRectInside(painter, rect(), radius_, color_);
    }

private:
    QColor color_;
    double radius_ = 0;
};

} // namespace

double chromeRadius(ChromeKind kind, const Theme& theme) { return kind == ChromeKind::panel ? theme.radius : 13.0; }

QColor chromeBackground(const Theme& theme) {
    return colorFromHex(theme.appearance == Appearance::light ? u"#f2f2f5" : u"#1c1c21");
}

// showShadow matters only for a panel; a window keeps its shadow either way.
ShadowLayers chromeShadow(ChromeKind kind, const Theme& theme, bool showShadow) {
    if (kind == ChromeKind::window) {
        return theme.windowShadow;
    }
    return showShadow ? theme.panelShadow : ShadowLayers{};
}

void paintChromeCard(QPainter& painter, const QRectF& card, ChromeKind kind, const Theme& theme, bool showShadow) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = chromeRadius(kind, theme);
    const QPainterPath path = cardPath(card, radius);
    // The shadow goes first so that the card's fill covers the part of it that falls inside.
    paintShadowLayers(painter, path, chromeShadow(kind, theme, showShadow));
    painter.fillPath(path, chromeBackground(theme));
    painter.setPen(QPen(theme.pbrd, 1));
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide straddles its path, so the half-pixel inset keeps the whole stroke inside the
    // card, and the radius shrinks by the same half to stay concentric.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.restore();
}

ChromeFrame::ChromeFrame(ChromeKind kind, const ViewEnvironment& environment, bool showShadow, QWidget* parent)
    : QWidget(parent), kind_(kind), environment_(environment), showShadow_(showShadow),
      border_(new ChromeBorder(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // border_ must exist by now, since relayout uses it without a check.
    relayout();
}

void ChromeFrame::setContent(QWidget* content) {
    if (content_) {
        // The frame owns its content and disposes of the old one here. Deletion waits for the
        // event loop, so content can be replaced from within one of its own event handlers.
        content_->deleteLater();
    }
    content_ = content;
    if (content_) {
        content_->setParent(this);
        // setParent hides a widget, so it has to be shown again.
        content_->show();
    }
    // The newly parented content lands on top of its siblings and would cover the border.
    border_->raise();
    relayout();
}

void ChromeFrame::setShowShadow(bool showShadow) {
    showShadow_ = showShadow;
    // paintEvent compares only size and scale, so it would keep the old shadow. A null image has
    // size 0 x 0 and forces a redraw.
    background_ = QImage();
    relayout();
    update();
}

void ChromeFrame::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    background_ = QImage();
    relayout();
    update();
}

QMargins ChromeFrame::shadowMargins() const {
    const QMarginsF m = shadowExtent(chromeShadow(kind_, environment_.theme, showShadow_));
    return QMargins(static_cast<int>(m.left()), static_cast<int>(m.top()), static_cast<int>(m.right()),
                    static_cast<int>(m.bottom()));
}

QRect ChromeFrame::cardRect() const { return rect().marginsRemoved(shadowMargins()); }

void ChromeFrame::relayout() {
    const QRect card = cardRect();
    const double radius = chromeRadius(kind_, environment_.theme);
    static_cast<ChromeBorder*>(border_)->setLook(environment_.theme.pbrd, radius);
    // A change of size reaches ChromeBorder's resizeEvent, which refits its mask.
    border_->setGeometry(card);
    border_->raise();
    if (content_) {
        content_->setGeometry(card);
        // Clip the content to the card's rounded corners; the border hides the stepped edge.
        QPainterPath path = cardPath(QRectF(0, 0, card.width(), card.height()), radius);
        // The mask is in the content's own coordinates, so its path starts at 0,0 and not at the
        // card's position.
        content_->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
}

void ChromeFrame::resizeEvent(QResizeEvent*) { relayout(); }

void ChromeFrame::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const qreal scale = devicePixelRatioF();
    const QSize pixels = size() * scale;
    // The cache is kept in device pixels, so a 200 x 100 widget at scale 2 needs a 400 x 200
    // image. A resize or a move to a screen with another scale fails this test and redraws the
    // cache; other repaints reuse it.
    if (background_.size() != pixels || background_.devicePixelRatio() != scale) {
        background_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        background_.setDevicePixelRatio(scale);
        // A new QImage holds uninitialised pixels, and the area around the card must be clear for
        // the shadow to blend.
        background_.fill(Qt::transparent);
        QPainter cache(&background_);
        cache.setRenderHint(QPainter::Antialiasing);
        // The border is drawn by the overlay above the content.
        const QPainterPath path = cardPath(QRectF(cardRect()), chromeRadius(kind_, environment_.theme));
        paintShadowLayers(cache, path, chromeShadow(kind_, environment_.theme, showShadow_));
        cache.fillPath(path, chromeBackground(environment_.theme));
    }
    drawImageInRects(painter, background_, event->region());
}

} // namespace kestrevane
