/*
 * Builds one-line rows that turn ready-made row data into styled text pieces. Each constructor
 * creates the child widgets once; setRow then refills them, so a row can be reused for other data.
 * Text placement, eliding and the spoken text come from AITextRow, while swatches, icons and
 * hairlines are painted by the row itself in space its layout leaves free. Rows that wrap a text
 * row copy its accessible name after setting the pieces, since setting them is what builds that
 * name.
 */
#include "ai/panels/AIRows.h"

#include "ai/panels/AICharts.h"
#include "theme/MeterBar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace kestrevane {

namespace {

constexpr int swatch = 6;
constexpr int iconWidth = 14;

// The layout is installed on the owner, which then owns it. Margins are whole numbers, so the
// padding loses its fraction: 4.5 becomes 4 above and below. A leading margin keeps the children
// clear of what the row paints at its left edge.
QHBoxLayout* row(QWidget* owner, int spacing, double vPadding, int leading = 0) {
    auto* layout = new QHBoxLayout(owner);
    const int pad = static_cast<int>(vPadding);
    layout->setContentsMargins(leading, pad, 0, pad);
    layout->setSpacing(spacing);
    return layout;
}

// The insight glyphs, drawn in a 10-point box: a calendar page, a chip, a folder, a ring.
void paintInsightIcon(QPainter& painter, const QString& key, const QRectF& box, const QColor& color) {
    // Saved and restored so that the pen, brush and render hint set here don't leak into the
    // caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.1);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A box of 10 leaves 8.4 by 8.4 here, which keeps the 1.1-wide strokes inside it.
    const QRectF r = box.adjusted(0.8, 0.8, -0.8, -0.8);
    if (key == QLatin1String("calendar")) {
        painter.drawRoundedRect(r.adjusted(0, 1, 0, 0), 1.5, 1.5);
        painter.fillRect(QRectF(r.left(), r.top() + 1, r.width(), 2.2), color);
        painter.drawLine(QPointF(r.left() + 2.5, r.top()), QPointF(r.left() + 2.5, r.top() + 2));
        painter.drawLine(QPointF(r.right() - 2.5, r.top()), QPointF(r.right() - 2.5, r.top() + 2));
    } else if (key == QLatin1String("cpu")) {
        // From 8.4 the core shrinks to 4.4 and the filled square within it to 0.8. The 2 units
        // left around the core hold the pins.
        const QRectF core = r.adjusted(2, 2, -2, -2);
        painter.drawRoundedRect(core, 1, 1);
        painter.fillRect(core.adjusted(1.8, 1.8, -1.8, -1.8), color);
        // One pass draws four pins, one per side, at the same fraction of the core's edge. With a
        // core of 4.4 they sit about 1.45 and 2.9 along it.
        for (double t : {0.33, 0.66}) {
            const double x = core.left() + core.width() * t;
            const double y = core.top() + core.height() * t;
            painter.drawLine(QPointF(x, r.top()), QPointF(x, core.top()));
            painter.drawLine(QPointF(x, core.bottom()), QPointF(x, r.bottom()));
            painter.drawLine(QPointF(r.left(), y), QPointF(core.left(), y));
            painter.drawLine(QPointF(core.right(), y), QPointF(r.right(), y));
        }
    } else if (key == QLatin1String("folder")) {
        QPainterPath path;
        path.moveTo(r.left(), r.bottom() - 0.5);
        path.lineTo(r.left(), r.top() + 1.5);
        path.lineTo(r.left() + r.width() * 0.38, r.top() + 1.5);
        path.lineTo(r.left() + r.width() * 0.5, r.top() + 3);
        path.lineTo(r.right(), r.top() + 3);
        path.lineTo(r.right(), r.bottom() - 0.5);
        path.closeSubpath();
        painter.drawPath(path);
    } else {
        // A key that matches none of the names above gets the ring, the empty key of a row that
        // has no data yet included.
        painter.drawEllipse(r);
    }
    painter.restore();
}

} // namespace

AIProjectRowView::AIProjectRowView(const ViewEnvironment& environment, QWidget* parent) : AIView(environment, parent) {
    auto* layout = row(this, 9, 4);
    name_ = new AITextRow(0, environment, this);
    meter_ = new MeterBar(4, environment, this);
    meter_->setFixedWidth(70);
    // The bar carries no name of its own because setRow puts the project and its token count into
    // the row's name.
    meter_->setAccessibleName(QString());
    tokens_ = new AITextRow(0, environment, this);
    tokens_->setMinimumWidth(40);
    // Only the name has a stretch factor, so it takes the width left over by the meter and the
    // token column.
    layout->addWidget(name_, 1);
    layout->addWidget(meter_, 0, Qt::AlignVCenter);
    layout->addWidget(tokens_, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AIProjectRowView::setRow(const AIProjectRow& row) {
    AITextPiece name{row.name, AIFont::figure(11, QFont::Medium), AIColor::text};
    name.fills = true;
    name.elide = Qt::ElideMiddle;
    name_->setPieces({name});
    AITextPiece tokens{row.tokens, AIFont::figure(10.5, QFont::Medium), AIColor::sub};
    tokens.trailing = true;
    // Matches the minimum width of the widget, so shorter counts end at the same right edge from
    // row to row.
    tokens.minWidth = 40;
    tokens_->setPieces({tokens});
    // The meter is handed its two colours rather than looking them up, so they are set with the
    // data here and once more in setEnvironment when the theme changes.
    meter_->setColors(environment_.theme.accent, environment_.theme.hair);
    meter_->setPct(row.share);
    setAccessibleName(row.name + QStringLiteral(", ") + row.tokens);
}

void AIProjectRowView::setEnvironment(const ViewEnvironment& environment) {
    AIView::setEnvironment(environment);
    meter_->setColors(environment.theme.accent, environment.theme.hair);
}

AITaskRowView::AITaskRowView(const ViewEnvironment& environment, QWidget* parent) : AIView(environment, parent) {
    auto* layout = row(this, 8, 4.5);
    // The running status is just a starting value; setRow replaces it with the task's own.
    dot_ = new AIStatusDot(CodexTask::Status::running, environment, this);
    texts_ = new AITextRow(8, environment, this);
    layout->addWidget(dot_, 0, Qt::AlignVCenter);
    layout->addWidget(texts_, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AITaskRowView::setRow(const AITaskRow& row) {
    dot_->setStatus(row.status);
    AITextPiece name{row.name, AIFont::label(11.5, QFont::Medium), AIColor::text};
    // The name takes the free width, which pushes the status, a leading piece too, up against the
    // duration column.
    name.fills = true;
    AITextPiece status{row.statusText, AIFont::figure(10, QFont::Medium), row.color};
    AITextPiece duration{row.duration, AIFont::figure(10), AIColor::sub};
    duration.trailing = true;
    duration.minWidth = 38;
    texts_->setPieces({name, status, duration});
    setAccessibleName(texts_->accessibleName());
}

void AITaskRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The bottom unit of the row: at a height of 24 the line covers 23 to 24 over the full width.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), environment_.theme.hair);
}

AILegendRowView::AILegendRowView(const ViewEnvironment& environment, QWidget* parent) : AIView(environment, parent) {
    // Leaves 6 + 8 = 14 at the left: the swatch and a gap of 8 before the text.
    auto* layout = row(this, 8, 0, swatch + 8);
    texts_ = new AITextRow(8, environment, this);
    layout->addWidget(texts_, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AILegendRowView::setRow(const AILegendRow& row) {
    color_ = row.color;
    AITextPiece name{row.name, AIFont::figure(11.5, QFont::Medium), AIColor::text};
    name.fills = true;
    AITextPiece tokens{row.tokens, AIFont::figure(11, QFont::Medium), AIColor::sub};
    tokens.trailing = true;
    AITextPiece share{row.share, AIFont::figure(11.5, QFont::DemiBold), AIColor::text};
    share.trailing = true;
    // Trailing pieces are placed from the right, so this minimum also fixes where the token counts
    // end: shares up to 34 wide leave that column in line across rows.
    share.minWidth = 34;
    texts_->setPieces({name, tokens, share});
    setAccessibleName(texts_->accessibleName());
    // Setting the pieces repaints the child text row; the swatch belongs to this widget and needs
    // its own repaint when the colour changes.
    update();
}

void AILegendRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Centred on the height with a fraction allowed: a row 15 high puts the swatch at 4.5.
    path.addRoundedRect(QRectF(0, (height() - swatch) / 2.0, swatch, swatch), 2, 2);
    painter.fillPath(path, aiColor(color_, environment_.theme));
}

AIInsightRowView::AIInsightRowView(const ViewEnvironment& environment, QWidget* parent) : AIView(environment, parent) {
    auto* layout = row(this, 8, 0, iconWidth + 8);
    texts_ = new AITextRow(6, environment, this);
    layout->addWidget(texts_, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AIInsightRowView::setRow(const AICalc::InsightRow& row) {
    const bool known = row.iconKey == QLatin1String("calendar") || row.iconKey == QLatin1String("cpu") ||
                       row.iconKey == QLatin1String("folder");
    // Keys the painter doesn't know are stored as one name, which ends in the painter's ring
    // branch.
    icon_ = known ? row.iconKey : QStringLiteral("circle");
    AITextPiece label{row.label, AIFont::label(11.5), AIColor::sub};
    label.fills = true;
    AITextPiece value{row.value, AIFont::figure(11.5, QFont::DemiBold), AIColor::text};
    value.trailing = true;
    // A long model name gives way to the label; its middle goes, so the share stays.
    value.yields = true;
    value.elide = Qt::ElideMiddle;
    texts_->setPieces({label, value});
    setAccessibleName(texts_->accessibleName());
    update();
}

void AIInsightRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The 10-unit box is centred in the 14-unit icon column, so it spans 2 to 12 across.
    const QRectF box((iconWidth - 10) / 2.0, (height() - 10) / 2.0, 10, 10);
    paintInsightIcon(painter, icon_, box, environment_.theme.accent);
}

// Being a text row itself, it needs no layout or child, and setPieces gives it its accessible name
// directly.
AIUsageRowView::AIUsageRowView(const ViewEnvironment& environment, QWidget* parent) : AITextRow(8, environment, parent) {}

void AIUsageRowView::setRow(const AIUsageRow& row) {
    AITextPiece name{row.name, AIFont::label(11.5), AIColor::sub};
    name.fills = true;
    // Figures in columns: token counts and amounts right-aligned at steady widths.
    AITextPiece tokens{row.tokens, AIFont::figure(11), AIColor::text};
    tokens.trailing = true;
    tokens.minWidth = 46;
    AITextPiece cost{row.cost, AIFont::figure(11, QFont::Medium), AIColor::text};
    cost.trailing = true;
    // In a row 300 wide with spacing 8, a cost up to 58 wide sits at 242 to 300 and a count up to
    // 46 wide at 188 to 234, leaving the name 180.
    cost.minWidth = 58;
    setPieces({name, tokens, cost});
}

} // namespace kestrevane
