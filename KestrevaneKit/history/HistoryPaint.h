#pragma once
// Small colour helpers shared by the usage history's views.
#include <QColor>

class QLabel;

namespace kestrevane {

// The colour at `opacity` (0…1).
QColor historyColourAt(QColor colour, double opacity);
// Sets the text colour of a label.
void setHistoryLabelColour(QLabel* label, const QColor& colour);

} // namespace kestrevane
