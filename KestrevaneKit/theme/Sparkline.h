#pragma once
// Small line charts: a sparkline with grid, fill and end dot, and a bare overlaid line.
#include "theme/ChartPainter.h"

#include <QWidget>

namespace kestrevane {

class Sparkline : public QWidget {
    Q_OBJECT
public:
    explicit Sparkline(QWidget* parent = nullptr);
    void setSpec(const SparklineSpec& spec);
    const SparklineSpec& spec() const { return spec_; }
    QSize sizeHint() const override { return QSize(120, 24); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SparklineSpec spec_;
};

class SparklineLine : public QWidget {
    Q_OBJECT
public:
    explicit SparklineLine(QWidget* parent = nullptr);
    void setSpec(const SparklineLineSpec& spec);
    const SparklineLineSpec& spec() const { return spec_; }
    QSize sizeHint() const override { return QSize(120, 24); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SparklineLineSpec spec_;
};

} // namespace kestrevane
