#pragma once

#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace vantorel {

class LaserPointerOverlayView;

class MediaPlayer;
class SoftwareVideoRenderer;

// The audience's picture of a player. mpv draws a player through one renderer only, so the
// picture shows the frames of the renderer that already draws it (the presenter's own view) and
// makes one of its own only for a player no view draws. The last frame stays on screen until
// the next player has one, so a switch never shows black.
class AudiencePicture : public QObject {
    Q_OBJECT
public:
    explicit AudiencePicture(QObject* parent = nullptr);
    ~AudiencePicture() override;

    // Shows `player`; null empties the picture.
    void show(MediaPlayer* player);
    MediaPlayer* player() const;
    // The frame on screen; null before the first.
    const QImage& image() const { return frame_; }

signals:
    void changed();

private:
    void attach();
    void detach();
    void takeFrame(const QImage& frame);

    QPointer<MediaPlayer> player_;
    QPointer<SoftwareVideoRenderer> source_;
    std::unique_ptr<SoftwareVideoRenderer> own_;
    QMetaObject::Connection frames_;
    QMetaObject::Connection sourceGone_;
    QImage frame_;
};

// Paints what the presenter's moment overlay draws, over the audience picture.
class AudienceOverlayHost : public QWidget {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRectF& picture)>;
    explicit AudienceOverlayHost(QWidget* parent = nullptr);
    // Replaces what is drawn; none draws nothing.
    void setRoot(Painter painter);
    // Paints `view` (never shown itself) at the picture's size; none without a view.
    static Painter painterOf(std::shared_ptr<QWidget> view);
    bool hasRoot() const { return static_cast<bool>(painter_); }
    // The picture's rectangle the overlay lies against.
    void setPictureRect(const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter painter_;
    QRectF pictureRect_;
};

// The audience video window's content: the picture, or a still image scaled to fit, or a hosted
// view, with the moment overlay on top.
class AudienceVideoView : public QWidget {
    Q_OBJECT
public:
    explicit AudienceVideoView(QWidget* parent = nullptr);

    AudiencePicture& picture() { return picture_; }
    AudienceOverlayHost* momentOverlay() const { return momentOverlay_; }
    LaserPointerOverlayView* laser() const { return laser_; }
    QWidget* hostedView() const { return hostedView_; } // for tests

    void showPlayer(MediaPlayer* player);
    void showImage(const QImage& image);
    void showView(QWidget* view);
    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clearHostedView();
    void showNoPlayerToLaser(bool laserDraws);
    QRectF fitRect(QSize content) const;

    AudiencePicture picture_;
    bool pictureShown_ = false;
    QImage image_;
    QWidget* hostedView_ = nullptr;
    QPointer<QWidget> hosted_;
    AudienceOverlayHost* momentOverlay_ = nullptr;
    LaserPointerOverlayView* laser_ = nullptr; // the presenter's laser over the picture
    QMetaObject::Connection laserPause_;
};

} // namespace vantorel
