#pragma once

#include <functional>

#include <QPointer>

#include "screens/laser/LaserPointerOverlayView.h"

namespace vantorel {

class LaserPointerState;
class MediaPlayer;

// The laser a screen lays over a player: it follows the player's pause to know when drawing is
// allowed, and draws into the host's shared state, else the audience display's when this very
// player is projected, else a state of its own.
class PausedFrameLaser : public LaserPointerOverlayView {
    Q_OBJECT
public:
    PausedFrameLaser(MediaPlayer* player, QWidget* parent = nullptr, LaserPointerState* sharing = nullptr);

    void setPausedPlayer(MediaPlayer* player);
    MediaPlayer* player() const;

private:
    void chooseState();

    QPointer<MediaPlayer> player_;
    QPointer<LaserPointerState> sharing_;
    QMetaObject::Connection pauseWatch_;
};

} // namespace vantorel
