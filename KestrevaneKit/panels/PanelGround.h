#pragma once
// The flat ground a panel's view lies on, painted by the view itself. The view is marked opaque
// and fills what it repaints with the card's colour before drawing on it, so a figure or a bar
// repainting inside the view leaves the window, the viewport and the card's cached background
// (with its shadow and rounded corners) alone: one widget's worth of painting instead of the
// whole stack under it.
#include <QColor>
#include <QObject>

class QWidget;

namespace kestrevane {

class PanelGround : public QObject {
    Q_OBJECT
public:
    // Owned by `view`; `view` must lie on a flat area of `color` (away from the card's corners).
    static PanelGround* install(QWidget* view, const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PanelGround(QWidget* view, const QColor& color);

    QWidget* view_;
    QColor color_;
};

} // namespace kestrevane
