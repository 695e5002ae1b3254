#pragma once

#include <cstdint>
#include <functional>
#include <map>

class QTimer;

namespace vantorel {

// The time and the delayed main-thread work of toasts and tooltips; tests drive their own.
class UiClock {
public:
    using TaskId = uint64_t;

    virtual ~UiClock() = default;
    virtual double now() const = 0; // seconds on a monotonic clock
    // Runs `task` once, `delaySeconds` from now; a cancelled task never runs.
    virtual TaskId schedule(double delaySeconds, std::function<void()> task) = 0;
    virtual void cancel(TaskId id) = 0;

    // The application's clock: steady time and precise single-shot QTimers on the main thread.
    static UiClock& main();
};

class QtUiClock final : public UiClock {
public:
    ~QtUiClock() override;
    double now() const override;
    TaskId schedule(double delaySeconds, std::function<void()> task) override;
    void cancel(TaskId id) override;

private:
    TaskId nextId_ = 1;
    std::map<TaskId, QTimer*> timers_;
};

} // namespace vantorel
