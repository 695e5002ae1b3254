/*
 * Brings back a player whose video failed to load by reopening the same file after a pause, up to
 * kRetryLimit times. A failure enters attemptRetryForPlayer, which either gives up with a message
 * or schedules reloadPlayer. That call reopens the item and listens for the outcome: another
 * failure goes round again, while success goes on to resyncRecoveredPlayer, which lines the angle
 * up with the rest. loadRetryCount_ and retryObservers_, both keyed by angle index, carry the
 * state between rounds.
 */
#include "engines/playback/SyncedVideoPlayerManager.h"

#include <QTimer>

#include "engines/playback/GameAngle.h"
#include "engines/playback/PlayerWaits.h"
#include "container/BundleVideoPath.h"
#include "database/StoredFilePath.h"
#include "platform/media/MediaPlayer.h"

namespace vantorel {

void SyncedVideoPlayerManager::attemptRetryForPlayer(int index, int errorCode) {
    // The count survives from round to round and is cleared by tearDownPlayers. If kRetryLimit
    // were 3, failures one to three would find 0, 1 and 2 and schedule a reload, and the fourth
    // would find 3 and report the video as lost.
    const int attempts = loadRetryCount_.contains(index) ? loadRetryCount_[index] : 0;
    std::optional<std::filesystem::path> file;
    if (index >= 0 && index < static_cast<int>(loadedAssets_.size()))
        file = loadedAssets_[static_cast<size_t>(index)]->singleFile();
    // Output device failures: reloading the file cannot help (playback restarts elsewhere).
    if (MediaPlayer::isTransientError(errorCode)) return;
    if (file && !std::filesystem::exists(*file)) {
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::video,
                                "Player " + std::to_string(index) + "'s video is not on this computer — not retried");
        // Told once per game and set of missing files, with the notice the footage check uses.
        builtFootage_->tellMissing({{file->filename().string(), BundleVideoPath::displayName(file->filename().string())}},
                                   loadedGameId_.value_or(""));
        return;
    }
    if (attempts < kRetryLimit) {
        loadRetryCount_[index] = attempts + 1;
        if (!file) {
            CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::video,
                                    "Cannot retry: no single file behind player " + std::to_string(index));
            builtFootage_->tellUnplayable(std::nullopt, "joined footage failed to load");
            return;
        }
        // The angle may be destroyed during the delay, so the timer holds a QPointer, which turns
        // null then. kRetryDelay is in seconds, the timer takes milliseconds.
        QPointer<AnglePlayer> target(player(index));
        QTimer::singleShot(static_cast<int>(kRetryDelay * 1000), this, [this, index, target, path = *file] {
            if (target) reloadPlayer(index, target, path);
        });
        return;
    }
    CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::video,
                            "MAX retries (" + std::to_string(kRetryLimit) + ") reached for player " +
                                std::to_string(index) + ". Video load failed permanently.");
    builtFootage_->tellUnplayable(file, "video failed to load after " + std::to_string(kRetryLimit) + " retries");
}

void SyncedVideoPlayerManager::reloadPlayer(int index, AnglePlayer* target, std::filesystem::path file) {
    // A player opened again since it failed (a picture that attached late reopens it) is working
    // or on its way: reloading it would drop the seek it is landing.
    if (player(index) != target || !target->hasItem() || target->status() != AnglePlayer::Status::failed) return;
    // Read before setAsset reopens the file at 0, as time updates from there can overwrite
    // currentTime_.
    const double savedTime = currentTime_;
    auto asset = std::make_shared<AngleAsset>(*target->asset()); // a fresh item of the same file
    disconnect(retryObservers_[index]);
    // While this entry exists, playerStatusChanged leaves failures of this index alone, so one
    // failure is counted once. It is connected before setAsset so that an immediate status change
    // is not missed, and removed before attemptRetryForPlayer so that the next round starts
    // without it.
    retryObservers_[index] = connect(target, &AnglePlayer::statusChanged, this,
                                     [this, index, target, savedTime](AnglePlayer::Status status) {
                                         if (player(index) != target) return;
                                         if (status == AnglePlayer::Status::failed) {
                                             disconnect(retryObservers_[index]);
                                             retryObservers_.erase(index);
                                             attemptRetryForPlayer(index, target->errorCode());
                                         } else if (status == AnglePlayer::Status::ready) {
                                             disconnect(retryObservers_[index]);
                                             retryObservers_.erase(index);
                                             resyncRecoveredPlayer(index, savedTime);
                                         }
                                     });
    target->setAsset(std::move(asset), 0);
    (void)file;
}

void SyncedVideoPlayerManager::resyncRecoveredPlayer(int index, double savedTime) {
    AnglePlayer* recovered = player(index);
    if (!recovered) return;
    AnglePlayer* active = activePlayer();
    // The active angle sets the clock, so it returns to the time it had before the reload; another
    // angle follows the active one's present time instead.
    if (index == activePlayerIndex_ || !active) {
        recovered->seek(savedTime, true, {});
        return;
    }
    recovered->setMuted(true);
    if (singleAngleMode_ || !isPlaying_ || active->rate() <= 0 || playbackRate_ > kHighestPlayerRate) {
        recovered->seek(active->currentTime(), true, {});
        return;
    }
    // Join the running angles: land on their time, then run; the drift check does the rest.
    const double rate = std::min(playbackRate_, kHighestPlayerRate);
    QPointer<AnglePlayer> guarded(recovered);
    // isPlaying_ is read again on landing, because playback may have been paused while the seek
    // ran.
    recovered->seek(active->currentTime(), true, [this, guarded, rate](bool) {
        if (guarded && isPlaying_) guarded->play(rate);
    });
}

} // namespace vantorel
