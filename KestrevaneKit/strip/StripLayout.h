#pragma once
// Where each strip item sits, in the strip widget's own coordinates (the "strip" space). The strip
// writes it as items lay out; the panel controller reads it to place a panel under its item.
// A plain stored map: writing it never repaints anything.
#include "core/ModuleID.h"

#include <QRectF>

#include <map>
#include <optional>

namespace kestrevane {

class StripLayout {
public:
    std::map<ModuleID, QRectF> frames;

    std::optional<qreal> midX(ModuleID module) const {
        const auto it = frames.find(module);
        if (it == frames.end()) {
            return std::nullopt;
        }
        return it->second.center().x();
    }
};

}  // namespace kestrevane
