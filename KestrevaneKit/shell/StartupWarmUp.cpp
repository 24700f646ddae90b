#include "shell/StartupWarmUp.h"

#include "core/DatePatternGenerators.h"
#include "platform/FontConfiguration.h"

#include <QtGlobal>

namespace kestrevane {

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
    worker_ = std::thread([locale = clockLocale_] {
        platform::loadFontConfiguration();
        DatePatternGenerators::shared().prepare(locale);
    });
}

} // namespace kestrevane
