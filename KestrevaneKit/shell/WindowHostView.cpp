/*
 * Stacks a self-drawn title bar above the caller's content inside a ChromeFrame that fills the
 * widget, and adds a size grip and a focus ring. The look enters through
 * WindowHostView::setEnvironment(), which hands a shadowless copy to the chrome and the full
 * environment to the title bar, the ring and the content. The close callback travels down through
 * the title bar to the first dot. A drag of the title bar lives in press_, from the press until
 * the release or until the system takes the move over.
 */
#include "shell/WindowHostView.h"

#include "shell/WindowTexts.h"
#include "theme/Chrome.h"
#include "theme/FocusRing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace kestrevane {

namespace {

constexpr int kLightSize = 12;
constexpr int kLightGap = 7;
const QColor kShownLights[] = {QColor(0xFE, 0xBC, 0x2E), QColor(0x28, 0xC8, 0x40)};

void paintLight(QPainter& painter, const QRectF& box, const QColor& color, double opacity) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    painter.setBrush(color);
    painter.setPen(QPen(QColor(0, 0, 0, 38), 0.5));
    // Inset by half the 0.5 pen width, so the outline stays inside the box instead of being cut
    // off at its edge.
    painter.drawEllipse(box.adjusted(0.25, 0.25, -0.25, -0.25));
    painter.restore();
}

class LightDot : public QAbstractButton {
public:
    LightDot(const QColor& color, double opacity, QWidget* parent)
        : QAbstractButton(parent), color_(color), opacity_(opacity) {
        setFixedSize(kLightSize, kLightSize);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintLight(painter, QRectF(rect()), color_, opacity_);
    }
    // Only the circle takes clicks: 36 is the square of the 6-pixel radius. The corner (0, 0) lies
    // 6 from the centre on both axes, which gives 72 and misses.
    bool hitButton(const QPoint& pos) const override {
        const QPointF d = QPointF(pos) - QRectF(rect()).center();
        return d.x() * d.x() + d.y() * d.y() <= 36;
    }

private:
    QColor color_;
    double opacity_;
};

// The host's theme without the window shadow: the window is the card itself.
ViewEnvironment cardEnvironment(ViewEnvironment environment) {
    environment.theme.windowShadow = {};
    return environment;
}

}  // namespace

QColor windowTitleColor(const Theme& theme) {
    QColor color = theme.sub;
    // Raises the alpha by about 21 %, capped at opaque: 0.62 becomes 0.75.
    color.setAlphaF(std::min(1.0, color.alphaF() * 1.2096774193548387));
    return color;
}

TrafficLights::TrafficLights(std::function<void()> onClose, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kLightGap);
    auto* close = new LightDot(QColor(0xFF, 0x5F, 0x57), 1.0, this);
    close->setAccessibleName(windowtexts::closeWindow());
    close->setToolTip(windowtexts::closeWindowHelp());
    close->setCursor(Qt::ArrowCursor);
    connect(close, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose) {
            onClose();
        }
    });
    row->addWidget(close);
    // The other two only show: painted here, not controls, so a screen reader meets no unnamed button.
    // (A layout puts no spacing beside a spacer: the gaps are part of it.)
    row->addSpacing(2 * (kLightGap + kLightSize));
    close_ = close;
}

void TrafficLights::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double top = close_->geometry().top();
    // The right() of an integer rectangle is one less than left plus width, hence the + 1. With
    // the close dot at x = 0 the other two start at 19 and 38, inside the space the layout
    // reserved.
    double left = close_->geometry().right() + 1 + kLightGap;
    for (const QColor& color : kShownLights) {
        paintLight(painter, QRectF(left, top, kLightSize, kLightSize), color, 0.9);
        left += kLightSize + kLightGap;
    }
}

WindowTitleBar::WindowTitleBar(const QString& title, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), title_(title), lights_(new TrafficLights(std::move(onClose), this)) {
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->addWidget(lights_, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

void WindowTitleBar::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    update();
}

void WindowTitleBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(environment_.fonts.label(12.5, QFont::DemiBold));
    painter.setPen(windowTitleColor(environment_.theme));
    // Centred in the whole bar, not in the room left beside the dots.
    painter.drawText(QRectF(rect()), Qt::AlignCenter, title_);
    painter.fillRect(QRectF(0, height - 1, width(), 1), environment_.theme.hair);
}

void WindowTitleBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    press_ = Press{window()->pos(), event->globalPosition().toPoint()};
}

void WindowTitleBar::mouseMoveEvent(QMouseEvent* event) {
    if (!press_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    const QPoint pointer = event->globalPosition().toPoint();
    // The drag distance is tested only until the manual move begins; after that, even a pointer
    // back near its starting point keeps moving the window.
    if (!press_->manual) {
        if ((pointer - press_->pointer).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        QWindow* handle = window()->windowHandle();
        if (handle != nullptr && handle->startSystemMove()) {
            // From here the window system moves the window and the release may never reach this
            // widget, so the press is forgotten now.
            press_.reset();
            return;
        }
        // No window manager took the move: follow the pointer ourselves.
        press_->manual = true;
    }
    // Computed from the press each time, so no error builds up: a window at (100, 100), pressed at
    // (150, 110) with the pointer now at (170, 115), goes to (120, 105).
    window()->move(press_->origin + pointer - press_->pointer);
}

void WindowTitleBar::mouseReleaseEvent(QMouseEvent*) { press_.reset(); }

WindowHostView::WindowHostView(const ViewEnvironment& environment, const QString& title, QSize size,
                               std::function<void()> onClose, QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(size);
    chrome_ = new ChromeFrame(ChromeKind::window, cardEnvironment(environment), false, this);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    titleBar_ = new WindowTitleBar(title, std::move(onClose), inner);
    column->addWidget(titleBar_);
    // Content is optional; without it a stretch takes the remaining height and keeps the title bar
    // at the top.
    if (content_ != nullptr) {
        column->addWidget(content_, 1);
    } else {
        column->addStretch(1);
    }
    chrome_->setContent(inner);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chrome_);
    grip_ = new QSizeGrip(this);
    grip_->resize(14, 14);
    focusRing_ = new FocusRing(this, environment);
    // Comes last because it reaches into the chrome, the title bar and the focus ring, which must
    // all exist by then.
    setEnvironment(environment);
}

void WindowHostView::setEnvironment(const ViewEnvironment& environment) {
    chrome_->setEnvironment(cardEnvironment(environment));
    titleBar_->setEnvironment(environment);
    focusRing_->setEnvironment(environment);
    if (content_ != nullptr) {
        propagateEnvironment(content_, environment);
    }
}

void WindowHostView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The grip belongs to no layout, so each resize puts it back into the bottom right corner by
    // hand; raising it keeps it above the chrome, which covers the whole widget.
    grip_->move(width() - grip_->width(), height() - grip_->height());
    grip_->raise();
}

}  // namespace kestrevane
