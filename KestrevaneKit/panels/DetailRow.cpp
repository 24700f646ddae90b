/*
 * Lays out and paints one row by computing its rectangles from right to left: the value column is
 * fixed to the right edge, the meter sits beside it, and the label takes what remains. setContent
 * compares those rectangles before and after a change to choose the smallest repaint. The meter is
 * a child widget that paints itself, so it has to be placed again whenever the row's width or
 * content changes. The cached value width feeds all three rectangles and must be measured again
 * when the text or the font changes.
 */
#include "panels/DetailRow.h"

#include "theme/MeterBar.h"
#include "theme/TextDrawing.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kestrevane {

namespace {
constexpr double verticalPadding = 5.5;
constexpr double horizontalPadding = 4;
constexpr double spacing = 10;
constexpr double meterHeight = 4;
// The label reads a little stronger than other secondary text.
constexpr double labelOpacityBoost = 0.68 / 0.62;
} // namespace

DetailRow::DetailRow(const QString& label, const QString& value, std::optional<double> pct,
                     std::optional<QColor> meterColor, bool compact, const ViewEnvironment& environment,
                     QWidget* parent)
    : QWidget(parent), compact_(compact), environment_(environment) {
    // The height is fixed at the size hint's, so a tall panel does not stretch its rows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setContent(label, value, pct, meterColor);
}

void DetailRow::setContent(const QString& label, const QString& value, std::optional<double> pct,
                           std::optional<QColor> meterColor) {
    // Unchanged content costs nothing, which matters because a panel may pass the same values
    // again on a refresh.
    if (label == label_ && value == value_ && pct == pct_ && meterColor == meterColor_) {
        return;
    }
    // The row repaints its texts only when they change; a new fraction moves the meter alone, and
    // a new value that leaves the columns in place repaints the value alone.
    const bool labelChanged = label != label_;
    const bool valueChanged = value != value_;
    // These must be taken before the fields are assigned, since both rectangles depend on pct_ and
    // valueAdvance_.
    const QRectF labelBefore = labelRect();
    const QRectF valueBefore = valueRect();
    label_ = label;
    value_ = value;
    if (valueChanged) {
        valueAdvance_ = QFontMetricsF(valueFont()).horizontalAdvance(value_);
    }
    pct_ = pct;
    meterColor_ = meterColor;
    // The meter is created at the first fraction and then kept; a later content without one hides
    // it instead of deleting it.
    if (pct_ && !meter_) {
        meter_ = new MeterBar(meterHeight, environment_, this);
    }
    if (meter_) {
        meter_->setVisible(pct_.has_value());
        if (pct_) {
            meter_->setColors(meterColor_.value_or(environment_.theme.accent), environment_.theme.tile);
            meter_->setPct(*pct_);
        }
    }
    placeMeter();
    refreshAccessibility();
    // A changed label or a moved column dirties the whole row. Going from \"41%\" to \"42%\"
    // normally stays within the minimum column width, so only the value's rectangle is repainted.
    if (labelChanged || labelRect() != labelBefore || valueRect() != valueBefore) {
        update();
    } else if (valueChanged) {
        update(valueRect().toAlignedRect());
    }
}

void DetailRow::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    // The new environment may bring other fonts, so the cached width is measured again before the
    // geometry is announced.
    valueAdvance_ = QFontMetricsF(valueFont()).horizontalAdvance(value_);
    if (meter_) {
        meter_->setEnvironment(environment);
        meter_->setColors(meterColor_.value_or(environment_.theme.accent), environment_.theme.tile);
    }
    updateGeometry();
    update();
}

QFont DetailRow::labelFont() const { return environment_.fonts.label(12); }

QFont DetailRow::valueFont() const { return environment_.fonts.figure(11.5, QFont::Medium); }

// The minimum keeps short values in a column of equal width from row to row; a longer value widens
// its own row's column.
double DetailRow::valueColumnWidth() const {
    const double minimum = compact_ ? 56 : 62;
    return std::max(minimum, valueAdvance_);
}

double DetailRow::contentHeight() const {
    return std::max({QFontMetricsF(labelFont()).height(), QFontMetricsF(valueFont()).height(), meterHeight});
}

QRectF DetailRow::valueRect() const {
    // The column never exceeds the space between the paddings. At width 300, not compact, with a
    // 40 wide text, it is 62 wide and starts at 300 - 4 - 62 = 234.
    const double w = std::min(valueColumnWidth(), std::max(0.0, width() - 2 * horizontalPadding));
    return {width() - horizontalPadding - w, verticalPadding, w, contentHeight()};
}

QRectF DetailRow::meterRect() const {
    if (!pct_) {
        return {};
    }
    // Continuing the example at width 300, the meter starts at 234 - 10 - 64 = 160.
    const double w = compact_ ? 36 : 64;
    const QRectF value = valueRect();
    return {value.left() - spacing - w, verticalPadding + (contentHeight() - meterHeight) / 2, w, meterHeight};
}

QRectF DetailRow::labelRect() const {
    // The label ends one spacing before its right neighbour: at 150 with that meter, at 224
    // without. In a narrow row its width stops at zero instead of turning negative.
    const double right = pct_ ? meterRect().left() : valueRect().left();
    return {horizontalPadding, verticalPadding, std::max(0.0, right - spacing - horizontalPadding), contentHeight()};
}

void DetailRow::placeMeter() {
    if (meter_ && pct_) {
        meter_->setGeometry(meterRect().toAlignedRect());
    }
}

QSize DetailRow::sizeHint() const {
    const double labelWidth = QFontMetricsF(labelFont()).horizontalAdvance(label_);
    const double meter = pct_ ? (compact_ ? 36 : 64) + spacing : 0;
    return {ceilInt(2 * horizontalPadding + labelWidth + spacing + meter + valueColumnWidth()),
            ceilInt(2 * verticalPadding + contentHeight())};
}

// A zero minimum width lets the layout squeeze the row; the label is then elided.
QSize DetailRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

void DetailRow::resizeEvent(QResizeEvent*) { placeMeter(); }

void DetailRow::enterEvent(QEnterEvent*) {
    hovering_ = true;
    update();
}

void DetailRow::leaveEvent(QEvent*) {
    hovering_ = false;
    update();
}

void DetailRow::refreshAccessibility() {
    setAccessibleName(label_);
    setAccessibleDescription(value_);
}

void DetailRow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = environment_.theme;
    if (hovering_) {
        QPainterPath chrome;
        chrome.addRoundedRect(QRectF(rect()), 6, 6);
        // The alpha is a tenth of 255 rounded to the nearest integer, 26.
        painter.fillPath(chrome, QColor(128, 128, 145, static_cast<int>(0.10 * 255 + 0.5)));
    }
    painter.fillRect(QRectF(0, height() - 1, width(), 1), theme.hair);

    QColor labelColor = theme.sub;
    // The boost can push a nearly opaque colour past 1, so the result is capped.
    labelColor.setAlphaF(static_cast<float>(std::min(1.0, labelColor.alphaF() * labelOpacityBoost)));
    const QRectF labelArea = labelRect();
    // Eliding and drawing the label is skipped when the dirty area misses it, as in the value-only
    // update from setContent.
    if (event->rect().intersects(labelArea.toAlignedRect())) {
        const QFont lf = labelFont();
        const QFontMetricsF labelMetrics(lf);
        painter.setFont(lf);
        painter.setPen(labelColor);
        const QString shown = labelMetrics.elidedText(label_, Qt::ElideRight, labelArea.width());
        painter.drawText(labelArea, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

    painter.setFont(valueFont());
    painter.setPen(theme.text);
    painter.drawText(valueRect(), Qt::AlignRight | Qt::AlignVCenter, value_);
}

} // namespace kestrevane
