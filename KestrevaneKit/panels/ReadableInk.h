#pragma once
// Secondary ink for the panels' small texts (footnotes, notes, card labels and sub-texts, 11 px
// and below). The theme's `sub` colour is kept; only where it would read fainter than 4.5:1 against
// what lies behind it (the light appearance, rendered with the desktop's greyscale antialiasing)
// is it made just opaque enough to reach that.
#include "core/Theme.h"

#include <QColor>

namespace kestrevane {

// `top` (with its opacity) painted over the opaque `backdrop`, as an opaque colour.
QColor laidOver(const QColor& top, const QColor& backdrop);

// WCAG contrast ratio of `ink` laid over the opaque `backdrop` (ink's opacity counted).
double contrastOver(const QColor& ink, const QColor& backdrop);

// `ink` when it already reaches `minimum` over `backdrop`; else the same colour at the least
// opacity (in steps of 0.01) that does, fully opaque at most.
QColor readableInk(const QColor& ink, const QColor& backdrop, double minimum = 4.5);

// What lies behind text placed directly on a panel (its card), and on a tile in the panel.
QColor panelBackdrop(const Theme& theme);
QColor tileBackdrop(const Theme& theme);

// The theme's `sub` at `opacity`, made readable over `backdrop` (the panel's by default).
QColor smallSecondaryInk(const Theme& theme, double opacity = 1);
QColor smallSecondaryInk(const Theme& theme, double opacity, const QColor& backdrop);

} // namespace kestrevane
