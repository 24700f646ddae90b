#pragma once
// The colours of one strip chart series.
#include <QColor>

#include <algorithm>
#include <optional>

namespace kestrevane {

struct StripInk {
    QColor body;                 // fills
    QColor edge;                 // lines and highlights
    std::optional<QColor> lower; // a second band under the main series

    bool operator==(const StripInk&) const = default;
};

// The colour with its opacity multiplied by `opacity`.
inline QColor stripWithOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

} // namespace kestrevane
