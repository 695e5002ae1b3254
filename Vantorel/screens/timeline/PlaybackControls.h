#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include "screens/timeline/SpeedPickerPopover.h"
#include "ui/ModalGate.h"

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace vantorel {

class NavigationState;
class PlaybackTimelineBar;
class SyncedVideoPlayerManager;

// The transport under a window's video: the scrub bar, then frame and one-second steps, play and
// pause, the speed list, and volume with mute. Every control acts on the window's player.
class PlaybackControls : public QWidget {
    Q_OBJECT
public:
    PlaybackControls(SyncedVideoPlayerManager& player, NavigationState* navigation, bool showTimeline = true,
                     QWidget* parent = nullptr);

    PlaybackTimelineBar* timelineBar() const { return bar_; } // for tests
    void setMarks(std::optional<double> inPoint, std::optional<double> outPoint);
    // Pauses, then steps every angle by `frames`.
    void stepFrame(int frames);
    // The skip buttons: a second while playing, a frame while paused.
    void skipOrStep(int direction);
    // Closes the list, sets the rate and keeps it as the current screen's.
    void selectSpeed(float rate);
    void toggleSpeedPicker();
    QString speedText() const;
    QString volumeIconName() const;
    QString percentText() const;
    QString muteTip() const;

private:
    void refresh();
    QToolButton* iconButton(const char* symbol, int iconSize, int box, const QColor& fill, const QColor& tint);

    QPointer<SyncedVideoPlayerManager> player_;
    QPointer<NavigationState> navigation_;
    PlaybackTimelineBar* bar_ = nullptr;
    QToolButton* playPause_;
    QPushButton* speed_;
    QToolButton* mute_;
    QSlider* volume_;
    QLabel* percent_;
    QPointer<SpeedPickerPopover> picker_;
    ModalGateTracker gate_{nullptr};
};

} // namespace vantorel
