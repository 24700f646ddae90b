/*
 * Lets the user pick an accent from a row of round swatches. The picker holds the selection, the
 * appearance and the dimming; each setter stores its value and calls refresh, which pushes checked
 * state and colours into every swatch. A press takes the same path through setSelection and then
 * emits chosen, whereas a selection set by the owner emits nothing.
 */
#include "settings/AccentPicker.h"

#include "theme/ChoiceButton.h"

#include <QHBoxLayout>
#include <QPainter>

namespace kestrevane {

AccentSwatch::AccentSwatch(AccentChoice choice, QWidget* parent) : QAbstractButton(parent), choice_(choice) {
    makeChoiceButton(this);
    setFixedSize(24, 24);
    setAccessibleName(rawValue(choice));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void AccentSwatch::setLook(const QColor& fill, const QColor& ring, bool dimmed) {
    fill_ = fill;
    ring_ = ring;
    dimmed_ = dimmed;
    // A dynamic property, so code that knows only the widget can read the colour.
    setProperty("focusRingFill", fill);  // the focus ring stands out from the swatch's colour
    update();
}

void AccentSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(dimmed_ ? 0.4 : 1.0);
    const QRectF circle(3, 3, 18, 18);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawEllipse(circle);
    if (isChecked()) {
        // A ring 3 beyond the swatch, 2 wide, stroked inside its edge.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ring_, 2));
        painter.drawEllipse(QRectF(1, 1, 22, 22));
    }
}

// Limits clicks to the visible circle of radius 9 around the centre (12, 12). The point (12, 3)
// gives 81 and counts; (5, 5) gives 49 + 49 = 98 and does not.
bool AccentSwatch::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - QPointF(12, 12);
    return d.x() * d.x() + d.y() * d.y() <= 9 * 9;
}

AccentPicker::AccentPicker(AccentChoice selection, Appearance appearance, const ViewEnvironment& environment,
                           QWidget* parent)
    : QWidget(parent), selection_(selection), appearance_(appearance), environment_(environment) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The circles are 18 wide in widgets of 24, so a spacing of 2 leaves 3 + 2 + 3 = 8 between
    // neighbours.
    row->setSpacing(8 - 6); // swatches carry 3 of their ring on each side
    for (AccentChoice choice : allAccentChoices) {
        auto* swatch = new AccentSwatch(choice, this);
        const auto choose = [this, choice] {
            // refresh changes the checked states itself, and the resulting toggled signals land
            // here. Without this test they would select again and emit chosen for a change the
            // user didn't make.
            if (refreshing_) {
                return;
            }
            setSelection(choice);
            emit chosen(choice);
        };
        // A click reports `clicked`; a screen reader's toggle reports `toggled`.
        connect(swatch, &QAbstractButton::clicked, this, choose);
        connect(swatch, &QAbstractButton::toggled, this, [choose](bool on) {
            if (on) {
                choose();
            }
        });
        row->addWidget(swatch);
        swatches_.push_back(swatch);
    }
    refresh();
}

void AccentPicker::setSelection(AccentChoice selection) {
    selection_ = selection;
    refresh();
}

void AccentPicker::setAppearance(Appearance appearance) {
    appearance_ = appearance;
    refresh();
}

void AccentPicker::setDimmed(bool dimmed) {
    dimmed_ = dimmed;
    setEnabled(!dimmed);
    refresh();
}

void AccentPicker::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    refresh();
}

void AccentPicker::refresh() {
    refreshing_ = true;
    for (AccentSwatch* swatch : swatches_) {
        setChoiceChecked(swatch, swatch->choice() == selection_);
        swatch->setLook(accentColor(swatch->choice(), appearance_), environment_.theme.text, dimmed_);
    }
    refreshing_ = false;
}

}  // namespace kestrevane
