#pragma once

#include <QObject>

#include <optional>
#include <string>

#include "records/PlayerTimes.h"

namespace vantorel {

// What a screen and its unified player share: the player writes what happens (playing, time,
// loading, errors); the screen steers it through `isPlaying`, `isMuted`, the speed, the clip and
// three one-shot requests that the player performs and clears. Times are seconds.
class VideoPlayerState : public QObject {
    Q_OBJECT
public:
    // Starts muted when sound is off in the settings, at the settings' volume.
    explicit VideoPlayerState(QObject* parent = nullptr);
    VideoPlayerState(bool audioEnabled, double audioVolume, QObject* parent = nullptr);

    bool isPlaying() const { return isPlaying_; }
    bool isAtEnd() const { return isAtEnd_; }
    bool isMuted() const { return isMuted_; }
    float volume() const { return volume_; }
    float playbackSpeed() const { return playbackSpeed_; }
    double currentTime() const { return currentTime_; }
    double duration() const { return duration_; }
    bool isLoading() const { return isLoading_; }
    bool hasError() const { return hasError_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    bool requestStop() const { return requestStop_; } // for tests
    std::optional<double> requestSeekTime() const { return requestSeekTime_; } // for tests
    const ClipBounds& clip() const { return clip_; }

    void setPlaying(bool value);
    void setAtEnd(bool value);
    void setMuted(bool value);
    void setVolume(float value);
    void setPlaybackSpeed(float value);
    void setCurrentTime(double value);
    void setDuration(double value);
    void setLoading(bool value);
    void setError(bool hasError, std::optional<std::string> message);
    void setRequestStop(bool value);
    void setRequestSeekTime(std::optional<double> value);
    void setRequestStepSeconds(std::optional<double> value);
    void setClip(ClipBounds value);

    double progress() const { return playedProgress(currentTime_, duration_); }
    double clipProgress() const { return vantorel::clipProgress(currentTime_, duration_, clip_); }
    std::optional<double> clipDuration() const { return clipLength(clip_); }

signals:
    void changed(); // any value
    void playingChanged(bool playing);
    void mutedChanged(bool muted);
    void stopRequested();
    void seekRequested(double seconds);
    void stepRequested(double seconds);

private:
    bool isPlaying_ = false;
    bool isAtEnd_ = false;
    bool isMuted_ = false;
    float volume_ = 1;
    float playbackSpeed_ = 1;
    double currentTime_ = 0;
    double duration_ = 0;
    bool isLoading_ = true;
    bool hasError_ = false;
    std::optional<std::string> errorMessage_;
    bool requestStop_ = false;
    std::optional<double> requestSeekTime_;
    std::optional<double> requestStepSeconds_;
    ClipBounds clip_;
};

} // namespace vantorel
