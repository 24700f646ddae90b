/*
 * Runs samplers, history sinks and post-tick hooks from one repeating timer, with the MetricStore
 * as the state they share. Samplers and services are registered first; start and stop then each
 * take effect once. Within a tick the sinks and hooks come after the samplers, so they see the
 * values just written.
 */
#include "core/SampleCoordinator.h"

#include "core/AppState.h"
#include "core/MetricStore.h"

#include <QCoreApplication>
#include <QThread>
#include <cmath>

namespace kestrevane {

// A start at 10.3 s gives 10 + 1.02 = 11.02, a wait of 0.72 s. The wait is longest, 1.02 s, for a
// start on a whole second.
Date SampleCoordinator::firstFireDate(const Date& start) {
    return Date::fromSecondsSinceReference(std::floor(start.secondsSinceReference) + 1.02);
}

SampleCoordinator::SampleCoordinator(MetricStore& store, AppState& appState, std::shared_ptr<const Clock> clock,
                                     QObject* parent)
    : QObject(parent), store_(&store), appState_(&appState), clock_(clock ? std::move(clock) : Clock::system()) {}

SampleCoordinator::~SampleCoordinator() {
    if (timer_) {
        timer_->invalidate();
    }
}

void SampleCoordinator::registerSampler(std::unique_ptr<Sampler> sampler) {
    if (sampler) {
        samplers_.push_back(std::move(sampler));
    }
}

void SampleCoordinator::registerService(std::unique_ptr<SamplerService> service) {
    if (service) {
        services_.push_back(std::move(service));
    }
}

void SampleCoordinator::start() {
    // Since stopped_ is never reset, a stopped coordinator cannot start again. The two QPointers
    // read as null once their objects are destroyed.
    if (started_ || stopped_ || !store_ || !appState_) {
        return;
    }
    started_ = true;
    for (auto& service : services_) {
        service->start(*store_, *appState_);
    }
    // Fills the store now instead of leaving it until the first fire, up to 1.02 s away.
    tick();
    QPointer<SampleCoordinator> self(this);
    timer_ = scheduleRepeatingTimer(
        firstFireDate(clock_->now()), interval,
        [self](RepeatingTimer&) {
            if (self) {
                self->tick();
            }
        },
        clock_);
    // 50 ms is exactly one twentieth of the 1000 ms interval, just enough for timerType() to
    // choose coarse timers; a smaller tolerance would keep the repeating fires precise.
    timer_->setTolerance(tolerance);
}

void SampleCoordinator::stop() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (history_) {
        history_->closeCleanly();
    }
    // Services that were never started get no stop call.
    if (started_) {
        for (auto& service : services_) {
            service->stop();
        }
    }
}

void SampleCoordinator::tick() {
    Q_ASSERT(QCoreApplication::instance() == nullptr || QThread::currentThread() == QCoreApplication::instance()->thread());
    if (!store_ || !appState_) {
        return;
    }
    MetricStore& store = *store_;
    store.setNow(clock_->now());
    store.setMonotonicNow(clock_->monotonicSeconds());
    store.setOpenPanel(appState_->active());
    for (auto& sampler : samplers_) {
        // Each sampler's reading carries the moment it is taken, so a slow sampler earlier in the
        // tick does not stretch the intervals of the rates measured after it.
        store.setMonotonicNow(clock_->monotonicSeconds());
        sampler->sample(store);
    }
    if (history_) {
        history_->record(store);
    }
    if (BatteryHistorySink* batteryHistory = appState_->batteryHistory()) {
        batteryHistory->record(store.battery(), store.now());
    }
    // Works on a copy and writes it back only when the update changed something, so an unchanged
    // drain never reaches the setter.
    BatteryDrain drain = store.batteryDrain();
    drain.update(store.battery(), store.now(), store.monotonicNow());
    if (!(drain == store.batteryDrain())) {
        store.setBatteryDrain(drain);
    }
    // By index over the hooks there were when the tick began: a hook may add another one (a deque
    // keeps the running one in place), which runs from the next tick on.
    for (std::size_t i = 0, count = postTicks_.size(); i < count; ++i) {
        postTicks_[i](store);
    }
}

void SampleCoordinator::addPostTick(std::function<void(MetricStore&)> postTick) {
    if (postTick) {
        postTicks_.push_back(std::move(postTick));
    }
}

// An empty function leaves no hooks at all, because the old ones are cleared before addPostTick
// ignores it.
void SampleCoordinator::setPostTick(std::function<void(MetricStore&)> postTick) {
    postTicks_.clear();
    addPostTick(std::move(postTick));
}

} // namespace kestrevane
