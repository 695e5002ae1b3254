#include "ui/UiClock.h"

#include <chrono>
#include <cmath>

#include <QTimer>

namespace vantorel {

UiClock& UiClock::main() {
    static QtUiClock* clock = new QtUiClock(); // outlives every toast and tooltip
    return *clock;
}

QtUiClock::~QtUiClock() {
    for (auto& [id, timer] : timers_) delete timer;
}

double QtUiClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

UiClock::TaskId QtUiClock::schedule(double delaySeconds, std::function<void()> task) {
    const TaskId id = nextId_++;
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, task = std::move(task)] {
        if (auto it = timers_.find(id); it != timers_.end()) {
            it->second->deleteLater();
            timers_.erase(it);
        }
        task();
    });
    timers_.emplace(id, timer);
    timer->start(static_cast<int>(std::lround(std::max(0.0, delaySeconds) * 1000.0)));
    return id;
}

void QtUiClock::cancel(TaskId id) {
    if (auto it = timers_.find(id); it != timers_.end()) {
        it->second->stop();
        it->second->deleteLater();
        timers_.erase(it);
    }
}

} // namespace vantorel
