#pragma once
// The dashboard's header: a breathing accent dot, "Dashboard" and the subtitle at the right end.
// With reduce motion the dot stays fully opaque.
#include "theme/ViewEnvironment.h"

#include <QWidget>

class QAbstractAnimation;

namespace kestrevane {

class DashboardHeader : public QWidget {
    Q_OBJECT
public:
    explicit DashboardHeader(const ViewEnvironment& environment, QWidget* parent = nullptr);

    double dotOpacity() const { return dotOpacity_; }
    bool isBreathing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ViewEnvironment environment_;
    double dotOpacity_ = 1;
    QAbstractAnimation* breathing_ = nullptr;
};

} // namespace kestrevane
