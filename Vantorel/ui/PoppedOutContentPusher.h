#pragma once

#include <functional>

#include <QObject>

namespace vantorel {

// Keeps a window's other view (a popped-out panel, the audience display) in step with a view of
// the window: every update of the view schedules `push` on the main thread's next turn, where it
// sees the state that update showed. Updates of one turn share one push. Main thread only.
class PoppedOutContentPusher final : public QObject {
    Q_OBJECT
public:
    explicit PoppedOutContentPusher(std::function<void()> push, QObject* parent = nullptr);
    // The view was updated.
    void viewUpdated();
    bool isPushScheduled() const { return scheduled_; } // for tests

private:
    std::function<void()> push_;
    bool scheduled_ = false;
};

} // namespace vantorel
