#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

namespace vantorel {

// One named worker thread that runs closures in the order they were queued.
// `sync` from the queue's own thread runs the closure inline instead of deadlocking.
class SerialQueue {
public:
    explicit SerialQueue(std::string name);
    ~SerialQueue(); // runs what is queued, then joins
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& name() const { return name_; }
    bool isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }

    // Queues `work`; an exception it throws is reported on standard error and dropped.
    void async(std::function<void()> work);

    // Runs `work` on the queue and returns its value; its exception reaches the caller.
    template <typename F>
    auto sync(F&& work) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        if (isCurrent()) return work();
        std::packaged_task<R()> task(std::ref(work));
        auto result = task.get_future();
        enqueue([&task] { task(); });
        return result.get();
    }

private:
    void enqueue(std::function<void()> work);
    void run();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> pending_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace vantorel
