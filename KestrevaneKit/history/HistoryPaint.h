#pragma once
// Small colour helpers shared by the usage history's views.
#include "core/Theme.h"

#include <QColor>

class QLabel;
class QPushButton;
class QScrollArea;

namespace kestrevane {

// The colour at `opacity` (0…1).
QColor historyColourAt(QColor colour, double opacity);
// Sets the text colour of a label.
void setHistoryLabelColour(QLabel* label, const QColor& colour);

// A push button drawn in the theme: its text on the tile colour inside a hairline, dimmed when off.
void styleHistoryButton(QPushButton* button, const Theme& theme);

// A thin vertical scroll indicator in the theme's colours on a clear track.
void styleHistoryScrollArea(QScrollArea* area, const Theme& theme);

} // namespace kestrevane
