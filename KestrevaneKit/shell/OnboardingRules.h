#pragma once
// The rules the onboarding pages show: navigation labels, folder detection, the narrow-screen hint.
#include "core/ModuleID.h"

#include <QString>

#include <set>

namespace kestrevane::onboarding {

inline constexpr int stepCount = 4;

enum class Page { welcome, permissions, aiUsage, allSet };
// 0, 1 and 2 are their pages; any other step is the closing page.
Page pageFor(int step);

bool hasBackButton(int step);
bool isLastStep(int step, int steps);
// "Open Kestrevane" on the last step, "Continue" before it.
QString forwardTitle(int step, int steps);

// Whether anything (a folder or a file) is at `name` in the home folder ($HOME); looked up each
// time a page asks, never read.
bool homeEntryExists(const QString& name);

// Shown when a module other than the four hidden by default (fan, gpuTemp, power, diskIO) is
// hidden (the first-run fit may have hidden it, or it has nothing to show on this machine).
bool showsNarrowScreenHint(const std::set<ModuleID>& hidden);

}  // namespace kestrevane::onboarding
