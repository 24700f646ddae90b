/*
 * Shows an AILimitsModel as a column of notices, cards, lists, tiles and an activity line. The
 * constructor builds the fixed widgets once, and setModel, with setCards for the banner and limit
 * cards, then changes their texts, colours and visibility, so it can be called again for each new
 * model. Lists of varying length go through syncRows, which is given the view vectors kept as
 * members. Widgets belong to their Qt parents.
 */
#include "ai/panels/AILimitsTab.h"

#include "ai/panels/AICharts.h"
#include "ai/panels/AIPanelTexts.h"
#include "ai/panels/AIRows.h"
#include "theme/ChartPainter.h"
#include "theme/EqualCardGrid.h"
#include "theme/MeterBar.h"
#include "theme/SectionHeader.h"
#include "theme/StatTile.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace kestrevane {

namespace tx = aipaneltexts;

namespace {

// Returns the outer widget, which the caller shows or hides as a whole, and hands back its column
// through rows for adding content. The header is already the first item, so whatever is appended
// lands below it.
QWidget* section(QWidget* parent, const QString& header, int spacing, const ViewEnvironment& environment,
                 QVBoxLayout*& rows) {
    auto* widget = new QWidget(parent);
    auto* column = new AIColumn(widget, spacing);
    column->addWidget(new SectionHeader(header, 2, environment, widget));
    rows = column;
    return widget;
}

// A card's caption with its reset text at the right end (on a line of its own when the two do
// not fit side by side: the caption is never cut for a reset that names its date).
std::vector<AITextPiece> titleRow(const QString& title, const QString& reset) {
    AITextPiece caption{title, AIFont::label(9.5, QFont::DemiBold, 0.66), AIColor::sub};
    caption.fills = true;
    AITextPiece resetText{reset, AIFont::figure(10.5, QFont::Medium), AIColor::sub};
    resetText.trailing = true;
    return {caption, resetText};
}

MeterBar* meter(QWidget* parent, const ViewEnvironment& environment) {
    auto* bar = new MeterBar(6, environment, parent);
    bar->setAnimated(true);
    // The meter gets no name of its own; setCards names the surrounding card by its title.
    bar->setAccessibleName(QString());
    return bar;
}

} // namespace

AIActivityCard::AIActivityCard(const ViewEnvironment& environment, QWidget* parent) : AIView(environment, parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AIActivityCard::setActivity(const AIActivity& activity) {
    // setModel passes the activity on with each new model, so an equal one is dropped here to
    // avoid a needless repaint.
    if (!(activity == activity_)) {
        activity_ = activity;
        update();
    }
}

void AIActivityCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(tile, environment_.theme.tile);
    SparklineSpec line;
    line.samples = activity_.samples;
    // Scale and slot count come from the model, so this one card draws both Claude's self-scaled
    // line and Codex's fixed scale of 100.
    line.scale = SparklineScale{activity_.scale, 0, activity_.slotCount};
    line.stroke = environment_.theme.accent;
    line.lineWidth = 1.6;
    line.fillOpacity = 0.16;
    line.showFill = true;
    line.gridLines = 1;
    line.gridColor = environment_.theme.hair;
    line.showsEndDot = true;
    // The line is inset by 6 at the left, top and right but 3 at the bottom: in a 200 by 60 card
    // it runs from 6 to 194 across and from 6 to 57 down.
    paintSparkline(painter, QRectF(6, 6, width() - 12, height() - 9), line);
}

AILimitsTab::AILimitsTab(const ViewEnvironment& environment, QWidget* parent) : AIView(environment, parent) {
    // The order of adding is the order on screen. Hidden widgets take no room in a Qt box layout,
    // so parts that exclude one another can all be added here and switched by visibility.
    column_ = new AIColumn(this, 8);

    topNotice_ = new AINoticeCard(environment, this);
    column_->addWidget(topNotice_);

    // Two labels are kept because the stale and reset banners differ in font; setCards shows one
    // at most.
    staleBanner_ = new AITextBlock(AIFont::figure(10, QFont::Medium), AIColor::warn, environment, this, 0.9);
    column_->addWidget(staleBanner_);
    resetBanner_ = new AITextBlock(AIFont::label(10.5, QFont::Medium), AIColor::warn, environment, this, 0.95);
    column_->addWidget(resetBanner_);

    sessionCard_ = new AICard(AICard::Style::tile, 7, environment, this);
    sessionTitle_ = new AITextRow(6, environment, sessionCard_);
    sessionTitle_->setTrailingWraps(true);
    sessionFigure_ = new AITextRow(8, environment, sessionCard_);
    sessionMeter_ = meter(sessionCard_, environment);
    pace_ = new AITextBlock(AIFont::label(10.5, QFont::Medium), AIColor::good, environment, sessionCard_);
    // The casts give the braced list a single element type, without which the loop could not
    // deduce one from the different widget classes.
    for (QWidget* part : {static_cast<QWidget*>(sessionTitle_), static_cast<QWidget*>(sessionFigure_),
                          static_cast<QWidget*>(sessionMeter_), static_cast<QWidget*>(pace_)}) {
        sessionCard_->column()->addWidget(part);
    }
    column_->addWidget(sessionCard_);

    weeklyCard_ = new AICard(AICard::Style::tile, 7, environment, this);
    weeklyTitle_ = new AITextRow(6, environment, weeklyCard_);
    weeklyTitle_->setTrailingWraps(true);
    weeklyCard_->column()->addWidget(weeklyTitle_);
    auto* meterRow = new QWidget(weeklyCard_);
    auto* meterLayout = new QHBoxLayout(meterRow);
    meterLayout->setContentsMargins(0, 0, 0, 0);
    meterLayout->setSpacing(10);
    weeklyMeter_ = meter(meterRow, environment);
    weeklyFigure_ = new AITextRow(0, environment, meterRow);
    // The fixed minimum keeps the meter from changing length when the figure goes from 5% to 45%.
    // setCards gives the text piece the same 34, so change both together.
    weeklyFigure_->setMinimumWidth(34);
    // Stretch 1 against 0 gives the meter all the width the figure does not need.
    meterLayout->addWidget(weeklyMeter_, 1, Qt::AlignVCenter);
    meterLayout->addWidget(weeklyFigure_, 0);
    weeklyCard_->column()->addWidget(meterRow);
    column_->addWidget(weeklyCard_);

    loading_ = new AINoticeCard(environment, this);
    column_->addWidget(loading_);

    projects_ = section(this, tx::projectsToday(), 0, environment, projectRows_);
    column_->addWidget(projects_);
    tasks_ = section(this, tx::tasks(), 0, environment, taskRows_);
    column_->addWidget(tasks_);
    modelSplit_ = section(this, tx::modelSplit(), 6, environment, legendRows_);
    // The bar is added before any legend row exists, which places it between the section header
    // and the rows.
    stackedBar_ = new AIStackedBar(environment, modelSplit_);
    legendRows_->addWidget(stackedBar_);
    column_->addWidget(modelSplit_);

    tilesRow_ = new QWidget(this);
    auto* grid = new EqualCardGrid(std::nullopt, 6, tilesRow_);
    // These labels must stay in the order todayTiles uses, since setModel fills the tiles by
    // index. Values start empty until the first model arrives.
    for (const QString& label : {tx::tokensTile(), tx::estCostTile(), tx::cacheHitTile()}) {
        auto* tile = new StatTile(label, QString(), tx::todaySub(), aiTileValueSize, environment, tilesRow_);
        grid->addWidget(tile);
        tiles_.push_back(tile);
    }
    column_->addWidget(tilesRow_);

    activity_ = new AIActivityCard(environment, this);
    activity_->setAccessibleName(tx::activityName());
    column_->addWidget(activity_);
}

// Updates the banner and the two limit cards. A part missing from the model is hidden and keeps
// its old content, which is replaced before it is shown again.
void AILimitsTab::setCards(const AILimitsModel& model) {
    // The two conditions cannot both hold, so a model without a banner hides both labels and one
    // with a banner shows exactly one.
    staleBanner_->setVisible(model.banner && !model.banner->reset);
    resetBanner_->setVisible(model.banner && model.banner->reset);
    if (model.banner) {
        (model.banner->reset ? resetBanner_ : staleBanner_)->setText(model.banner->text);
    }
    sessionCard_->setVisible(model.session.has_value());
    if (model.session) {
        const AISessionCard& card = *model.session;
        sessionTitle_->setPieces(titleRow(card.title, card.resetText));
        // The pieces are rebuilt each time, so a note or burn rate from an earlier model does not
        // linger. A figure from before the reset is drawn at 0.45 instead of 1.0.
        std::vector<AITextPiece> figure{{card.figure, AIFont::label(26, QFont::Bold), AIColor::text,
                                         card.dimmed ? 0.45 : 1.0}};
        if (card.beforeReset) {
            figure.push_back({*card.beforeReset, AIFont::label(10.5), AIColor::sub});
        }
        if (card.burn) {
            figure.push_back({*card.burn, AIFont::figure(11, QFont::Medium), card.burnColor});
        }
        sessionFigure_->setPieces(figure);
        // The model names a colour by role and it is resolved against the theme here, which keeps
        // the model free of theme details.
        sessionMeter_->setColors(aiColor(card.meter.color, environment_.theme), environment_.theme.hair);
        sessionMeter_->setPct(card.meter.pct);
        // Pace is optional within a visible card, so it needs its own switch besides the card's.
        pace_->setVisible(card.pace.has_value());
        if (card.pace) {
            pace_->setText(*card.pace);
            pace_->setColor(card.paceColor);
        }
        sessionCard_->setAccessibleName(card.title);
    }
    weeklyCard_->setVisible(model.weekly.has_value());
    if (model.weekly) {
        const AIWeeklyCard& card = *model.weekly;
        weeklyTitle_->setPieces(titleRow(card.title, card.resetText));
        weeklyMeter_->setColors(aiColor(card.meter.color, environment_.theme), environment_.theme.hair);
        weeklyMeter_->setPct(card.meter.pct);
        AITextPiece figure{card.figure, AIFont::figure(12, QFont::DemiBold), AIColor::text, card.dimmed ? 0.45 : 1.0};
        // The figure sits at the right end of its minimum width, so short and long percentages
        // line up at the same edge.
        figure.trailing = true;
        figure.minWidth = 34;
        weeklyFigure_->setPieces({figure});
        weeklyCard_->setAccessibleName(card.title);
    }
}

// Applies a whole model at once, with no need for the caller to clear the previous one. Each
// section's visibility is set from the new model in both directions, so parts that vanish from it
// disappear and returning ones come back.
void AILimitsTab::setModel(const AILimitsModel& model) {
    topNotice_->setVisible(model.topNotice.has_value());
    if (model.topNotice) {
        topNotice_->setText(*model.topNotice);
    }
    setCards(model);
    loading_->setVisible(model.loadingNotice.has_value());
    if (model.loadingNotice) {
        loading_->setText(*model.loadingNotice);
    }
    const ViewEnvironment& env = environment_;
    projects_->setVisible(!model.projects.empty());
    // The first function makes a row view with the section as its parent, so hiding the section
    // hides its rows too; the second puts a model row into a view.
    syncRows(
        projectRows_, projectViews_, model.projects, [this, &env] { return new AIProjectRowView(env, projects_); },
        [](AIProjectRowView* view, const AIProjectRow& row) { view->setRow(row); });
    tasks_->setVisible(!model.tasks.empty());
    syncRows(
        taskRows_, taskViews_, model.tasks, [this, &env] { return new AITaskRowView(env, tasks_); },
        [](AITaskRowView* view, const AITaskRow& row) { view->setRow(row); });
    modelSplit_->setVisible(!model.models.empty());
    // Shares and colours are matched by index, as addModels filled them. They are passed even when
    // empty, so the bar does not hold on to old segments behind the hidden section.
    stackedBar_->setSegments(model.modelShares, model.modelColors);
    syncRows(
        legendRows_, legendViews_, model.models, [this, &env] { return new AILegendRowView(env, modelSplit_); },
        [](AILegendRowView* view, const AILegendRow& row) { view->setRow(row); });
    tilesRow_->setVisible(!model.loading);
    // The loop stops at the shorter list. A loading model carries no tiles, so the old texts stay
    // in place, out of sight because the row is hidden.
    for (std::size_t i = 0; i < tiles_.size() && i < model.tiles.size(); ++i) {
        tiles_[i]->setValue(model.tiles[i].value, model.tiles[i].sub);
        tiles_[i]->setToolTip(model.tiles[i].help);
        // The spoken value can differ from the visible one: a missing cost shows a dash but is
        // described as unavailable.
        tiles_[i]->setAccessibleDescription(model.tiles[i].accessibleValue);
    }
    activity_->setVisible(model.activity.has_value());
    // A missing activity hides the card without clearing it. If the same activity returns later,
    // setActivity finds it equal and changes nothing.
    if (model.activity) {
        activity_->setActivity(*model.activity);
    }
}

} // namespace kestrevane
