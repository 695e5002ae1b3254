#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engines/playback/AnglePlayer.h"
#include "engines/playback/BuiltGameFootage.h"
#include "engines/playback/VoiceOverPicture.h"

namespace vantorel {

// What the manager reads of the user's settings when it is made.
struct PlaybackSettings {
    double audioVolume = 1.0;
    bool audioEnabled = true;
    std::function<ClipSoundUnderVoice()> clipSoundUnderVoice = [] { return ClipSoundUnderVoice::lower; };
    // Calls `changed` (while `receiver` lives) whenever the user picks another clip sound under
    // voice notes, so a clip already lowered follows at once. Empty: nothing to follow.
    std::function<void(QObject* receiver, std::function<void()> changed)> followClipSoundUnderVoice;

    // The settings a manager made without any reads; the application points this at the user's.
    static std::function<PlaybackSettings()> current;
};

// Plays every camera angle of one game at once, on one clock. Each angle has its own player;
// the active angle is the only one heard and drives the time; the others follow it silently.
// Main thread only; every callback it takes runs on the main thread, exactly once.
class SyncedVideoPlayerManager : public QObject {
    Q_OBJECT
public:
    using PlayerFactory = std::function<std::unique_ptr<AnglePlayer>()>;
    using SeekCompletion = std::function<void(bool landed)>;
    // Told of a load's new player of the angle that will be active, before it opens its footage.
    using ActivePreparation = std::function<void(AnglePlayer* player)>;

    using Settings = PlaybackSettings;

    static constexpr double kMinSeekInterval = 0.033;
    static constexpr int kRetryLimit = 3;
    static constexpr double kRetryDelay = 0.5;
    static constexpr double kHighestPlayerRate = 2.0;
    static constexpr double kWatchdogInterval = 0.5;
    static constexpr int kStalledTicksBeforeAction = 3;
    static constexpr double kReadyTimeout = 4.0;
    static constexpr double kSeekTimeout = 2.0;
    static constexpr double kFastForwardTick = 0.033;
    // A follower within half a frame of the active angle is in step; up to this many frames it
    // is nudged, beyond them it seeks.
    static constexpr double kDriftToleranceFrames = 0.5;
    static constexpr double kDriftSeekFrames = 3;
    static constexpr double kInitialFollowerSeekLead = 0.1;
    static constexpr double kLongestFollowerSeekLead = 0.5;

    explicit SyncedVideoPlayerManager(PlayerFactory factory = {}, Settings settings = Settings::current(),
                                      QObject* parent = nullptr);
    ~SyncedVideoPlayerManager() override;

    // Where the window's toasts go. Without one, notices reach the log only.
    BuiltGameFootage::Notice toasts;
    // Monotonic seconds; tests replace it to drive fast-forward.
    std::function<double()> now;
    // Told of each new angle player before it opens its footage, so that a picture can attach
    // first: mpv sets up its picture when a file opens.
    std::function<void(int index, AnglePlayer* player)> preparePlayer;

    // Loads run one after another; `done` runs once the game is in place (or the load ended).
    // `prepare`, where this load makes new players, lets the caller's picture take the active
    // one before its file opens: a picture attached later makes mpv open the file again.
    void ensureGameLoaded(const std::string& gameId, const GameVideoSource& source, const std::filesystem::path& bundle,
                          double opening = 0, std::function<void()> done = {}, ActivePreparation prepare = {});
    void setupPlayers(std::vector<AngleAssetPtr> assets, std::set<int> unplayable, const std::string& gameId,
                      double opening, std::function<void()> done = {}, ActivePreparation prepare = {});
    void forgetBuiltFootage();
    void setSingleAngleMode(bool on);
    bool switchToAngle(int index);
    void stopForGameSwitch();
    void setVoiceOver(std::shared_ptr<VoiceOver> voiceOver);
    const std::shared_ptr<VoiceOver>& voiceOver() const { return voiceOver_; }
    AnglePlayer* player(int index) const;
    int playerCount() const { return static_cast<int>(players_.size()); }
    std::string activeAngleId() const;
    void waitUntilActiveItemReady(double timeout, std::function<void()> done);
    static std::optional<int> playableAngleIndex(int preferred, int count, const std::set<int>& unplayable);
    static bool sameFootage(const std::vector<AngleAssetPtr>& a, const std::vector<AngleAssetPtr>& b);

    void play();
    void pause();
    void togglePlayPause();
    void rateWatchdogTick();

    void seek(double seconds, bool exact = false, SeekCompletion completion = {});
    void skip(double seconds);
    void step(int frames);

    void setPlaybackRate(double rate);
    void setVolume(double volume);
    void toggleMute();
    void applyMuteState();

    void freezePicture();
    void releasePicture();
    void setVoiceDuck(bool audible);
    void applyClipSound(std::optional<ClipSoundUnderVoice> level = std::nullopt);
    // Places a playing voice-over at the active angle's time; `landed`: as the seek that just landed
    // told it, without asking the player.
    void resyncVoiceOver(bool landed = false);

    void releasePlayers();
    void shutDown();
    void attemptRetryForPlayer(int index, int errorCode);

    // State the views show.
    bool isPlaying() const { return isPlaying_; }
    bool isAtEnd() const { return isAtEnd_; }
    double playbackRate() const { return playbackRate_; }
    int activePlayerIndex() const { return activePlayerIndex_; }
    double volume() const { return volume_; }
    bool isMuted() const { return isMuted_; }
    bool isFrozen() const { return isFrozen_; }
    bool isSwitchingGame() const { return isSwitchingGame_; }
    // New players are opening their footage and not yet published.
    bool isSettingUp() const { return isSettingUp_; }
    bool singleAngleMode() const { return singleAngleMode_; } // for tests
    bool stoppedBySwitch() const { return stoppedBySwitch_; }
    // A change of screen forgets a stop caused by a game switch, even where playback goes on.
    void clearStoppedBySwitch();
    bool pendingSeek() const { return pendingSeek_; } // for tests
    bool isFastForwarding() const { return fastForwardTimer_.isActive(); } // for tests
    double detectedFrameRate() const { return detectedFrameRate_; }
    double currentTime() const { return currentTime_; }
    double duration() const { return duration_; }
    const std::optional<std::string>& loadedGameId() const { return loadedGameId_; }
    const std::set<int>& unplayableAngles() const { return unplayableAngles_; }
    BuiltGameFootage& builtFootage() { return *builtFootage_; }
    // The rate each screen last used, by the screen's name.
    std::map<std::string, double> playbackRateByScreen;

signals:
    void stateChanged();
    void playersChanged();
    void timeChanged(double seconds);
    void durationChanged(double seconds);
    // The active angle's frame rate, once known and whenever it changes.
    void frameRateChanged(double framesPerSecond);

private:
    struct PendingLoad {
        std::string gameId;
        GameVideoSource source;
        std::filesystem::path bundle;
        double opening = 0;
        std::function<void()> done;
        ActivePreparation prepare;
    };

    void runNextLoad();
    void finishLoad();
    void installPlayers(std::vector<std::unique_ptr<AnglePlayer>> players, std::vector<AngleAssetPtr> assets,
                        std::set<int> unplayable, const std::string& gameId);
    void tearDownPlayers(bool keepingPlayers);
    void attachTimeFeed(int index);
    void detachTimeFeed();
    void watchPlayer(AnglePlayer* player);
    void playerStatusChanged(AnglePlayer* player, AnglePlayer::Status status);
    void playerEnded();
    void publishTime(double seconds);
    void publishDuration(double seconds);
    void updateDurationFromAllPlayers();
    void updateVideoInfo();
    void setMutes();
    std::vector<AnglePlayer*> startTargets() const;
    // `placeVoice` false: a voice that held the picture talks on where it is.
    void startTogether(double rate, bool placeVoice = true);
    void startRateWatchdog();
    void stopRateWatchdog();
    void correctDrift();
    void seekFollower(AnglePlayer* follower, double activeTime);
    void restartStoppedAngles();
    void performSeek(double seconds, bool exact, bool waitedForReady, SeekCompletion completion);
    void startFastForward(double rate);
    void stopFastForward();
    void fastForwardTick();
    void reloadPlayer(int index, AnglePlayer* player, std::filesystem::path file);
    void resyncRecoveredPlayer(int index, double savedTime);
    void say(const ToastText& text, DiagnosticSeverity severity, const std::string& log);
    int indexOf(const AnglePlayer* player) const;
    AnglePlayer* activePlayer() const { return player(activePlayerIndex_); }
    double wallNow() const { return now(); }

    PlayerFactory factory_;
    std::function<ClipSoundUnderVoice()> clipSoundUnderVoice_;
    std::unique_ptr<BuiltGameFootage> builtFootage_;

    std::vector<std::unique_ptr<AnglePlayer>> players_;
    std::vector<AngleAssetPtr> loadedAssets_;
    std::set<int> unplayableAngles_;
    std::optional<std::string> loadedGameId_;
    QMetaObject::Connection timeFeed_;

    bool isPlaying_ = false;
    bool isAtEnd_ = false;
    double playbackRate_ = 1.0;
    int activePlayerIndex_ = 0;
    double volume_ = 1.0;
    bool isMuted_ = false;
    double detectedFrameRate_ = 30;
    double currentTime_ = 0;
    double duration_ = 0;
    bool singleAngleMode_ = false;
    bool isSettingUp_ = false;
    bool isSwitchingGame_ = false;
    bool stoppedBySwitch_ = false;
    bool isShutDown_ = false;
    bool isFrozen_ = false;
    bool voiceDuck_ = false;
    std::shared_ptr<VoiceOver> voiceOver_;

    std::deque<PendingLoad> loads_;
    bool loadRunning_ = false;
    uint64_t setupGeneration_ = 0;

    // One pending start while the active item loads, however often play() is asked.
    QMetaObject::Connection pendingStart_;
    QTimer pendingStartTimeout_;
    uint64_t startGeneration_ = 0;
    bool startPending_ = false; // the angles are landing for a start together

    QTimer watchdog_;
    int watchdogStalledTicks_ = 0;
    bool watchdogRecoveryAttempted_ = false;
    bool toldWatchdogGaveUp_ = false;
    // Followers whose drift seek has not landed, and how long each one's last such seek took.
    std::set<const AnglePlayer*> driftSeeks_;
    std::map<const AnglePlayer*, double> followerSeekLead_;

    bool pendingSeek_ = false;
    uint64_t seekGeneration_ = 0;
    double lastSeekTime_ = -1e9;
    double lastSeekTarget_ = 0;
    QTimer seekTimeout_;
    std::function<void()> onSeekTimeout_;
    QTimer debouncedSeek_;
    std::function<void()> debouncedSeekAction_; // tells a held-back seek it was replaced
    std::function<void()> debouncedIssue_;      // issues the held-back seek

    QTimer fastForwardTimer_;
    double fastForwardRate_ = 1;
    double fastForwardStartWallTime_ = 0;
    double fastForwardStartMediaTime_ = 0;

    std::map<int, int> loadRetryCount_;
    std::map<int, QMetaObject::Connection> retryObservers_;
    QTimer resignTimer_;
};

} // namespace vantorel
