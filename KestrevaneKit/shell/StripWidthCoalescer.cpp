/*
 * Filters reported widths and keeps the newest in `pending_` until a call queued for the next turn
 * hands it to the callback.
 */
#include "shell/StripWidthCoalescer.h"

#include "shell/DelayedCalls.h"

#include <cmath>

namespace kestrevane {

StripWidthCoalescer::StripWidthCoalescer(DelayedCalls& calls, std::function<void(qreal)> apply)
    : calls_(calls), apply_(std::move(apply)) {}

void StripWidthCoalescer::request(qreal width) {
    if (!std::isfinite(width)) {
        return;
    }
    const qreal rounded = std::ceil(std::max(width, minimumWidth));
    // A waiting width takes precedence over the applied one: with 100 applied and 120 waiting, a
    // report of 99.2 rounds to 100 and replaces the 120.
    const qreal reference = pending_.value_or(last_);
    if (std::abs(rounded - reference) <= deadBand) {
        return;
    }
    pending_ = rounded;
    if (queued_) {
        return;
    }
    queued_ = true;
    // The weak pointer expires with this object, so a call that outlives it touches no member.
    calls_.nextTurn([this, alive = std::weak_ptr<int>(alive_)] {
        if (alive.expired()) {
            return;
        }
        applyPending();
    });
}

void StripWidthCoalescer::applyPending() {
    queued_ = false;
    if (!pending_) {
        return;
    }
    const qreal width = *pending_;
    pending_.reset();
    applyNow(width);
}

void StripWidthCoalescer::applyNow(qreal width) {
    last_ = width;
    if (apply_) {
        apply_(width);
    }
}

}  // namespace kestrevane
