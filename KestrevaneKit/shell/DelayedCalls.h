#pragma once
// Delayed work on the main thread's event loop: one-shot calls after a delay, which can be
// cancelled, and calls on the next turn of the loop. The application uses Qt's timers; tests use
// a fake driven by an injected clock.
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace kestrevane {

class DelayedCalls {
public:
    using Handle = std::uint64_t;
    virtual ~DelayedCalls() = default;
    // Runs `work` once, `seconds` from now (measured on the monotonic clock).
    virtual Handle after(double seconds, std::function<void()> work) = 0;
    // Drops a call that has not run yet; an unknown or finished handle is ignored.
    virtual void cancel(Handle handle) = 0;
    // Runs `work` on the next turn of the event loop, after the events already waiting.
    virtual void nextTurn(std::function<void()> work) = 0;
};

class QtDelayedCalls : public QObject, public DelayedCalls {
    Q_OBJECT
public:
    explicit QtDelayedCalls(QObject* parent = nullptr);
    ~QtDelayedCalls() override;

    Handle after(double seconds, std::function<void()> work) override;
    void cancel(Handle handle) override;
    void nextTurn(std::function<void()> work) override;

private:
    Handle next_ = 1;
    std::map<Handle, QTimer*> timers_;
};

}  // namespace kestrevane
