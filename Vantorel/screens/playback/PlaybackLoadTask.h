#pragma once

#include <functional>
#include <memory>

namespace vantorel {

// A fresh load of the screen's players: it becomes the current one, and the cancel slot, once
// called, marks it cancelled and lets its waiters go.
template <typename Task>
std::shared_ptr<Task> startLoadTask(std::shared_ptr<Task>& current, std::function<void()>& cancelSlot) {
    auto task = std::make_shared<Task>();
    current = task;
    std::weak_ptr<Task> weak = task;
    cancelSlot = [weak] {
        if (auto running = weak.lock()) {
            running->cancelled = true;
            running->finish();
        }
    };
    return task;
}

} // namespace vantorel
