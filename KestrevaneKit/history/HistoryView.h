#pragma once
// The content of the Usage History window: the metric rail, and beside it the metric's title with
// the range control, the chart, its time labels, the summary figures, and the investigation of a
// selected interval with its export sheet. It reads the history, the store's time and the state's
// focus requests and temperature unit, and writes only its own view state.
#include "history/HistoryChartView.h"
#include "history/HistoryTimeFormatCache.h"
#include "history/HistoryViewState.h"
#include "history/SaveLocationChooser.h"
#include "theme/KeepsViewState.h"
#include "theme/ViewEnvironment.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace kestrevane {

class AppState;
class HistoryExportPreview;
class HistoryInvestigationView;
class HistoryRailRow;
class HistoryStore;
class MetricStore;
class SegmentedControl;
class StatTile;

class HistoryView : public QWidget, public EnvironmentAware, public KeepsViewState {
    Q_OBJECT
public:
    using ChooserFactory = std::function<std::unique_ptr<SaveLocationChooser>()>;

    HistoryView(MetricStore& store, AppState& appState, HistoryStore& history, const ViewEnvironment& environment,
                ChooserFactory chooser = makeSaveFileDialog, QWidget* parent = nullptr);
    ~HistoryView() override;

    void setEnvironment(const ViewEnvironment& environment) override;
    // The metric, the range, the selected interval and how far the rail and the details are
    // scrolled. A focus request still wins when the window is shown.
    std::any keptViewState() const override;
    void restoreViewState(const std::any& kept) override;

    const HistoryViewState& state() const { return state_; }
    // What the rail, the range control and a focus request do.
    void selectMetric(HistoryMetric metric);
    void selectRange(HistoryRange range);
    void applyFocus(const std::optional<HistoryFocus>& focus);
    // Sets the selected interval as a finished drag would.
    void selectInterval(const std::optional<DateInterval>& interval);
    // The export sheet of the shown investigation.
    void showExport();

    HistoryChartView* chart() const { return chart_; }
    HistoryInvestigationView* investigationView() const { return investigationView_; }
    const std::array<StatTile*, 4>& statTiles() const { return tiles_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void rebuildInvestigation();
    void closeExport();
    void restyle();
    void fixSteadyHeights();

    MetricStore& store_;
    AppState& appState_;
    HistoryStore& history_;
    ViewEnvironment environment_;
    ChooserFactory chooser_;
    HistoryViewState state_;
    // The state's temperature unit, read again only when the preferences change.
    TemperatureUnit unit_ = TemperatureUnit::celsius;
    std::optional<HistoryInvestigation> shownInvestigation_;
    TemperatureUnit shownInvestigationUnit_ = TemperatureUnit::celsius;
    std::array<QString, 4> shownStats_{};
    HistoryTimeFormatCache timeFormats_;

    std::vector<HistoryRailRow*> rows_;
    QWidget* rail_ = nullptr;
    QScrollArea* railScroll_ = nullptr;
    QScrollArea* detailScroll_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    SegmentedControl* ranges_ = nullptr;
    HistoryChartView* chart_ = nullptr;
    QWidget* axis_ = nullptr;
    std::array<QLabel*, 3> timeLabels_{};
    QWidget* stats_ = nullptr;
    std::array<StatTile*, 4> tiles_{};
    QVBoxLayout* investigationSlot_ = nullptr;
    QLabel* hint_ = nullptr;
    HistoryInvestigationView* investigationView_ = nullptr;
    QPointer<QDialog> sheet_;
    std::optional<std::pair<int, int>> pendingScroll_;  // rail and details, applied once shown
};

} // namespace kestrevane
