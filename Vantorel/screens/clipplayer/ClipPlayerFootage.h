#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engines/playback/AngleAsset.h"
#include "project/ProjectBundle.h"
#include "records/Clip.h"

namespace vantorel {

class BuiltGameFootage;
class ClipNavigationState;
class GameStore;
class MediaPlayer;
class VideoPlayerState;

// The player ready for the clip on screen, and the loads of the next ones: a newer load always
// wins, an overtaken one drops its player. Owns the players it makes. Main thread only.
class ClipPlayerFootage : public QObject {
    Q_OBJECT
public:
    static constexpr double kLandingTimeout = 4.0;

    struct Shown {
        int index = 0;
        QPointer<MediaPlayer> player; // none when no footage was found
        AngleAssetPtr asset;          // what the player opened, to open again
    };

    explicit ClipPlayerFootage(QObject* parent = nullptr);
    ~ClipPlayerFootage() override;

    const std::optional<Shown>& shown() const { return shown_; }
    std::optional<int> loading() const { return loading_; }
    uint64_t latestPick() const { return latest_; } // for tests
    // Nothing loading and the shown footage belongs to `index`.
    bool isShowing(int index) const;

    // Starts loading the clip's footage for `index`; returns at once.
    void show(const Clip& clip, int index, BuiltGameFootage& cache, const GameStore& games,
              const std::optional<ProjectBundle>& bundle);

    // A muted player opened on the clip's game footage and standing on the clip's start (or the
    // time-out passed), to `done`; none without a bundle or footage. `owner` owns the player.
    static void preparedPlayer(const Clip& clip, BuiltGameFootage& cache, const GameStore& games,
                               const std::optional<ProjectBundle>& bundle, QObject* owner,
                               std::function<void(MediaPlayer*, AngleAssetPtr)> done);
    // The game's footage to cut clips from: the spliced angle of a game in parts, else the angle
    // of its first video; the first video's file when that angle can't play.
    static void footage(const std::string& gameId, BuiltGameFootage& cache, const GameStore& games,
                        const ProjectBundle& bundle, QObject* context, std::function<void(AngleAssetPtr)> done);
    // Opens an asset on a player, paused at `start` seconds.
    static void open(MediaPlayer& player, const AngleAsset& asset, double start);

    // What transports show and toggle: the player's play state once the current clip is shown,
    // else whether the clip still loading will start playing.
    static bool isPlaying(const ClipPlayerFootage& footage, const ClipNavigationState& navigation,
                          const VideoPlayerState& playerState);
    static void togglePlayPause(const ClipPlayerFootage& footage, ClipNavigationState& navigation,
                                VideoPlayerState& playerState);

    // How players are made (tests decode without sound or picture).
    static std::function<MediaPlayer*(QObject* owner)> makePlayer;

signals:
    void shownChanged();
    void loadingChanged();

private:
    std::optional<Shown> shown_;
    uint64_t latest_ = 0;
    std::optional<int> loading_;
};

} // namespace vantorel
