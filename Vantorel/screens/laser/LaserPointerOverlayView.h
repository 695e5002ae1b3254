#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QPainter;

namespace vantorel {

class DragTrackingView;
class LaserPointerState;
class MediaPlayer;
class SettingsManager;
struct LaserStroke;

// The stroke being drawn, kept from one paint to the next: its glow, body and core each as a
// picture in one opaque colour that grows by the new points only and goes down at the pass's own
// opacity. Round caps on round joins make the pieces' union the whole stroke's shape.
class LaserStrokeLayers {
public:
    // Draws `stroke` as the stroke being drawn over `picture`, within `bounds` of an untransformed
    // painter; false when the painter is transformed (the caller draws it anew).
    bool paint(QPainter& painter, const LaserStroke& stroke, const QRectF& picture, const QRectF& bounds,
               const QString& trail);

private:
    QImage passes_[3];
    QRectF touched_; // what the passes cover so far, in the painter's coordinates
    QUuid strokeId_;
    size_t points_ = 0;
    QRectF picture_, bounds_;
    QString trail_;
};

// Draws a laser state into `painter` over a picture of `videoSize` fitted in `bounds`: the
// fading strokes, the stroke being drawn and the glowing dot, in the settings' colours. With
// `layers`, the stroke being drawn is kept there between paints.
void paintLaser(QPainter& painter, const LaserPointerState& state, const SettingsManager& settings, QSize videoSize,
                const QRectF& bounds, double now, LaserStrokeLayers* layers = nullptr);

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
    bool isVideoPaused() const { return isVideoPaused_; } // for tests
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
    LaserStrokeLayers layers_;
};

} // namespace vantorel
