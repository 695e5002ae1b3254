/*
 * Keeps a laser overlay tied to one player's pause and to the right drawing state.
 * setPausedPlayer() moves the pause connection to a new player, and chooseState() picks the state
 * again then and whenever the external display reports a change.
 */
#include "screens/video/PausedFrameLaser.h"

#include "platform/media/MediaPlayer.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "state/LaserPointerState.h"

namespace vantorel {

PausedFrameLaser::PausedFrameLaser(MediaPlayer* player, QWidget* parent, LaserPointerState* sharing)
    : LaserPointerOverlayView(parent), sharing_(sharing) {
    connect(&ExternalDisplayController::shared(), &ExternalDisplayController::changed, this,
            &PausedFrameLaser::chooseState);
    setPausedPlayer(player);
}

MediaPlayer* PausedFrameLaser::player() const { return player_.data(); }

void PausedFrameLaser::setPausedPlayer(MediaPlayer* player) {
    // The connection is checked as well, so the constructor's first call with a null player still
    // sets everything up.
    if (player == player_.data() && pauseWatch_) return;
    disconnect(pauseWatch_);
    // Another player gets a fresh private state, as a new view would.
    if (player != player_.data() && !sharing_) {
        // Detached first, so that clear() does not wipe a state shared with the audience display.
        setSharedState(nullptr);
        state().clear();
    }
    player_ = player;
    setPlayer(player);
    if (player) pauseWatch_ = connect(player, &MediaPlayer::pausedChanged, this, [this](bool paused) { setVideoPaused(paused); });
    // No player counts as paused.
    setVideoPaused(!player || player->isPaused());
    chooseState();
}

void PausedFrameLaser::chooseState() {
    if (sharing_) {
        setSharedState(sharing_);
        return;
    }
    auto& display = ExternalDisplayController::shared();
    if (player_ && display.currentMediaPlayer() == player_.data() && display.sharedLaserState()) {
        setSharedState(display.sharedLaserState());
        return;
    }
    setSharedState(nullptr);
}

} // namespace vantorel
