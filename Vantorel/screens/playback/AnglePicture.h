#pragma once

#include <QWidget>

namespace vantorel {

class MediaPlayer;
class SoftwareVideoRenderer;

// One angle's picture, drawn on the CPU: its renderer exists as soon as the player does, so a
// file loaded at once still has somewhere to draw (the OpenGL view needs to be on screen first).
class AnglePicture : public QWidget {
    Q_OBJECT
public:
    AnglePicture(MediaPlayer* player, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SoftwareVideoRenderer* renderer_;
};

} // namespace vantorel
