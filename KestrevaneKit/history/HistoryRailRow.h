#pragma once
// One row of the Usage History window's metric rail: the metric's colour dot and label, shaded
// when chosen or under the pointer.
#include "core/HistoryMetric.h"
#include "theme/ViewEnvironment.h"

#include <QAbstractButton>

namespace kestrevane {

class HistoryRailRow : public QAbstractButton, public EnvironmentAware {
    Q_OBJECT
public:
    HistoryRailRow(HistoryMetric metric, const ViewEnvironment& environment, QWidget* parent = nullptr);

    HistoryMetric metric() const { return metric_; }
    // Chosen and hovered as the window's state says.
    void setLook(bool selected, bool hovered);
    void setEnvironment(const ViewEnvironment& environment) override;
    QSize sizeHint() const override;

signals:
    void hoverEntered(kestrevane::HistoryMetric metric);
    void hoverLeft(kestrevane::HistoryMetric metric);

protected:
    using QAbstractButton::metric;  // the paint device's, which metric() above would hide
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    HistoryMetric metric_;
    ViewEnvironment environment_;
    bool selected_ = false;
    bool hovered_ = false;
};

} // namespace kestrevane
