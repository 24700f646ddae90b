#pragma once
// A drag in the menu-bar editor: which module, where it came from, and where the pointer is, in
// the editor's own coordinates.
#include "core/ModuleID.h"

#include <QPointF>

namespace kestrevane {

struct EditorDrag {
    enum class Source { bar, palette };
    ModuleID id = ModuleID::cpu;
    Source source = Source::bar;
    QPointF location;

    friend bool operator==(const EditorDrag&, const EditorDrag&) = default;
};

} // namespace kestrevane
