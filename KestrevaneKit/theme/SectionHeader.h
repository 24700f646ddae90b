#pragma once
// An upper-cased caption above a group of rows.
#include "theme/ViewEnvironment.h"

#include <QString>
#include <QWidget>

namespace kestrevane {

// An upper-cased caption above a group, `topPad` below whatever precedes it.
class SectionHeader : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    SectionHeader(const QString& text, double topPad, const ViewEnvironment& environment, QWidget* parent = nullptr);
    void setEnvironment(const ViewEnvironment& environment) override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    QString text_;
    double topPad_;
    ViewEnvironment environment_;
};

} // namespace kestrevane
