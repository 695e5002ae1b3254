/*
 * Turns key presses into actions on the running presentation. Fixed keys are tried first, then
 * item steps from the keymap, then playback actions, and the result tells the caller whether the
 * key was used. Playback helpers prefer the host's callbacks and fall back to the current player.
 */
#include "screens/presentation/ExternalDisplayController.h"

#include <algorithm>
#include <cmath>

#include "keys/Keymap.h"

namespace vantorel {

namespace {

// The seek amounts apply while playing and the step amounts while paused; a nudge seeks in both
// states.
constexpr double kSeekSeconds = 1.0;
constexpr double kSeekLargeSeconds = 5.0;
constexpr double kStepSeconds = 0.025;
constexpr double kStepLargeSeconds = 0.25;
constexpr double kNudgeSeconds = 0.033;
constexpr double kFallbackFrameRate = 30.0;

} // namespace

bool ExternalDisplayController::playerIsPlaying() const {
    if (hostIsPlaying_) return hostIsPlaying_();
    return currentPlayer_ && !currentPlayer_->isPaused();
}

void ExternalDisplayController::seekPlayer(double seconds) {
    if (seekBy_) {
        seekBy_(seconds);
        return;
    }
    // Clamped at the start only: one second back from 0.4 lands on 0.
    if (currentPlayer_) currentPlayer_->seek(std::max(0.0, currentPlayer_->currentTime() + seconds));
}

void ExternalDisplayController::stepPlayer(double seconds) {
    if (stepByTime_) {
        stepByTime_(seconds);
        return;
    }
    if (!currentPlayer_) return;
    // Whole frames, at least one, in the step's direction.
    const double rate = currentPlayer_->frameRate() > 0 ? currentPlayer_->frameRate() : kFallbackFrameRate;
    // At 30 frames per second, 0.025 s is 0.75 frames and rounds to 1, while 0.25 s is 7.5 and
    // rounds to 8. The minimum of 1 keeps a low frame rate from giving no movement.
    const int frames = std::max(1, static_cast<int>(std::lround(std::abs(seconds) * rate)));
    currentPlayer_->stepFrames(seconds < 0 ? -frames : frames);
}

void ExternalDisplayController::togglePlayback() {
    if (onTogglePlayPause_) {
        onTogglePlayPause_();
        return;
    }
    if (!currentPlayer_) return;
    if (currentPlayer_->isPaused()) currentPlayer_->play();
    else currentPlayer_->pause();
}

bool ExternalDisplayController::handleKey(const RoutedKey& key) {
    if (!isActive_) return false;
    // Fixed keys come before the keymap, whatever it binds.
    if (key.chord.isNamed(NamedKey::tab)) {
        const auto& step = key.chord.modifiers.contains(KeyModifiers::shift) ? steps_.previous : steps_.next;
        // The key counts as used even when there is no step to take, so Tab does not go on to move
        // the focus.
        if (step) step();
        return true;
    }
    if (key.chord.isNamed(NamedKey::escape)) {
        stopPresenting();
        return true;
    }
    const std::optional<KeyAction> action = key.keymap.action(key.chord, KeyScope::presenting);
    if (action == KeyAction::nextItem || action == KeyAction::previousItem) {
        const auto& step = action == KeyAction::nextItem ? steps_.next : steps_.previous;
        if (step) step();
        return true;
    }
    if (!action) return false;
    if (!currentPlayer_) {
        // A slide or a hosted view: only the host's own play and pause.
        if (!onTogglePlayPause_ || action != KeyAction::playPause) return false;
        onTogglePlayPause_();
        return true;
    }
    // Asked once, through the host if it answers, so back and forward seek in a moving picture and
    // step frames in a paused one.
    const bool playing = playerIsPlaying();
    switch (*action) {
    case KeyAction::playPause: togglePlayback(); return true;
    case KeyAction::back: playing ? seekPlayer(-kSeekSeconds) : stepPlayer(-kStepSeconds); return true;
    case KeyAction::forward: playing ? seekPlayer(kSeekSeconds) : stepPlayer(kStepSeconds); return true;
    case KeyAction::backLarge: playing ? seekPlayer(-kSeekLargeSeconds) : stepPlayer(-kStepLargeSeconds); return true;
    case KeyAction::forwardLarge: playing ? seekPlayer(kSeekLargeSeconds) : stepPlayer(kStepLargeSeconds); return true;
    case KeyAction::nudgeBack: seekPlayer(-kNudgeSeconds); return true;
    case KeyAction::nudgeForward: seekPlayer(kNudgeSeconds); return true;
    case KeyAction::mute: currentPlayer_->setMuted(!currentPlayer_->isMuted()); return true;
    default: return false;
    }
}

} // namespace vantorel
