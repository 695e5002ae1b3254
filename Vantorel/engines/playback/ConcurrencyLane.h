#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace vantorel {

// Lets at most `width` jobs run at once; the rest wait and are admitted strictly in the order
// they arrived. For worker threads: enter() blocks.
class ConcurrencyLane {
public:
    explicit ConcurrencyLane(int width) : width_(width) {}

    // The lane every clip extraction runs through, three at a time.
    static ConcurrencyLane& clipExtraction();

    void enter();
    void leave();

    int running() const;
    int waiting() const;

private:
    const int width_;
    mutable std::mutex mutex_;
    std::condition_variable admitted_;
    int running_ = 0;
    std::deque<uint64_t> queue_; // tickets of waiting callers, oldest first
    uint64_t nextTicket_ = 0;
    uint64_t handedOn_ = 0; // places handed straight to the oldest waiter, not yet taken
};

// Holds an "enter" for the lifetime of a scope.
class LaneSeat {
public:
    explicit LaneSeat(ConcurrencyLane& lane) : lane_(lane) { lane_.enter(); }
    ~LaneSeat() { lane_.leave(); }
    LaneSeat(const LaneSeat&) = delete;
    LaneSeat& operator=(const LaneSeat&) = delete;

private:
    ConcurrencyLane& lane_;
};

} // namespace vantorel
