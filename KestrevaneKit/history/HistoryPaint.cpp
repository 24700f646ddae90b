/*
 * Applies theme colours to the history's widgets, through the palette for labels and through style
 * sheets for buttons and scroll areas; the colours are fixed at the call, so a theme change needs
 * another call.
 */
#include "history/HistoryPaint.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace kestrevane {

QColor historyColourAt(QColor colour, double opacity)
{
    // Replaces the alpha the colour came with rather than multiplying it.
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

void setHistoryLabelColour(QLabel* label, const QColor& colour)
{
    // Starts from the label's own palette so that its other roles keep their colours.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void styleHistoryButton(QPushButton* button, const Theme& theme)
{
    // The #AARRGGBB form keeps a theme colour's transparency, which plain #RRGGBB would drop.
    const auto css = [](const QColor& colour) { return colour.name(QColor::HexArgb); };
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                         " border-radius: 5px; padding: 3px 10px; }"
                                         "QPushButton:hover { border-color: %4; }"
                                         "QPushButton:pressed { background: %3; }"
                                         "QPushButton:disabled { color: %4; }")
                              .arg(css(theme.tile), css(theme.text), css(theme.hair), css(theme.sub)));
}

void styleHistoryScrollArea(QScrollArea* area, const Theme& theme)
{
    // The handle is the secondary text colour at 45% opacity. The zero-height line rules below
    // remove the arrow buttons.
    const QColor handle = historyColourAt(theme.sub, 0.45);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                       "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                                       "QScrollBar::handle:vertical { background: %1; border-radius: 2px; min-height: 24px; }"
                                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                            .arg(handle.name(QColor::HexArgb)));
}

} // namespace kestrevane
