/*
 * Implements four small display widgets: a tile with a caption, figure and footnote, an
 * upper-cased header line, a capsule around a short text, and a coloured disc. The three with text
 * derive their fonts from the stored environment whenever they measure or paint, so setEnvironment
 * only has to replace it, request a new layout and repaint. The disc takes no environment; its
 * size is settled at construction and only its colour can change later.
 */
#include "theme/Tiles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

// These enter both the measured height and the painted positions of a stat tile, so changing one
// moves the rows and resizes the tile together.
constexpr double kTileHPad = 10;
constexpr double kTileVPad = 8;
constexpr double kRowGap = 2;

// The spacing is an absolute amount added after each letter, not a share of the font size. The
// font comes in by value, so the caller's own stays as it was.
QFont withLetterSpacing(QFont font, double spacing) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// Height of `text` wrapped at `width`, at most `maxLines` lines.
double wrappedHeight(const QFont& font, const QString& text, double width, int maxLines) {
    const QFontMetricsF metrics(font);
    // The width is held to at least 1 because a tile narrower than its padding passes a negative
    // one. The huge height lets the text wrap freely; the line limit is applied afterwards.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6), Qt::TextWordWrap, text);
    const double lines = std::clamp(std::round(bounds.height() / metrics.lineSpacing()), 1.0,
                                    static_cast<double>(maxLines));
    return std::ceil(lines * metrics.lineSpacing());
}

// Rounding up keeps a fractional text extent from losing its last pixel: 46.2 becomes 47.
int ceilInt(double v) { return static_cast<int>(std::ceil(v)); }

// Draws `text` wrapped into at most `maxLines` lines from the top left of `rect`; the last line
// ends in an ellipsis when text is left over.
void drawWrapped(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, int maxLines) {
    QTextLayout layout(text, font);
    const QFontMetricsF metrics(font);
    layout.beginLayout();
    double y = rect.top();
    for (int lineNo = 0; lineNo < maxLines; ++lineNo) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(rect.width());
        const bool last = lineNo == maxLines - 1;
        const bool more = line.textStart() + line.textLength() < text.size();
        if (last && more) {
            // Elides everything from this line's start to the end of the text, not just the words
            // that fit, since only an overlong string gets the ellipsis.
            const QString rest = metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, rect.width());
            painter.setFont(font);
            painter.drawText(QPointF(rect.left(), y + metrics.ascent()), rest);
            break;
        }
        painter.setFont(font);
        // Drawing at a point places the baseline there, hence the ascent. The colour is whatever
        // pen the caller has set, and the rectangle's height is not consulted: maxLines alone
        // limits how far down the text runs.
        painter.drawText(QPointF(rect.left(), y + metrics.ascent()), text.mid(line.textStart(), line.textLength()));
        y += metrics.lineSpacing();
    }
    layout.endLayout();
}

} // namespace

double fittedFigureSize(double naturalWidth, double available, double size) {
    if (naturalWidth <= available || naturalWidth <= 0) {
        return size;
    }
    // Scales in one step: size 20 with a natural width of 200 and 160 available gives 16. At a
    // natural width of 400 the ratio 0.4 is raised to 0.65, giving 13, and the figure is still too
    // wide.
    return size * std::max(available / naturalWidth, 0.65);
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
    // Both the hint and the height for a width depend on the new texts, so a repaint alone could
    // leave the tile at its old size.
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

double StatTile::captionSlotHeight() const { return std::ceil(2 * QFontMetricsF(captionFont()).lineSpacing()); }

double StatTile::footnoteHeight(double width) const {
    if (!sub_) {
        return 0;
    }
    return kRowGap + wrappedHeight(footnoteFont(), *sub_, width, 2);
}

double StatTile::figureTop() const { return kTileVPad + captionSlotHeight() + kRowGap; }

double StatTile::shownFigureSize() const {
    const double available = width() - 2 * kTileHPad;
    // Measures once at the full size and assumes that width shrinks in proportion; paintEvent
    // elides whatever still does not fit.
    return fittedFigureSize(QFontMetricsF(figureFont(valueSize_)).horizontalAdvance(value_), available, valueSize_);
}

QSize StatTile::sizeHint() const {
    // Measured in upper case because that is how it is painted; the stored label keeps its case
    // for accessibility. The widest of the three unwrapped rows sets the hint, so at that width
    // the figure needs no shrinking.
    const double captionWidth = QFontMetricsF(captionFont()).horizontalAdvance(label_.toUpper());
    const double figureWidth = QFontMetricsF(figureFont(valueSize_)).horizontalAdvance(value_);
    const double subWidth = sub_ ? QFontMetricsF(footnoteFont()).horizontalAdvance(*sub_) : 0;
    const double width = std::max({captionWidth, figureWidth, subWidth}) + 2 * kTileHPad;
    return QSize(ceilInt(width), heightForWidth(ceilInt(width)));
}

int StatTile::heightForWidth(int width) const {
    const double inner = width - 2 * kTileHPad;
    // Uses the full figure size, since the shrunken one depends on the widget's current width and
    // not on the width being asked about.
    const double figure = std::ceil(QFontMetricsF(figureFont(valueSize_)).height());
    return ceilInt(2 * kTileVPad + captionSlotHeight() + kRowGap + figure + footnoteHeight(inner));
}

void StatTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Theme& theme = environment_.theme;
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 9, 9);
    painter.fillPath(tile, theme.tile);

    const double inner = width() - 2 * kTileHPad;
    painter.setPen(theme.sub);
    drawWrapped(painter, QRectF(kTileHPad, kTileVPad, inner, captionSlotHeight()), label_.toUpper(), captionFont(), 2);

    const double size = shownFigureSize();
    const QFont figure = figureFont(size);
    const QFontMetricsF figureMetrics(figure);
    painter.setFont(figure);
    painter.setPen(theme.text);
    const double top = figureTop();
    painter.drawText(QRectF(kTileHPad, top, inner, figureMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                     figureMetrics.elidedText(value_, Qt::ElideRight, inner));

    if (sub_) {
        painter.setPen(theme.sub);
        // Steps down by the full-size row height, as heightForWidth does. With a top of 36, a row
        // of 28 and a gap of 2 the footnote starts at 66, even if the figure above was shrunk.
        const double subTop = top + std::ceil(QFontMetricsF(figureFont(valueSize_)).height()) + kRowGap;
        drawWrapped(painter, QRectF(kTileHPad, subTop, inner, wrappedHeight(footnoteFont(), *sub_, inner, 2)), *sub_,
                    footnoteFont(), 2);
    }
}

SectionHeader::SectionHeader(const QString& text, double topPad, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), text_(text), topPad_(topPad), environment_(environment) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(text);
    // The fixed vertical policy holds the header to its hinted height, so a font change has to go
    // through updateGeometry to take effect.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SectionHeader::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    updateGeometry();
    update();
}

// Hides QWidget::font(), so the unqualified calls in sizeHint and paintEvent get this font and not
// the widget's own.
QFont SectionHeader::font() const {
    return withLetterSpacing(environment_.fonts.label(9.5, QFont::DemiBold), 0.66);
}

QSize SectionHeader::sizeHint() const {
    const QFontMetricsF metrics(font());
    // The padding is part of the widget's height and paintEvent starts the text below it: a pad of
    // 12 and a text height of 11.4 make 24 pixels.
    return QSize(ceilInt(metrics.horizontalAdvance(text_.toUpper())), ceilInt(topPad_ + metrics.height()));
}

void SectionHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(environment_.theme.sub);
    painter.drawText(QRectF(0, topPad_, width(), height() - topPad_), Qt::AlignLeft | Qt::AlignTop,
                     text_.toUpper());
}

Chip::Chip(const QString& text, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), text_(text), environment_(environment) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

void Chip::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    updateGeometry();
    update();
}

QFont Chip::font() const { return withLetterSpacing(environment_.fonts.figure(10, QFont::DemiBold), 0.4); }

QSize Chip::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Leaves 8 on either side and 3 above and below, because paintEvent centres the text. A text
    // of 30.2 by 12.5 gives a chip of 47 by 19.
    return QSize(ceilInt(metrics.horizontalAdvance(text_) + 16), ceilInt(metrics.height() + 6));
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QPainterPath capsule;
    // A radius of half the height turns both ends into semicircles, whatever height the font leads
    // to.
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.fillPath(capsule, environment_.theme.tile);
    painter.setFont(font());
    painter.setPen(environment_.theme.sub);
    painter.drawText(r, Qt::AlignCenter, text_);
}

Dot::Dot(const QColor& color, double size, QWidget* parent) : QWidget(parent), color_(color), size_(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Relies on size_ having been set in the initialiser list, as sizeHint reads it.
    setFixedSize(sizeHint());
}

void Dot::setColor(const QColor& color) {
    color_ = color;
    update();
}

QSize Dot::sizeHint() const { return QSize(ceilInt(size_), ceilInt(size_)); }

void Dot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color_);
    // Uses the unrounded size: 7.5 draws a 7.5 disc from the top left of an 8 by 8 widget. With no
    // pen, no outline adds to that diameter.
    painter.drawEllipse(QRectF(0, 0, size_, size_));
}

} // namespace kestrevane
