#include "history/HistoryPaint.h"

#include <QLabel>
#include <QScrollArea>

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

void styleHistoryScrollArea(QScrollArea* area, const Theme& theme)
{
    const QColor handle = historyColourAt(theme.sub, 0.45);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                       "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                                       "QScrollBar::handle:vertical { background: %1; border-radius: 2px; min-height: 24px; }"
                                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                            .arg(handle.name(QColor::HexArgb)));
}

} // namespace kestrevane
