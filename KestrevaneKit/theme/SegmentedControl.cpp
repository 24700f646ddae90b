/*
 * Shows a row of text segments and marks as chosen those whose value equals the stored selection.
 * A click or a toggle-on leads to pressSegment, which stores the value, restyles the buttons and
 * then emits; setSelection does the same without the signal. refreshSegments carries the selection
 * over to the buttons, with refreshing_ raised so that checking a button is not taken for a press.
 * Label widths feed segmentRects, which serves both the size hint and the layout, so the two
 * agree.
 */
#include "theme/SegmentedControl.h"

#include "core/Luminance.h"
#include "theme/ChoiceButton.h"
#include "theme/ShadowPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kestrevane {

namespace {

constexpr double kOuterPad = 2;
constexpr double kGap = 2;

// One segment: draws its own pill and label; the control tells it how.
class SegmentButton : public QAbstractButton {
public:
    SegmentButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
        setText(label);
        setAccessibleName(label);
        makeChoiceButton(this);
        setFocusPolicy(Qt::TabFocus);
    }
    // Only the appearance is stored here; the checked state is set separately in refreshSegments.
    // Passing an invalid QVariant removes the dynamic property, so a segment that loses the
    // selection keeps no ring fill.
    void setLook(const QFont& font, const QColor& fill, const QColor& ink, bool selected) {
        font_ = font;
        fill_ = fill;
        ink_ = ink;
        selected_ = selected;
        // The focus ring stands out from the selected segment's fill.
        setProperty("focusRingFill", selected ? QVariant(fill) : QVariant());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect());
        QPainterPath pill;
        // The pill ends one pixel above the bottom edge, leaving a row for the shadow beneath it.
        // The label is centred in the same shortened rectangle, so it sits in the middle of the
        // pill.
        pill.addRoundedRect(r.adjusted(0, 0, 0, -1), 6, 6);
        if (selected_) {
            paintShadowLayers(painter, pill, {ShadowLayer{QColor(0, 0, 0, 64), 2, 0, 1}});
            painter.fillPath(pill, fill_);
        }
        painter.setFont(font_);
        painter.setPen(ink_);
        painter.drawText(r.adjusted(0, 0, 0, -1), Qt::AlignCenter, text());
    }
    // The control owns selection; a click only reports the press.
    void nextCheckState() override {}

private:
    QFont font_;
    QColor fill_;
    QColor ink_;
    bool selected_ = false;
};

} // namespace

// Lays the frames out from left to right. Label widths 30 and 40 with hPad 10 give a first segment
// at x 2, 50 wide, and a second at 2 + 50 + 2 = 54, 60 wide. No labels give an empty list.
std::vector<QRectF> segmentRects(const std::vector<double>& labelWidths, double hPad, double segmentHeight) {
    std::vector<QRectF> rects;
    double x = kOuterPad;
    for (double w : labelWidths) {
        const double width = w + 2 * hPad;
        rects.emplace_back(x, kOuterPad, width, segmentHeight);
        x += width + kGap;
    }
    return rects;
}

SegmentedControl::SegmentedControl(std::vector<SegmentOption> options, const QVariant& selection, double optionHPad,
                                   double optionVPad, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selection_(selection), hPad_(optionHPad), vPad_(optionVPad),
      environment_(environment) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
        auto* button = new SegmentButton(options_[static_cast<std::size_t>(i)].label, this);
        // The index is captured by value and stays correct because options_ and buttons_ are
        // filled in the same order and not changed after construction.
        connect(button, &QAbstractButton::clicked, this, [this, i] { pressSegment(i); });
        // A screen reader toggles a segment instead of clicking it: either way the segment is
        // pressed, so turning one on selects it (the selected one cannot be turned off).
        connect(button, &QAbstractButton::toggled, this, [this, i](bool on) {
            if (on && !refreshing_) {
                pressSegment(i);
            }
        });
        buttons_.append(button);
    }
    refreshSegments();
    layoutSegments();
}

QFont SegmentedControl::labelFont() const { return environment_.fonts.label(11.5, QFont::Medium); }

std::vector<double> SegmentedControl::labelWidths() const {
    const QFontMetricsF metrics(labelFont());
    std::vector<double> widths;
    for (const SegmentOption& option : options_) {
        // Rounded up to whole pixels so that a fractional text advance is not cut off.
        widths.push_back(std::ceil(metrics.horizontalAdvance(option.label)));
    }
    return widths;
}

double SegmentedControl::segmentHeight() const {
    return std::ceil(QFontMetricsF(labelFont()).height()) + 2 * vPad_;
}

QSize SegmentedControl::sizeHint() const {
    const auto rects = segmentRects(labelWidths(), hPad_, segmentHeight());
    // The last frame's right edge already includes the left padding and the gaps, so only the
    // right padding is added: in the 30 and 40 example, 114 + 2 = 116. With no options just the
    // two paddings remain.
    const double width = rects.empty() ? 2 * kOuterPad : rects.back().right() + kOuterPad;
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(segmentHeight() + 2 * kOuterPad)));
}

void SegmentedControl::setSelection(const QVariant& selection) {
    selection_ = selection;
    refreshSegments();
}

void SegmentedControl::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    refreshSegments();
    updateGeometry();
    // A changed font alters the segment widths, but a resize event arrives only if the control's
    // own size changes, so the frames are recomputed here as well.
    layoutSegments();
    update();
}

// An index out of range is ignored. The selection and the buttons are updated before the signal,
// so a handler that reads selection() sees the new value. Pressing the segment that is already
// selected emits again.
void SegmentedControl::pressSegment(int index) {
    if (index < 0 || index >= static_cast<int>(options_.size())) {
        return;
    }
    selection_ = options_[static_cast<std::size_t>(index)].value;
    refreshSegments();
    emit selectionChanged(selection_);
}

// Compares values, not positions: options with equal values are selected together, and a selection
// that matches no option leaves them all unselected.
bool SegmentedControl::isSegmentSelected(int index) const {
    return index >= 0 && index < static_cast<int>(options_.size()) &&
           options_[static_cast<std::size_t>(index)].value == selection_;
}

// Returns null for an index out of range, as QList::value falls back to a default-constructed
// pointer.
QAbstractButton* SegmentedControl::segmentButton(int index) const { return buttons_.value(index); }

void SegmentedControl::refreshSegments() {
    const QColor accent = environment_.theme.accent;
    const QColor selectedInk = inkForFill(accent);
    // The former flag is put back at the end instead of plain false, so a refresh nested inside
    // another does not lower the guard while the outer loop is still setting checks.
    const bool wasRefreshing = refreshing_;
    refreshing_ = true;
    for (int i = 0; i < buttons_.size(); ++i) {
        const bool selected = isSegmentSelected(i);
        // The cast holds because the constructor is the only place that fills buttons_, and it
        // adds SegmentButton objects.
        auto* button = static_cast<SegmentButton*>(buttons_[i]);
        setChoiceChecked(button, selected);
        button->setLook(labelFont(), accent, selected ? selectedInk : environment_.theme.text, selected);
    }
    refreshing_ = wasRefreshing;
}

void SegmentedControl::layoutSegments() {
    // Segments keep their natural widths and take the height the control is given.
    const double height = std::max(static_cast<double>(this->height()) - 2 * kOuterPad, 0.0);
    const auto rects = segmentRects(labelWidths(), hPad_, height);
    for (int i = 0; i < buttons_.size() && i < static_cast<int>(rects.size()); ++i) {
        // toAlignedRect rounds outwards to whole pixels, so a fractional frame never becomes
        // smaller than its label and padding need.
        buttons_[i]->setGeometry(rects[static_cast<std::size_t>(i)].toAlignedRect());
    }
}

void SegmentedControl::resizeEvent(QResizeEvent*) { layoutSegments(); }

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(background, environment_.theme.tile);
}

} // namespace kestrevane
