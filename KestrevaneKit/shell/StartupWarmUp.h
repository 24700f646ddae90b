#pragma once
// What start-up loads on a worker while the main thread sets up the application object and the
// display connection: fontconfig's configuration and font list, which Qt's font database reads
// when the strip first measures its texts, and the clock locale's date pattern generator, which
// the strip's clock needs before its first frame. Each takes longer than building the rest of the
// strip; loaded beside the application object, they are ready when the strip asks for them.
//
// The worker touches no Qt object: the main thread finds what it loaded in fontconfig's and the
// pattern generators' own keeping (or, asking first, loads it itself or waits for it there).
//
// What the worker reads of the process, the application object changes as it is built, and neither
// change may overlap the worker's reads:
// - The C library's locale: Qt sets it from the environment (setlocale(LC_ALL, "")), while
//   fontconfig reads the numbers of its configuration through localeconv() and ICU asks for the
//   locale's name; setlocale is not safe beside either. `start` sets that same locale on the
//   calling (main) thread before the worker exists, so Qt's own call finds it set and changes
//   nothing.
// - The environment: Qt takes DESKTOP_STARTUP_ID away, while fontconfig and ICU read the
//   environment as they load. With that variable set, the worker starts only once the application
//   object exists.
#include <QString>

#include <functional>
#include <thread>

namespace kestrevane {

class StartupWarmUp {
public:
    // Loads fontconfig's configuration and the patterns of `clockLocale`.
    explicit StartupWarmUp(QString clockLocale);
    // Runs `work` on the worker instead.
    explicit StartupWarmUp(std::function<void()> work);
    // Waits for the worker (done long before, in a normal start-up).
    ~StartupWarmUp();

    // Whether the worker may start before the application object: no change of the environment
    // is to come.
    static bool mayStartBeforeApplication();
    // On the main thread: sets the C library's locale from the environment, then starts the
    // worker; nothing when it has started already.
    void start();

    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

private:
    std::function<void()> work_;
    std::thread worker_;
};

} // namespace kestrevane
