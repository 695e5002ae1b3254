#pragma once

#include "services/EngineScheduler.h"

namespace vantorel {

// The time and the delayed main-thread work of toasts and tooltips; tests drive their own.
class UiClock : public EngineScheduler {
public:
    virtual double now() const = 0; // seconds on a monotonic clock

    // The application's clock: steady time and precise single-shot QTimers on the main thread.
    static UiClock& main();
};

class QtUiClock final : public UiClock {
public:
    double now() const override;
    TaskId schedule(double delaySeconds, std::function<void()> task) override;
    void cancel(TaskId id) override;

private:
    QtEngineScheduler timers_;
};

} // namespace vantorel
