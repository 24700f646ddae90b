#pragma once
// Keeps the strip window's width equal to the strip's reported width without a resize storm:
// widths are whole pixels rounded up (at least 30), a report within 0.5 of the width already
// applied or waiting is ignored, and a burst of reports within one turn of the event loop is
// applied once, with the newest width.
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace kestrevane {

class DelayedCalls;

class StripWidthCoalescer {
public:
    static constexpr qreal minimumWidth = 30;
    static constexpr qreal deadBand = 0.5;

    StripWidthCoalescer(DelayedCalls& calls, std::function<void(qreal)> apply);

    // A width reported by the strip; infinite and not-a-number reports are ignored.
    void request(qreal width);
    // Applies a width at once, bypassing the dead band (the set-up's estimated width).
    void applyNow(qreal width);
    // Applies the reported width that waits for the next turn, if one does, at once.
    void applyPending();

    qreal lastWidth() const { return last_; }
    std::optional<qreal> pendingWidth() const { return pending_; }
    bool applicationQueued() const { return queued_; }

private:
    DelayedCalls& calls_;
    std::function<void(qreal)> apply_;
    qreal last_ = 0;
    std::optional<qreal> pending_;
    bool queued_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace kestrevane
