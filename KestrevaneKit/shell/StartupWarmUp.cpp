#include "shell/StartupWarmUp.h"

#include "core/DatePatternGenerators.h"
#include "platform/FontConfiguration.h"

namespace kestrevane {

StartupWarmUp::~StartupWarmUp() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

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
