#pragma once
// The chart card of the Usage History window: dashed grid, the metric's runs as smoothed lines over
// a fading area with the low–high band, the live marker, value labels, the scrub readout, and the
// selection band. Hovering scrubs; dragging selects an interval.
#include "core/TemperatureUnit.h"
#include "history/HistoryChartModel.h"
#include "history/HistoryViewState.h"
#include "theme/ViewEnvironment.h"

#include <QWidget>

#include <functional>

namespace kestrevane {

// What the chart shows on one redraw.
struct HistoryChartData {
    HistoryMetric metric = HistoryMetric::cpu;
    HistoryRange range = HistoryRange::h1;
    std::vector<double> values; // the range's values, oldest first
    HistoryChartModel model;
    std::vector<HistoryChartModel::Point> points;
    double lower = 0;
    double upper = 100;
    Date now;
    TemperatureUnit unit = TemperatureUnit::celsius;
    // Shown instead of the collecting notice: nothing on this computer records the metric.
    std::optional<QString> unavailable;

    bool hasData() const { return values.size() >= 2; }
};

class HistoryChartView : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    // `state` is the window's; `changed` runs after the chart changed it.
    HistoryChartView(HistoryViewState& state, std::function<void()> changed, const ViewEnvironment& environment,
                     QWidget* parent = nullptr);

    void setData(HistoryChartData data);
    const HistoryChartData& data() const { return data_; }
    void setEnvironment(const ViewEnvironment& environment) override;
    QSize sizeHint() const override;

    // x of a date on the card.
    double xPosition(const Date& date) const;
    // Pointer input in the card's coordinates (what the mouse handlers call).
    void hoverAt(double x);
    void pressAt(double x);
    void dragTo(double x);
    void releaseAt(double x);
    void leave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double plotFraction(double x) const;
    void refreshAccessibility();

    HistoryViewState& state_;
    std::function<void()> changed_;
    ViewEnvironment environment_;
    HistoryChartData data_;
    bool dragging_ = false;
};

} // namespace kestrevane
