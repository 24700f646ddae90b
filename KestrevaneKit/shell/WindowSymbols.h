#pragma once
// The few symbols the onboarding pages draw (a calendar, a music note, a filled check circle),
// drawn as our own paths at the size the pages give them.
#include <QColor>
#include <QWidget>

class QPainter;

namespace kestrevane {

enum class WindowSymbol { calendar, musicNote, checkmarkCircleFill };

// Draws `symbol` centred in `area` at the given symbol size (the height of a capital at that
// font size, roughly, as the pages' sizes are font sizes).
void paintWindowSymbol(QPainter& painter, WindowSymbol symbol, const QRectF& area, double size, const QColor& color);

class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(WindowSymbol symbol, double size, QSize frame, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QSize sizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowSymbol symbol_;
    double size_;
    QSize frame_;
    QColor color_;
};

}  // namespace kestrevane
