#pragma once
// A store whose file writes may still be running when the application quits (the state, the
// usage history, the battery history). Quitting waits for each one, up to a limit.
namespace kestrevane {

class PendingWriter {
public:
    virtual ~PendingWriter() = default;
    // True when every write started so far has finished.
    virtual bool isFinished() const = 0;
    // Blocks until every write started so far has finished; false when `timeoutMs` ran out first.
    virtual bool waitFor(int timeoutMs) = 0;
};

}  // namespace kestrevane
