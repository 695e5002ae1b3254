#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "account/AccountSession.h"

namespace vantorel::test {

// The test's thread as the session's main thread: work off it runs on threads of its own and
// comes back through a queue the test drains while it waits.
class AccountTestLoop {
public:
    ~AccountTestLoop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_all(); // timers still waiting end now
        for (auto& thread : threads_) thread.join();
    }

    AccountHops hops() {
        return AccountHops{
            [this](std::function<void()> work) { spawn(std::move(work)); },
            [this](std::function<void()> work) { post(std::move(work)); },
            [this](std::chrono::milliseconds delay, std::function<void()> work) {
                spawn([this, delay, work = std::move(work)]() mutable {
                    std::unique_lock lock(mutex_);
                    if (stop_.wait_for(lock, delay, [this] { return stopping_; })) return;
                    lock.unlock();
                    post(std::move(work));
                });
            }};
    }

    // Runs what comes back until `done` holds; false when it did not within `limit`.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::function<void()> work;
            {
                std::unique_lock lock(mutex_);
                // Short waits: the condition may turn on work seen elsewhere (a request the server got).
                if (!ready_.wait_for(lock, std::chrono::milliseconds(5), [this] { return !queue_.empty(); })) {
                    if (std::chrono::steady_clock::now() >= deadline) return done();
                    continue;
                }
                work = std::move(queue_.front());
                queue_.pop_front();
            }
            work();
        }
        return true;
    }
    // Runs what comes back for `span`.
    void runFor(std::chrono::milliseconds span) {
        runUntil([] { return false; }, span);
    }

private:
    void spawn(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        threads_.emplace_back(std::move(work));
    }
    void post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
        ready_.notify_one();
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
};

} // namespace vantorel::test
