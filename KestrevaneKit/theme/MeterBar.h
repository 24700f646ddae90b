#pragma once
// Percentage bars: the horizontal meter and the vertical bar.
#include "theme/ViewEnvironment.h"

#include <QColor>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace kestrevane {

// Shared by both bars: the shown fill share, animated towards the target with the meter motion
// unless animation is off or reduce motion is on.
class AnimatedFraction : public QObject {
    Q_OBJECT
public:
    explicit AnimatedFraction(QWidget* owner);
    void setTarget(double fraction, bool animate);
    double shown() const { return shown_; }
    double target() const { return target_; }
    bool isAnimating() const;

private:
    QWidget* owner_;
    QPointer<QVariantAnimation> animation_;
    // The bar's length in pixels along which the fraction is drawn.
    double extent() const;

    double shown_ = 0;
    double target_ = 0;
    bool started_ = false;
};

class MeterBar : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    MeterBar(double height, const ViewEnvironment& environment, QWidget* parent = nullptr);

    void setPct(double pct);
    void setColors(const QColor& color, const QColor& track);
    void setAnimated(bool animated) { animated_ = animated; }
    void setEnvironment(const ViewEnvironment& environment) override;

    double pct() const { return pct_; }
    double shownFraction() const { return fraction_.shown(); }
    bool isAnimating() const { return fraction_.isAnimating(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewEnvironment environment_;
    AnimatedFraction fraction_;
    double pct_ = 0;
    double height_;
    QColor color_;
    QColor track_;
    bool animated_ = true;
};

class VBar : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    VBar(double radius, const ViewEnvironment& environment, QWidget* parent = nullptr);

    void setPct(double pct);
    void setColors(const QColor& color, const QColor& track);
    void setEnvironment(const ViewEnvironment& environment) override;

    double pct() const { return pct_; }
    double shownFraction() const { return fraction_.shown(); }
    QSize sizeHint() const override { return QSize(8, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ViewEnvironment environment_;
    AnimatedFraction fraction_;
    double pct_ = 0;
    double radius_;
    QColor color_;
    QColor track_;
};

} // namespace kestrevane
