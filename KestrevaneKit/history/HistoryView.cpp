/*
 * Builds the window's widgets once in the constructor and afterwards changes them only in place,
 * apart from the stat tiles and the investigation, which are made anew when needed. Input from the
 * rail, the range control and focus requests changes state_ first and then calls refresh(), which
 * reads state_, the history and the store and hands the results to the widgets. refresh() ends in
 * rebuildInvestigation(), whose result showExport() needs before it can open a sheet. Fonts and
 * colours go a separate way, through restyle(). Hiding empties the chart, and showing fills it
 * again before focus and scroll positions are applied.
 */
#include "history/HistoryView.h"

#include "core/AppState.h"
#include "core/MetricStore.h"
#include "history/HistoryChartGeometry.h"
#include "history/HistoryExportPreview.h"
#include "history/HistoryInvestigationView.h"
#include "history/HistoryMetricSource.h"
#include "history/HistoryMetricChart.h"
#include "history/HistoryPaint.h"
#include "history/HistoryRailRow.h"
#include "history/HistoryStore.h"
#include "history/HistoryTexts.h"
#include "theme/EqualCardGrid.h"
#include "theme/SegmentedControl.h"
#include "theme/StatTile.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <tuple>

namespace kestrevane {

namespace {

using L = HistoryChartLayout;

// Both the area and its viewport stop filling their background, since either one alone would still
// cover what the window paints behind. The content widget needs the same after setWidget().
QScrollArea* bareScrollArea(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    // Tab goes to the controls inside; the scroll area itself draws nothing to focus on.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// The rail's column with its hairline along the trailing edge.
class RailColumn : public QWidget {
public:
    explicit RailColumn(QWidget* parent) : QWidget(parent) {}
    // Set by restyle(), which the constructor runs before the column can first be painted.
    QColor hair;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The last pixel column, drawn at full height whatever part of the rail is scrolled into
        // view.
        p.fillRect(QRectF(width() - 1, 0, 1, height()), hair);
    }
};

} // namespace

HistoryView::HistoryView(MetricStore& store, AppState& appState, HistoryStore& history,
                         const ViewEnvironment& environment, ChooserFactory chooser, QWidget* parent)
    : QWidget(parent), store_(store), appState_(appState), history_(history), environment_(environment),
      chooser_(std::move(chooser))
{
    setAccessibleName(historytexts::title(HistoryMetric::cpu));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The metric rail.
    auto* railScroll = bareScrollArea(this);
    railScroll_ = railScroll;
    railScroll->setFixedWidth(static_cast<int>(L::railW));
    auto* rail = new RailColumn(railScroll);
    rail_ = rail;
    rail->setAccessibleName(historytexts::metricsRail());
    auto* railLayout = new QVBoxLayout(rail);
    // The right margin is one pixel wider than the left because the hairline takes the last
    // column: 9 - 1 leaves the same 8 pixels beside the rows.
    railLayout->setContentsMargins(8, 10, 9, 10);
    railLayout->setSpacing(2);
    for (HistoryMetric metric : allHistoryMetrics()) {
        auto* rowButton = new HistoryRailRow(metric, environment_, rail);
        connect(rowButton, &QAbstractButton::clicked, this, [this, metric] { selectMetric(metric); });
        // A screen reader's action toggles the row instead of clicking it.
        connect(rowButton, &QAbstractButton::toggled, this, [this, metric](bool on) {
            // A toggle that switches a row off, or one that arrives when the metric is already
            // set, ends here, so a click that also toggles the row does not select twice.
            if (on && state_.metric != metric)
                selectMetric(metric);
        });
        connect(rowButton, &HistoryRailRow::hoverEntered, this, [this](HistoryMetric m) {
            state_.hoverEntered(m);
            refresh();
        });
        connect(rowButton, &HistoryRailRow::hoverLeft, this, [this](HistoryMetric m) {
            state_.hoverLeft(m);
            refresh();
        });
        railLayout->addWidget(rowButton);
        rows_.push_back(rowButton);
    }
    railLayout->addStretch(1);
    railScroll->setWidget(rail);
    // QScrollArea::setWidget() switches the widget's background filling on, so this has to come
    // after it. The detail column below follows the same order.
    rail->setAutoFillBackground(false);
    row->addWidget(railScroll);

    // The detail column.
    auto* detailScroll = bareScrollArea(this);
    detailScroll_ = detailScroll;
    auto* detail = new QWidget(detailScroll);
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    title_ = new QLabel(detail);
    subtitle_ = new QLabel(detail);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles);
    header->addSpacing(12);
    header->addStretch(1);
    std::vector<SegmentOption> options;
    // A segment carries its range as an int in a QVariant. The selectionChanged handler casts it
    // back, and refresh() compares the control's selection with a value built the same way, so the
    // three must stay alike.
    for (HistoryRange range : allHistoryRanges())
        options.push_back(SegmentOption{QVariant(static_cast<int>(range)), historytexts::rangeLabel(range)});
    ranges_ = new SegmentedControl(std::move(options), QVariant(static_cast<int>(state_.range)), 12, 4, environment_,
                                   detail);
    ranges_->setAccessibleName(historytexts::rangeControl());
    connect(ranges_, &SegmentedControl::selectionChanged, this,
            [this](const QVariant& value) { selectRange(static_cast<HistoryRange>(value.toInt())); });
    header->addWidget(ranges_, 0, Qt::AlignTop);
    auto* headerBox = new QWidget(detail);
    headerBox->setFixedWidth(static_cast<int>(L::chartW));
    headerBox->setLayout(header);
    header->setContentsMargins(0, 0, 0, 0);
    column->addWidget(headerBox);

    // The chart reports back through refresh(), so what the pointer does there reaches the figures
    // and the investigation by the same path as a click in the rail.
    chart_ = new HistoryChartView(state_, [this] { refresh(); }, environment_, detail);
    column->addWidget(chart_);

    auto* axis = new QWidget(detail);
    axis_ = axis;
    axis->setFixedWidth(static_cast<int>(L::chartW));
    auto* axisLayout = new QHBoxLayout(axis);
    axisLayout->setContentsMargins(static_cast<int>(L::padL - 2) + 2, 0, static_cast<int>(L::padR - 2) + 2, 0);
    for (std::size_t i = 0; i < timeLabels_.size(); ++i) {
        timeLabels_[i] = new QLabel(axis);
        axisLayout->addWidget(timeLabels_[i]);
        // Stretches stand only between neighbours: the outer labels stay at the two ends and the
        // free width is shared equally by the two gaps.
        if (i + 1 < timeLabels_.size())
            axisLayout->addStretch(1);
    }
    column->addWidget(axis);

    auto* stats = new QWidget(detail);
    stats_ = stats;
    stats->setFixedWidth(static_cast<int>(L::chartW));
    auto* grid = new EqualCardGrid(std::nullopt, 7, stats);
    const std::array<QString, 4> labels{historytexts::statMin(), historytexts::statAvg(), historytexts::statMax(),
                                        historytexts::statLatest()};
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        // The tiles start with the missing-value text while shownStats_ starts with empty strings,
        // so the first refresh() sees a difference and sets the real figures.
        tiles_[i] = new StatTile(labels[i], historytexts::missingValue(), std::nullopt, 14, environment_, stats);
        grid->addWidget(tiles_[i]);
    }
    column->addWidget(stats);

    auto* investigation = new QWidget(detail);
    investigation->setFixedWidth(static_cast<int>(L::chartW));
    investigationSlot_ = new QVBoxLayout(investigation);
    investigationSlot_->setContentsMargins(0, 0, 0, 0);
    // The hint and the investigation share this slot. rebuildInvestigation() hides the one when it
    // adds the other.
    hint_ = new QLabel(historytexts::dragHint(), investigation);
    hint_->setWordWrap(true);
    investigationSlot_->addWidget(hint_);
    column->addWidget(investigation);
    column->addStretch(1);
    detailScroll->setWidget(detail);
    detail->setAutoFillBackground(false);
    row->addWidget(detailScroll, 1);

    // The store changes every tick; a closed window catches up when it is shown again.
    connect(&history_, &HistoryStore::changed, this, [this] {
        if (isVisible()) {
            refresh();
        }
    });
    connect(&appState_, &AppState::historyFocusChanged, this, [this] { applyFocus(appState_.historyFocus()); });
    connect(&appState_, &AppState::prefsChanged, this, [this] {
        // The unit is read before refresh() because the figures, the chart data and the
        // investigation all take it from unit_. A changed unit alone is enough to have the
        // investigation view rebuilt.
        unit_ = appState_.temperatureUnit();
        refresh();
    });
    unit_ = appState_.temperatureUnit();
    // The texts go in before restyle(), which ends by measuring the label and figure rows and
    // fixing their heights.
    refresh();
    restyle();
}

// The sheet is a child of window(), which may be an ancestor of this view, so it could otherwise
// outlive the view whose state its handler writes to. The QPointer is null when the sheet has
// already gone.
HistoryView::~HistoryView()
{
    if (sheet_)
        delete sheet_.data();
}

// The chart was emptied on hiding and store changes were skipped, so refresh() comes first. The
// focus request follows and overrides a restored metric, range and interval. A scroll bar limits a
// value to its current range, so the kept positions wait for this point, and they are dropped
// after use so that a later show does not jump back to them.
void HistoryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
    applyFocus(appState_.historyFocus());
    if (pendingScroll_) {
        railScroll_->verticalScrollBar()->setValue(pendingScroll_->first);
        detailScroll_->verticalScrollBar()->setValue(pendingScroll_->second);
        pendingScroll_.reset();
    }
}

namespace {

// What travels inside the std::any. The type is local to this source file, so only
// restoreViewState() can unpack it, and keptViewState() fills it by position: a reordered field
// must be reordered there too.
struct HistoryViewKept {
    HistoryMetric metric = HistoryMetric::cpu;
    HistoryRange range = HistoryRange::h1;
    std::optional<DateInterval> selectedInterval;
    int railScroll = 0;
    int detailScroll = 0;
};

} // namespace

// The hovered row, the scrub, an unfinished drag and an open export sheet are left out and do not
// come back.
std::any HistoryView::keptViewState() const
{
    return HistoryViewKept{state_.metric, state_.range, state_.selectedInterval,
                           railScroll_->verticalScrollBar()->value(), detailScroll_->verticalScrollBar()->value()};
}

// An empty std::any, or one holding another type, changes nothing. The interval has to come after
// the range, because a range change clears the selection: restoring seven days into a new view,
// which starts at one hour, would otherwise lose the interval just set. The scroll positions are
// only noted here and applied by showEvent().
void HistoryView::restoreViewState(const std::any& kept)
{
    const auto* state = std::any_cast<HistoryViewKept>(&kept);
    if (state == nullptr)
        return;
    selectMetric(state->metric);
    selectRange(state->range);
    selectInterval(state->selectedInterval);
    pendingScroll_ = std::make_pair(state->railScroll, state->detailScroll);
}

void HistoryView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden window keeps no chart points: they are read again when it is shown.
    chart_->setData(HistoryChartData{});
}

// The selected interval survives, so refresh() builds the investigation again for the same stretch
// of time with the new metric first.
void HistoryView::selectMetric(HistoryMetric metric)
{
    state_.selectMetric(metric);
    refresh();
}

// The state clears showingExport when the range really changes, and the sheet is then closed to
// match. Choosing the current range again leaves an open sheet alone.
void HistoryView::selectRange(HistoryRange range)
{
    state_.selectRange(range);
    if (!state_.showingExport)
        closeExport();
    refresh();
}

// The request's age is measured against store_.now(), the same time the chart is given. Without a
// request the state stays as it is and only the refresh happens.
void HistoryView::applyFocus(const std::optional<HistoryFocus>& focus)
{
    const bool wasShowing = state_.showingExport;
    state_.applyFocus(focus, store_.now());
    if (wasShowing && !state_.showingExport)
        closeExport();
    refresh();
}

// Passing nothing clears the selection: the investigation view goes and the drag hint returns.
void HistoryView::selectInterval(const std::optional<DateInterval>& interval)
{
    state_.selectedInterval = interval;
    refresh();
}

// Does nothing until refresh() has produced an investigation, since the preview is built from
// shownInvestigation_.
void HistoryView::showExport()
{
    if (!shownInvestigation_)
        return;
    // Closing an earlier sheet resets showingExport, directly and through its finished signal, so
    // the flag can only be set afterwards.
    closeExport();
    state_.showingExport = true;
    auto* sheet = new QDialog(window());
    sheet->setWindowTitle(historytexts::exportTitle());
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // An empty chooser_ falls back to the desktop's save dialog. The closing callback can hold the
    // bare sheet pointer because the preview is the sheet's child and is destroyed with it.
    auto* preview = new HistoryExportPreview(*shownInvestigation_, unit_, environment_,
                                             chooser_ ? chooser_() : makeSaveFileDialog(),
                                             [sheet] { sheet->close(); }, sheet);
    layout->addWidget(preview);
    // Covers a sheet the user dismisses, which does not pass through closeExport().
    connect(sheet, &QDialog::finished, this, [this] {
        state_.showingExport = false;
    });
    sheet_ = sheet;
    sheet->open();
}

// sheet_ is cleared before close(), so code that runs during the closing already finds no sheet.
// The dialog then deletes itself through WA_DeleteOnClose. With no sheet open only the flag is
// reset.
void HistoryView::closeExport()
{
    state_.showingExport = false;
    if (sheet_) {
        QDialog* sheet = sheet_;
        sheet_.clear();
        sheet->close();
    }
}

// Runs at the end of each refresh(), so it compares the new investigation and the unit with what
// is shown and keeps the existing view when both match. Otherwise a tick that changed nothing in
// the interval would replace the view under the user's pointer.
void HistoryView::rebuildInvestigation()
{
    const std::optional<HistoryInvestigation> investigation = state_.makeInvestigation(history_);
    if (investigation == shownInvestigation_ && unit_ == shownInvestigationUnit_ &&
        (investigationView_ != nullptr) == investigation.has_value())
        return;
    shownInvestigation_ = investigation;
    shownInvestigationUnit_ = unit_;
    if (investigationView_ != nullptr) {
        investigationSlot_->removeWidget(investigationView_);
        // Deletion waits for the event loop, so a handler of the old view that may still be
        // running can finish.
        investigationView_->deleteLater();
        investigationView_ = nullptr;
    }
    hint_->setVisible(!investigation);
    if (investigation) {
        investigationView_ = new HistoryInvestigationView(*investigation, [this] { showExport(); }, unit_,
                                                          environment_,
                                                          investigationSlot_->parentWidget());
        investigationSlot_->addWidget(investigationView_);
        // A child created after its parent became visible starts hidden.
        investigationView_->show();
    }
}

void HistoryView::refresh()
{
    // Called every tick while shown: only what changed is set, so only the chart and the tiles
    // whose text changed are painted again.
    const HistoryMetric metric = state_.metric;
    const HistoryRange range = state_.range;
    const TemperatureUnit unit = unit_;
    for (HistoryRailRow* rowButton : rows_)
        rowButton->setLook(rowButton->metric() == metric, state_.hovered == rowButton->metric());
    title_->setText(historytexts::title(metric));
    subtitle_->setText(historytexts::rangeSubtitle(range));
    const QString heading = historytexts::title(metric) + QStringLiteral(", ") + historytexts::rangeSubtitle(range);
    if (title_->accessibleName() != heading)
        title_->setAccessibleName(heading);
    const QVariant rangeValue(static_cast<int>(range));
    if (ranges_->selection() != rangeValue)
        ranges_->setSelection(rangeValue);

    HistoryChartData data;
    data.metric = metric;
    data.range = range;
    data.values = history_.series(metric, range);
    const std::vector<HistoryReading> readings = history_.readings(metric, range);
    // The model is built from the readings, while the vertical range below comes from the series
    // values. The points are copied out of the model so that a scrub index fits both.
    data.model = HistoryChartModel(readings, range, L::maxPoints);
    data.points = data.model.points();
    std::tie(data.lower, data.upper) = chartRange(metric, data.values);
    data.now = store_.now();
    data.unit = unit;
    // The explanation is only looked up when there is nothing to draw.
    if (!data.hasData())
        data.unavailable = historyUnavailableText(metric, store_);
    // A scrub is an index into the points. With none left it would point at nothing, so it goes
    // before the chart gets the data.
    if (state_.scrub && data.points.empty())
        state_.scrub.reset();
    // The data is moved away here, which is why the figures below read the values back from the
    // chart.
    chart_->setData(std::move(data));

    const std::array<QString, 3> times =
        historyTimeLabels(history_.seriesDates(metric, range), range, [this](const Date& date, bool day, bool seconds) {
            return timeFormats_.format(date, day, seconds);
        });
    for (std::size_t i = 0; i < timeLabels_.size(); ++i)
        timeLabels_[i]->setText(times[i]);

    const std::array<HistoryStat, 4> stats = historyStats(chart_->data().values, readings, unit, metric);
    if (tiles_[2]->accessibleName() != stats[2].label) {
        // The third tile's caption switches between "Peak" and "Max": the tiles are made anew.
        QWidget* holder = tiles_[0]->parentWidget();
        QLayout* grid = holder->layout();
        // takeAt() hands over only the layout item. Deleting it leaves the tile itself alive, so
        // the loop below deletes the tiles separately.
        while (QLayoutItem* item = grid->takeAt(0))
            delete item;
        for (std::size_t i = 0; i < tiles_.size(); ++i) {
            delete tiles_[i];
            tiles_[i] = new StatTile(stats[i].label, stats[i].value, std::nullopt, 14, environment_, holder);
            grid->addWidget(tiles_[i]);
            // Recording the text here keeps the loop after this block from setting the same
            // figures a second time.
            shownStats_[i] = stats[i].value;
        }
    }
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        if (shownStats_[i] != stats[i].value) {
            tiles_[i]->setValue(stats[i].value, std::nullopt);
            shownStats_[i] = stats[i].value;
        }
    }
    rebuildInvestigation();
}

void HistoryView::restyle()
{
    const Theme& theme = environment_.theme;
    const Fonts& fonts = environment_.fonts;
    title_->setFont(fonts.label(13, QFont::DemiBold));
    setHistoryLabelColour(title_, theme.text);
    subtitle_->setFont(fonts.label(10.5));
    setHistoryLabelColour(subtitle_, theme.sub);
    for (QLabel* label : timeLabels_) {
        label->setFont(fonts.figure(9.5, QFont::Medium));
        setHistoryLabelColour(label, theme.sub);
    }
    hint_->setFont(fonts.label(10.5));
    setHistoryLabelColour(hint_, theme.sub);
    // The cast holds because the constructor stores nothing but a RailColumn in rail_. The header
    // knows it only as a QWidget, as the class is local to this source file.
    static_cast<RailColumn*>(rail_)->hair = theme.hair;
    styleHistoryScrollArea(railScroll_, theme);
    styleHistoryScrollArea(detailScroll_, theme);
    for (StatTile* tile : tiles_)
        tile->setEnvironment(environment_);
    // Comes last because the row heights depend on the fonts set above.
    fixSteadyHeights();
}

void HistoryView::fixSteadyHeights()
{
    // The time labels and the figures change their texts every tick, never their rows' heights:
    // at a fixed height a new text is laid out within its row and goes no further up the column
    // (the details' scroll area measured the whole column again every second).
    axis_->setFixedHeight(axis_->sizeHint().height());
    // Measured at the width the constructor fixed for this row.
    stats_->setFixedHeight(stats_->heightForWidth(static_cast<int>(L::chartW)));
}

// The copy comes first: restyle() reads environment_, and so do tiles, investigation views and
// sheets made later.
void HistoryView::setEnvironment(const ViewEnvironment& environment)
{
    environment_ = environment;
    restyle();
    update();
}

} // namespace kestrevane
