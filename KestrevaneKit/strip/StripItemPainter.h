#pragma once
// Drawing of one strip item from its model: the hover and selection chrome, then the content
// (value text, rate rows, battery and clock layouts, glyphs and the module's chart).
#include "strip/StripItemModel.h"

#include <QRectF>

class QPainter;

namespace kestrevane {

struct StripPaintContext {
    double scale = 1;          // device pixel ratio
    bool reduceMotion = false;
    double seconds = 0;        // animation time: seconds since 2001-01-01
    bool hovering = false;
    bool chrome = true;        // the editor's previews draw no chrome
};

// Draws the item into `item` (its whole frame: width × 22).
void paintStripItem(QPainter& painter, const QRectF& item, const StripItemModel& model,
                    const StripPaintContext& context);

// Whether the item animates at the moment (a loading arc or a playing equaliser), and how often.
bool stripItemAnimates(const StripItemModel& model, bool reduceMotion);
int stripItemAnimationIntervalMs(const StripItemModel& model);

} // namespace kestrevane
