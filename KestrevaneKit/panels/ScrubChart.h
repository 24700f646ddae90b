#pragma once
// The live history chart of the metric panels: one or two smoothed series over a dashed quarter
// grid, a dot on the newest sample, and a readout of the sample under the pointer. Hovering moves
// the readout at once; nothing animates.
#include "theme/ViewEnvironment.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace kestrevane {

struct ScrubChartData {
    std::vector<double> primary; // oldest first
    double primaryMax = 100;
    double primaryMin = 0;
    double secondsPerSample = 1;
    std::vector<double> secondary; // aligned index by index with primary
    double secondaryMax = 0;
    bool hasTwo = false;
    std::function<QString(double)> fmt;
    std::function<QString(double)> fmt2;
    int slotCount = 60; // the time window in samples ("slots"; below 2 the samples spread over the width)
};

class ScrubChart : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    explicit ScrubChart(const ViewEnvironment& environment, QWidget* parent = nullptr);

    // New samples keep the scrubbed index; the readout hides while it is not valid for them.
    void setData(ScrubChartData data);
    const ScrubChartData& data() const { return data_; }
    void setEnvironment(const ViewEnvironment& environment) override;

    // The scrubbed sample, when one is shown.
    std::optional<int> scrubIndex() const;
    // The readout's texts while scrubbing (value, time); empty otherwise.
    std::optional<std::pair<QString, QString>> readout() const;
    // Pointer handling, also used by tests: x in the chart's coordinates; none ends the hover.
    void hoverAt(std::optional<double> x);

    QSize sizeHint() const override { return {240, 72}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintReadout(class QPainter& painter, int index, double x);

    ViewEnvironment environment_;
    ScrubChartData data_;
    std::optional<int> scrub_;
};

} // namespace kestrevane
