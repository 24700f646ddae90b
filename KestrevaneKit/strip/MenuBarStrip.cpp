// Placeholder strip: the app item and one fixed-width box per visible module, so that the shell
// and the panels can be hosted and driven before the full strip drawing lands.
#include "strip/MenuBarStrip.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "core/ModuleMeta.h"
#include "strip/StripLayout.h"

#include <QMouseEvent>
#include <QPainter>

namespace kestrevane {

namespace {
constexpr qreal kHeight = 22;
constexpr qreal kAppWidth = 25;
constexpr qreal kItemWidth = 48;
constexpr qreal kPadding = 3;
constexpr qreal kSpacing = 1;
}  // namespace

MenuBarStrip::MenuBarStrip(MetricStore& store, AppState& state, StripLayout* layout,
                           Callbacks callbacks, QWidget* parent)
    : QWidget(parent), store_(store), state_(state), layout_(layout),
      callbacks_(std::move(callbacks)) {
    connect(&state_, &AppState::activeChanged, this, qOverload<>(&QWidget::update));
    relayout();
}

qreal MenuBarStrip::naturalWidth() const { return width_; }

QSize MenuBarStrip::sizeHint() const {
    return QSize(static_cast<int>(std::ceil(width_)), static_cast<int>(kHeight));
}

void MenuBarStrip::relayout() {
    qreal x = kPadding;
    if (layout_ != nullptr) {
        layout_->frames[ModuleID::app] = QRectF(x, 0, kAppWidth, kHeight);
    }
    x += kAppWidth;
    for (const ModuleID module : state_.visibleModules()) {
        x += kSpacing;
        if (layout_ != nullptr) {
            layout_->frames[module] = QRectF(x, 0, kItemWidth, kHeight);
        }
        x += kItemWidth;
    }
    width_ = x + kPadding;
    updateGeometry();
    if (callbacks_.onWidthChange) {
        callbacks_.onWidthChange(width_);
    }
}

void MenuBarStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    if (layout_ == nullptr) {
        return;
    }
    for (const auto& [module, frame] : layout_->frames) {
        const QString text = module == ModuleID::app ? QStringLiteral("K") : meta(module).name;
        painter.drawText(frame, Qt::AlignCenter, text);
    }
}

void MenuBarStrip::mousePressEvent(QMouseEvent* event) {
    if (layout_ == nullptr) {
        return;
    }
    for (const auto& [module, frame] : layout_->frames) {
        if (!frame.contains(event->position())) {
            continue;
        }
        if (module == ModuleID::app) {
            if (callbacks_.onAppTap) {
                callbacks_.onAppTap();
            }
        } else if (callbacks_.onTap) {
            callbacks_.onTap(module);
        }
        return;
    }
}

}  // namespace kestrevane
