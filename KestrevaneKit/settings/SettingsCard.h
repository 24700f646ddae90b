#pragma once
// A rounded card behind a group of rows: a fill clipped to a rounded rectangle, optionally
// outlined inside its edge.
#include <QColor>
#include <QWidget>

namespace kestrevane::settings {

class SettingsCard : public QWidget {
    Q_OBJECT
public:
    SettingsCard(double radius, QWidget* parent = nullptr);
    void setFill(const QColor& fill);
    void setBorder(const QColor& border);
    QColor fill() const { return fill_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    QColor fill_;
    QColor border_ = Qt::transparent;
};

}  // namespace kestrevane::settings
