/*
 * Binds the popup's key presses to its actions. installKeys() hands WindowKeys a function that
 * builds a fresh ClipPopupKeys for each key, whose closures read the popup's state at the moment
 * they run. Seeks and steps are left as requests on the player state, while moving between clips
 * goes through the navigation state.
 */
#include "screens/clipplayer/ClipPlayerPopup.h"

#include "keys/KeyHandlers.h"
#include "keys/RoutedKey.h"
#include "records/ClipNavigation.h"
#include "records/ClipTransport.h"
#include "screens/clipplayer/ClipNavigationState.h"
#include "screens/clipplayer/ClipPlayerFootage.h"
#include "screens/video/VideoPlayerState.h"
#include "state/KeyBundles.h"

namespace vantorel {

void ClipPlayerPopup::installKeys() {
    if (!keyRouter_) return;
    // Terminal: keys the clip player leaves alone never reach the screen behind it.
    new WindowKeys(
        this, keyRouter_, [this](const RoutedKey& key) { return keyBundle().handle(bundleKey(key)); },
        /*terminal=*/true, /*whileTyping=*/true);
}

ClipPopupKeys ClipPlayerPopup::keyBundle() {
    ClipPopupKeys keys;
    keys.isNoteOpen = [this] { return showQuickNote_; };
    keys.isAddToPlaylistOpen = [this] { return showAddToPlaylistModal_; };
    keys.closeNote = [this] { closeQuickNote(); };
    keys.closeAddToPlaylist = [this] { closeAddToPlaylist(); };
    // Play state is asked of ClipPlayerFootage with the navigation state as well, not read from
    // playerState_ alone, because the selected clip may not be the one on screen yet.
    keys.transport.isPlaying = [this] { return ClipPlayerFootage::isPlaying(footage_, clipNav_, playerState_); };
    keys.transport.togglePlayPause = [this] { ClipPlayerFootage::togglePlayPause(footage_, clipNav_, playerState_); };
    keys.transport.seekBy = [this](double seconds) { seekBy(seconds); };
    keys.transport.stepByTime = [this](double seconds) { stepByTime(seconds); };
    keys.transport.toggleMute = [this] { playerState_.setMuted(!playerState_.isMuted()); };
    keys.step = [this](bool backward) { stepClip(backward); };
    keys.openNote = [this] { openQuickNote(); };
    keys.close = [this] {
        if (onClose_) onClose_();
    };
    return keys;
}

void ClipPlayerPopup::seekBy(double seconds) {
    const auto transport = ClipTransport::of(playerState_.clip(), playerState_.duration());
    playerState_.setRequestSeekTime(transport.seekTarget(playerState_.currentTime(), seconds));
}

void ClipPlayerPopup::stepByTime(double seconds) {
    const auto transport = ClipTransport::of(playerState_.clip(), playerState_.duration());
    const auto step = transport.step(playerState_.currentTime(), seconds);
    // One request or the other is set: a fixed target time when the transport gives one, otherwise
    // a relative step.
    if (step.seekTo) playerState_.setRequestSeekTime(*step.seekTo);
    else playerState_.setRequestStepSeconds(step.stepBy);
}

void ClipPlayerPopup::stepClip(bool backward) {
    // Read before the selection changes, so that a paused popup stays paused on the next clip and
    // a playing one plays on.
    const bool playing = ClipPlayerFootage::isPlaying(footage_, clipNav_, playerState_);
    const ClipStep step = clipStep(clipNav_.currentIndex(), static_cast<int>(clipNav_.clips().size()), backward);
    clipNav_.selectClip(step.index, playing, step.event);
}

} // namespace vantorel
