/*
 * Keeps one banner widget per current alert in a vertical column and draws the shadows behind
 * them. When the app state's list changes, sync matches cards by id, keeps the widgets that are
 * still wanted, creates or retires the others and calls relayout, which positions the column and
 * reports a changed height to the owner. A banner that resizes itself, or a change of theme, leads
 * to the same relayout. Clicks and hovering go from the banners straight to the notifier.
 */
#include "alerts/NotificationStackView.h"

#include "alerts/NotificationBanner.h"
#include "alerts/Notifier.h"
#include "core/AlertTexts.h"
#include "core/AppState.h"
#include "theme/ShadowPainter.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <QPainterPath>

namespace kestrevane {

NotificationStackView::NotificationStackView(AppState& appState, Notifier* notifier, std::function<void(int)> onHeight,
                                             std::function<Date()> now, QWidget* parent)
    : QWidget(parent), appState_(&appState), notifier_(notifier), onHeight_(std::move(onHeight)),
      now_(std::move(now)) {
    setAccessibleName(QString::fromUtf8(alerttexts::overlayName));
    // Set before the first sync, which hands it to the banners it creates.
    environment_ = environment();
    const auto restyle = [this] {
        const ViewEnvironment next = environment();
        if (next == environment_) {
            return;
        }
        environment_ = next;
        for (auto& [id, banner] : cards_) {
            banner->setEnvironment(environment_);
        }
        // New fonts can change the heights of the cards.
        relayout();
    };
    connect(&appState, &AppState::notificationsChanged, this, &NotificationStackView::sync);
    for (auto signal : {&AppState::appearanceChanged, &AppState::systemAppearanceChanged, &AppState::skinChanged,
                        &AppState::accentChanged, &AppState::increaseContrastChanged}) {
        connect(&appState, signal, this, restyle);
    }
    sync();
}

ViewEnvironment NotificationStackView::environment() const {
    ViewEnvironment env;
    if (appState_) {
        env.theme = appState_->theme();
        env.fonts = Fonts{appState_->skin()};
        env.reduceTransparency = appState_->reduceTransparency();
    }
    return env;
}

std::vector<NotificationBanner*> NotificationStackView::banners() const {
    std::vector<NotificationBanner*> list;
    for (const auto& [id, banner] : cards_) {
        list.push_back(banner);
    }
    return list;
}

void NotificationStackView::sync() {
    if (!appState_) {
        return;
    }
    std::vector<std::pair<QUuid, NotificationBanner*>> next;
    for (const VNotification& card : appState_->notifications()) {
        auto existing = std::find_if(cards_.begin(), cards_.end(), [&card](const auto& entry) { return entry.first == card.id; });
        if (existing != cards_.end()) {
            next.push_back(*existing);
            // Taken out of cards_, so what remains there after the loop is the banners whose
            // alerts are gone.
            cards_.erase(existing);
            continue;
        }
        // The actions may run after the notifier is gone, so they hold a guarded pointer and then
        // do nothing.
        QPointer<Notifier> notifier = notifier_;
        const QUuid id = card.id;
        NotificationBanner::Actions actions;
        actions.onOpen = [notifier, card] {
            if (notifier) {
                notifier->openAlert(card);
            }
        };
        actions.onDismiss = [notifier, id] {
            if (notifier) {
                notifier->dismiss(id);
            }
        };
        actions.onHover = [notifier, id](bool inside) {
            if (!notifier) {
                return;
            }
            if (inside) {
                notifier->pauseDismissal(id);
            } else {
                notifier->resumeDismissal(id);
            }
        };
        auto* banner = new NotificationBanner(card, environment_, std::move(actions), now_, this);
        // Lets eventFilter see the banner's own resizes.
        banner->installEventFilter(this);
        banner->show();
        next.emplace_back(card.id, banner);
    }
    for (auto& [id, banner] : cards_) {
        // A card being clicked is removed from inside its own click: delete it once that is over.
        banner->hide();
        banner->deleteLater();
    }
    // Must come before relayout, which walks cards_. A banner that is not in it, such as a retired
    // one waiting for deletion, has its resizes ignored by eventFilter.
    cards_ = std::move(next);
    relayout();
}

void NotificationStackView::relayout() {
    int y = inset;
    for (auto& [id, banner] : cards_) {
        banner->move(inset, y);
        y += banner->height() + spacing;
    }
    // The loop leaves one spacing too many. Two cards of 80 and 100 give 180 + spacing + 2 *
    // inset.
    const int height = cards_.empty() ? 0 : y - spacing + inset;
    // The widget keeps at least one pixel of height, while an empty stack is still reported as 0.
    setFixedSize(stackWidth, std::max(height, 1));
    update();
    if (height != height_) {
        // Stored before the callback, so a relayout run from inside it does not report the same
        // height again.
        height_ = height;
        if (onHeight_) {
            onHeight_(height);
        }
    }
}

bool NotificationStackView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        const auto card = std::find_if(cards_.begin(), cards_.end(),
                                       [watched](const auto& entry) { return entry.second == watched; });
        if (card != cards_.end()) {
            relayout();
        }
    }
    return QWidget::eventFilter(watched, event);
}

QRegion NotificationStackView::cardsRegion() const {
    QRegion region;
    for (const auto& [id, banner] : cards_) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(banner->geometry()), NotificationBanner::cornerRadius,
                             NotificationBanner::cornerRadius);
        // Each card adds its own rounded shape, in whole pixels, so the gaps between cards stay
        // outside the region.
        region += QRegion(shape.toFillPolygon().toPolygon());
    }
    return region;
}

void NotificationStackView::paintEvent(QPaintEvent*) {
    // The cards' shadows (outside a card they show only where the window is not clipped to the
    // cards, as in pictures of the stack).
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // 0.45 * 255 is 114.75, cut to an alpha of 114.
    const ShadowLayers shadow{ShadowLayer{QColor(0, 0, 0, static_cast<int>(0.45 * 255)), 20, 0, 14}};
    for (const auto& [id, banner] : cards_) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(banner->geometry()), NotificationBanner::cornerRadius,
                             NotificationBanner::cornerRadius);
        paintShadowLayers(painter, shape, shadow);
    }
}

} // namespace kestrevane
