#pragma once
// The dropdown panel's window: frameless, a tool window above other windows, on every desktop,
// never in the task bar, with rounded corners cut by a mask (no compositor needed). It holds one
// viewport at a time; the window itself is created once and reused.
//
// The panel's controller hides it. Whatever else takes it off the screen is reported instead of
// acted on, so the controller closes the panel and knows it is closed: a close request (the window
// manager's, or QWidget::close), the window manager iconifying it, or another client unmapping it
// (which leaves Qt believing the window is still shown, so a later show would do nothing). Only a
// window that has been on the screen since it was last shown can be taken off it: an unexposure
// that arrives before that (the window being shown is not yet viewable) belongs to an earlier
// showing and is no dismissal.
#include "theme/ViewEnvironment.h"

#include <QWidget>

class QWindow;

namespace kestrevane {

class PanelViewport;

class PanelWindow : public QWidget {
    Q_OBJECT
public:
    PanelWindow();

    // Replaces the viewport (the old one is deleted).
    void setViewport(PanelViewport* viewport, const ViewEnvironment& environment);
    PanelViewport* viewport() const { return viewport_; }

    // Shows, raises and asks for the keyboard focus.
    void present();

signals:
    // Something other than the controller asked for the panel to go, or took it off the screen.
    void dismissedOutside();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PanelViewport* viewport_ = nullptr;
    QColor backdrop_;
    QWindow* watchedWindow_ = nullptr;
    int ownUnmaps_ = 0; // hides of ours whose unexposure has not come back yet
    bool exposedSinceShow_ = false; // on the screen since the last show
};

} // namespace kestrevane
