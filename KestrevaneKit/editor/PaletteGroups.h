#pragma once
// The palette's groups of modules, in the order the editor shows them; `app` is in none.
#include "core/ModuleID.h"

#include <QString>

#include <vector>

namespace kestrevane {

struct PaletteGroup {
    QString title;
    std::vector<ModuleID> modules;
};

const std::vector<PaletteGroup>& paletteGroups();

} // namespace kestrevane
