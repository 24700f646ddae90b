#pragma once
// The dashboard's header: a breathing accent dot, "Dashboard" and the subtitle at the right end.
// With reduce motion the dot stays fully opaque.
#include "theme/ViewEnvironment.h"

#include <QElapsedTimer>
#include <QWidget>

class QTimer;

namespace kestrevane {

class DashboardHeader : public QWidget {
    Q_OBJECT
public:
    explicit DashboardHeader(const ViewEnvironment& environment, QWidget* parent = nullptr);

    double dotOpacity() const { return dotOpacity_; }

    // The dot's shown opacity at a moment of the breath, and how long it shows it.
    struct BreathStep {
        double opacity = 1;
        qint64 msUntilNext = 1;
    };
    static BreathStep breathStep(qint64 elapsedMs);
    bool isBreathing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRect dotRect() const;
    void breathe();
    // The texts' places and elided forms, measured once per size rather than on every frame.
    void layOutTexts();

    ViewEnvironment environment_;
    QSize elidedFor_;
    QRectF nameRect_;
    QRectF subRect_;
    QString shownTitle_;
    QString shownSubtitle_;
    double dotOpacity_ = 1;
    QTimer* breathing_ = nullptr;
    QElapsedTimer breathClock_;
};

} // namespace kestrevane
