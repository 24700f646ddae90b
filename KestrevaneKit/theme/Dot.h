#pragma once
// A filled circle used as a colour key.
#include <QColor>
#include <QWidget>

namespace kestrevane {

// A filled circle used as a colour key.
class Dot : public QWidget {
    Q_OBJECT
public:
    Dot(const QColor& color, double size, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
    double size_;
};

} // namespace kestrevane
