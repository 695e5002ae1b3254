#include "support/SerialQueue.h"

#include <cstdio>

#include <pthread.h>

#include "support/ThreadSignalStack.h"

namespace vantorel {

SerialQueue::SerialQueue(std::string name) : name_(std::move(name)) {
    worker_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

void SerialQueue::async(std::function<void()> work) {
    enqueue([work = std::move(work), this] {
        try {
            work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: uncaught exception in queued work: %s\n", name_.c_str(), e.what());
        } catch (...) {
            std::fprintf(stderr, "%s: uncaught exception in queued work\n", name_.c_str());
        }
    });
}

void SerialQueue::enqueue(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void SerialQueue::run() {
    const ThreadSignalStack signalStack; // a crash on this thread still leaves its note
    // Thread names are limited to 15 characters; the tail is the telling part of a reverse-DNS name.
    const std::string threadName = name_.size() > 15 ? name_.substr(name_.size() - 15) : name_;
    pthread_setname_np(pthread_self(), threadName.c_str());
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            if (pending_.empty()) return; // stopping and drained
            work = std::move(pending_.front());
            pending_.pop_front();
        }
        work();
    }
}

} // namespace vantorel
