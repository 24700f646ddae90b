#pragma once
// What the scripting fallback runs its questions and commands through. The provider calls it only
// on its serial fallback worker, never on the main thread.
#include "nowplaying/FallbackReply.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrevane {

// A finished run: its exit status, its reply text and, one per asked player in the order asked,
// the name the player gives itself (empty when unknown).
struct FallbackRun {
    int exitStatus = 0;
    QString output;
    std::vector<QString> names;
};

class FallbackRunner {
public:
    virtual ~FallbackRunner() = default;
    // The players running now, in FallbackApp order (worker).
    virtual std::vector<FallbackApp> runningPlayers() = 0;
    // Asks the players, giving one reply record per player in their order; nothing when the run
    // could not start (worker).
    virtual std::optional<FallbackRun> poll(const std::vector<FallbackApp>& players) = 0;
    // Runs one command for the player when it is running: "playpause", "next track",
    // "previous track" or "set sound volume to <percent>"; the outcome is dropped (worker).
    virtual void command(FallbackApp app, const QString& command) = 0;
};

} // namespace kestrevane
