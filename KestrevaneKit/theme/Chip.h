/*
 * Declares a fixed-size label widget that keeps its own text and environment and takes a new
 * environment through setEnvironment.
 */
#pragma once
// A small capsule label.
#include "theme/ViewEnvironment.h"

#include <QString>
#include <QWidget>

namespace kestrevane {

// A small capsule label.
class Chip : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    Chip(const QString& text, const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Hides QWidget::font(), which is not virtual: a plain QWidget caller gets the widget's font
    // instead.
    QFont font() const;
    QString text_;
    ViewEnvironment environment_;
};

} // namespace kestrevane
