#pragma once
// The "Battery history and trends" disclosure under the battery panel: a plain accent button
// with a chevron that opens the battery history inline at its whole height for the panel's width,
// so the panel's one scroll area scrolls the history with the rest of the panel (an inner scroll
// area of its own would draw a second scroll bar beside the panel's). With a state that holds a
// battery history store it shows the store's history view; otherwise a line says nothing is
// recorded.
#include "theme/ViewEnvironment.h"

#include <QAbstractButton>
#include <QWidget>

class QBoxLayout;
class QVariantAnimation;

namespace kestrevane {

class AppState;

// The disclosure's button: chevron and title in the accent colour, the whole row clickable.
class BatteryHistoryToggle : public QAbstractButton {
    Q_OBJECT
public:
    BatteryHistoryToggle(const ViewEnvironment& environment, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    ViewEnvironment environment_;
};

class BatteryHistoryDisclosure : public QWidget {
    Q_OBJECT
public:
    explicit BatteryHistoryDisclosure(const ViewEnvironment& environment, QWidget* parent = nullptr);
    // Follows the state's battery history store (it may be installed later).
    BatteryHistoryDisclosure(const ViewEnvironment& environment, const AppState* state, QWidget* parent = nullptr);

    bool isShowingHistory() const { return showing_; }
    void toggle();

    BatteryHistoryToggle* button() const { return button_; }
    QWidget* history() const { return history_; }
    // True while the opening or closing animation runs.
    bool isAnimating() const;
    // The history's whole height at the disclosure's width: where the opening animation ends.
    int historyHeight() const;

private:
    void applyHint();
    // Ends an opening or closing: the history shown at its whole height, or hidden.
    void settle();
    void showHistoryOf(const AppState& state);

    ViewEnvironment environment_;
    BatteryHistoryToggle* button_;
    QWidget* history_;
    QBoxLayout* column_;
    QVariantAnimation* animation_;
    bool showing_ = false;
};

} // namespace kestrevane
