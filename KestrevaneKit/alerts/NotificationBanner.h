#pragma once
// The card of one on-screen alert: the module's glyph on a tile of its colour, the title with the
// alert's age ("now", "5m ago"), the body, and a small round dismiss button. A click anywhere on
// the card opens what the alert is about; hovering reports to the stack, which pauses the card's
// dismissal. For a screen reader the card is one button (title, body, "Opens … panel") with a
// separate "Dismiss" button; the glyph is not announced. It starts no timers of its own beyond
// redrawing its age every 30 s.
#include "core/Date.h"
#include "core/VNotification.h"
#include "theme/ViewEnvironment.h"

#include <QAbstractButton>
#include <QTimer>

#include <functional>

namespace kestrevane {

class NotificationBanner : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int cardWidth = 348;
    static constexpr double cornerRadius = 13;

    struct Actions {
        std::function<void()> onOpen;
        std::function<void()> onDismiss;
        std::function<void(bool)> onHover;
    };

    // `now` gives the current time for the age label (the wall clock by default).
    NotificationBanner(const VNotification& notification, const ViewEnvironment& environment, Actions actions,
                       std::function<Date()> now = {}, QWidget* parent = nullptr);

    // The age label: "now" under a minute (or for a date in the future), else "<minutes>m ago".
    static QString relativeTime(Date date, Date now);

    const VNotification& notification() const { return notification_; }
    void setEnvironment(const ViewEnvironment& environment);
    QAbstractButton* dismissButton() const { return dismiss_; }
    // The card's height for its texts at the fixed width.
    int cardHeight() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }
    // The rectangles of the texts and the tile, for probes: title, age, body, tile.
    struct CardLayout {
        QRectF tile;
        QRectF title;
        QRectF age;
        QRectF body;
        double height = 0;
    };
    CardLayout cardLayout() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void scheduleAgeRedraw();
    // Takes the height the texts need now (the stack follows the card's resize).
    void refit();

    VNotification notification_;
    ViewEnvironment environment_;
    Actions actions_;
    std::function<Date()> now_;
    QAbstractButton* dismiss_ = nullptr;
    QTimer ageTimer_;
};

} // namespace kestrevane
