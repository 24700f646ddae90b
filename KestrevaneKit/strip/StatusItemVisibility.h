#pragma once
// Whether the strip's window lies where the desktop shows it: within its screen (or the given
// safe area), with 1 px of tolerance on each side. Vertical position is not tested.
#include <QRectF>

#include <optional>

namespace kestrevane {

bool statusItemFitsOnScreen(const QRectF& itemFrame, const QRectF& screenFrame,
                            const std::optional<QRectF>& safeArea = std::nullopt);

} // namespace kestrevane
