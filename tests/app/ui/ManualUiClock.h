#pragma once

#include <functional>
#include <map>

#include "ui/UiClock.h"

namespace vantorel::test {

// A UI clock that moves only when a test advances it; due tasks run in time order.
class ManualUiClock final : public UiClock {
public:
    double now() const override { return now_; }
    TaskId schedule(double delaySeconds, std::function<void()> task) override {
        const TaskId id = next_++;
        tasks_.emplace(id, Task{now_ + std::max(0.0, delaySeconds), std::move(task)});
        return id;
    }
    void cancel(TaskId id) override { tasks_.erase(id); }
    size_t pending() const { return tasks_.size(); }

    void advance(double seconds) {
        const double until = now_ + seconds;
        for (;;) {
            auto due = tasks_.end();
            for (auto it = tasks_.begin(); it != tasks_.end(); ++it)
                if (it->second.at <= until + 1e-9 && (due == tasks_.end() || it->second.at < due->second.at)) due = it;
            if (due == tasks_.end()) break;
            now_ = std::max(now_, due->second.at);
            auto run = std::move(due->second.run);
            tasks_.erase(due);
            run();
        }
        now_ = until;
    }

private:
    struct Task {
        double at;
        std::function<void()> run;
    };
    double now_ = 1000;
    TaskId next_ = 1;
    std::map<TaskId, Task> tasks_;
};

} // namespace vantorel::test
