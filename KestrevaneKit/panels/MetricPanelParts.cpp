/*
 * Paints and lays out the widgets a metric panel stacks, from the title row down to the small
 * texts. Setters of the hand-painted widgets compare the new content with what they hold and
 * schedule a repaint when something painted has changed or moved. Size hints add up the same fonts
 * and gaps that the paint code steps through, so a gap changed in one place must be changed in the
 * other. The tile grid and the row list are built from child widgets and updated in place; when a
 * list's structure no longer fits, its refresh reports that and the caller has to build a new one.
 */
#include "panels/MetricPanelParts.h"

#include "panels/DetailRow.h"
#include "panels/ReadableInk.h"
#include "panels/ScrubChart.h"
#include "panels/VTick.h"
#include "theme/ChartPainter.h"
#include "theme/EqualCardGrid.h"
#include "theme/SectionHeader.h"
#include "theme/StatTile.h"
#include "theme/TextDrawing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrevane {

namespace {

// fillPath takes the colour directly, so the painter's current pen and brush are neither used nor
// changed.
void fillTile(QPainter& painter, const QRectF& rect, const QColor& color, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

} // namespace

// --- title row

MetricTitleRow::MetricTitleRow(const QString& name, const QColor& dot, const QString& status,
                               const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), name_(name), dot_(dot), status_(status), environment_(environment) {
    // The height stays at the hint while the width may shrink to zero, which is why painting has
    // to elide.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The texts are only painted, so assistive technology learns of them through the accessible
    // name and description; setStatus has to renew the latter.
    setAccessibleName(name_);
    setAccessibleDescription(status_);
}

void MetricTitleRow::setStatus(const QString& status) {
    if (status == status_) {
        return;
    }
    status_ = status;
    setAccessibleDescription(status_);
    update();
}

// Dot 7, gap 7, name, gap 8, status: a name 40 wide and a status 60 wide give 122. The height is
// that of the tallest of the three.
QSize MetricTitleRow::sizeHint() const {
    const QFontMetricsF name(environment_.fonts.label(13, QFont::DemiBold));
    const QFontMetricsF status(environment_.fonts.label(11, QFont::Medium));
    return {ceilInt(7 + 7 + name.horizontalAdvance(name_) + 8 + status.horizontalAdvance(status_)),
            ceilInt(std::max({7.0, name.height(), status.height()}))};
}

void MetricTitleRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot_);
    // Centre and radius of 3.5 make the dot span 0 to 7; with the gap of 7 the name starts at 14.
    painter.drawEllipse(QPointF(3.5, mid), 3.5, 3.5);

    const QFont nameFont = environment_.fonts.label(13, QFont::DemiBold);
    const QFont statusFont = environment_.fonts.label(11, QFont::Medium);
    const QFontMetricsF statusMetrics(statusFont);
    // The module's name keeps its room; a long status (a processor's full name) is elided.
    const double nameWidth = std::ceil(QFontMetricsF(nameFont).horizontalAdvance(name_));
    // The status gets what the dot, the name and the gap of 8 leave. At width 240 with a name of
    // 50 that is 168, and the name's rectangle comes out at exactly 50. At width 60 nothing is
    // left for the status, and the name itself is elided to 38. Rounding the name up keeps a
    // fraction from eliding it.
    const double statusWidth =
        std::min(statusMetrics.horizontalAdvance(status_), std::max(0.0, width() - 14 - nameWidth - 8.0));
    const QRectF statusRect(width() - statusWidth, 0, statusWidth, height());
    const QRectF nameRect(14, 0, std::max(0.0, statusRect.left() - 8 - 14), height());
    painter.setFont(nameFont);
    painter.setPen(environment_.theme.text);
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(nameFont).elidedText(name_, Qt::ElideRight, nameRect.width()));
    painter.setFont(statusFont);
    painter.setPen(environment_.theme.sub);
    painter.drawText(statusRect, Qt::AlignRight | Qt::AlignVCenter,
                     statusMetrics.elidedText(status_, Qt::ElideRight, statusRect.width()));
}

// --- readout

MetricReadout::MetricReadout(Style style, const QString& moduleName, const ViewEnvironment& environment,
                             QWidget* parent)
    : QWidget(parent), style_(style), moduleName_(moduleName), environment_(environment) {
    const bool hero = style_ == Style::hero;
    figure_ = new VTick(QString(), environment_.fonts.label(hero ? 44 : 30, QFont::Bold), environment_.theme.text,
                        hero ? -1.3 : -0.6, environment_, this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(moduleName_);
}

QFont MetricReadout::unitFont() const {
    return environment_.fonts.label(style_ == Style::hero ? 13 : 12, QFont::Medium);
}

QFont MetricReadout::subFont() const { return environment_.fonts.figure(11, QFont::Medium); }

void MetricReadout::setTexts(const QString& big, const QString& unit, const QString& sub) {
    const bool resized = unit != unit_ || sub != sub_;
    unit_ = unit;
    sub_ = sub;
    // Taken before the text changes and place() runs, so the comparison below notices a figure
    // that grew, as from 9 to 10, and the unit painted beside it is moved along.
    const QRect figureBefore = figure_->geometry();
    figure_->setText(big);
    setAccessibleDescription(big + QLatin1Char(' ') + unit + QStringLiteral(", ") + sub);
    place();
    if (resized) {
        updateGeometry();
    }
    // The figure repaints itself; the unit and the line beside it only move when it changes width.
    if (resized || figure_->geometry() != figureBefore) {
        update();
    }
}

void MetricReadout::setMiniChart(std::optional<SparklineSpec> spec) {
    if (spec == mini_) {
        return;
    }
    const bool shownBefore = mini_.has_value();
    mini_ = std::move(spec);
    if (shownBefore != mini_.has_value()) {
        update();  // the line beside it gets or gives up the chart's room
    } else {
        // Only the chart's content differs here, so its own area is enough; toAlignedRect rounds
        // outwards to cover partly touched pixels. In classic style the rectangle is empty and
        // nothing is repainted.
        update(miniChartRect().toAlignedRect());
    }
}

// The chart sits in the bottom right corner: a readout of 300 by 70 puts it at 196, 24. An empty
// rectangle stands for no chart, either because the style is classic or because none is set.
QRectF MetricReadout::miniChartRect() const {
    if (style_ != Style::hero || !mini_) {
        return {};
    }
    return {width() - 104.0, height() - 46.0, 104, 46};
}

QSize MetricReadout::sizeHint() const {
    const QSize figure = figure_->sizeHint();
    const QFontMetricsF unit(unitFont());
    const QFontMetricsF sub(subFont());
    if (style_ == Style::classic) {
        return {ceilInt(figure.width() + 6 + unit.horizontalAdvance(unit_) + 8 + sub.horizontalAdvance(sub_)),
                figure.height()};
    }
    // Hero always reserves the gap of 10 and the chart's 104 by 46, even with no chart set, so
    // setMiniChart needs a repaint but no new layout. A figure of 120 by 52, a unit of 30 and a
    // sub-line of 140 by 14 give 270 by 70.
    const double column = figure.height() + 4 + sub.height();
    return {ceilInt(std::max<double>(figure.width() + 6 + unit.horizontalAdvance(unit_), sub.horizontalAdvance(sub_)) +
                    10 + 104),
            ceilInt(std::max(column, 46.0))};
}

// Sizes the figure to its own hint. In hero style the top depends on the widget's height, so this
// runs on each resize as well as on new texts: at height 80 a column of 70 starts at 10.
void MetricReadout::place() {
    const QSize figure = figure_->sizeHint();
    double top = 0;
    if (style_ == Style::hero) {
        const double column = figure.height() + 4 + QFontMetricsF(subFont()).height();
        top = std::max(0.0, height() - column); // the row is aligned to the bottom
    }
    figure_->setGeometry(0, static_cast<int>(top), figure.width(), figure.height());
}

void MetricReadout::resizeEvent(QResizeEvent*) { place(); }

void MetricReadout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = environment_.theme;
    const QRect figure = figure_->geometry();
    // The unit, and in classic style the sub-line, are drawn on the figure's baseline so that the
    // different font sizes line up.
    const double baseline = figure.top() + figure_->baseline();
    const QFontMetricsF unitMetrics(unitFont());
    const QFontMetricsF subMetrics(subFont());
    painter.setFont(unitFont());
    painter.setPen(theme.sub);
    // QRect::right() is the last pixel inside, one less than the true edge, hence the 1 before the
    // gap of 6. The same holds for bottom() further down.
    const double unitX = figure.right() + 1 + 6;
    painter.drawText(QPointF(unitX, baseline), unit_);
    painter.setFont(subFont());
    if (style_ == Style::classic) {
        const double left = unitX + unitMetrics.horizontalAdvance(unit_) + 8;
        const double room = std::max(0.0, width() - left);
        const QString shown = subMetrics.elidedText(sub_, Qt::ElideRight, room);
        // The text is elided first and then measured, so that what is really drawn ends at the
        // right edge.
        painter.drawText(QPointF(width() - subMetrics.horizontalAdvance(shown), baseline), shown);
        return;
    }
    const QRectF chart = miniChartRect();
    // The sub-line stops 10 short of the chart: at width 300 it has 186, without a chart the full
    // 300.
    const double room = std::max(0.0, (mini_ ? chart.left() - 10 : width()));
    const double subBaseline = figure.bottom() + 1 + 4 + subMetrics.ascent();
    painter.drawText(QPointF(0, subBaseline), subMetrics.elidedText(sub_, Qt::ElideRight, room));
    if (mini_) {
        fillTile(painter, chart, theme.tile, 7);
        paintSparkline(painter, chart.adjusted(5, 4, -5, -2), *mini_);
    }
}

// --- legend

LegendRow::LegendRow(const std::pair<QString, QString>& legend, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), legend_(legend), environment_(environment) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LegendRow::setLegend(const std::pair<QString, QString>& legend) {
    if (legend != legend_) {
        legend_ = legend;
        update();
    }
}

QSize LegendRow::sizeHint() const {
    const double items = legendItemWidth(legend_.first, environment_) + 14 + legendItemWidth(legend_.second, environment_);
    return {ceilInt(items), ceilInt(QFontMetricsF(legendItemFont(environment_)).height())};
}

void LegendRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres both items as one block. A widget narrower than the block gives a negative start, so
    // both ends are cut off alike.
    double x = (width() - sizeHint().width()) / 2.0;
    x += paintLegendItem(painter, x, height(), environment_.theme.accent, legend_.first, environment_) + 14;
    paintLegendItem(painter, x, height(), environment_.theme.accentSoft, legend_.second, environment_);
}

QFont legendItemFont(const ViewEnvironment& environment) { return environment.fonts.label(10, QFont::Medium); }

// Bar 8, gap 5, then the text. This has to agree with the width paintLegendItem returns, or the
// row would be off centre.
double legendItemWidth(const QString& text, const ViewEnvironment& environment) {
    return 8 + 5 + QFontMetricsF(legendItemFont(environment)).horizontalAdvance(text);
}

double paintLegendItem(QPainter& painter, double x, double height, const QColor& color, const QString& text,
                       const ViewEnvironment& environment) {
    const QFont font = legendItemFont(environment);
    const double advance = QFontMetricsF(font).horizontalAdvance(text);
    QPainterPath key;
    // Half the bar's thickness above the middle: at height 12 it runs from 4.75 to 7.25.
    key.addRoundedRect(QRectF(x, height / 2.0 - 1.25, 8, 2.5), 1.25, 1.25);
    painter.fillPath(key, color);
    painter.setFont(font);
    painter.setPen(environment.theme.sub);
    // The extra 1 leaves room for a fraction lost to rounding; it isn't part of the returned
    // width.
    painter.drawText(QRectF(x + 8 + 5, 0, advance + 1, height), Qt::AlignLeft | Qt::AlignVCenter, text);
    return 8 + 5 + advance;
}

// --- chart box

ChartBox::ChartBox(const QString& accessibleName, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment), chart_(new ScrubChart(environment, this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(accessibleName);
}

// The chart keeps a fixed height of 72 from 6 down, which leaves 4 of the hint's 82 below it. The
// width loses 6 on each side and stops at zero.
void ChartBox::resizeEvent(QResizeEvent*) { chart_->setGeometry(6, 6, std::max(0, width() - 12), 72); }

void ChartBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillTile(painter, QRectF(rect()), environment_.theme.tile, 8);
}

// --- spark box

SparkBox::SparkBox(const ViewEnvironment& environment, QWidget* parent) : QWidget(parent), environment_(environment) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SparkBox::setSeries(SparklineSpec primary, std::optional<SparklineLineSpec> secondary) {
    // Before the first call primary_ is empty and equals no series, so the first series is always
    // taken.
    if (primary == primary_ && secondary == secondary_) {
        return;
    }
    primary_ = std::move(primary);
    secondary_ = std::move(secondary);
    update();
}

void SparkBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillTile(painter, QRectF(rect()), environment_.theme.tile, 8);
    const QRectF area = QRectF(rect()).adjusted(6, 5, -6, -3);
    // The second series goes first so that the primary one lies over it. Until setSeries has run
    // neither is there and only the tile shows.
    if (secondary_) {
        paintSparklineLine(painter, area.adjusted(0, 0, -3, 0), *secondary_);
    }
    if (primary_) {
        paintSparkline(painter, area, *primary_);
    }
}

// --- tile grid

TileGrid::TileGrid(const std::vector<TileSpec>& tiles, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), environment_(environment) {
    auto* grid = new EqualCardGrid(2, 7, this);
    // The four cells are made once and stay. Each wraps a tile and a blank widget, and setTiles
    // decides which of the two is seen.
    for (int i = 0; i < 4; ++i) {
        auto* tile = new StatTile(QString(), QString(), std::nullopt, 16, environment_, this);
        auto* empty = new QWidget(this);
        auto* cell = new QWidget(this);
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->addWidget(tile);
        stack->addWidget(empty);
        grid->addWidget(cell);
        tiles_.push_back(tile);
        labels_.emplace_back();
        // cells_ keeps the blank widgets, not the wrappers, at the same index as tiles_ and
        // labels_.
        cells_.push_back(empty);
    }
    setTiles(tiles);
}

// The loop runs over the grid's own four tiles, so further entries are ignored. With three entries
// the last cell hides its tile and shows its blank widget. A tile pointer held elsewhere is no
// longer valid once a changed caption has replaced that tile.
void TileGrid::setTiles(const std::vector<TileSpec>& tiles) {
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        const bool shown = i < tiles.size();
        if (shown) {
            // A tile's caption is fixed at creation; replace the tile when it changes.
            if (labels_[i] != tiles[i].label) {
                auto* replacement = new StatTile(tiles[i].label, tiles[i].value, tiles[i].sub, 16, environment_,
                                                 tiles_[i]->parentWidget());
                static_cast<QVBoxLayout*>(tiles_[i]->parentWidget()->layout())->replaceWidget(tiles_[i], replacement);
                delete tiles_[i];
                tiles_[i] = replacement;
                labels_[i] = tiles[i].label;
            } else {
                tiles_[i]->setValue(tiles[i].value, tiles[i].sub);
            }
        }
        tiles_[i]->setVisible(shown);
        cells_[i]->setVisible(!shown);
    }
}

int TileGrid::shownTiles() const {
    // isHidden() reports the tile's own state, so the count is right even while the grid isn't on
    // screen; isVisible() would then be false for all.
    return static_cast<int>(std::count_if(tiles_.begin(), tiles_.end(), [](StatTile* t) { return !t->isHidden(); }));
}

int TileGrid::heightForWidth(int width) const { return layout()->heightForWidth(width); }

// --- row list

RowList::RowList(const MetricSpec& spec, const ViewEnvironment& environment, QWidget* parent)
    : QWidget(parent), compact_(spec.compactRows) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < static_cast<int>(spec.rows.size()); ++i) {
        const auto title = spec.sectionTitle(i);
        // Rows without a header are recorded too, so refresh() can compare by row index.
        titles_.push_back(title);
        if (title) {
            auto* header = new SectionHeader(*title, 0, environment, this);
            auto* holder = new QWidget(this);
            auto* pad = new QVBoxLayout(holder);
            // A header above the first row sits flush with the top; later ones get 8 of space
            // above them.
            pad->setContentsMargins(0, i == 0 ? 0 : 8, 0, 2);
            pad->addWidget(header);
            column->addWidget(holder);
        }
        const RowSpec& row = spec.rows[static_cast<std::size_t>(i)];
        auto* detail = new DetailRow(row.label, row.value, row.pct, row.color, spec.compactRows, environment, this);
        column->addWidget(detail);
        rows_.push_back(detail);
    }
}

// Everything is checked before anything is written, so a false result leaves the old rows
// untouched. A changed header text counts as a difference too, as headers are not updated here.
bool RowList::refresh(const MetricSpec& spec) {
    if (spec.rows.size() != rows_.size() || spec.compactRows != compact_) {
        return false;
    }
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        if (spec.sectionTitle(i) != titles_[static_cast<std::size_t>(i)]) {
            return false;
        }
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const RowSpec& row = spec.rows[i];
        rows_[i]->setContent(row.label, row.value, row.pct, row.color);
    }
    return true;
}

QLabel* makeSecondaryText(const QString& text, double size, double opacity, int topPadding,
                          const ViewEnvironment& environment, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(environment.fonts.label(size));
    // Only the text colour of the label's palette is replaced; its other roles stay.
    const QColor color = smallSecondaryInk(environment.theme, opacity);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setContentsMargins(0, topPadding, 0, 0);
    // Without this QLabel guesses the format, and text that looks like markup would be shown as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace kestrevane
