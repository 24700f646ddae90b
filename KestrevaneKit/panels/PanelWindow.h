#pragma once
// The dropdown panel's window: frameless, a tool window above other windows, on every desktop,
// never in the task bar, with rounded corners cut by a mask (no compositor needed). It holds one
// viewport at a time; the window itself is created once and reused.
#include "theme/ViewEnvironment.h"

#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PanelViewport* viewport_ = nullptr;
    QColor backdrop_;
};

} // namespace kestrevane
