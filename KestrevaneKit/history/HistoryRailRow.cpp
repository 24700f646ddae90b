/*
 * Draws a selectable metric row whose look is decided from outside. Pointer entry and exit only
 * emit signals; the shading changes when the owner answers with setLook. The text set in the
 * constructor is what paintEvent draws.
 */
#include "history/HistoryRailRow.h"

#include "history/HistoryMetricChart.h"
#include "history/HistoryTexts.h"
#include "theme/ChoiceButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace kestrevane {

HistoryRailRow::HistoryRailRow(HistoryMetric metric, const ViewEnvironment& environment, QWidget* parent)
    : QAbstractButton(parent), metric_(metric), environment_(environment)
{
    makeChoiceButton(this);
    // Reached with Tab like the range control; the window's focus ring draws around the row.
    setFocusPolicy(Qt::TabFocus);
    setText(historytexts::railLabel(metric));
    setAccessibleName(historytexts::railLabel(metric));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HistoryRailRow::setLook(bool selected, bool hovered)
{
    // The button's checked state is compared too, so a row whose check no longer matches
    // `selected` is corrected even if both stored flags are unchanged.
    if (selected == selected_ && hovered == hovered_ && isChecked() == selected)
        return;
    selected_ = selected;
    hovered_ = hovered;
    setChoiceChecked(this, selected);
    update();
}

void HistoryRailRow::setEnvironment(const ViewEnvironment& environment)
{
    environment_ = environment;
    // The height in sizeHint depends on the environment's font, so the layout has to ask again.
    updateGeometry();
    update();
}

QSize HistoryRailRow::sizeHint() const
{
    const QFontMetricsF metrics(environment_.fonts.label(12, QFont::Medium));
    // Rounded up so that the text is not cut: a font height of 15.3 gives 26.
    return QSize(134, static_cast<int>(std::ceil(metrics.height() + 10)));
}

void HistoryRailRow::enterEvent(QEnterEvent* event)
{
    emit hoverEntered(metric_);
    QAbstractButton::enterEvent(event);
}

void HistoryRailRow::leaveEvent(QEvent* event)
{
    emit hoverLeft(metric_);
    QAbstractButton::leaveEvent(event);
}

void HistoryRailRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (selected_ || hovered_) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        // Selection wins over hover, so a selected row looks the same under the pointer.
        p.fillPath(shape, QColor(128, 128, 145, selected_ ? 56 : 41));
    }
    const double cy = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(metricColour(metric_, environment_.theme));
    p.drawEllipse(QPointF(8 + 3, cy), 3, 3);
    p.setFont(environment_.fonts.label(12, QFont::Medium));
    p.setPen(environment_.theme.text);
    // The text starts at 22: an 8 margin, the dot's width of 6 and a gap of 8. Taking 30 off the
    // width leaves 8 free on the right.
    p.drawText(QRectF(8 + 6 + 8, 0, width() - 30, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace kestrevane
