/*
 * Small decisions behind the onboarding pages, taken from the arguments alone except for the home
 * folder lookup, which asks the environment and the file system on each call.
 */
#include "shell/OnboardingRules.h"

#include "shell/WindowTexts.h"

#include <QDir>
#include <QFileInfo>

namespace kestrevane::onboarding {

Page pageFor(int step) {
    switch (step) {
    case 0: return Page::welcome;
    case 1: return Page::permissions;
    case 2: return Page::aiUsage;
    default: return Page::allSet;
    }
}

bool hasBackButton(int step) { return step >= 1; }

bool isLastStep(int step, int steps) { return step == steps - 1; }

QString forwardTitle(int step, int steps) {
    return isLastStep(step, steps) ? windowtexts::openKestrevane() : windowtexts::continueLabel();
}

bool homeEntryExists(const QString& name) {
    const QString home = qEnvironmentVariable("HOME");
    // A relative HOME would be resolved against the working directory, so it counts as no home,
    // like an empty one.
    if (home.isEmpty() || !QDir::isAbsolutePath(home)) {
        return false;
    }
    return QFileInfo::exists(QDir(home).filePath(name));
}

bool showsNarrowScreenHint(const std::set<ModuleID>& hidden) {
    static const std::set<ModuleID> hiddenByDefault{ModuleID::fan, ModuleID::gpuTemp, ModuleID::power,
                                                    ModuleID::diskIO};
    // Hiding fan and power alone gives false; one hidden module outside the four is enough for
    // true.
    for (ModuleID module : hidden) {
        if (!hiddenByDefault.contains(module)) {
            return true;
        }
    }
    return false;
}

}  // namespace kestrevane::onboarding
