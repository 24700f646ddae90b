#pragma once
// Drawing of one strip item from its model: the hover and selection chrome, then the content
// (value text, rate rows, battery and clock layouts, glyphs and the module's chart).
#include "strip/StripItemModel.h"

#include <QRectF>

#include <optional>

class QPainter;

namespace kestrevane {

struct StripPaintContext {
    double scale = 1;          // device pixel ratio
    bool reduceMotion = false;
    double seconds = 0;        // animation time: seconds since 2001-01-01
    bool hovering = false;
    bool chrome = true;        // the editor's previews draw no chrome
    // While the chrome fades: the background's opacity and the selection mark's share (0…1);
    // none to take them from `hovering` and the model's `active`.
    std::optional<double> backgroundOpacity;
    std::optional<double> markShare;
};

// The chrome's resting background opacity for an item: active 0.16 dark / 0.12 light, hovered
// 0.10 / 0.08, else 0.
double stripChromeOpacity(bool active, bool hovering, bool dark);

// Draws the item into `item` (its whole frame: width × 22).
void paintStripItem(QPainter& painter, const QRectF& item, const StripItemModel& model,
                    const StripPaintContext& context);

// Whether the item animates at the moment (a loading arc or a playing equaliser), and how often.
bool stripItemAnimates(const StripItemModel& model, bool reduceMotion);
int stripItemAnimationIntervalMs(const StripItemModel& model);
// The part of the item (its whole frame `item`) an animation frame changes: the equaliser's
// square, or the whole item for a loading arc.
QRectF stripItemAnimatedArea(const QRectF& item, const StripItemModel& model);

} // namespace kestrevane
