/*
 * Checks a strip frame's left and right edges against the safe area, or against the screen when
 * that area is missing or empty.
 */
#include "strip/StatusItemVisibility.h"

namespace kestrevane {

bool statusItemFitsOnScreen(const QRectF& itemFrame, const QRectF& screenFrame, const std::optional<QRectF>& safeArea) {
    if (itemFrame.isNull() || !(itemFrame.width() > 0)) {
        return false;
    }
    const QRectF area = safeArea && !safeArea->isEmpty() ? *safeArea : screenFrame;
    return itemFrame.left() >= area.left() - 1 && itemFrame.right() <= area.right() + 1;
}

} // namespace kestrevane
