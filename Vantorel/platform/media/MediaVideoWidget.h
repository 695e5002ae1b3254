#pragma once

#include <QOpenGLWidget>
#include <QPointer>

struct mpv_render_context;

namespace vantorel {

class MediaPlayer;

// Shows a player's picture through mpv's OpenGL renderer. The renderer starts with the
// widget's GL context, so show the widget before the player loads a file; where no GL context
// can be made, use SoftwareVideoRenderer instead.
class MediaVideoWidget : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit MediaVideoWidget(MediaPlayer* player, QWidget* parent = nullptr);
    ~MediaVideoWidget() override;

    bool hasRenderer() const { return context_ != nullptr; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    Q_INVOKABLE void frameArrived();
    void release();

    QPointer<MediaPlayer> player_;
    mpv_render_context* context_ = nullptr;
};

} // namespace vantorel
