#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

struct mpv_render_context;

namespace vantorel {

class MediaPlayer;

// The video alone out of a frame drawn letter-boxed into a view's shape (`video` its display size).
QImage pictureInside(const QImage& frame, QSize video);

// Draws a player's picture on the CPU into a QImage: for tests, thumbnails of a playing file
// and machines without OpenGL. Create it before the player loads a file.
class SoftwareVideoRenderer : public QObject {
    Q_OBJECT
public:
    explicit SoftwareVideoRenderer(MediaPlayer* player, QObject* parent = nullptr);
    ~SoftwareVideoRenderer() override;

    // The size to draw at; an empty size follows the video's own display size. A new size
    // redraws the current frame, so a paused picture takes the new shape too.
    void setTargetSize(QSize size);

    // The last frame drawn of the player's current load; null until its first.
    const QImage& image() const;
    // Frames shown so far. mpv may hand over a previous load's last frame, or a black one, as
    // the next file opens: those count as drawn for mpv, which waits for it, but are never drawn,
    // shown or counted here.
    quint64 frameCount() const { return frameCount_; }

    // The renderer drawing `player`, or null: mpv gives a player one renderer only, so a second
    // picture of the same player shows this one's frames.
    static SoftwareVideoRenderer* drawing(const MediaPlayer* player);

    // Keeps a renderer a picture lets go of for its player's next picture, which takes it up with
    // takeKept(): mpv keeps the player's picture set up, and the next file's first frame comes in
    // a quarter of a new renderer's time. Only a paused or emptied player's renderer is kept, at
    // most kKeptRenderers of them (the oldest goes first); one is freed when its player plays,
    // opens a file before a picture took it up, or goes. One whose frames another picture still
    // shows stays drawing for that picture, playing or not.
    static constexpr size_t kKeptRenderers = 3;
    static void keepForNextPicture(std::unique_ptr<SoftwareVideoRenderer> renderer);
    static std::unique_ptr<SoftwareVideoRenderer> takeKept(const MediaPlayer* player);

signals:
    void frameReady();

protected:
    bool event(QEvent* event) override;

private:
    Q_INVOKABLE void update();
    void render();
    void skipFrame();
    bool showsCurrentLoad() const;
    static bool isRedraw(mpv_render_context* context);
    QSize renderSize() const;
    void release(bool playerClosing);
    static void drawWaitingFrame(mpv_render_context* context);
    static void freeKept(SoftwareVideoRenderer* renderer);
    bool isWatched() const;

    QPointer<MediaPlayer> player_;
    mpv_render_context* context_ = nullptr;
    QSize targetSize_;
    QImage image_;
    QImage stored_; // a turned picture as mpv draws it, before it is turned upright
    uint64_t imageLoad_ = 0; // the player's load generation image_ was drawn from
    quint64 frameCount_ = 0;
    std::vector<QMetaObject::Connection> keptWatch_; // while kept: what frees it
};

} // namespace vantorel
