#pragma once
// Where a popup or menu the application places itself opens beside the control that opened it.
#include <QRect>
#include <QSize>

namespace kestrevane {

enum class PopupAlignment {
    centred, // centred on the control
    leading, // its left edge at the control's
};

// The frame, in screen coordinates, of a popup of `size` opened from the control at `anchor`:
// `gap` pixels below the control, or above it when the screen's available area `available` has no
// room below and more above; then moved left or right, and up or down when taller than either
// side, so that it stays inside `available` (its top-left corner first when it is larger).
QRect popupFrame(const QRect& anchor, const QSize& size, const QRect& available, int gap,
                 PopupAlignment alignment = PopupAlignment::centred);

} // namespace kestrevane
