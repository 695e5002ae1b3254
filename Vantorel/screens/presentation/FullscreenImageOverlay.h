#pragma once

#include <functional>

#include <QPointer>

#include "screens/presentation/FullscreenVideoOverlay.h"

class QToolButton;

namespace vantorel {

class SlidePresentationTimer;

// The audience controls while a slide or photo is shown: close, steps, the host's play and pause
// of the slide timer, the timer's progress (not scrubbable) and the item counter. It only reads
// the timer; pausing and resuming go through the host.
class FullscreenImageOverlay final : public PresentationControlBar {
    Q_OBJECT
public:
    FullscreenImageOverlay(ExternalDisplayController& display, SlidePresentationTimer* slideTimer,
                           std::function<void()> onTogglePlayPause, std::function<void()> onClose,
                           PresentationSteps steps, QWidget* parent = nullptr);

    QToolButton* playPause() const { return playPause_; }
    PresentationTrack* track() const { return track_; }
    QLabel* timeLabel() const { return time_; }

private:
    void refresh();

    QPointer<SlidePresentationTimer> timer_;
    QToolButton* playPause_ = nullptr;
    PresentationTrack* track_ = nullptr;
    QLabel* time_ = nullptr;
};

// The single-display controls while the presenter drives a multi-angle player: close, the
// application's own transport bar for that player (`transport`, taken over), and the larger
// "ESC" reminder.
class FullscreenManagerControls final : public QWidget {
    Q_OBJECT
public:
    FullscreenManagerControls(QWidget* transport, std::function<void()> onClose, QWidget* parent = nullptr);
    QWidget* transport() const { return transport_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* transport_;
};

} // namespace vantorel
