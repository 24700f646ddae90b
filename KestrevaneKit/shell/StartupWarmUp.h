#pragma once
// What start-up loads on a worker while the main thread restores the state and maps the strip's
// window: fontconfig's configuration and font list, which Qt's font database reads when the strip
// first measures its texts, and the clock locale's date pattern generator, which the strip's clock
// needs before its first frame. Each takes longer than building the rest of the strip; loaded
// beside the window's set-up, they are ready (or nearly) when the strip asks for them.
//
// The worker touches no Qt object: the main thread finds what it loaded in fontconfig's and the
// pattern generators' own keeping (or, asking first, loads it itself or waits for it there). It
// starts once the application object exists: setting that up is slower with the worker beside
// it, and Qt changes the environment then (it takes DESKTOP_STARTUP_ID away), which fontconfig
// and ICU read as they load.
#include <QString>

#include <thread>

namespace kestrevane {

class StartupWarmUp {
public:
    explicit StartupWarmUp(QString clockLocale) : clockLocale_(std::move(clockLocale)) {}
    // Waits for the worker (done long before, in a normal start-up).
    ~StartupWarmUp();

    // Starts the worker; nothing when it has started already.
    void start();

    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

private:
    QString clockLocale_;
    std::thread worker_;
};

} // namespace kestrevane
