#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/media/MediaPlayer.h"
#include "screens/video/VideoPlayerConfiguration.h"
#include "screens/video/VideoPlayerState.h"

class QLabel;
class QPushButton;

namespace vantorel {

class ClipPlaybackObservation;
class HandlesKeys;
class UnifiedPlayerControls;
class PausedFrameLaser;
class VideoPlayerView;
class WindowKeyRouter;
struct RoutedKey;

// The one configurable single-video player: a file it opens itself, or a player the screen owns.
// It publishes play state, time, loading and errors into the shared state and performs the
// screen's requests. Controls, keys and the player's own observers all call the operations below.
class UnifiedVideoPlayer : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinSeekInterval = 0.08;
    static constexpr int kScrubFallbackMs = 300;
    static constexpr double kSkipTolerance = 0.033;
    static constexpr double kDragTolerance = 0.1;

    struct Callbacks {
        std::function<void(double seconds)> onTimeUpdate;
        std::function<void(bool playing)> onPlayStateChanged;
        std::function<void()> onClipBoundaryReached;
        std::function<void(int64_t startMs, int64_t endMs)> onClipAdjusted;
        std::function<void()> onFullscreen;
    };

    // How the players it opens are made (tests silence the sound).
    static std::function<MediaPlayer::Options()> playerOptions;

    UnifiedVideoPlayer(std::optional<QString> url, VideoPlayerConfiguration config, VideoPlayerState& state,
                       MediaPlayer* externalPlayer = nullptr, Callbacks callbacks = {}, QWidget* parent = nullptr);
    ~UnifiedVideoPlayer() override;

    // An arrival binding: the play button toggles this flag instead of the player.
    void setArrivalPlay(std::function<bool()> read, std::function<void(bool)> write);
    // Registers the player's keys with a window's router (only with a key screen).
    void attachKeys(WindowKeyRouter* router);

    void setupPlayer();
    void teardownPlayer();

    // Playback operations.
    void play();
    void pause();
    void togglePlayPause();
    void stepFrames(int frames);
    void stepBySeconds(double seconds);
    void skip(double seconds);
    void goToStart();
    void goToEnd();
    void scrubChanged(double fraction);
    void endScrub(double fraction);
    void finishScrub(uint64_t generation, bool resume);
    void setSpeed(float rate);
    void selectSpeed(float rate);
    void toggleMute();
    void setVolume(float volume);
    void adjustClip(bool start, int64_t deltaMs);
    void toggleFullscreen();
    bool playerIsPlaying() const;
    bool handleKey(const RoutedKey& key);

    MediaPlayer* playerInUse() const;
    MediaPlayer* ownedPlayer() const { return player_; } // for tests
    VideoPlayerState& state() const { return state_; }
    const VideoPlayerConfiguration& config() const { return config_; }
    double detectedFrameRate() const { return detectedFrameRate_; }
    std::optional<double> scrubProgress() const { return scrubProgress_; }
    VideoPlayerView* view() const { return view_; }
    // The texts and icon the controls show.
    QString timeText() const;
    QString playIconName() const;
    QString volumeIconName() const;
    // ---- Audience display ----
    // The owner this player presents as; the present button's icon follows it.
    const QUuid& presentationOwner() const { return presentationOwner_; } // for tests
    QString presentIconName() const;
    bool isErrorShown() const; // for tests
    QString errorTitle() const; // for tests

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyState();
    void setupClipObservation(MediaPlayer* player);
    void handleTick(double seconds, MediaPlayer* player);
    void handleItemEnd(MediaPlayer* player);
    enum class Boundary { none, loop, stop, pause };
    void handleBoundary(Boundary kind, MediaPlayer* player);
    void assetLoaded(MediaPlayer* player);
    void startWhenReady(MediaPlayer* player);
    void beginPlayback(MediaPlayer* player, std::optional<double> clipStart);
    void itemFailed(MediaPlayer* player, const QString& message);
    void setClipBounds();
    void seekThen(MediaPlayer* player, double seconds, MediaPlayer::SeekMode mode, std::function<void()> done);
    bool throttle();
    void applyAudioRule(MediaPlayer* player);
    void markAtEnd();
    void rebuildControls();

    std::optional<QString> url_;
    VideoPlayerConfiguration config_;
    VideoPlayerState& state_;
    QPointer<MediaPlayer> externalPlayer_;
    Callbacks callbacks_;
    std::function<bool()> readArrival_;
    std::function<void(bool)> writeArrival_;

    QPointer<MediaPlayer> player_;
    std::unique_ptr<MediaPlayer> owned_;
    const QUuid presentationOwner_ = QUuid::createUuid();
    std::unique_ptr<ClipPlaybackObservation> clipObservation_;
    QMetaObject::Connection readyToPlay_;
    QMetaObject::Connection readyToPlayFailed_;
    QMetaObject::Connection durationWatch_;
    bool isDraggingTimeline_ = false;
    bool wasPlayingBeforeScrub_ = false;
    std::optional<double> scrubProgress_;
    uint64_t scrubGeneration_ = 0;
    QElapsedTimer lastSeek_;
    double detectedFrameRate_ = 30;
    bool isSetUp_ = false;

    VideoPlayerView* view_;
    PausedFrameLaser* laser_ = nullptr;
    QWidget* loading_;
    QWidget* error_;
    QLabel* errorMessage_;
    QWidget* videoArea_;
    UnifiedPlayerControls* controls_ = nullptr;
    HandlesKeys* keys_ = nullptr;
};

} // namespace vantorel
