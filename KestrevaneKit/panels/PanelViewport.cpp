#include "panels/PanelViewport.h"

#include "panels/PanelResizeHandle.h"
#include "panels/PanelSizing.h"
#include "panels/PanelTexts.h"
#include "theme/FocusRing.h"
#include "theme/TranslucentFill.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

QPushButton* controlButton(const char* text, const ViewEnvironment& environment, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // A Tab stop, not taken by a click; the panel's ring shows it focused.
    button->setFocusPolicy(Qt::TabFocus);
    button->setProperty("focusRingRadius", 4);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(10);
    button->setFont(font);
    // The style's own focus frame gives way to the panel's ring.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: 0; "
                                         "outline: none; }")
                              .arg(environment.theme.sub.name(QColor::HexArgb)));
    return button;
}

} // namespace

PanelViewport::PanelViewport(QWidget* content, const ViewEnvironment& environment, bool showsControls,
                             ViewportCallbacks callbacks, QWidget* parent)
    : QWidget(parent), environment_(environment), callbacks_(std::move(callbacks)), content_(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setAutoFillBackground(false);
    QColor thumb = environment_.theme.sub;
    thumb.setAlphaF(0.45f);
    // The sheet is the scroll bar's own: set on the scroll area, it would put every view of the
    // content under the style-sheet style, re-polished whenever the content is placed or built.
    // The scroll area itself paints nothing (no frame, no background filled).
    scroll_->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { width: 7px; background: transparent; margin: 2px 1px 2px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(thumb.name(QColor::HexArgb)));
    scroll_->setWidget(content_);
    content_->setAutoFillBackground(false);
    scroll_->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);
    // Content that grows or shrinks after the panel opened (a list arriving late) is refitted too.
    content_->installEventFilter(this);
    column->addWidget(scroll_, 1);

    if (showsControls) {
        auto* row = new QWidget(this);
        row->setFixedHeight(static_cast<int>(panelControlRowHeight));
        auto* controls = new QHBoxLayout(row);
        controls->setContentsMargins(16, 0, 16, 0);
        reset_ = controlButton(paneltexts::resetSize, environment_, row);
        close_ = controlButton(paneltexts::close, environment_, row);
        handle_ = new PanelResizeHandle(environment_, row);
        controls->addWidget(reset_);
        controls->addStretch(1);
        controls->addWidget(close_);
        controls->addWidget(handle_);
        column->addWidget(row);
        connect(reset_, &QPushButton::clicked, this, [this] { callbacks_.onResetSize(); });
        connect(close_, &QPushButton::clicked, this, [this] { callbacks_.onClose(); });
        handle_->onBegan = [this] { callbacks_.onResizeBegan(); };
        handle_->onResized = [this](QSizeF size) { callbacks_.onResized(size); };
        handle_->onEnded = [this] { callbacks_.onResizeEnded(); };
    }
    focusRing_ = new FocusRing(this, environment_);
}

void PanelViewport::focusContent(const QString& title) {
    if (content_->accessibleName() != title) {
        content_->setAccessibleName(title);
    }
    content_->setFocus(Qt::OtherFocusReason);
}

bool PanelViewport::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == scroll_ || watched == scroll_->viewport()) && event->type() == QEvent::Resize) {
        fitContent();
    } else if (watched == content_ && event->type() == QEvent::LayoutRequest) {
        // Let the layout take its new shape first, then fit the content to it.
        const bool handled = QWidget::eventFilter(watched, event);
        QMetaObject::invokeMethod(this, [this] { fitContent(); }, Qt::QueuedConnection);
        return handled;
    }
    return QWidget::eventFilter(watched, event);
}

int PanelViewport::contentHeight(int width) const {
    return content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
}

void PanelViewport::fitContent() {
    // The content fills the width and takes its height at that width; only content taller than
    // the area scrolls, and only then does the scroll bar take its share of the width.
    const bool fits = contentHeight(scroll_->width()) <= scroll_->height();
    const auto policy = fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn;
    if (scroll_->verticalScrollBarPolicy() != policy) {
        scroll_->setVerticalScrollBarPolicy(policy);
    }
    const int width = fits ? scroll_->width() : scroll_->viewport()->width();
    content_->resize(width, std::max(contentHeight(width), scroll_->viewport()->height()));
}

void PanelViewport::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Most repaints are a figure or a bar inside: away from the rounded corners the background is
    // a plain fill of the repainted area, not the whole rounded shape rasterized again.
    const int corner = static_cast<int>(std::ceil(panelCornerRadius));
    const QRegion inner = QRegion(rect().adjusted(corner, 0, -corner, 0)) + QRegion(rect().adjusted(0, corner, 0, -corner));
    if ((event->region() - inner).isEmpty()) {
        for (const QRect& area : event->region()) {
            painter.fillRect(area, environment_.theme.panel);
        }
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, rect(), panelCornerRadius, environment_.theme.panel);
}

} // namespace kestrevane
