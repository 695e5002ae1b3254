#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

class QPainter;

namespace vantorel {

class DragTrackingView;
class LaserPointerState;
class MediaPlayer;
class SettingsManager;

// Draws a laser state into `painter` over a picture of `videoSize` fitted in `bounds`: the
// fading strokes, the stroke being drawn and the glowing dot, in the settings' colours.
void paintLaser(QPainter& painter, const LaserPointerState& state, const SettingsManager& settings, QSize videoSize,
                const QRectF& bounds, double now);

// The laser over a video picture: while the picture is paused a drag draws into the state it is
// given (or one of its own), a click is a tap; while it plays every click passes through and the
// laser is wiped.
class LaserPointerOverlayView : public QWidget {
    Q_OBJECT
public:
    explicit LaserPointerOverlayView(QWidget* parent = nullptr);
    ~LaserPointerOverlayView() override;

    // None draws into the view's own state.
    void setSharedState(LaserPointerState* state);
    LaserPointerState& state() const;
    void setPlayer(MediaPlayer* player);
    void setVideoPaused(bool paused);
    bool isVideoPaused() const { return isVideoPaused_; }
    void setYieldsToTheScreen(bool yields);
    void setOnTap(std::function<void()> onTap);
    DragTrackingView* tracker() const { return tracker_; }
    // The picture's size; the player's display size unless a test sets it.
    std::function<QSize()> videoSize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void watch(LaserPointerState* state);

    QPointer<LaserPointerState> shared_;
    std::unique_ptr<LaserPointerState> local_;
    QPointer<MediaPlayer> player_;
    DragTrackingView* tracker_ = nullptr;
    bool isVideoPaused_ = false;
    QMetaObject::Connection stateWatch_;
};

} // namespace vantorel
