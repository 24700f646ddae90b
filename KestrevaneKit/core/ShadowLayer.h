#pragma once
// One drop-shadow layer of a panel or window.
#include <QColor>
#include <vector>

namespace kestrevane {

struct ShadowLayer {
    QColor color;
    double radius = 0; // blur radius in points
    double x = 0;
    double y = 0;

    friend bool operator==(const ShadowLayer&, const ShadowLayer&) = default;
};

using ShadowLayers = std::vector<ShadowLayer>;

} // namespace kestrevane
