/*
 * Holds a window's playback state and lets go of it in steps: pauseEverything halts what runs,
 * leaveScreen can also cancel a pending load, and tearDownPlayback drops the players and their
 * observers as well. Beside that, watchForFailure keeps one connection per player in
 * angleItemWatches until the player is ready or has failed, and angleStatusChanged then ends the
 * watch and reports a real failure once.
 */
#include "state/PlaybackSession.h"

#include <system_error>

#include "engines/playback/BuiltGameFootage.h"
#include "engines/playback/GameAngle.h"
#include "engines/playback/PlaybackObservers.h"
#include "platform/media/MediaPlayer.h"
#include "project/ProjectLog.h"
#include "services/NotificationCenter.h"

namespace vantorel {

namespace {

constexpr const char* kWarningIcon = "exclamationmark.triangle.fill";
constexpr const char* kWarningTint = "f5c14e";
constexpr const char* kErrorIcon = "exclamationmark.octagon.fill";
constexpr const char* kErrorTint = "ff5252";
constexpr const char* kJoinedFootageFailed =
    "This game's parts couldn't be joined, so its joined-up video is unavailable.";

} // namespace

// Read once in each constructor, so a replacement must be in place before a session is created;
// sessions that exist keep their values.
std::function<PlaybackSessionSettings()> PlaybackSession::settings = [] { return PlaybackSessionSettings(); };

PlaybackSession::PlaybackSession(QObject* parent) : SessionObject(parent) {
    const PlaybackSessionSettings read = settings();
    volume = read.audioVolume;
    isMuted = !read.audioEnabled;
    clipPlaybackMode = read.loopPlayback ? ClipPlaybackMode::loop : ClipPlaybackMode::stopAtEnd;
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name == QLatin1String("TagCreated") || name == QLatin1String("NoteCreated")) needsRefreshOnActivation = true;
    });
}

PlaybackSession::~PlaybackSession() {
    // The QObject base would cut these connections too, but only after the members are gone; a
    // status change in between would reach a half-destroyed session.
    for (auto& [item, watch] : angleItemWatches) disconnect(watch);
}

// Leaves the players, their watches and a pending load in place; the callers below cancel the load
// themselves.
void PlaybackSession::pauseEverything() {
    ++departures;
    loadWillPlay = false;
    if (fastForwardTimer) {
        fastForwardTimer->stop();
        // deleteLater and not delete, since this may run from within the timer's own timeout.
        fastForwardTimer->deleteLater();
    }
    fastForwardTimer = nullptr;
    if (player) player->pause();
    isPlaying = false;
    for (auto& [angle, anglePlayer] : anglePlayers)
        if (anglePlayer) anglePlayer->pause();
}

void PlaybackSession::leaveScreen(bool keepPlaying, bool cancelPendingLoad) {
    compare->close();
    // The comparison is closed either way, but with keepPlaying a pending load goes on even if
    // cancelPendingLoad is set.
    if (keepPlaying) return;
    pauseEverything();
    if (cancelPendingLoad && loadClipTask) {
        // The member is emptied before the call, so a cancel that leads back here finds no task
        // and is not run twice.
        auto cancel = std::move(loadClipTask);
        loadClipTask = nullptr;
        cancel();
    }
}

void PlaybackSession::tearDownPlayback() {
    compare->close();
    pauseEverything();
    if (loadClipTask) {
        auto cancel = std::move(loadClipTask);
        loadClipTask = nullptr;
        cancel();
    }
    if (clipObservation) {
        clipObservation->stop();
        clipObservation.reset();
    }
    // anglePlayers must be empty before the next call, which then sees each earlier player as
    // stale. The loop after it catches watches on players that were not in the map or are already
    // destroyed.
    const auto previous = std::exchange(anglePlayers, {});
    dropStaleAngleWatches(previous);
    for (auto& [item, watch] : angleItemWatches) disconnect(watch);
    angleItemWatches.clear();
    player = nullptr;
}

// Call it after anglePlayers has its new content. Players are compared, not angle names: going
// from p1 and p2 to p2 and p3 ends the watch on p1 and keeps that on p2, even under another angle.
void PlaybackSession::dropStaleAngleWatches(const std::map<std::string, QPointer<MediaPlayer>>& previousPlayers) {
    std::set<const MediaPlayer*> current;
    for (const auto& [angle, anglePlayer] : anglePlayers) current.insert(anglePlayer.data());
    for (const auto& [angle, anglePlayer] : previousPlayers) {
        const MediaPlayer* item = anglePlayer.data();
        if (current.contains(item)) continue;
        if (const auto it = angleItemWatches.find(item); it != angleItemWatches.end()) {
            disconnect(it->second);
            angleItemWatches.erase(it);
        }
    }
}

void PlaybackSession::closeAllPoppedOutWindows() {
    // The loop runs over addresses so that it empties the members themselves and not copies.
    for (QPointer<QWidget>* window : {&momentsTablePoppedOutWindow, &videoPoppedOutWindow, &leftSidebarPoppedOutWindow,
                                      &rightSidebarPoppedOutWindow}) {
        if (*window) (*window)->close();
        *window = nullptr;
    }
    for (QPointer<QWidget>* hosted : {&momentsTableHostingController, &videoHostingController,
                                      &leftSidebarHostingController, &rightSidebarHostingController})
        *hosted = nullptr;
    isMomentsTablePoppedOut = false;
    isVideoPoppedOut = false;
    isLeftSidebarPoppedOut = false;
    isRightSidebarPoppedOut = false;
}

// With "A" and "B" available, a selection of "B" and "X" keeps "B", and one of "X" alone falls
// back to "A". The result is empty only when nothing is available.
std::set<std::string> PlaybackSession::keptAngles(const std::set<std::string>& selected,
                                                  const std::vector<std::string>& available) {
    std::set<std::string> kept;
    for (const std::string& angle : available)
        if (selected.contains(angle)) kept.insert(angle);
    if (kept.empty() && !available.empty()) kept.insert(available.front());
    return kept;
}

void PlaybackSession::watchForFailure(MediaPlayer* item, const std::optional<std::filesystem::path>& file,
                                      BuiltGameFootage* footage) {
    if (item == nullptr) return;
    std::error_code error;
    // A file that is missing or can't be checked gets no watch, so no load failure is reported
    // from here. No path at all means joined video, which is watched.
    if (file && !std::filesystem::exists(*file, error)) return;
    // Overwriting a stored connection doesn't cut it; the old one would stay live beside the new.
    if (const auto old = angleItemWatches.find(item); old != angleItemWatches.end()) disconnect(old->second);
    QPointer<BuiltGameFootage> builder(footage);
    angleItemWatches[item] = connect(item, &MediaPlayer::statusChanged, this,
                                     [this, item, file, builder] { angleStatusChanged(item, file, builder); });
    // Needed because a player that is already ready or failed may send no further change. The
    // watch is stored by now, so the call can remove it.
    angleStatusChanged(item, file, builder); // the status it has now
}

void PlaybackSession::angleStatusChanged(MediaPlayer* item, const std::optional<std::filesystem::path>& file,
                                         QPointer<BuiltGameFootage> footage) {
    const auto status = item->status();
    // Other statuses are steps on the way, and the watch stays for the final one.
    if (status != MediaPlayer::Status::ready && status != MediaPlayer::Status::failed) return;
    if (const auto it = angleItemWatches.find(item); it != angleItemWatches.end()) {
        disconnect(it->second);
        angleItemWatches.erase(it);
    }
    if (status == MediaPlayer::Status::ready) return;
    if (MediaPlayer::isTransientError(item->lastError())) {
        // The picture or sound output failed (a screen let go of the picture while the file
        // opened), not the file: that is no failed load.
        ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                        "a Playback angle's output failed while its video opened (mpv " +
                            std::to_string(item->lastError()) + ")");
        return;
    }

    // An error of -13 gives " (mpv -13)"; 0 adds nothing.
    const std::string detail = item->lastError() != 0 ? " (mpv " + std::to_string(item->lastError()) + ")" : "";
    // Joined video has no file to name, so it gets a general warning. For a file, the footage
    // object is told if it still exists; otherwise the failure is logged and shown from here.
    if (!file) {
        ProjectLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                        "a Playback angle's joined video failed to load" + detail);
        emit toastRequested(ToastText::key(kJoinedFootageFailed), kWarningIcon, kWarningTint);
    } else if (footage) {
        footage->tellUnplayable(file, "a Playback angle's video failed to load" + detail);
    } else {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::video,
                        "a Playback angle's video failed to load" + detail);
        emit toastRequested(videoLoadFailureMessage(file), kErrorIcon, kErrorTint);
    }
}

} // namespace vantorel
