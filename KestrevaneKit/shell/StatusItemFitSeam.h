#pragma once
// Seam: the fit check belongs to the strip (strip/StatusItemVisibility.h, statusItemFitsOnScreen).
// Until it is on main this stand-in keeps the same contract so the shell's call site does not
// change; delete this file and include the strip's header once it lands.
#include <QRectF>

#include <optional>

namespace kestrevane::fitseam {

inline bool statusItemFitsOnScreen(const QRectF& itemFrame, const QRectF& screenFrame,
                                   const std::optional<QRectF>& safeArea = std::nullopt) {
    if (itemFrame.isNull() || !(itemFrame.width() > 0)) {
        return false;
    }
    const QRectF area = safeArea && !safeArea->isEmpty() ? *safeArea : screenFrame;
    return itemFrame.left() >= area.left() - 1 && itemFrame.right() <= area.right() + 1;
}

}  // namespace kestrevane::fitseam
