#pragma once
// What start-up loads on a worker while the main thread sets up the application object and the
// display connection: fontconfig's configuration and font list, which Qt's font database reads
// when the strip first measures its texts, and the clock locale's date pattern generator, which
// the strip's clock needs before its first frame. Each takes longer than building the rest of the
// strip; loaded beside the application object, they are ready when the strip asks for them.
//
// The worker touches no Qt object: the main thread finds what it loaded in fontconfig's and the
// pattern generators' own keeping (or, asking first, loads it itself or waits for it there).
// Fontconfig and ICU read the environment as they load, and the one change Qt makes to it while
// the application object is set up (it takes DESKTOP_STARTUP_ID away) would race with those
// reads: with that variable set, the worker starts only once the application object exists.
#include <QString>

#include <thread>

namespace kestrevane {

class StartupWarmUp {
public:
    explicit StartupWarmUp(QString clockLocale) : clockLocale_(std::move(clockLocale)) {}
    // Waits for the worker (done long before, in a normal start-up).
    ~StartupWarmUp();

    // Whether the worker may start before the application object: no change of the environment
    // is to come.
    static bool mayStartBeforeApplication();
    // Starts the worker; nothing when it has started already.
    void start();

    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

private:
    QString clockLocale_;
    std::thread worker_;
};

} // namespace kestrevane
