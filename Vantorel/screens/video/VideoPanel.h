#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "records/Moment.h"
#include "records/OverlayConfig.h"
#include "screens/video/VideoAngle.h"
#include "state/VelViewSession.h"

namespace vantorel {

class MediaPlayer;
class PausedFrameLaser;
class VideoPlayerView;

// One camera angle's tile: its picture (a flat fill without a player), the name and timecode
// pills, the moment overlay on the active tile, rounded corners with an accent outline on the
// active tile; a click reports itself.
class VideoPanel : public QWidget {
    Q_OBJECT
public:
    explicit VideoPanel(QWidget* parent = nullptr);

    void setAngle(const video::VideoAngle& angle);
    const video::VideoAngle& angle() const { return angle_; }
    void setPlayer(MediaPlayer* player);
    MediaPlayer* player() const;
    void setActive(bool active, bool showBorder);
    bool isActive() const { return isActive_; }
    void setOverlay(std::optional<Moment> moment, OverlayConfig config);
    // The laser over paused frames: off, yielding a click to the picture, or drawing at once.
    void setLaser(VelViewLaser laser);
    VideoPlayerView* view() const { return view_; }
    QString namePill() const;
    QString timecodePill() const;

    std::function<void()> onClick;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Decor;
    video::VideoAngle angle_;
    VideoPlayerView* view_;
    Decor* decor_;
    bool isActive_ = false;
    bool showBorder_ = true;
    std::optional<Moment> overlayMoment_;
    OverlayConfig overlayConfig_;
    VelViewLaser laser_ = VelViewLaser::off;
    PausedFrameLaser* laserView_ = nullptr;
};

} // namespace vantorel
