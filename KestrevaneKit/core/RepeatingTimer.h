#pragma once
// The one helper that puts a periodic job on the main thread's event loop. The first fire comes
// at a given wall-clock date (or one interval from now); the timer then fires every interval,
// measured on the monotonic clock, so setting the wall clock neither stalls nor rushes it.
//
// Each fire is due a whole number of intervals after the first (the schedule never drifts). A
// tolerance of at least 5 % of the interval lets the fires run on coarse timers, which the event
// loop may move by up to 5 % of their wait either way to share wake-ups with other timers. So
// that no fire comes before its time, a coarse fire is asked for that 5 % later: it lands between
// its time and 10 % of the interval after it.
#include "core/Clock.h"
#include "core/Date.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace kestrevane {

class RepeatingTimer : public QObject {
    Q_OBJECT
public:
    using Operation = std::function<void(RepeatingTimer&)>;

    ~RepeatingTimer() override;

    // Stops the timer for good; the operation is never called again.
    void invalidate();
    bool isValid() const { return valid_; }

    double interval() const { return interval_; }
    // Allowed lateness in seconds. Set it before the first fire (the repeating fires take their
    // kind from it when they start).
    double tolerance() const { return tolerance_; }
    void setTolerance(double seconds) { tolerance_ = seconds; }
    // The kind of timer the repeating fires use: coarse when the tolerance allows it.
    Qt::TimerType timerType() const;
    // Milliseconds from scheduling to the first fire.
    int firstDelayMs() const { return firstDelayMs_; }

private:
    friend std::unique_ptr<RepeatingTimer> scheduleRepeatingTimer(std::optional<Date>, double, Operation,
                                                                   std::shared_ptr<const Clock>);
    RepeatingTimer(double interval, Operation operation);
    void fire();
    void scheduleNext();

    QTimer next_;              // the wait for the next fire (single shot, started again each fire)
    QElapsedTimer sinceStart_; // the schedule's own monotonic clock
    qint64 nextDueMs_ = 0;     // on sinceStart_
    Operation operation_;
    double interval_ = 1.0;
    double tolerance_ = 0.0;
    int firstDelayMs_ = 0;
    bool valid_ = true;
};

// Creates and starts a repeating timer on the calling (main) thread. The caller keeps the timer
// and invalidates or destroys it to stop it.
std::unique_ptr<RepeatingTimer> scheduleRepeatingTimer(std::optional<Date> firstFire, double intervalSeconds,
                                                       RepeatingTimer::Operation operation,
                                                       std::shared_ptr<const Clock> clock = Clock::system());

} // namespace kestrevane
