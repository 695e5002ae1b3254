#pragma once

#include "testing/ManualScheduler.h"
#include "ui/UiClock.h"

namespace vantorel::test {

// A UI clock that moves only when a test advances it.
class ManualUiClock final : public UiClock {
public:
    double now() const override { return scheduler_.now(); }
    TaskId schedule(double delaySeconds, std::function<void()> task) override {
        return scheduler_.schedule(delaySeconds, std::move(task));
    }
    void cancel(TaskId id) override { scheduler_.cancel(id); }
    size_t pending() const { return scheduler_.pending(); }
    void advance(double seconds) { scheduler_.advance(seconds); }

private:
    ManualScheduler scheduler_{1000};
};

} // namespace vantorel::test
