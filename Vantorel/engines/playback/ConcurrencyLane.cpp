#include "engines/playback/ConcurrencyLane.h"

namespace vantorel {

ConcurrencyLane& ConcurrencyLane::clipExtraction() {
    static ConcurrencyLane lane(3);
    return lane;
}

void ConcurrencyLane::enter() {
    std::unique_lock lock(mutex_);
    if (running_ < width_ && queue_.empty()) {
        ++running_;
        return;
    }
    const uint64_t ticket = nextTicket_++;
    queue_.push_back(ticket);
    // A leaving job hands its place to the oldest waiter, so late arrivals cannot overtake.
    admitted_.wait(lock, [&] { return handedOn_ > 0 && queue_.front() == ticket; });
    --handedOn_;
    queue_.pop_front();
    admitted_.notify_all();
}

void ConcurrencyLane::leave() {
    std::lock_guard lock(mutex_);
    if (queue_.size() > handedOn_) {
        ++handedOn_; // running_ unchanged: the place passes on
        admitted_.notify_all();
    } else {
        --running_;
    }
}

int ConcurrencyLane::running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

int ConcurrencyLane::waiting() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
}

} // namespace vantorel
