#pragma once
// One row of an investigation: the metric's title, a small area chart of its readings across the
// interval (runs drawn apart), and the latest value. Also the rows of the export card.
#include "core/TemperatureUnit.h"
#include "history/HistoryInvestigation.h"
#include "theme/ViewEnvironment.h"

#include <QPointF>
#include <QWidget>

namespace kestrevane {

// The points of each run of at least two readings in a chart of `size`.
std::vector<std::vector<QPointF>> smallMultipleRuns(const HistoryInvestigation::Series& series,
                                                    const DateInterval& interval, double maxGap, QSizeF size);

class HistorySmallMultiple : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    static constexpr int rowHeight = 34;

    HistorySmallMultiple(HistoryInvestigation::Series series, DateInterval interval, double maxGap,
                         TemperatureUnit unit, const ViewEnvironment& environment, QWidget* parent = nullptr);

    void setEnvironment(const ViewEnvironment& environment) override;
    QSize sizeHint() const override { return QSize(400, rowHeight); }
    // The latest value's text ("—" without readings).
    QString latestText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HistoryInvestigation::Series series_;
    DateInterval interval_;
    double maxGap_;
    TemperatureUnit unit_;
    ViewEnvironment environment_;
};

} // namespace kestrevane
