#pragma once
// Delayed calls driven by hand: `advance` moves an injected monotonic clock and runs every call
// that has come due, in due order; `runTurn` runs the calls queued for the next loop turn.
#include "core/FakeClock.h"
#include "shell/DelayedCalls.h"

#include <map>
#include <memory>
#include <vector>

namespace shelltest {

class FakeDelayedCalls : public kestrevane::DelayedCalls {
public:
    explicit FakeDelayedCalls(std::shared_ptr<testsupport::FakeClock> clock = std::make_shared<testsupport::FakeClock>())
        : clock_(std::move(clock)) {}

    Handle after(double seconds, std::function<void()> work) override {
        const Handle handle = next_++;
        due_[handle] = Call{clock_->monotonicSeconds() + seconds, std::move(work)};
        return handle;
    }
    void cancel(Handle handle) override { due_.erase(handle); }
    void nextTurn(std::function<void()> work) override { turn_.push_back(std::move(work)); }

    // Moves the clock forward, running what comes due on the way.
    void advance(double seconds) {
        const double end = clock_->monotonicSeconds() + seconds;
        while (true) {
            auto soonest = due_.end();
            for (auto it = due_.begin(); it != due_.end(); ++it) {
                if (it->second.at <= end + 1e-9 && (soonest == due_.end() || it->second.at < soonest->second.at)) {
                    soonest = it;
                }
            }
            if (soonest == due_.end()) {
                break;
            }
            clock_->advanceMonotonic(std::max(0.0, soonest->second.at - clock_->monotonicSeconds()));
            auto work = std::move(soonest->second.work);
            due_.erase(soonest);
            work();
        }
        clock_->advanceMonotonic(std::max(0.0, end - clock_->monotonicSeconds()));
    }

    // Runs the calls queued for the next turn (and those they queue in turn, on a later call).
    int runTurn() {
        auto turn = std::move(turn_);
        turn_.clear();
        for (auto& work : turn) {
            work();
        }
        return static_cast<int>(turn.size());
    }

    // When the pending calls are due, seconds from now, soonest first.
    std::vector<double> pendingDelays() const {
        std::vector<double> delays;
        for (const auto& [handle, call] : due_) {
            delays.push_back(call.at - clock_->monotonicSeconds());
        }
        std::sort(delays.begin(), delays.end());
        return delays;
    }
    double now() const { return clock_->monotonicSeconds(); }
    const std::shared_ptr<testsupport::FakeClock>& clock() const { return clock_; }

private:
    struct Call {
        double at = 0;
        std::function<void()> work;
    };
    std::shared_ptr<testsupport::FakeClock> clock_;
    Handle next_ = 1;
    std::map<Handle, Call> due_;
    std::vector<std::function<void()>> turn_;
};

}  // namespace shelltest
