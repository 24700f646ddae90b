#pragma once
// A store whose file writes may still be running when the application quits (the state, the
// usage history, the battery history). Stores join the termination's list of writers; quitting
// and the end of the desktop session start each writer's final save, then wait for each one in
// order, up to a limit.
namespace kestrevane {

class PendingWriter {
public:
    virtual ~PendingWriter() = default;
    // Starts the store's last save (a store that has to close what it tracks, or write once more,
    // does it here). Called once, on the main thread, before any wait; the default has nothing to
    // start.
    virtual void startFinalSave() {}
    // True when every write started so far has finished.
    virtual bool isFinished() const = 0;
    // Blocks until every write started so far has finished; false when `timeoutMs` ran out first.
    // Must not need the main event loop: the end of the desktop session waits here with the loop
    // blocked, so the writes finish on their own worker (SerialTaskQueue::waitForIdle) and any
    // main-thread step they need is done by startFinalSave or inside this call.
    virtual bool waitFor(int timeoutMs) = 0;
};

}  // namespace kestrevane
