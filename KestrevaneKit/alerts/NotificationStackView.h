#pragma once
// The overlay's content: the column of alert cards, oldest at the top, 8 apart inside an inset
// of 10, 368 wide. It follows the state's cards, hands the cards' clicks, dismissals and hovers
// to the notifier, and reports its height whenever it changes.
#include "core/Date.h"
#include "theme/ViewEnvironment.h"

#include <QPointer>
#include <QRegion>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <map>

namespace kestrevane {

class AppState;
class NotificationBanner;
class Notifier;

class NotificationStackView : public QWidget {
    Q_OBJECT
public:
    static constexpr int stackWidth = 368;
    static constexpr int inset = 10;
    static constexpr int spacing = 8;

    // `now` feeds the cards' age labels (the wall clock by default).
    NotificationStackView(AppState& appState, Notifier* notifier, std::function<void(int)> onHeight,
                          std::function<Date()> now = {}, QWidget* parent = nullptr);

    // The cards in order, top first.
    std::vector<NotificationBanner*> banners() const;
    // The area the cards cover (what the window shows).
    QRegion cardsRegion() const;
    int contentHeight() const { return height_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A card that takes a new height (its age label grew) moves the cards under it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void relayout();
    ViewEnvironment environment() const;

    QPointer<AppState> appState_;
    QPointer<Notifier> notifier_;
    std::function<void(int)> onHeight_;
    std::function<Date()> now_;
    std::vector<std::pair<QUuid, NotificationBanner*>> cards_;
    ViewEnvironment environment_;
    int height_ = 0;
};

} // namespace kestrevane
