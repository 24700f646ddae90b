#pragma once
// The keyboard focus ring of a window: drawn in the theme's colour around whichever control of the
// window holds the focus once the focus was moved with the keyboard (Tab, Shift+Tab); a click puts
// it away. A view that is given the focus but is no control the keyboard stops at has none. While a button holds that focus, Return and Enter press it as Space does.
#include "theme/ViewEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kestrevane {

// The ring's colour around a control filled with `fill` (an invalid colour: a control with no fill
// of its own): opaque, standing out from the window by at least 3:1 in either appearance (the
// accent, or the accent drawn toward the text colour where it would not); where that would stand
// out from the fill by less than 3:1 (a selected segment is filled with the accent itself), the
// text colour, when that stands out more.
QColor focusRingColor(const Theme& theme, const QColor& fill = QColor());

// The ring of the window whose root widget is `root` (created with it as parent, gone with it).
// A control may name the corner radius of its own shape in the property "focusRingRadius"
// (6 when it doesn't) and the colour it is filled with in "focusRingFill" (none when it isn't).
class FocusRing : public QObject {
    Q_OBJECT
public:
    // How far the ring lies outside the control, and its width: a gap of 2 between the control's
    // edge and the ring, so a control that is text alone (a link) keeps clear of it.
    static constexpr int outset = 4;
    static constexpr double stroke = 2;

    FocusRing(QWidget* root, const ViewEnvironment& environment);
    ~FocusRing() override;

    void setEnvironment(const ViewEnvironment& environment);
    // The control the ring is drawn around now; none while no control has the keyboard's focus.
    QWidget* target() const;
    // The painted ring (for probes); none before the first one.
    QWidget* ringView() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusMoved(QWidget* now);
    void tabbedInPlace();
    void follow(QWidget* control);
    void place();
    QWidget* hostFor(const QWidget* control) const;
    void release();

    QWidget* root_;
    ViewEnvironment environment_;
    QPointer<QWidget> target_;
    // Lives beside the control (a sibling, so it scrolls and clips with it), or above it where the
    // control's parent would cut it; made again when a page that held it is deleted.
    QPointer<QWidget> view_;
};

} // namespace kestrevane
