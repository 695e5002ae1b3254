#include "platform/media/MediaVideoWidget.h"

#include <QLoggingCategory>
#include <QOpenGLContext>

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include "platform/media/MediaPlayer.h"

namespace vantorel {

Q_DECLARE_LOGGING_CATEGORY(lcMedia)

namespace {

void* procAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

void onUpdate(void* context) {
    QMetaObject::invokeMethod(static_cast<MediaVideoWidget*>(context), "frameArrived", Qt::QueuedConnection);
}

} // namespace

MediaVideoWidget::MediaVideoWidget(MediaPlayer* player, QWidget* parent) : QOpenGLWidget(parent), player_(player) {
    connect(player, &MediaPlayer::closing, this, &MediaVideoWidget::release, Qt::DirectConnection);
}

MediaVideoWidget::~MediaVideoWidget() {
    release();
}

void MediaVideoWidget::initializeGL() {
    if (context_ || !player_) return;
    mpv_opengl_init_params glParams{procAddress, nullptr};
    char apiType[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, apiType},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glParams},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (const int rc = mpv_render_context_create(&context_, player_->handle(), params); rc < 0) {
        qCWarning(lcMedia) << "OpenGL video renderer unavailable:" << mpv_error_string(rc);
        context_ = nullptr;
        return;
    }
    mpv_render_context_set_update_callback(context_, onUpdate, this);
    player_->noteRenderer(true);
}

void MediaVideoWidget::paintGL() {
    if (!context_) return;
    const qreal scale = devicePixelRatioF();
    mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()), static_cast<int>(width() * scale),
                       static_cast<int>(height() * scale), 0};
    int flipY = 1; // the widget's framebuffer has its origin at the bottom
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    mpv_render_context_render(context_, params);
}

void MediaVideoWidget::frameArrived() {
    if (!context_) return;
    // Repaint on every wake-up, not only while the new-frame flag stands: when this thread answers
    // late, mpv keeps the frame as its current one and clears the flag, and redraw requests never
    // carry it. A paint draws whatever frame mpv holds.
    mpv_render_context_update(context_);
    update();
}

void MediaVideoWidget::release() {
    if (!context_) return;
    if (player_) player_->noteRenderer(false);
    makeCurrent();
    mpv_render_context_set_update_callback(context_, nullptr, nullptr);
    mpv_render_context_free(context_);
    context_ = nullptr;
    doneCurrent();
}

} // namespace vantorel
