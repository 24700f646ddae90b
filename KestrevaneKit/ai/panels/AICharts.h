#pragma once
// The graphics of the AI panels: the daily spend bars, the model split bar and the pulsing status
// dot of a task. Geometry is computed by plain functions the views draw.
#include "ai/panels/AIPanelModel.h"
#include "theme/ViewEnvironment.h"

#include <QRectF>
#include <QWidget>

#include <vector>

class QAbstractAnimation;

namespace kestrevane {

// The bars of `spend` in `area` (the bar area inside the chart's padding): equal widths 3 apart,
// bottom-aligned, each max(v / m × 100, 6) % of the height, m the largest value (1 for none, at
// least 0.0001).
std::vector<QRectF> aiDailyBarRects(const std::vector<double>& spend, const QRectF& area);

// Segment widths of the model split bar in `width`: 2 points between segments, the rest shared
// by the shares (a negative or non-number share counts as 0).
std::vector<double> aiStackedSegmentWidths(const std::vector<double>& shares, double width);

// The daily spend bars on their tile; today's bar at full accent, the others at 0.55.
class AIDailyChart : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    AIDailyChart(double innerHeight, const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setSpend(std::vector<double> spend);
    void setEnvironment(const ViewEnvironment& environment) override;
    QRectF barArea() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double innerHeight_;
    ViewEnvironment environment_;
    std::vector<double> spend_;
};

// The model split: one rounded segment per model in its role colour, 8 high.
class AIStackedBar : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    AIStackedBar(const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setSegments(std::vector<double> shares, std::vector<AIColor> colors);
    void setEnvironment(const ViewEnvironment& environment) override;
    QSize sizeHint() const override { return {200, 8}; }
    QSize minimumSizeHint() const override { return {0, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewEnvironment environment_;
    std::vector<double> shares_;
    std::vector<AIColor> colors_;
};

// A task's 6 × 6 status dot. A running dot pulses between full and 0.4 opacity, 0.7 s each way,
// in an animation group of its own; never with reduce motion.
class AIStatusDot : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    AIStatusDot(CodexTask::Status status, const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setStatus(CodexTask::Status status);
    void setEnvironment(const ViewEnvironment& environment) override;
    double opacity() const { return opacity_; }
    bool isPulsing() const;
    QSize sizeHint() const override { return {6, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updatePulse();

    CodexTask::Status status_;
    ViewEnvironment environment_;
    double opacity_ = 1;
    bool shown_ = false;
    QAbstractAnimation* pulse_ = nullptr;
};

} // namespace kestrevane
