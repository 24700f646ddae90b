#pragma once
// The colours of one strip chart series.
#include <QColor>

#include <optional>

namespace kestrevane {

struct StripInk {
    QColor body;                 // fills
    QColor edge;                 // lines and highlights
    std::optional<QColor> lower; // a second band under the main series

    bool operator==(const StripInk&) const = default;
};

} // namespace kestrevane
