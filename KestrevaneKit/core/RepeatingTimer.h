#pragma once
// The one helper that puts a periodic job on the main thread's event loop. The first fire comes
// at a given wall-clock date (or one interval from now); the timer then fires every interval,
// measured on the monotonic clock, so setting the wall clock neither stalls nor rushes it.
#include "core/Clock.h"
#include "core/Date.h"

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
    // Allowed lateness in seconds; kept for the caller, the timer itself fires precisely.
    double tolerance() const { return tolerance_; }
    void setTolerance(double seconds) { tolerance_ = seconds; }
    // Milliseconds from scheduling to the first fire.
    int firstDelayMs() const { return firstDelayMs_; }

private:
    friend std::unique_ptr<RepeatingTimer> scheduleRepeatingTimer(std::optional<Date>, double, Operation,
                                                                   std::shared_ptr<const Clock>);
    RepeatingTimer(double interval, Operation operation);
    void fire();

    QTimer first_;
    QTimer repeat_;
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
