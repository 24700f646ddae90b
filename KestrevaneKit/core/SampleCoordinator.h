#pragma once
// The one-second sampling loop. Each tick, on the main thread: stamps the store with the time,
// copies the open panel, runs every sampler in registration order (each handed the monotonic
// time at which it starts), records the usage history,
// feeds the battery history and the drain series, then runs the post-tick work (alert rules).
// The first fire comes 0.02 s after the next whole second, then every second on the monotonic
// clock, so the loop keeps its pace whatever happens to the wall clock.
#include "core/BatteryHistorySink.h"
#include "core/Clock.h"
#include "core/RepeatingTimer.h"
#include "core/Sampler.h"
#include "core/SamplerService.h"
#include "core/UsageHistorySink.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kestrevane {

class AppState;
class MetricStore;

class SampleCoordinator : public QObject {
    Q_OBJECT
public:
    static constexpr double interval = 1.0;
    static constexpr double tolerance = 0.05;
    // The first fire: the whole second at or before `start`, plus 1.02 s.
    static Date firstFireDate(const Date& start);

    SampleCoordinator(MetricStore& store, AppState& appState, std::shared_ptr<const Clock> clock = Clock::system(),
                      QObject* parent = nullptr);
    ~SampleCoordinator() override;

    // Registration happens before start; the order of the calls is the order of the work.
    void registerSampler(std::unique_ptr<Sampler> sampler);
    void registerService(std::unique_ptr<SamplerService> service);
    // The usage history the loop records each tick and closes on stop (optional until built).
    void setHistory(std::unique_ptr<UsageHistorySink> history) { history_ = std::move(history); }
    UsageHistorySink* history() const { return history_.get(); }
    // Work run with the store at the end of every tick (the alert rules), in the order added.
    void addPostTick(std::function<void(MetricStore&)> postTick);
    // Replaces every post-tick hook with this one.
    void setPostTick(std::function<void(MetricStore&)> postTick);

    // Starts the services in order, ticks at once and schedules the timer. Once.
    void start();
    // Stops the timer, closes the usage history, then stops the services in order. Once.
    void stop();
    bool isRunning() const { return timer_ != nullptr; }
    const RepeatingTimer* timer() const { return timer_.get(); }
    const std::shared_ptr<const Clock>& clock() const { return clock_; }

    // One sampling pass; run by start and the timer.
    void tick();

private:
    QPointer<MetricStore> store_;
    QPointer<AppState> appState_;
    std::shared_ptr<const Clock> clock_;
    std::unique_ptr<UsageHistorySink> history_;
    std::vector<std::unique_ptr<Sampler>> samplers_;
    std::vector<std::unique_ptr<SamplerService>> services_;
    std::unique_ptr<RepeatingTimer> timer_;
    std::deque<std::function<void(MetricStore&)>> postTicks_;
    bool started_ = false;
    bool stopped_ = false;
};

} // namespace kestrevane
