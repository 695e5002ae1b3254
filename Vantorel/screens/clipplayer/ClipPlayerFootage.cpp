/*
 * Finds the footage a clip is cut from, loads it into a muted player and keeps the outcome of the
 * newest request. show() numbers a request and hands it to preparedPlayer(), which asks footage()
 * for the game's asset, makes a player and opens the asset at the clip's start. The answer arrives
 * later through callbacks, so they carry guarded pointers and check that their objects still
 * exist. The two transport functions at the end read or change either the player state or the
 * auto-play flag, depending on whether the current clip is already shown.
 */
#include "screens/clipplayer/ClipPlayerFootage.h"

#include <QTimer>

#include <memory>

#include "support/DiagnosticEvent.h"
#include "engines/playback/BuiltGameFootage.h"
#include "engines/playback/GameAngle.h"
#include "engines/playback/ProjectVideoSource.h"
#include "platform/media/MediaPlayer.h"
#include "screens/clipplayer/ClipNavigationState.h"
#include "screens/video/VideoPlayerState.h"

namespace vantorel {

namespace fs = std::filesystem;

std::function<MediaPlayer*(QObject*)> ClipPlayerFootage::makePlayer = [](QObject* owner) {
    return new MediaPlayer(owner);
};

ClipPlayerFootage::ClipPlayerFootage(QObject* parent) : QObject(parent) {}

ClipPlayerFootage::~ClipPlayerFootage() = default;

// False for the shown index too while another load runs, because loading_ is set from the start of
// show() until its result is taken over.
bool ClipPlayerFootage::isShowing(int index) const { return !loading_ && shown_ && shown_->index == index; }

void ClipPlayerFootage::show(const Clip& clip, int index, BuiltGameFootage& cache, const GameStore& games,
                             const std::optional<ProjectBundle>& bundle) {
    // The number tells a late answer from the current one. If request 2 starts while request 1 is
    // still loading, 1 finds latest_ at 2 and discards its own player, whichever finishes first.
    const uint64_t pick = ++latest_;
    loading_ = index;
    emit loadingChanged();
    QPointer<ClipPlayerFootage> self(this);
    preparedPlayer(clip, cache, games, bundle, this, [self, pick, index](MediaPlayer* player, AngleAssetPtr asset) {
        if (!self || self->latest_ != pick) {
            // Overtaken by a newer load: this player stops loading and goes.
            if (player) {
                player->unload();
                player->deleteLater();
            }
            return;
        }
        // Read before shown_ is overwritten, or the old player would be lost. It is paused and
        // deleted after both signals, so listeners can switch to the new one first. A null player
        // is stored as well: the index then counts as shown, without footage.
        MediaPlayer* previous = self->shown_ ? self->shown_->player.data() : nullptr;
        self->shown_ = Shown{index, player, std::move(asset)};
        self->loading_.reset();
        emit self->shownChanged();
        emit self->loadingChanged();
        if (previous && previous != player) {
            previous->pause();
            previous->deleteLater();
        }
    });
}

void ClipPlayerFootage::open(MediaPlayer& player, const AngleAsset& asset, double start) {
    MediaPlayer::LoadOptions options;
    if (start > 0) options.start = start;
    if (const auto file = asset.singleFile()) {
        player.load(QString::fromStdString(file->string()), options);
        return;
    }
    std::vector<MediaPlayer::JoinedPart> parts;
    for (const FootagePart& part : asset.parts)
        parts.push_back({QString::fromStdString(part.file.string()), part.durationSeconds});
    player.loadJoined(parts, options);
}

void ClipPlayerFootage::preparedPlayer(const Clip& clip, BuiltGameFootage& cache, const GameStore& games,
                                       const std::optional<ProjectBundle>& bundle, QObject* owner,
                                       std::function<void(MediaPlayer*, AngleAssetPtr)> done) {
    if (!bundle) {
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::app, "No project open");
        // Answers from the event loop, so the caller has returned from this call before done runs.
        // The timer is bound to owner and is dropped if owner goes first.
        QTimer::singleShot(0, owner, [done] { done(nullptr, nullptr); });
        return;
    }
    QPointer<QObject> guard(owner);
    const double start = static_cast<double>(clip.startTimeMs) / 1000.0;
    footage(clip.gameId, cache, games, *bundle, owner, [guard, start, done](AngleAssetPtr asset) {
        if (!guard || !asset) return done(nullptr, nullptr);
        MediaPlayer* player = makePlayer(guard.data());
        player->setMuted(true);
        // The player is handed over once it stands on the clip's start, or after the time-out.
        auto finished = std::make_shared<bool>(false);
        QPointer<MediaPlayer> watched(player);
        // Loaded, failed and timed out all lead here, and the shared flag lets just the first
        // through, so done runs at most once. A failed load still hands over its player and asset.
        auto finish = [finished, watched, asset, done] {
            if (*finished) return;
            *finished = true;
            done(watched.data(), asset);
        };
        // Connected before open(), so a signal sent during loading is not missed.
        QObject::connect(player, &MediaPlayer::loaded, player, finish, Qt::SingleShotConnection);
        QObject::connect(player, &MediaPlayer::loadFailed, player, finish, Qt::SingleShotConnection);
        // The time-out is in seconds and the timer wants milliseconds: 4.0 becomes 4000. With the
        // player as context, the timer dies with it.
        QTimer::singleShot(static_cast<int>(kLandingTimeout * 1000), player, finish);
        open(*player, *asset, start);
    });
}

void ClipPlayerFootage::footage(const std::string& gameId, BuiltGameFootage& cache, const GameStore& games,
                                const ProjectBundle& bundle, QObject* context, std::function<void(AngleAssetPtr)> done) {
    const GameVideoSource source = projectVideoSource(games);
    const std::vector<FootageVideo> videos = source(gameId);
    if (videos.empty()) {
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::app, "No videos found for game: " + gameId);
        QTimer::singleShot(0, context, [done] { done(nullptr); });
        return;
    }
    const FootageVideo first = videos.front();
    const std::vector<GameAngle> angles = GameAngle::angles(videos);
    const auto sequenced = std::ranges::count_if(videos, [](const FootageVideo& v) { return v.sequenceOrder.has_value(); });
    std::optional<size_t> chosen;
    // Takes the first angle that fits. With two or more videos carrying a sequence order, that is
    // a spliced angle; with none or one, it is the angle that begins with the game's first video.
    // If no angle fits, chosen stays empty and the file is used directly.
    for (size_t i = 0; i < angles.size() && !chosen; ++i) {
        const bool fits = sequenced >= 2 ? angles[i].isSpliced
                                         : !angles[i].videos.empty() && angles[i].videos.front().videoId == first.videoId;
        if (fits) chosen = i;
    }
    fs::path file = first.filePath;
    // Relative paths count from the project bundle; absolute ones are kept as they are.
    if (file.is_relative()) file = bundle.bundlePath / file;
    QPointer<QObject> guard(context);
    cache.angles(gameId, source, bundle.bundlePath, [guard, chosen, file, done](BuiltGameFootage::AngleAssets assets) {
        if (!guard) return;
        // The index was found in angles but is used on assets, so both lists must keep the same
        // order. A missing, null or placeholder asset falls through to the first video's file.
        if (chosen && *chosen < assets.size() && assets[*chosen] && !assets[*chosen]->isPlaceholder)
            return done(assets[*chosen]);
        auto direct = std::make_shared<AngleAsset>();
        direct->parts.push_back({file});
        done(direct);
    });
}

bool ClipPlayerFootage::isPlaying(const ClipPlayerFootage& footage, const ClipNavigationState& navigation,
                                  const VideoPlayerState& playerState) {
    // Must test the same condition as togglePlayPause(), or a button would show one value and
    // change the other.
    if (footage.isShowing(navigation.currentIndex())) return playerState.isPlaying();
    return navigation.lastAutoPlay();
}

void ClipPlayerFootage::togglePlayPause(const ClipPlayerFootage& footage, ClipNavigationState& navigation,
                                        VideoPlayerState& playerState) {
    if (footage.isShowing(navigation.currentIndex())) playerState.setPlaying(!playerState.isPlaying());
    else navigation.setLastAutoPlay(!navigation.lastAutoPlay());
}

} // namespace vantorel
