#pragma once
// PLACEHOLDER body for the panels built elsewhere (dashboard, app menu, AI usage, calendar, Now
// Playing): the module's title and one line, until their own views replace it.
#include "core/ModuleID.h"
#include "theme/ViewEnvironment.h"

#include <QWidget>

namespace kestrevane {

QWidget* makePanelPlaceholder(ModuleID module, const ViewEnvironment& environment, QWidget* parent);

} // namespace kestrevane
