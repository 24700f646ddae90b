#pragma once
// The small symbols of the menu-bar editor, drawn as our own paths centred in a square area.
#include <QColor>
#include <QRectF>

class QPainter;

namespace kestrevane {

enum class EditorSymbol {
    handDraw,        // a hand dragging
    arrowLeftRight,  // a two-headed horizontal arrow
    arrowDownToLine, // an arrow down onto a line
    cursorClick,     // a pointer with click marks
    controls,        // two toggle switches (the bar's right end)
    handle,          // three horizontal lines (a drag handle)
    checkmark,
    plus,
    minusCircle,      // outlined circle with a minus
    minusCircleFill,  // filled circle with a minus cut out
    checkmarkCircleFill,
    arrowUp,
    xmarkCircleFill,
    lessSpace, // arrows pointing in at a line
    moreSpace, // arrows pointing out from a line
};

// Draws the symbol centred in `area`, `size` points tall.
void paintEditorSymbol(QPainter& painter, const QRectF& area, EditorSymbol symbol, double size, const QColor& color);

} // namespace kestrevane
