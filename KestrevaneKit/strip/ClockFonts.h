#pragma once
// The three faces clock text is drawn and measured in, created on first use and kept for the
// life of the process (a QGuiApplication must exist by then). Sizes are device-independent
// pixels. The monospaced-digit faces are the desktop's sans font when its digits are tabular
// (DejaVu Sans, Noto Sans …), otherwise the figure face "JetBrains Mono", so a ticking clock
// never changes width.
#include <QFont>
#include <QString>

namespace kestrevane {

// One-line clock text: 11.5 px, medium, monospaced digits.
const QFont& clockFont();
// The time line of the stacked layout: 10 px, semibold, monospaced digits.
const QFont& clockStackedTimeFont();
// The date line of the stacked layout (drawn at opacity 0.78): 8.5 px, medium, the sans font.
const QFont& clockStackedDateFont();

// The advance width of the text drawn in the font, in device-independent pixels.
double clockTextWidth(const QFont& font, const QString& text);

} // namespace kestrevane
