#pragma once
// A cancellation flag shared between the thread that starts a background job and the job itself.
#include <atomic>
#include <functional>
#include <memory>

namespace kestrevane {

// Copies share one flag. The job polls isCancelled() between units of work (files, chunks);
// whoever owns the job calls cancel(). A default-constructed token is never cancelled.
class CancellationToken {
public:
    CancellationToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { flag_->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return flag_->load(std::memory_order_relaxed); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

// One step of a long read (a block read, a parse event, a member), called right after the read
// checks its token: where a caller that follows the read may cancel it part-way.
using ReadStep = std::function<void()>;

} // namespace kestrevane
