#include "assistant/VelAIThreads.h"

#include <exception>
#include <future>

namespace vantorel {

void VelAIThreads::runOnMain(const Task& task) const {
    if (isMainThread() || !postToMain) return task();
    // Only the queued task holds the promise: a task dropped unrun (a main loop that has ended)
    // breaks it, and the wait below ends with std::future_error instead of hanging.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    postToMain([done = std::move(done), &task] {
        try {
            task();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    finished.get();
}

void VelAIThreads::runOnMainWhileAlive(const std::weak_ptr<const void>& life, const Task& task) const {
    runOnMain([&] {
        if (life.expired()) throw Gone();
        task();
    });
}

void VelAIThreads::postWhileAlive(const std::weak_ptr<const void>& life, Task task) const {
    postToMain([life, task = std::move(task)] {
        if (!life.expired()) task();
    });
}

VelAIClient::MainHop VelAIThreads::mainHop(std::weak_ptr<const void> life) const {
    return [threads = *this, life = std::move(life)](const std::function<void()>& task) {
        threads.runOnMainWhileAlive(life, task);
    };
}

} // namespace vantorel
