#pragma once
// The height a layout needs at a width, whether or not any of its items wraps.
#include "theme/HeightForWidthColumn.h"

#include <QLayout>

namespace kestrevane {

inline int layoutHeightForWidth(const QLayout* layout, int width) {
    if (layout->hasHeightForWidth()) {
        return layout->totalHeightForWidth(width);
    }
    return layout->totalSizeHint().height();
}

} // namespace kestrevane
