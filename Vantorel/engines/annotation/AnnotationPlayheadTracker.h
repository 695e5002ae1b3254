#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace vantorel {

// A repeating ticker on the main thread with which the hold runtime and the magnifier sampler
// follow the playhead: it knows nothing of players or drawings and runs one callback. Tracking
// again replaces the running timer; releasing the tracker stops it.
class AnnotationPlayheadTracker : public QObject {
    Q_OBJECT
public:
    explicit AnnotationPlayheadTracker(QObject* parent = nullptr) : QObject(parent) {}
    ~AnnotationPlayheadTracker() override;

    // Starts ticking every `intervalSeconds`, in place of any earlier timer; returns the timer.
    QTimer* track(double intervalSeconds, std::function<void()> onTick);
    // Back to idle: no further ticks.
    void stop();
    bool isTracking() const { return timer_ != nullptr; }
    QTimer* timer() const { return timer_; }

private:
    QPointer<QTimer> timer_;
};

} // namespace vantorel
