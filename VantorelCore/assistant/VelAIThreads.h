#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include "assistant/VelAIClient.h"

namespace vantorel {

// How the assistant objects reach threads in a library without an event loop: their owner hands
// in a way to start work off the main thread and a way to queue work onto it (the application:
// a worker pool and a queued call; tests: a worker and a queue they drain). Made on the main
// thread, which it remembers.
struct VelAIThreads {
    using Task = std::function<void()>;

    // The owner of a task went away before the task reached the main thread.
    class Gone : public std::runtime_error {
    public:
        Gone() : std::runtime_error("the assistant object is gone") {}
    };

    std::function<void(Task)> runInBackground; // starts the task off the main thread
    std::function<void(Task)> postToMain;      // queues the task on the main thread and returns at once
    std::thread::id mainThread = std::this_thread::get_id();

    bool isMainThread() const { return std::this_thread::get_id() == mainThread; }
    // Runs `task` on the main thread and returns once it has run (inline on the main thread); the
    // task's exception reaches the caller.
    void runOnMain(const Task& task) const;
    // The same, only while `life` lives; throws Gone otherwise.
    void runOnMainWhileAlive(const std::weak_ptr<const void>& life, const Task& task) const;
    // Queues `task` on the main thread, where it runs only while `life` lives.
    void postWhileAlive(const std::weak_ptr<const void>& life, Task task) const;
    // The client's way onto the main thread, for an owner that lives as long as `life`.
    VelAIClient::MainHop mainHop(std::weak_ptr<const void> life) const;
};

} // namespace vantorel
