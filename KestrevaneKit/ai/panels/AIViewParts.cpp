/*
 * Supplies the text and card widgets of the panels, all drawn from a stored ViewEnvironment.
 * AITextBlock wraps one text to the width it is given, while AITextRow places several pieces side
 * by side and elides what doesn't fit. Both measure lazily and keep the results, so a change of
 * text or environment has to drop those caches before the new size is announced. Painting uses the
 * same measurements as the size hints, which keeps the drawn text in step with the space asked
 * for. The cards add a rounded background and a column for their children.
 */
#include "ai/panels/AIViewParts.h"

#include "theme/TextDrawing.h"
#include "theme/TranslucentFill.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

// The gap between the two lines of a text row whose trailing pieces wrapped.
constexpr double aiWrappedLineGap = 2;

// Breaks the shaped text of `layout` into lines of at most `width`; returns the height.
double wrapText(QTextLayout& layout, double width, double lineSpacing) {
    // An empty text takes no height at all; laying it out would still produce one blank line.
    if (layout.text().isEmpty()) {
        return 0;
    }
    layout.beginLayout();
    double y = 0;
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // The lower bound of 1 keeps a zero or negative width from reaching the line breaker.
        line.setLineWidth(std::max(1.0, width));
        // Spacing goes between lines only: three lines of 14 with spacing 3 give 14 + 3 + 14 + 3 +
        // 14 = 48.
        if (lines > 0) {
            y += lineSpacing;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    return y;
}

} // namespace

QFont AIFont::resolve(const ViewEnvironment& environment) const {
    QFont font = face == Face::label ? environment.fonts.label(size, weight) : environment.fonts.figure(size, weight);
    return tracking != 0 ? withLetterSpacing(font, tracking) : font;
}

AIColumn::AIColumn(QWidget* parent, int spacing) : QVBoxLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

int AIColumn::heightForWidth(int width) const {
    // Without a child whose height follows its width, QVBoxLayout answers -1 here. The hint's
    // height is returned instead, so callers can use the result without asking hasHeightForWidth
    // first.
    return QVBoxLayout::hasHeightForWidth() ? QVBoxLayout::heightForWidth(width) : QVBoxLayout::sizeHint().height();
}

AIView::AIView(const ViewEnvironment& environment, QWidget* parent) : QWidget(parent), environment_(environment) {
    setAttribute(Qt::WA_TranslucentBackground);
}

// Subclasses that cache measurements or pass colours on override this; fonts may differ in the new
// environment, so both size and picture are renewed.
void AIView::setEnvironment(const ViewEnvironment& environment) {
    environment_ = environment;
    updateGeometry();
    update();
}

AITextBlock::AITextBlock(AIFont font, AIColor color, const ViewEnvironment& environment, QWidget* parent,
                         double opacity, double lineSpacing, double topPadding)
    : AIView(environment, parent), font_(font), color_(color), opacity_(opacity), lineSpacing_(lineSpacing),
      topPadding_(topPadding) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for heightForWidth only when the policy says so; without this flag a narrow
    // block would be given the height of its hint and lose lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Needed whenever the text or the font changes. A width of -1 matches no real width, so the next
// question measures afresh. Colour and opacity aren't part of the measurements, which is why
// setColor only repaints.
void AITextBlock::forgetLayout() {
    layout_.reset();
    linesWidth_ = -1;
    measuredWidths_[0] = measuredWidths_[1] = -1;
    advance_.reset();
}

QTextLayout& AITextBlock::shapedText() const {
    if (!layout_) {
        layout_ = std::make_unique<QTextLayout>(text_, font_.resolve(environment_));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_->setTextOption(option);
        // A newly shaped text has no lines yet, so the remembered width must not match in
        // breakLines.
        linesWidth_ = -1;
    }
    return *layout_;
}

// The lines live in the shared layout and fit just the last width asked for. Asking for another
// width breaks them again and replaces them.
double AITextBlock::breakLines(int width) const {
    QTextLayout& layout = shapedText();
    if (width != linesWidth_) {
        linesHeight_ = wrapText(layout, width, lineSpacing_);
        linesWidth_ = width;
    }
    return linesHeight_;
}

void AITextBlock::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    forgetLayout();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void AITextBlock::setEnvironment(const ViewEnvironment& environment) {
    forgetLayout();
    AIView::setEnvironment(environment);
}

void AITextBlock::setColor(AIColor color, double opacity) {
    if (color == color_ && opacity == opacity_) {
        return;
    }
    color_ = color;
    opacity_ = opacity;
    update();
}

// Keeps the two widths measured last, because sizeHint asks at its preferred width while a layout
// asks at the width it will give. After 200 and then 180 both are answered from memory; a question
// for 150 then moves 180 to the second slot and drops 200.
int AITextBlock::heightForWidth(int width) const {
    for (int i = 0; i < 2; ++i) {
        if (measuredWidths_[i] == width) {
            return measuredHeights_[i];
        }
    }
    measuredWidths_[1] = measuredWidths_[0];
    measuredHeights_[1] = measuredHeights_[0];
    measuredWidths_[0] = width;
    measuredHeights_[0] = ceilInt(topPadding_ + breakLines(width));
    return measuredHeights_[0];
}

QSize AITextBlock::sizeHint() const {
    if (!advance_) {
        advance_ = QFontMetricsF(font_.resolve(environment_)).horizontalAdvance(text_);
    }
    // Long texts ask for at most 320 and the height they need when wrapped there: an advance of
    // 500 gives a width of 320, one of 90 stays at 90.
    const int width = std::min(ceilInt(*advance_), 320);
    return {width, heightForWidth(width)};
}

void AITextBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor color = aiColor(color_, environment_.theme);
    // Multiplied with the theme colour's own alpha, so a colour at 0.8 with an opacity of 0.5 is
    // painted at 0.4.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity_));
    painter.setPen(color);
    // A size question may have broken the lines for another width since the last paint, so they
    // are matched to the real width before drawing.
    breakLines(width());
    shapedText().draw(&painter, QPointF(0, topPadding_));
}

AITextRow::AITextRow(double spacing, const ViewEnvironment& environment, QWidget* parent, double vPadding)
    : AIView(environment, parent), spacing_(spacing), vPadding_(vPadding) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AITextRow::setPieces(std::vector<AITextPiece> pieces) {
    // Taken while the old pieces are still in place; once they are replaced and the caches reset,
    // sizeHint describes the new ones.
    const QSize before = sizeHint();
    pieces_ = std::move(pieces);
    sizeHint_.reset();
    advances_.reset();
    QStringList spoken;
    for (const AITextPiece& piece : pieces_) {
        // Empty pieces are left out of the spoken text, which would otherwise contain stray
        // commas.
        if (!piece.text.isEmpty()) {
            spoken << piece.text;
        }
    }
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    // A text that grew or shrank (a count gaining a digit) asks the layout for its new width.
    if (sizeHint() != before) {
        updateGeometry();
    }
    update();
}

double AITextRow::ascent() const {
    double value = 0;
    for (const AITextPiece& piece : pieces_) {
        value = std::max(value, QFontMetricsF(piece.font.resolve(environment_)).ascent());
    }
    return value;
}

// The tallest ascent and the deepest descent may come from different pieces. Fonts with 11 + 3 and
// 9 + 4 give 11 + 4 = 15, more than either needs alone, so that both fit on one baseline.
double AITextRow::lineHeight() const {
    double descent = 0;
    for (const AITextPiece& piece : pieces_) {
        descent = std::max(descent, QFontMetricsF(piece.font.resolve(environment_)).descent());
    }
    return ascent() + descent;
}

// One width per piece, in the order of pieces_, so both can be read with the same index. setPieces
// and setEnvironment reset it.
const std::vector<double>& AITextRow::advances() const {
    if (!advances_) {
        std::vector<double> advances;
        advances.reserve(pieces_.size());
        for (const AITextPiece& piece : pieces_) {
            advances.push_back(QFontMetricsF(piece.font.resolve(environment_)).horizontalAdvance(piece.text));
        }
        advances_ = std::move(advances);
    }
    return *advances_;
}

void AITextRow::setTrailingWraps(bool wraps) {
    if (wraps == trailingWraps_) {
        return;
    }
    trailingWraps_ = wraps;
    // Two lines need a height that follows the width; one line keeps its fixed height.
    QSizePolicy policy(QSizePolicy::Preferred, wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

// Wrapping needs pieces on both sides, since it moves the trailing ones below the leading ones.
// Widths 120, 60 and 50 with spacing 8 come to 246: the row wraps at 240 but stays on one line at
// 245.5, as half a unit is allowed for rounding.
bool AITextRow::wrapsAt(double width) const {
    if (!trailingWraps_) {
        return false;
    }
    bool leading = false;
    bool trailing = false;
    double natural = 0;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        (pieces_[i].trailing ? trailing : leading) = true;
        natural += std::max(pieces_[i].minWidth, advances()[i]) + (i > 0 ? spacing_ : 0);
    }
    return leading && trailing && natural > width + 0.5;
}

int AITextRow::heightForWidth(int width) const {
    const int oneLine = sizeHint().height();
    return wrapsAt(width) ? ceilInt(2 * lineHeight() + aiWrappedLineGap + 2 * vPadding_) : oneLine;
}

// Returns one rectangle per piece, in the order of pieces_. Trailing pieces are placed first, from
// the right edge inwards, because the leading ones share what remains.
std::vector<QRectF> AITextRow::pieceRects() const {
    std::vector<QRectF> rects(pieces_.size());
    std::vector<double> widths(pieces_.size());
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        widths[i] = std::max(pieces_[i].minWidth, advances()[i]);
    }
    // On two lines the leading pieces have the first to themselves and the trailing ones the second.
    const bool wrapped = wrapsAt(width());
    const double h = wrapped ? height() / 2.0 : height();
    const double trailingTop = wrapped ? h : 0;
    double leadingWidth = 0;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        // Used only for pieces that yield. On two lines it stays 0, so a yielding piece may use
        // the whole second line.
        if (!pieces_[i].trailing && !wrapped) {
            leadingWidth += widths[i] + spacing_;
        }
    }
    double right = width();
    // Goes backwards so that the last piece ends at the right edge. The test comes before the
    // decrement, which keeps the unsigned index from running below zero and skips an empty row.
    for (std::size_t i = pieces_.size(); i-- > 0;) {
        if (pieces_[i].trailing) {
            if (pieces_[i].yields) {
                // In a row 200 wide with spacing 6, a label of 90 reserves 96, so a value of 150
                // is cut to 104. That leaves the label exactly its 90.
                widths[i] = std::min(widths[i], std::max(0.0, right - leadingWidth));
            }
            rects[i] = QRectF(right - widths[i], trailingTop, widths[i], h);
            right -= widths[i] + spacing_;
        }
    }
    if (wrapped) {
        // The trailing pieces now sit on the second line and take nothing from the first.
        right = width();
    }
    // Leading pieces: the filling one gets what the others leave.
    double fixed = 0;
    int leading = 0;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (!pieces_[i].trailing) {
            ++leading;
            if (!pieces_[i].fills) {
                fixed += widths[i];
            }
        }
    }
    // Take a row 200 wide with spacing 8 and a trailing piece of 38: right is 154. A fixed leading
    // piece of 50 leaves 154 - 50 - 8 = 96 for the filling one. The sum assumes a single filling
    // piece, as each one would get the whole room.
    const double room = std::max(0.0, right - fixed - spacing_ * std::max(0, leading - 1));
    double x = 0;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (pieces_[i].trailing) {
            continue;
        }
        // Fixed pieces are cut at the limit too, down to a width of 0 when earlier ones have used
        // up the line.
        const double w = pieces_[i].fills ? room : std::min(widths[i], std::max(0.0, right - x));
        rects[i] = QRectF(x, 0, w, h);
        x += w + spacing_;
    }
    return rects;
}

void AITextRow::setEnvironment(const ViewEnvironment& environment) {
    sizeHint_.reset();
    advances_.reset();
    AIView::setEnvironment(environment);
}

QSize AITextRow::sizeHint() const {
    if (!sizeHint_) {
        double width = 0;
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            // Counts a gap after the last piece as well, one more than wrapsAt does, so a row that
            // gets its hinted width stays on one line.
            width += std::max(pieces_[i].minWidth, advances()[i]) + spacing_;
        }
        sizeHint_ = QSize(ceilInt(width), ceilInt(lineHeight() + 2 * vPadding_));
    }
    return *sizeHint_;
}

void AITextRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const std::vector<QRectF> rects = pieceRects();
    // The row-wide ascent is used for each piece, so small and large fonts share a baseline. With
    // a rectangle 20 high, a line height of 15 and an ascent of 11 it lies at 2.5 + 11 = 13.5.
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        // Each piece on the baseline of its own line.
        const double baseline = rects[i].top() + (rects[i].height() - lineHeight()) / 2 + ascent();
        const AITextPiece& piece = pieces_[i];
        const QFont font = piece.font.resolve(environment_);
        const QFontMetricsF metrics(font);
        // A text that fits is shown whole (eliding would give it back unchanged).
        const bool fits = advances()[i] <= rects[i].width() + 0.5;
        const QString shown = fits ? piece.text : metrics.elidedText(piece.text, piece.elide, rects[i].width() + 0.5);
        QColor color = aiColor(piece.color, environment_.theme);
        color.setAlphaF(static_cast<float>(color.alphaF() * piece.opacity));
        painter.setFont(font);
        painter.setPen(color);
        // Trailing text ends at the right edge of its rectangle, so an elided text is measured
        // again in its shortened form; leading text starts at the left edge.
        const double x =
            piece.trailing ? rects[i].right() - (fits ? advances()[i] : metrics.horizontalAdvance(shown)) : rects[i].left();
        painter.drawText(QPointF(x, baseline), shown);
    }
}

AICard::AICard(Style style, int spacing, const ViewEnvironment& environment, QWidget* parent)
    : AIView(environment, parent), style_(style) {
    column_ = new AIColumn(this, spacing);
    if (style == Style::info) {
        column_->setContentsMargins(11, 8, 11, 8);
    } else {
        column_->setContentsMargins(12, 10, 12, 10);
    }
}

void AICard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = style_ == Style::info ? 9 : 10;
    QColor fill = environment_.theme.tile;
    if (style_ == Style::info) {
        fill = environment_.theme.good;
        // This replaces the alpha of the theme colour, unlike the text opacity, which is
        // multiplied with it.
        fill.setAlphaF(0.13F);
    }
    fillRoundedRect(painter, rect(), radius, fill);
}

// Spacing is 0 because the block is the only child. The block also holds the text, and the card's
// getter reads it back from there, so there is no second copy to keep in step.
AINoticeCard::AINoticeCard(const ViewEnvironment& environment, QWidget* parent)
    : AICard(Style::tile, 0, environment, parent) {
    text_ = new AITextBlock(AIFont::label(11, QFont::Medium), AIColor::sub, environment, this);
    column()->addWidget(text_);
}

void AINoticeCard::setText(const QString& text) {
    text_->setText(text);
}

const QString& AINoticeCard::text() const { return text_->text(); }

AIInfoNote::AIInfoNote(const ViewEnvironment& environment, QWidget* parent) : AICard(Style::info, 0, environment, parent) {
    // The last two arguments are full opacity and 3 units between wrapped lines.
    text_ = new AITextBlock(AIFont::label(11, QFont::Medium), AIColor::text, environment, this, 1, 3);
    column()->addWidget(text_);
}

void AIInfoNote::setText(const QString& text) {
    text_->setText(text);
}

const QString& AIInfoNote::text() const { return text_->text(); }

} // namespace kestrevane
