#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace vantorel {

class ClipNavigationState;
class ClipPlayerFootage;
class VideoPlayerState;

// The coach's small bar while the clip player runs full screen on the audience display:
// previous clip, play/pause, next clip and the position in the list. It drives the very state
// objects of the clip player, so the audience sees each press at once.
class ClipPlayerCompanionControls : public QWidget {
    Q_OBJECT
public:
    ClipPlayerCompanionControls(ClipNavigationState& navigation, VideoPlayerState& playerState,
                                ClipPlayerFootage& footage, QWidget* parent = nullptr);

    void moveBack();
    void moveForward();
    void togglePlayPause();

    QToolButton* playButton() const { return play_; } // for tests
    QLabel* position() const { return position_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    ClipNavigationState& navigation_;
    VideoPlayerState& playerState_;
    ClipPlayerFootage& footage_;
    QToolButton* previous_;
    QToolButton* play_;
    QToolButton* next_;
    QLabel* position_;
};

} // namespace vantorel
