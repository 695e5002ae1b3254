/*
 * Gives toasts and tooltips one shared steady clock and passes their delayed tasks on to the
 * engine's timers.
 */
#include "ui/UiClock.h"

#include <chrono>

namespace vantorel {

UiClock& UiClock::main() {
    static QtUiClock* clock = new QtUiClock(); // outlives every toast and tooltip
    return *clock;
}

double QtUiClock::now() const {
    using namespace std::chrono;
    // The starting point is arbitrary, so only differences between readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

UiClock::TaskId QtUiClock::schedule(double delaySeconds, std::function<void()> task) {
    return timers_.schedule(delaySeconds, std::move(task));
}

void QtUiClock::cancel(TaskId id) { timers_.cancel(id); }

} // namespace vantorel
