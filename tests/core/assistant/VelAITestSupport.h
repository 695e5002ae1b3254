#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assistant/VelAIClient.h"
#include "assistant/VelAIThreads.h"

namespace vantorel::test {

// The main thread of a test without an event loop: the test thread. Work posted to it waits in a
// queue until the test runs it with runUntil; background work runs on threads of its own, which
// the queue joins when it goes (running main-thread work meanwhile, since they may wait on it).
class VelAIMainQueue {
public:
    VelAIMainQueue() = default;
    VelAIMainQueue(const VelAIMainQueue&) = delete;
    ~VelAIMainQueue() {
        while (active_ > 0) runOnce(std::chrono::milliseconds(5));
        for (auto& worker : workers_) worker.join();
    }

    VelAIThreads threads() {
        VelAIThreads threads;
        threads.runInBackground = [this](VelAIThreads::Task task) {
            ++active_;
            std::lock_guard lock(mutex_);
            workers_.emplace_back([this, task = std::move(task)] {
                task();
                --active_;
                wake_.notify_all();
            });
        };
        threads.postToMain = [this](VelAIThreads::Task task) {
            {
                std::lock_guard lock(mutex_);
                queue_.push_back(std::move(task));
            }
            wake_.notify_all();
        };
        return threads;
    }

    // Runs the posted work until `done` holds; false after 30 seconds.
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runOnce(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Runs the posted work until every background task has ended.
    bool settle() {
        return runUntil([this] {
            std::lock_guard lock(mutex_);
            return active_ == 0 && queue_.empty();
        });
    }

private:
    void runOnce(std::chrono::milliseconds wait) {
        VelAIThreads::Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, wait, [this] { return !queue_.empty(); });
            if (queue_.empty()) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<VelAIThreads::Task> queue_;
    std::vector<std::thread> workers_;
    std::atomic<int> active_{0};
};

} // namespace vantorel::test
