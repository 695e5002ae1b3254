#pragma once

#include <functional>

#include <QTimer>

#include "services/Published.h"

namespace vantorel {

// Times how long a still item stays on screen while presenting: counts up from 0 to `duration`
// in steps of exactly 0.1 s and calls its completion handler once at the end. A host starts it
// with a length and a handler; it knows nothing of slides or windows. Main thread only.
class SlidePresentationTimer : public SessionObject {
    Q_OBJECT
public:
    static constexpr double kStepSeconds = 0.1;
    static constexpr int kTickMs = 100;
    static constexpr double kMinimumDuration = 0.5;

    explicit SlidePresentationTimer(QObject* parent = nullptr);

    Published<double> elapsed{this, 0};
    Published<double> duration{this, 1.0};
    Published<bool> isRunning{this, false};
    // Called once when `elapsed` reaches `duration`; hosts also clear it to stop the timer.
    std::function<void()> onComplete;

    // Restarts from 0 with the new length (at least 0.5 s) and handler; the old handler is dropped.
    void start(double seconds, std::function<void()> complete);
    // Stops ticking; a later resume() continues from where it stopped.
    void pause();
    // Ticks again unless already ticking or finished.
    void resume();
    // One step of the tick loop (the loop's own step; tests drive it directly).
    void tick();

private:
    QTimer ticker_;
};

} // namespace vantorel
