#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace vantorel {

// Delayed work on the main thread. Tasks due at the same time run in the order they were
// scheduled; a cancelled task never runs.
class EngineScheduler {
public:
    using TaskId = uint64_t;

    virtual ~EngineScheduler() = default;
    // Runs `task` once, `delaySeconds` from now (at once, on a later turn, when not positive).
    virtual TaskId schedule(double delaySeconds, std::function<void()> task) = 0;
    virtual void cancel(TaskId id) = 0;
};

// The application's scheduler: one single-shot precise QTimer per task, on the calling thread.
class QtEngineScheduler final : public EngineScheduler {
public:
    QtEngineScheduler();
    ~QtEngineScheduler() override;

    TaskId schedule(double delaySeconds, std::function<void()> task) override;
    void cancel(TaskId id) override;

    // One shared scheduler for the main thread: delayed work outlives the engine that set it.
    static std::shared_ptr<EngineScheduler> mainThread();

private:
    TaskId nextId_ = 1;
    std::map<TaskId, QTimer*> timers_;
};

} // namespace vantorel
