#pragma once
// The one way the application ends. Every quit request (Ctrl+Q, the app menu's Quit, SIGTERM and
// SIGINT) comes here: sampling stops, the state is saved at once, and the application quits as
// soon as the pending writes of the state, the usage history and the battery history have
// finished, or after 5 s, whichever comes first. A request while that wait runs is ignored.
// When the desktop session ends the state is only saved and the writes waited for: quitting is
// left to the session manager.
#include "shell/DelayedCalls.h"

#include <functional>
#include <optional>
#include <vector>

namespace kestrevane {

class PendingWriter;

class TerminationCoordinator {
public:
    static constexpr double defaultLimitSeconds = 5.0;
    // How often the wait looks at the writers.
    static constexpr double pollSeconds = 0.02;

    struct Steps {
        std::function<void()> stopSampling = [] {};
        std::function<void()> saveNow = [] {};
        // The writers to wait for, in order; asked after the save has started. Each one's final
        // save is started before the wait begins.
        std::function<std::vector<PendingWriter*>()> writers = [] { return std::vector<PendingWriter*>(); };
        // Ends the event loop; `complete` is false when the limit cut the wait short.
        std::function<void(bool complete)> finish = [](bool) {};
    };

    TerminationCoordinator(Steps steps, DelayedCalls& calls, double limitSeconds = defaultLimitSeconds);
    ~TerminationCoordinator();

    // True when this request started the termination; false when one is already under way.
    bool requestQuit();
    // The session is ending: save, start the final saves and wait (blocking the main thread, at
    // most the limit) without quitting. True when every write finished in time.
    bool commitData();

    bool isTerminating() const { return terminating_; }
    bool hasFinished() const { return finished_; }

private:
    static void startFinalSaves(const std::vector<PendingWriter*>& writers);
    void poll();
    void end(bool complete);

    Steps steps_;
    DelayedCalls& calls_;
    double limitSeconds_;
    bool terminating_ = false;
    bool finished_ = false;
    std::vector<PendingWriter*> writers_;
    std::optional<DelayedCalls::Handle> limit_;
    std::optional<DelayedCalls::Handle> nextPoll_;
};

}  // namespace kestrevane
