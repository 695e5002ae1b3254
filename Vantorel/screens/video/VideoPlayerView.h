#pragma once

#include <QColor>
#include <QWidget>

#include "records/PictureZoom.h"
#include "screens/video/PlayerPicture.h"

namespace vantorel {

// Shows a player's picture and lets the user magnify it: a pinch (touchpad gestures from the
// desktop) or Ctrl+wheel zooms 1× to 6× about the pointer, a drag pans the magnified picture and
// a double-click restores it. The zoom belongs to the view and survives a change of player.
class VideoPlayerView : public QWidget {
    Q_OBJECT
    // Read by input layers above the picture (the laser) to pan a magnified picture.
    Q_PROPERTY(double zoomScale READ zoomScale)
public:
    explicit VideoPlayerView(QWidget* parent = nullptr);

    PlayerPicture& picture() { return picture_; }
    // Shows the player; a view on screen swaps it in without a blank frame.
    void setPlayer(MediaPlayer* player);
    MediaPlayer* player() const { return picture_.currentPlayer(); }
    // A view off screen takes no clicks and attaches a new player at once.
    void setOnScreen(bool onScreen);
    void setBackground(const QColor& color);
    const PictureZoom& zoom() const { return zoom_; }
    double zoomScale() const { return zoom_.scale; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void pinch(double magnification, QPointF at);

    PlayerPicture picture_;
    PictureZoom zoom_;
    QColor background_{32, 32, 32};
    bool onScreen_ = true;
    QPointF dragFrom_;
    bool dragged_ = false;
};

} // namespace vantorel
