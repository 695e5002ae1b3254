#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

namespace vantorel {

class MediaPlayer;

// The picture rectangle of a video of `videoSize` fitted into `bounds` (the whole bounds for an
// unknown size), and a view point as a position normalised to that picture (0…1 across and
// down from its top-left corner, not clamped); none when the picture has no area.
QRectF laserPictureRect(QSize videoSize, const QRectF& bounds);
std::optional<QPointF> laserNormalizedPoint(QPointF viewPoint, QSize videoSize, const QRectF& bounds);

// The transparent input layer of the laser: drags become positions normalised to the picture,
// a click without a drag is a tap. While disabled it is invisible to the mouse; double-clicks
// and pinches always go to the view below, and when yielding to the screen a zoomed-in picture
// below is panned instead. The cursor is hidden while a drag draws and shown again exactly once.
class DragTrackingView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kDragThreshold = 3; // points moved before a press is a drag

    explicit DragTrackingView(QWidget* parent = nullptr);
    ~DragTrackingView() override;

    void setTrackingEnabled(bool enabled);
    void setPlayer(MediaPlayer* player);
    void setYieldsToTheScreen(bool yields) { yieldsToTheScreen_ = yields; }
    bool isDragging() const { return isDragging_; }
    bool hidesCursor() const { return cursorHidden_; } // for tests

    std::function<void(QPointF)> onDragStart;
    std::function<void(QPointF)> onDragMoved;
    std::function<void()> onDragEnd;
    std::function<void()> onTap;
    // The picture's size; the player's display size unless a test sets it.
    std::function<QSize()> videoSize;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::optional<QPointF> normalized(QPointF at) const;
    QWidget* viewUnderneath(QPointF at) const;
    void forward(QWidget* to, QEvent* event, QPointF at);
    void startDrawing(QPointF at);
    void endDrawing();
    void hideCursor();
    void showCursor();

    QPointer<MediaPlayer> player_;
    bool isEnabled_ = false;
    bool yieldsToTheScreen_ = false;
    std::optional<std::pair<QPointF, qint64>> press_;
    bool pressMoved_ = false;
    QPointer<QWidget> movingPicture_;
    bool isDragging_ = false;
    bool cursorHidden_ = false;
};

} // namespace vantorel
