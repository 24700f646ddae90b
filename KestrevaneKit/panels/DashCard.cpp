/*
 * Draws a clickable card with a label, a value, a context line and a band that holds a gauge, a
 * sparkline or nothing. setSpec compares the new content with the old and asks for a repaint of
 * the parts that look different; paintEvent then skips the texts and band outside the dirty area.
 * Both take their geometry from textRects and bandRect, so the area asked for and the area drawn
 * agree. Hovering or a new tint repaints the whole card.
 */
#include "panels/DashCard.h"

#include "core/ModuleMeta.h"
#include "panels/DashboardCards.h"
#include "panels/PanelTexts.h"
#include "panels/ReadableInk.h"
#include "theme/ChartPainter.h"
#include "theme/TextDrawing.h"

#include <QEnterEvent>
#include <QPaintEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kestrevane {

namespace {

constexpr double padTop = 9;
constexpr double padLeading = 11;
constexpr double padBottom = 7;
constexpr double padTrailing = 11;
constexpr double spacing = 3;
constexpr double bandHeight = 24;
constexpr double gaugeHeight = 6;
constexpr double radius = 10;
// How far the sparkline's stroke and end dot may reach outside the band.
constexpr double bandBleed = 3;

QFont labelFont(const ViewEnvironment& env) { return withLetterSpacing(env.fonts.label(10, QFont::DemiBold), 0.5); }
constexpr double cardValueSize = 17;
constexpr double cardSubSize = 10.5;
// How far each line may shrink to fit: the value as far as a stat tile's figure, the context
// line less (it is small already).
constexpr double cardValueSmallest = 0.65;
constexpr double cardSubSmallest = 0.8;
QFont cardValueFontAt(const ViewEnvironment& env, double size) { return env.fonts.label(size, QFont::DemiBold); }
QFont cardSubFontAt(const ViewEnvironment& env, double size) { return env.fonts.label(size); }
QFont valueFont(const ViewEnvironment& env) { return cardValueFontAt(env, cardValueSize); }
QFont subFont(const ViewEnvironment& env) { return cardSubFontAt(env, cardSubSize); }

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

QColor hoverFill() { return QColor(128, 128, 145, static_cast<int>(std::lround(0.14 * 255))); }

} // namespace

DashCard::DashCard(const DashCardSpec& spec, const ViewEnvironment& environment, QWidget* parent)
    : QAbstractButton(parent), spec_(spec), environment_(environment) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // A Tab stop (not taken by a click) with the panel's ring around its rounded shape.
    setFocusPolicy(Qt::TabFocus);
    setProperty("focusRingRadius", radius);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refreshAccessibility();
}

void DashCard::setSpec(const DashCardSpec& spec) {
    if (spec == spec_) {
        return;
    }
    // spec_ must hold the new content before refreshAccessibility runs, as that reads spec_; the
    // old copy stays for the comparisons.
    const DashCardSpec before = std::exchange(spec_, spec);
    if (before.label != spec_.label || before.value != spec_.value || before.sub != spec_.sub) {
        refreshAccessibility();
    }
    // The tint colours the dot and the sparkline, and the gauge when it has no colour of its own,
    // so a change can reach more than one part. A new label takes the same full repaint.
    if (before.label != spec_.label || dashCardTint(before, environment_.theme) != dashCardTint(spec_, environment_.theme)) {
        update();
        return;
    }
    // Each line and the band repaint on their own, and only when what they show changes: a gauge
    // whose fill keeps its width, or a new reading with the same text, repaints nothing.
    const TextRects texts = textRects();
    if (before.value != spec_.value) {
        update(texts.value.toAlignedRect());
    }
    if (before.sub != spec_.sub) {
        update(texts.sub.toAlignedRect());
    }
    if (!bandLooksTheSame(before, spec_)) {
        // The margin covers what the sparkline draws past the band; without it old bits of the
        // stroke or end dot could remain.
        update(bandRect().adjusted(-bandBleed, -bandBleed, bandBleed, bandBleed).toAlignedRect());
    }
}

// Tells whether the band would be drawn alike for two specs. The tint isn't compared, so a caller
// must deal with a tint change first, as setSpec does.
bool DashCard::bandLooksTheSame(const DashCardSpec& a, const DashCardSpec& b) const {
    if (a.gauge.has_value() != b.gauge.has_value()) {
        return false;
    }
    if (a.gauge) {
        // The fill is drawn antialiased: a move of less than half a pixel is not seen.
        const double width = bandRect().width();
        // Widths are compared in half-pixel steps. In a band 138 wide, 0.500 fills 69 and 0.501
        // about 69.14, both step 138; 0.510 fills 70.38, step 141, and counts as a change.
        return a.gaugeColor == b.gaugeColor &&
               std::round(gaugeFillWidth(a.gauge, width) * 2) == std::round(gaugeFillWidth(b.gauge, width) * 2);
    }
    // The scale matters only if there are samples to draw with it.
    return a.samples == b.samples && (!a.samples || (a.maxV == b.maxV && a.minV == b.minV && a.slotCount == b.slotCount));
}

// Stacks the three lines from the top. Heights come from the full-size fonts, so a line shrunk to
// fit leaves the others where they are.
DashCard::TextRects DashCard::textRects() const {
    const double innerWidth = std::max(0.0, width() - padLeading - padTrailing);
    const double labelHeight = std::max(5.0, lineHeight(labelFont(environment_)));
    TextRects rects;
    // The 10 leaves room for the dot, 5 wide, and a gap of 5.
    rects.label = QRectF(padLeading + 10, padTop, std::max(0.0, innerWidth - 10), labelHeight);
    const double valueTop = padTop + labelHeight + spacing;
    rects.value = QRectF(padLeading, valueTop, innerWidth, lineHeight(valueFont(environment_)));
    rects.sub = QRectF(padLeading, rects.value.bottom() + spacing, innerWidth, lineHeight(subFont(environment_)));
    return rects;
}

void DashCard::refreshAccessibility() {
    // A blank context line is left out, so the name doesn't end in a stray comma.
    setAccessibleName(spec_.label + QStringLiteral(", ") + spec_.value +
                      (spec_.sub.trimmed().isEmpty() ? QString() : QStringLiteral(", ") + spec_.sub));
    setAccessibleDescription(QString::fromUtf8(paneltexts::cardOpensBefore) + meta(spec_.module).name +
                             QString::fromUtf8(paneltexts::cardOpensAfter));
}

// The value may shrink from 17 to 0.65 of that, about 11, to fit the width.
FittedLine DashCard::shownValue() const {
    return fitLine(
        spec_.value, [this](double size) { return cardValueFontAt(environment_, size); }, textRects().value.width(),
        cardValueSize, cardValueSmallest);
}

FittedLine DashCard::shownSub() const {
    return fitLine(
        spec_.sub, [this](double size) { return cardSubFontAt(environment_, size); }, textRects().sub.width(), cardSubSize,
        cardSubSmallest);
}

// Must add up the same pieces as textRects and bandRect, or the band could run into the text. The
// fixed parts are 9 + 3 + 3 + 3 + 24 + 7 = 49, plus three line heights.
double DashCard::cardHeight() const {
    return padTop + std::max(5.0, lineHeight(labelFont(environment_))) + spacing + lineHeight(valueFont(environment_)) +
           spacing + lineHeight(subFont(environment_)) + spacing + bandHeight + padBottom;
}

QSize DashCard::sizeHint() const { return {160, ceilInt(cardHeight())}; }

// Lets a layout squeeze the card below its preferred width of 160, but not below its full height.
QSize DashCard::minimumSizeHint() const { return {10, ceilInt(cardHeight())}; }

QRectF DashCard::bandRect() const {
    // Measured from the bottom edge, so height beyond what the text needs widens the gap above the
    // band.
    const double top = height() - padBottom - bandHeight;
    return {padLeading, top, std::max(0.0, width() - padLeading - padTrailing), bandHeight};
}

double DashCard::gaugeFillWidth(std::optional<double> gauge, double bandWidth) {
    if (!gauge) {
        return 0;
    }
    const double f = std::isfinite(*gauge) ? std::clamp(*gauge, 0.0, 1.0) : 0.0;
    // A small fill is raised to the bar's height, so its rounded ends keep their shape: 0.01 of
    // 138 is 1.38 and becomes 6. The outer limit wins in a band narrower than 6, and 0 draws
    // nothing.
    return f > 0 ? std::min(std::max(f * bandWidth, gaugeHeight), bandWidth) : 0.0;
}

void DashCard::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DashCard::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void DashCard::paintEvent(QPaintEvent* event) {
    const Theme& theme = environment_.theme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF card = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(card, radius, radius);
    painter.fillPath(shape, hovering_ ? hoverFill() : theme.tile);
    if (hovering_) {
        QPainterPath border;
        // Moved in by half a pixel, so the 1-wide line lies within the card and isn't cut at its
        // edge.
        border.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        painter.setPen(QPen(theme.pbrd, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(border);
    }

    const QColor tint = dashCardTint(spec_, theme);
    const TextRects texts = textRects();
    const QRect dirty = event->rect();

    // Dot and label.
    const QFont label = labelFont(environment_);
    const QColor secondary = smallSecondaryInk(theme, 1, tileBackdrop(theme));
    // Tests the full width, not the label's rectangle, because the dot lies to the left of it.
    if (dirty.intersects(QRectF(0, texts.label.top(), width(), texts.label.height()).toAlignedRect())) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(QPointF(padLeading + 2.5, texts.label.center().y()), 2.5, 2.5);
        painter.setFont(label);
        painter.setPen(secondary);
        painter.drawText(texts.label, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(label).elidedText(spec_.label.toUpper(), Qt::ElideRight, texts.label.width()));
    }

    // Value and sub text; an empty line keeps its height.
    if (dirty.intersects(texts.value.toAlignedRect())) {
        const FittedLine value = shownValue();
        painter.setFont(value.font);
        painter.setPen(theme.text);
        painter.drawText(texts.value, Qt::AlignLeft | Qt::AlignVCenter, value.text);
    }
    if (dirty.intersects(texts.sub.toAlignedRect())) {
        const FittedLine sub = shownSub();
        painter.setFont(sub.font);
        painter.setPen(secondary);
        painter.drawText(texts.sub, Qt::AlignLeft | Qt::AlignVCenter, sub.text);
    }

    // The band: a gauge, a sparkline or nothing.
    const QRectF band = bandRect();
    // The same margin as in setSpec: a repaint that touches just the sparkline's overhang must
    // redraw it too, or that piece would be wiped.
    if (!dirty.intersects(band.adjusted(-bandBleed, -bandBleed, bandBleed, bandBleed).toAlignedRect())) {
        return;
    }
    // A gauge wins if a spec holds both a gauge and samples; with neither the band stays empty.
    if (spec_.gauge) {
        const QRectF track(band.left(), band.top() + (bandHeight - gaugeHeight) / 2, band.width(), gaugeHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.hair);
        painter.drawRoundedRect(track, gaugeHeight / 2, gaugeHeight / 2);
        const double fill = gaugeFillWidth(spec_.gauge, track.width());
        if (fill > 0) {
            painter.setBrush(spec_.gaugeColor.value_or(tint));
            painter.drawRoundedRect(QRectF(track.left(), track.top(), fill, gaugeHeight), gaugeHeight / 2,
                                    gaugeHeight / 2);
        }
    } else if (spec_.samples) {
        SparklineSpec spark;
        spark.samples = *spec_.samples;
        spark.scale.maxV = spec_.maxV;
        spark.scale.minV = spec_.minV;
        spark.scale.slotCount = spec_.slotCount;
        spark.stroke = tint;
        spark.lineWidth = 1.5;
        spark.fillOpacity = 0.2;
        spark.showFill = true;
        spark.gridLines = 0;
        spark.gridColor = Qt::transparent;
        spark.showsEndDot = true;
        paintSparkline(painter, band, spark);
    }
}

} // namespace kestrevane
