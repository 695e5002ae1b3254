#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "services/EngineScheduler.h"

namespace vantorel::test {

// A scheduler whose clock moves only when a test advances it; due tasks run in time order,
// ties in the order they were scheduled.
class ManualScheduler final : public EngineScheduler {
public:
    explicit ManualScheduler(double start = 0) : now_(start) {}

    TaskId schedule(double delaySeconds, std::function<void()> task) override {
        const TaskId id = next_++;
        tasks_.emplace(id, Task{now_ + (delaySeconds > 0 ? delaySeconds : 0.0), std::move(task)});
        return id;
    }
    void cancel(TaskId id) override { tasks_.erase(id); }

    double now() const { return now_; }
    size_t pending() const { return tasks_.size(); }

    // Runs every task due within the next `seconds`, including those scheduled meanwhile.
    void advance(double seconds) {
        const double until = now_ + seconds;
        for (;;) {
            auto due = tasks_.end();
            for (auto it = tasks_.begin(); it != tasks_.end(); ++it)
                if (it->second.at <= until + 1e-9 && (due == tasks_.end() || it->second.at < due->second.at - 1e-12))
                    due = it;
            if (due == tasks_.end()) break;
            now_ = std::max(now_, due->second.at);
            auto task = std::move(due->second.run);
            tasks_.erase(due);
            task();
        }
        now_ = until;
    }

private:
    struct Task {
        double at;
        std::function<void()> run;
    };
    double now_ = 0;
    TaskId next_ = 1;
    std::map<TaskId, Task> tasks_; // ordered by id, so equal times keep their scheduling order
};

} // namespace vantorel::test
