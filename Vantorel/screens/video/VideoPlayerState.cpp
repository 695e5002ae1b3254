/*
 * Holds the observable state that a screen and its player exchange. A setter stores its value and
 * emits only when it differs from the stored one, so a listener may write the same value back
 * without starting a loop. The field is updated before the emits, and a specific signal goes out
 * ahead of `changed`, so both kinds of listener read the new value.
 */
#include "screens/video/VideoPlayerState.h"

#include "services/SettingsManager.h"

namespace vantorel {

namespace {

// Assigns and tells `changed` only when the value differs.
template <typename T>
bool assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

} // namespace

VideoPlayerState::VideoPlayerState(QObject* parent)
    : VideoPlayerState(SettingsManager::shared().audioEnabled(), SettingsManager::shared().audioVolume(), parent) {}

VideoPlayerState::VideoPlayerState(bool audioEnabled, double audioVolume, QObject* parent)
    : QObject(parent), isMuted_(!audioEnabled), volume_(static_cast<float>(audioVolume)) {}

void VideoPlayerState::setPlaying(bool value) {
    if (!assign(isPlaying_, value)) return;
    emit playingChanged(value);
    emit changed();
}

void VideoPlayerState::setAtEnd(bool value) {
    if (assign(isAtEnd_, value)) emit changed();
}

void VideoPlayerState::setMuted(bool value) {
    if (!assign(isMuted_, value)) return;
    emit mutedChanged(value);
    emit changed();
}

void VideoPlayerState::setVolume(float value) {
    if (assign(volume_, value)) emit changed();
}

void VideoPlayerState::setPlaybackSpeed(float value) {
    if (assign(playbackSpeed_, value)) emit changed();
}

void VideoPlayerState::setCurrentTime(double value) {
    if (assign(currentTime_, value)) emit changed();
}

void VideoPlayerState::setDuration(double value) {
    if (assign(duration_, value)) emit changed();
}

void VideoPlayerState::setLoading(bool value) {
    if (assign(isLoading_, value)) emit changed();
}

void VideoPlayerState::setError(bool hasError, std::optional<std::string> message) {
    // Both assignments run before the test; joining the calls with || would skip the message
    // whenever the flag had changed. One `changed` covers both.
    const bool a = assign(hasError_, hasError);
    const bool b = assign(errorMessage_, message);
    if (a || b) emit changed();
}

void VideoPlayerState::setRequestStop(bool value) {
    // A second true while the first is still set is dropped, so the request must be cleared before
    // it can be made again. Clearing emits `changed` alone.
    if (!assign(requestStop_, value)) return;
    if (value) emit stopRequested();
    emit changed();
}

void VideoPlayerState::setRequestSeekTime(std::optional<double> value) {
    // Asking for 12.5 twice without a clear in between seeks once.
    if (!assign(requestSeekTime_, value)) return;
    if (value) emit seekRequested(*value);
    emit changed();
}

void VideoPlayerState::setRequestStepSeconds(std::optional<double> value) {
    if (!assign(requestStepSeconds_, value)) return;
    if (value) emit stepRequested(*value);
    emit changed();
}

void VideoPlayerState::setClip(ClipBounds value) {
    const bool a = assign(clip_.start, value.start);
    const bool b = assign(clip_.end, value.end);
    if (a || b) emit changed();
}

} // namespace vantorel
