/*
 * Draws a tile that stacks an upper-cased caption, one large figure and an optional footnote, and
 * reports how tall it must be at a given width. Measuring and painting take their fonts and row
 * positions from the same helpers, so heightForWidth and paintEvent have to change together. The
 * figure shrinks to the tile's actual width, yet its row keeps the height of the full size, so the
 * shrinking never moves the footnote below it.
 */
#include "theme/StatTile.h"

#include "theme/TextDrawing.h"
#include "theme/TranslucentFill.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

constexpr double kTileHPad = 10;
constexpr double kTileVPad = 8;
constexpr double kRowGap = 2;

} // namespace

double fittedFigureSize(const std::function<double(double)>& widthAt, double available, double size,
                        double smallestFraction) {
    const double natural = widthAt(size);
    // An empty figure has no width, so the zero test also keeps it out of the division below.
    if (natural <= available || natural <= 0) {
        return size;
    }
    const double smallest = size * smallestFraction;
    // With size 20, a natural width of 200 and 160 available, the first guess is 16 and the floor
    // is 13. A negative available width, from a tile narrower than its padding, lands on the floor
    // too.
    double fitted = std::max(size * available / natural, smallest);
    // Text does not shrink exactly in proportion to its size (hinted advances, rounded glyph
    // positions): step down until the figure really fits, or the smallest size is reached.
    const double step = size / 100;
    // Each step takes off 1 % of the full size. With a fraction of 0.65 the floor is at most about
    // 35 steps away, so the limit of 40 leaves room to reach it.
    for (int i = 0; i < 40 && fitted > smallest && widthAt(fitted) > available; ++i) {
        fitted = std::max(fitted - step, smallest);
    }
    return fitted;
}

QString statTileAccessibleValue(const QString& value, const std::optional<QString>& sub) {
    if (sub) {
        const QString trimmed = sub->trimmed();
        if (!trimmed.isEmpty()) {
            return value + QStringLiteral(", ") + trimmed;
        }
    }
    return value;
}

StatTile::StatTile(const QString& label, const QString& value, std::optional<QString> sub, double valueSize,
                   const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), label_(label), value_(value), sub_(std::move(sub)), valueSize_(valueSize),
      environment_(environment) {
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    refreshAccessibility();
}

void StatTile::setValue(const QString& value, std::optional<QString> sub) {
    value_ = value;
    sub_ = std::move(sub);
    refreshAccessibility();
    // The size hint depends on the widths of figure and footnote, and a footnote that appears or
    // goes changes the height as well.
    updateGeometry();
    update();
}

void StatTile::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    updateGeometry();
    update();
}

void StatTile::refreshAccessibility() {
    setAccessibleName(label_);
    setAccessibleDescription(statTileAccessibleValue(value_, sub_));
}

QFont StatTile::captionFont() const {
    return withLetterSpacing(environment_.fonts.label(9.5, QFont::DemiBold), 0.6);
}

QFont StatTile::figureFont(double size) const { return environment_.fonts.label(size, QFont::DemiBold); }

QFont StatTile::footnoteFont() const { return environment_.fonts.figure(10, QFont::Medium); }

// Reserves two lines even when the caption needs one, which is what keeps figureTop independent of
// the caption's length.
double StatTile::captionSlotHeight() const { return std::ceil(2 * QFontMetricsF(captionFont()).lineSpacing()); }

double StatTile::footnoteHeight(double width) const {
    if (!sub_) {
        return 0;
    }
    // A footnote that is present but blank still takes one line here, although
    // statTileAccessibleValue leaves it out of the announced text.
    return kRowGap + wrappedHeight(footnoteFont(), *sub_, width, 2);
}

double StatTile::figureTop() const { return kTileVPad + captionSlotHeight() + kRowGap; }

double StatTile::shownFigureSize() const {
    const double available = width() - 2 * kTileHPad;
    return fittedFigureSize(
        [this](double size) { return QFontMetricsF(figureFont(size)).horizontalAdvance(value_); }, available,
        valueSize_);
}

QString StatTile::shownFigure() const {
    // Same width and elision as in paintEvent; a change to either has to be made in both places
    // for this to match the drawn text.
    const double available = width() - 2 * kTileHPad;
    return QFontMetricsF(figureFont(shownFigureSize())).elidedText(value_, Qt::ElideRight, available);
}

QSize StatTile::sizeHint() const {
    const double captionWidth = QFontMetricsF(captionFont()).horizontalAdvance(label_.toUpper());
    const double figureWidth = QFontMetricsF(figureFont(valueSize_)).horizontalAdvance(value_);
    const double subWidth = sub_ ? QFontMetricsF(footnoteFont()).horizontalAdvance(*sub_) : 0;
    const double width = std::max({captionWidth, figureWidth, subWidth}) + 2 * kTileHPad;
    return QSize(ceilInt(width), heightForWidth(ceilInt(width)));
}

int StatTile::heightForWidth(int width) const {
    const double inner = width - 2 * kTileHPad;
    const double figure = std::ceil(QFontMetricsF(figureFont(valueSize_)).height());
    // With a caption slot of 26, a figure of 28 and a one-line footnote of 13, this gives 16 + 26
    // + 2 + 28 + 2 + 13 = 87.
    return ceilInt(2 * kTileVPad + captionSlotHeight() + kRowGap + figure + footnoteHeight(inner));
}

void StatTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Theme& theme = environment_.theme;
    fillRoundedRect(painter, rect(), 9, theme.tile);

    const double inner = width() - 2 * kTileHPad;
    painter.setPen(theme.sub);
    drawWrapped(painter, QRectF(kTileHPad, kTileVPad, inner, captionSlotHeight()), label_.toUpper(), captionFont(), 2);

    const QFont figure = figureFont(shownFigureSize());
    const QFontMetricsF figureMetrics(figure);
    painter.setFont(figure);
    painter.setPen(theme.text);
    const double top = figureTop();
    painter.drawText(QRectF(kTileHPad, top, inner, figureMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                     figureMetrics.elidedText(value_, Qt::ElideRight, inner));

    if (sub_) {
        painter.setPen(theme.sub);
        const double subTop = top + std::ceil(QFontMetricsF(figureFont(valueSize_)).height()) + kRowGap;
        drawWrapped(painter, QRectF(kTileHPad, subTop, inner, wrappedHeight(footnoteFont(), *sub_, inner, 2)), *sub_,
                    footnoteFont(), 2);
    }
}

} // namespace kestrevane
