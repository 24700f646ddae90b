#pragma once
// Display name and one-line description of a module.
#include "core/ModuleID.h"

#include <QString>

namespace kestrevane {

struct ModuleMeta {
    ModuleID id = ModuleID::dash;
    QString name;
    QString desc;

    bool operator==(const ModuleMeta&) const = default;
};

} // namespace kestrevane
