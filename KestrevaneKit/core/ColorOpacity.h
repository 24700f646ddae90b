#pragma once
// A colour made more transparent: the one rule every painter uses for faded ink.
#include <QColor>

#include <algorithm>

namespace kestrevane {

// The colour with its opacity multiplied by `opacity`, kept within 0...1.
inline QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

} // namespace kestrevane
