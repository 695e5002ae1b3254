#include "platform/media/SoftwareVideoRenderer.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMetaObject>
#include <QTransform>

#include <algorithm>
#include <map>

#include <stdexcept>
#include <utility>

#include <mpv/client.h>
#include <mpv/render.h>

#include "platform/media/MediaPlayer.h"
#include "records/VideoGeometry.h"

namespace vantorel {

namespace {

QEvent::Type frameUpdateEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void onSoftwareFrameUpdate(void* context) {
    // mpv's thread: never call mpv from here, only hand over to the main thread. The frame is
    // drawn ahead of the interface's queued layouts and repaints, which can wait a frame; its
    // player's news is as urgent, so the two keep the order mpv sent them in.
    QCoreApplication::postEvent(static_cast<SoftwareVideoRenderer*>(context), new QEvent(frameUpdateEvent()),
                                Qt::HighEventPriority);
}

int64_t readInt(mpv_handle* handle, const char* property) {
    int64_t value = 0;
    return mpv_get_property(handle, property, MPV_FORMAT_INT64, &value) >= 0 ? value : 0;
}

// Main thread only, as are the renderers.
std::map<const MediaPlayer*, SoftwareVideoRenderer*>& renderers() {
    static std::map<const MediaPlayer*, SoftwareVideoRenderer*> map;
    return map;
}

// Oldest first.
std::vector<std::unique_ptr<SoftwareVideoRenderer>>& keptRenderers() {
    static std::vector<std::unique_ptr<SoftwareVideoRenderer>> kept;
    return kept;
}

} // namespace

QImage pictureInside(const QImage& frame, QSize video) {
    if (frame.isNull() || video.isEmpty()) return frame;
    const VideoRect fitted = videoFitRect({double(video.width()), double(video.height())},
                                          {0, 0, double(frame.width()), double(frame.height())});
    const QRect inside = QRectF(fitted.x, fitted.y, fitted.width, fitted.height).toAlignedRect() & frame.rect();
    return inside == frame.rect() || inside.isEmpty() ? frame : frame.copy(inside);
}

SoftwareVideoRenderer* SoftwareVideoRenderer::drawing(const MediaPlayer* player) {
    const auto it = renderers().find(player);
    return it != renderers().end() ? it->second : nullptr;
}

void SoftwareVideoRenderer::keepForNextPicture(std::unique_ptr<SoftwareVideoRenderer> renderer) {
    MediaPlayer* player = renderer ? renderer->player_.data() : nullptr;
    if (!player || !renderer->context_) return;
    // A playing player's renderer would draw every frame for no one, unless another picture
    // still shows its frames.
    if (!player->isPaused() && player->status() != MediaPlayer::Status::idle && !renderer->isWatched()) return;
    SoftwareVideoRenderer* raw = renderer.get();
    raw->keptWatch_ = {
        connect(player, &MediaPlayer::pausedChanged, raw, [raw](bool paused) {
            if (!paused && !raw->isWatched()) freeKept(raw);
        }),
        // A file opened with no picture to show it: mpv sets that file's picture up for a
        // renderer that draws it for no one.
        connect(player, &MediaPlayer::statusChanged, raw, [raw](MediaPlayer::Status status) {
            if (status == MediaPlayer::Status::loading && !raw->isWatched()) freeKept(raw);
        }),
        // Its context went with the player's closing.
        connect(player, &QObject::destroyed, raw, [raw] { freeKept(raw); }),
    };
    auto& kept = keptRenderers();
    kept.push_back(std::move(renderer));
    if (kept.size() > kKeptRenderers) freeKept(kept.front().get());
}

bool SoftwareVideoRenderer::isWatched() const {
    // Another picture showing this renderer's frames (a window over the same video) listens to them.
    return isSignalConnected(QMetaMethod::fromSignal(&SoftwareVideoRenderer::frameReady));
}

std::unique_ptr<SoftwareVideoRenderer> SoftwareVideoRenderer::takeKept(const MediaPlayer* player) {
    auto& kept = keptRenderers();
    const auto it = std::find_if(kept.begin(), kept.end(), [player](const auto& each) { return each->player_ == player; });
    if (it == kept.end() || !player) return nullptr;
    auto renderer = std::move(*it);
    kept.erase(it);
    for (const auto& connection : renderer->keptWatch_) disconnect(connection);
    renderer->keptWatch_.clear();
    return renderer;
}

void SoftwareVideoRenderer::freeKept(SoftwareVideoRenderer* renderer) {
    auto& kept = keptRenderers();
    const auto it = std::find_if(kept.begin(), kept.end(), [renderer](const auto& each) { return each.get() == renderer; });
    if (it == kept.end()) return;
    std::unique_ptr<SoftwareVideoRenderer> owned = std::move(*it);
    kept.erase(it);
    for (const auto& connection : owned->keptWatch_) disconnect(connection);
    // The context goes now, so the player may take a new renderer at once; the object once the
    // signal that freed it has returned.
    owned->release(false);
    owned.release()->deleteLater();
}

SoftwareVideoRenderer::SoftwareVideoRenderer(MediaPlayer* player, QObject* parent)
    : QObject(parent), player_(player) {
    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, apiType}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (const int rc = mpv_render_context_create(&context_, player->handle(), params); rc < 0)
        throw std::runtime_error(std::string("mpv software renderer: ") + mpv_error_string(rc));
    mpv_render_context_set_update_callback(context_, onSoftwareFrameUpdate, this);
    // mpv's software drawing cannot turn a picture (it fails an assertion on a quarter turn):
    // it draws the picture as stored, and this turns it upright.
    const char* noTurn = "no";
    mpv_set_property_async(player->handle(), 0, "video-rotate", MPV_FORMAT_STRING, &noTurn);
    connect(player, &MediaPlayer::rotationChanged, this, [this] {
        if (showsCurrentLoad()) QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
    });
    renderers()[player] = this;
    player->noteRenderer(true);
    // The context must be gone before the player's handle is.
    connect(player, &MediaPlayer::closing, this, [this] { release(true); }, Qt::DirectConnection);
}

SoftwareVideoRenderer::~SoftwareVideoRenderer() {
    release(false);
}

void SoftwareVideoRenderer::release(bool playerClosing) {
    if (!context_) return;
    if (const auto it = std::find_if(renderers().begin(), renderers().end(), [this](const auto& entry) { return entry.second == this; });
        it != renderers().end())
        renderers().erase(it);
    mpv_render_context* context = std::exchange(context_, nullptr);
    if (player_) player_->noteRenderer(false);
    mpv_render_context_set_update_callback(context, nullptr, nullptr);
    drawWaitingFrame(context);
    // A player that stays may be drawn next by a renderer that turns pictures itself.
    if (!playerClosing && player_) {
        const char* fileTurn = "0";
        mpv_set_property_async(player_->handle(), 0, "video-rotate", MPV_FORMAT_STRING, &fileTurn);
    }
    // A closing player goes with its context; a player that stays may soon take a new renderer,
    // which mpv refuses while this one exists.
    if (playerClosing) tearDownMpvLater([context] { mpv_render_context_free(context); });
    else mpv_render_context_free(context);
}

void SoftwareVideoRenderer::drawWaitingFrame(mpv_render_context* context) {
    // mpv's video thread waits up to 200 ms for a frame it handed over to be drawn, and freeing
    // the context waits for that thread: draw a waiting frame first, anywhere.
    if (!(mpv_render_context_update(context) & MPV_RENDER_UPDATE_FRAME)) return;
    alignas(64) uint32_t pixels[16 * 16];
    int surfaceSize[2] = {16, 16};
    char format[] = "rgb0";
    size_t stride = 16 * sizeof(uint32_t);
    int blockForTargetTime = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, surfaceSize},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, pixels},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(context, params);
}

const QImage& SoftwareVideoRenderer::image() const {
    static const QImage none;
    return showsCurrentLoad() ? image_ : none;
}

bool SoftwareVideoRenderer::showsCurrentLoad() const {
    return !player_ || (!image_.isNull() && imageLoad_ == player_->loadGeneration());
}

bool SoftwareVideoRenderer::event(QEvent* event) {
    if (event->type() != frameUpdateEvent()) return QObject::event(event);
    update();
    return true;
}

void SoftwareVideoRenderer::update() {
    if (!context_) return;
    const bool newFrame = mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME;
    if (showsCurrentLoad()) {
        // When this thread answers late, mpv stops waiting, makes the new frame its current one
        // and clears the flag: only a redraw then shows it.
        render();
        return;
    }
    // Before the load's first frame a redraw would draw black or the previous load's last frame,
    // and mpv hands that frame over once more as the next file opens, as a redraw or before the
    // file has opened. Such a frame counts as drawn (mpv waits for it) but is never drawn or shown.
    if (!newFrame) return;
    if (player_ && player_->hasOpenedFile() && !isRedraw(context_)) render();
    else skipFrame();
}

bool SoftwareVideoRenderer::isRedraw(mpv_render_context* context) {
    mpv_render_frame_info info{};
    mpv_render_param param{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
    return mpv_render_context_get_info(context, param) >= 0 && (info.flags & MPV_RENDER_FRAME_INFO_REDRAW);
}

void SoftwareVideoRenderer::setTargetSize(QSize size) {
    if (size == targetSize_) return;
    targetSize_ = size;
    if (showsCurrentLoad()) QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
}

QSize SoftwareVideoRenderer::renderSize() const {
    if (targetSize_.isValid() && !targetSize_.isEmpty()) return targetSize_;
    if (!player_) return {};
    const QSize stored(static_cast<int>(readInt(player_->handle(), "dwidth")),
                       static_cast<int>(readInt(player_->handle(), "dheight")));
    return player_->rotationDegrees() % 180 == 0 ? stored : stored.transposed();
}

void SoftwareVideoRenderer::skipFrame() {
    int skip = 1;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &skip}, {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(context_, params);
}

void SoftwareVideoRenderer::render() {
    const QSize size = renderSize();
    if (size.isEmpty()) return;
    const int turn = player_ ? player_->rotationDegrees() : 0;
    // The picture as stored, drawn into the target's shape turned back, then turned upright.
    const QSize surface = turn % 180 == 0 ? size : size.transposed();
    QImage& drawn = turn == 0 ? image_ : stored_;
    if (drawn.size() != surface) drawn = QImage(surface, QImage::Format_RGBX8888);
    int surfaceSize[2] = {surface.width(), surface.height()};
    char format[] = "rgb0";
    size_t stride = static_cast<size_t>(drawn.bytesPerLine());
    // Draw now; on the main thread, waiting for a frame's display time would stall the UI.
    int blockForTargetTime = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, surfaceSize},
        {MPV_RENDER_PARAM_SW_FORMAT, format},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, drawn.bits()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(context_, params) < 0) return;
    if (turn != 0) image_ = stored_.transformed(QTransform().rotate(turn));
    if (player_) imageLoad_ = player_->loadGeneration();
    ++frameCount_;
    emit frameReady();
}

} // namespace vantorel
