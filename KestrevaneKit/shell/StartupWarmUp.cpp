/*
 * Runs one piece of loading work on a worker thread: `start` launches it at most once, and the
 * destructor joins it.
 */
#include "shell/StartupWarmUp.h"

#include "core/DatePatternGenerators.h"
#include "platform/FontConfiguration.h"

#include <QtGlobal>

#include <clocale>

namespace kestrevane {

StartupWarmUp::StartupWarmUp(QString clockLocale)
    : work_([locale = std::move(clockLocale)] {
          platform::loadFontConfiguration();
          DatePatternGenerators::shared().prepare(locale);
      }) {}

StartupWarmUp::StartupWarmUp(std::function<void()> work) : work_(std::move(work)) {}

// Destroying a std::thread that is still joinable ends the program, so a started worker is joined
// first; without a start there is nothing to wait for.
StartupWarmUp::~StartupWarmUp() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool StartupWarmUp::mayStartBeforeApplication() { return !qEnvironmentVariableIsSet("DESKTOP_STARTUP_ID"); }

void StartupWarmUp::start() {
    if (worker_.joinable()) {
        return;
    }
    // The locale the application object would set, set while no other thread runs.
    std::setlocale(LC_ALL, "");
    worker_ = std::thread(work_);
}

} // namespace kestrevane
