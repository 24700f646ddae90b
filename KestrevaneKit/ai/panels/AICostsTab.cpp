/*
 * Shows a costs model as a column of cards. The constructor builds each section once, in display
 * order, and setModel() then shows, hides and refills them for the model's branch, so most widgets
 * outlive the updates. The exceptions are the tiles, which are made anew when their labels change,
 * and the insight rows, which are matched to the model's list. A spinner turns in the loading card
 * and starts with its first show event.
 */
#include "ai/panels/AICostsTab.h"

#include "ai/panels/AICharts.h"
#include "ai/panels/AIPanelTexts.h"
#include "ai/panels/AIRows.h"
#include "ai/panels/AIUsageDepthView.h"
#include "theme/EqualCardGrid.h"
#include "theme/MeterBar.h"
#include "theme/SectionHeader.h"
#include "theme/StatTile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace kestrevane {

namespace tx = aipaneltexts;

namespace {
// The chart adds its own padding of 6 above and below, so it takes 64 in the column.
constexpr double chartInnerHeight = 52;
} // namespace

AISpinner::AISpinner(const ViewEnvironment& environment, QWidget* parent) : AIView(environment, parent) {
    setFixedSize(12, 12);
}

// A widget gets a show event each time it reappears, and started_ keeps a second animation from
// being stacked on the first. With reduce motion the flag stays false, so a later show can still
// start the turn if the setting is off by then.
void AISpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_ || environment_.reduceMotion) {
        return;
    }
    started_ = true;
    auto* turn = new QVariantAnimation(this);
    turn->setStartValue(0.0);
    turn->setEndValue(360.0);
    turn->setDuration(900);
    // Repeats without end; one turn takes 0.9 s, and as 360 degrees looks the same as 0, the
    // restart does not show.
    turn->setLoopCount(-1);
    connect(turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toDouble();
        update();
    });
    turn->start();
}

void AISpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 2 wide and reaches 1 beyond the ring's line on each side, so an inset of 1.5
    // keeps the stroke inside the widget with half a point to spare for smoothing.
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor track = environment_.theme.sub;
    track.setAlphaF(0.25F);
    painter.setPen(QPen(track, 2));
    painter.drawEllipse(ring);
    QPen arc(environment_.theme.sub, 2);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // minus sign therefore makes the arc turn clockwise: an angle of 90 gives -1440, which starts
    // it at six o'clock. Its length stays at 100 degrees.
    painter.drawArc(ring, static_cast<int>(-angle_ * 16), 100 * 16);
}

// The order in which sections are added to the column is their order on screen. Each widget has a
// parent here, so Qt deletes them with the tab and the members are plain pointers to them.
AICostsTab::AICostsTab(const ViewEnvironment& environment, QWidget* parent) : AIView(environment, parent) {
    column_ = new AIColumn(this, 8);

    loading_ = new AICard(AICard::Style::tile, 0, environment, this);
    auto* loadingRow = new QWidget(loading_);
    auto* loadingLayout = new QHBoxLayout(loadingRow);
    loadingLayout->setContentsMargins(0, 0, 0, 0);
    loadingLayout->setSpacing(8);
    loadingLayout->addWidget(new AISpinner(environment, loadingRow), 0, Qt::AlignVCenter);
    loadingText_ = new AITextBlock(AIFont::label(11, QFont::Medium), AIColor::sub, environment, loadingRow);
    loadingLayout->addWidget(loadingText_, 1);
    loading_->column()->addWidget(loadingRow);
    column_->addWidget(loading_);

    tilesRow_ = new QWidget(this);
    // No pointer is kept to the grid; setTiles() reaches it through the row's layout().
    new EqualCardGrid(std::nullopt, 6, tilesRow_);
    column_->addWidget(tilesRow_);

    unpriced_ = new AINoticeCard(environment, this);
    column_->addWidget(unpriced_);

    budget_ = new AICard(AICard::Style::tile, 7, environment, this);
    budgetRow_ = new AITextRow(6, environment, budget_);
    budgetMeter_ = new MeterBar(6, environment, budget_);
    budgetMeter_->setAnimated(true);
    budgetPace_ = new AITextBlock(AIFont::label(10.5, QFont::Medium), AIColor::good, environment, budget_);
    budget_->column()->addWidget(budgetRow_);
    budget_->column()->addWidget(budgetMeter_);
    budget_->column()->addWidget(budgetPace_);
    column_->addWidget(budget_);

    daily_ = new QWidget(this);
    // The header, chart, axis and note share one container, so a single setVisible() on it hides
    // them together.
    auto* dailyColumn = new AIColumn(daily_, 4);
    dailyColumn->addWidget(new SectionHeader(tx::dailySpend(), 2, environment, daily_));
    chart_ = new AIDailyChart(chartInnerHeight, environment, daily_);
    chart_->setAccessibleName(QString());
    dailyColumn->addWidget(chart_);
    axis_ = new AITextRow(0, environment, daily_);
    dailyColumn->addWidget(axis_);
    leavesOut_ = new AITextBlock(AIFont::label(10), AIColor::sub, environment, daily_);
    dailyColumn->addWidget(leavesOut_);
    column_->addWidget(daily_);

    depth_ = new AIUsageDepthView(environment, this);
    column_->addWidget(depth_);

    insights_ = new QWidget(this);
    insightRows_ = new AIColumn(insights_, 6);
    insightRows_->addWidget(new SectionHeader(tx::insights(), 2, environment, insights_));
    column_->addWidget(insights_);

    older_ = new AINoticeCard(environment, this);
    column_->addWidget(older_);
    info_ = new AIInfoNote(environment, this);
    column_->addWidget(info_);
}

// Reuses the tiles while the labels stay the same and only refreshes their contents. An empty
// list, as in the loading and unavailable branches, differs from the labels of the last costs
// model and so removes its tiles; they are made again when costs return.
void AICostsTab::setTiles(const std::vector<AITile>& tiles) {
    std::vector<QString> labels;
    for (const AITile& tile : tiles) {
        labels.push_back(tile.label);
    }
    // Equal labels also mean an equal count, which the loop at the end needs to index tiles_ by
    // the model's tiles.
    if (labels != tileLabels_) {
        // A tile's caption is fixed when it is made; a new month's name makes new tiles.
        for (StatTile* tile : tiles_) {
            // Deleting a child widget also takes it out of its layout, so the grid holds only the
            // new tiles afterwards.
            delete tile;
        }
        tiles_.clear();
        for (const AITile& tile : tiles) {
            auto* view = new StatTile(tile.label, tile.value, tile.sub, aiTileValueSize, environment_, tilesRow_);
            tilesRow_->layout()->addWidget(view);
            tiles_.push_back(view);
        }
        tileLabels_ = labels;
    }
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        tiles_[i]->setValue(tiles[i].value, tiles[i].sub);
        tiles_[i]->setToolTip(tiles[i].help);
        tiles_[i]->setAccessibleDescription(tiles[i].accessibleValue);
    }
}

// Can be called with any branch after any other. Each section's visibility is set on every call,
// while an absent optional leaves the old contents in a section that is hidden by the same test.
void AICostsTab::setModel(const AICostsModel& model) {
    const bool loading = model.branch == AICostsBranch::loading;
    const bool costs = model.branch == AICostsBranch::costs;
    loading_->setVisible(loading);
    loadingText_->setText(model.loadingText);
    loading_->setAccessibleName(model.loadingText);

    tilesRow_->setVisible(costs);
    setTiles(model.tiles);
    unpriced_->setVisible(costs && model.unpricedNote.has_value());
    if (model.unpricedNote) {
        unpriced_->setText(*model.unpricedNote);
    }

    // Both conditions count: the card needs the costs branch and a budget that the user has set.
    budget_->setVisible(costs && model.budget.has_value());
    if (model.budget) {
        const AIBudgetCard& card = *model.budget;
        AITextPiece title{tx::monthlyBudget(), AIFont::label(9.5, QFont::DemiBold, 0.66), AIColor::sub};
        // The title takes the free width and the amounts are set as trailing, which puts them at
        // opposite ends of the row.
        title.fills = true;
        AITextPiece amounts{card.amounts, AIFont::figure(10.5, QFont::Medium), AIColor::sub};
        amounts.trailing = true;
        budgetRow_->setPieces({title, amounts});
        // The colours are resolved from the theme here, since the model holds only a role such as
        // warn or bad.
        budgetMeter_->setColors(aiColor(card.meterColor, environment_.theme), environment_.theme.hair);
        budgetMeter_->setPct(card.fillPct);
        budgetPace_->setText(card.pace);
        budgetPace_->setColor(card.paceColor);
    }

    daily_->setVisible(costs && model.daily.has_value());
    if (model.daily) {
        chart_->setSpend(model.daily->spend);
        AITextPiece first{model.daily->firstLabel, AIFont::figure(10), AIColor::sub};
        AITextPiece last{model.daily->lastLabel, AIFont::figure(10), AIColor::sub};
        last.trailing = true;
        axis_->setPieces({first, last});
        // The note is optional within the daily section, so it has a visibility of its own, and
        // its text is emptied when there is none.
        leavesOut_->setVisible(model.daily->leavesOut.has_value());
        leavesOut_->setText(model.daily->leavesOut.value_or(QString()));
    }

    // Usage depth does not need costs, so it stays visible when they are unavailable. While
    // loading, the view is hidden and keeps its earlier data.
    depth_->setVisible(!loading);
    if (!loading) {
        depth_->setData(model.depth);
    }

    // The section is hidden without rows, or its header would stand alone.
    insights_->setVisible(costs && !model.insights.empty());
    const ViewEnvironment& env = environment_;
    // The first function makes a row view when one is needed, and the second fills a view from its
    // row of the model.
    syncRows(
        insightRows_, insightViews_, model.insights, [this, &env] { return new AIInsightRowView(env, insights_); },
        [](AIInsightRowView* view, const AICalc::InsightRow& row) { view->setRow(row); });

    older_->setVisible(costs && model.olderSessions.has_value());
    if (model.olderSessions) {
        older_->setText(*model.olderSessions);
    }
    // Serves two branches: it names the source of the figures when there are costs, and says why
    // there are none when they are unavailable.
    info_->setVisible(!loading);
    info_->setText(model.infoNote);
}

} // namespace kestrevane
