#include "history/HistoryPaint.h"

#include <QLabel>

namespace kestrevane {

QColor historyColourAt(QColor colour, double opacity)
{
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

void setHistoryLabelColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace kestrevane
