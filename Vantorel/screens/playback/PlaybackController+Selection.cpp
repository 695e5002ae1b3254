/*
 * Turns a click on a moment into a loaded clip: the selection yields the clip, loadClip starts a
 * cancellable load task, a worker reads the game's videos, and the main thread hands them on to
 * the angle load. Session, selection and currentLoad_ belong to the main thread, so the worker
 * gets copies. Late callbacks must check that their load is still current, and compare departures
 * to learn whether the screen was left meanwhile. Trimming and double-click replay build on the
 * same load.
 */
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include "engines/playback/PlaybackObservers.h"
#include "engines/playback/ProjectVideoRead.h"
#include "engines/playback/ProjectVideoSource.h"
#include "engines/playback/GameAngle.h"
#include "platform/media/MediaPlayer.h"
#include "screens/playback/PlaybackController.h"
#include "screens/playback/PlaybackLoadTask.h"
#include "services/NotificationCenter.h"
#include "services/Tips.h"
#include "state/MomentsTableData.h"
#include "ui/TextEntry.h"

namespace vantorel {

void PlaybackController::selectMoment(const Moment& moment, bool autoPlay, bool commandDown, bool shiftDown,
                                      NavigationDirection direction) {
    if (QWidget* window = QApplication::activeWindow(); window && isEditingText(window))
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
    using Click = PlaybackSelection::Click;
    // Shift wins when both modifiers are held.
    const Click click = shiftDown ? Click::extend : commandDown ? Click::toggle : Click::plain;
    // Only a plain click pauses at this point; extending or toggling the selection does not touch
    // the player here.
    if (click == Click::plain) {
        if (session().player) session().player->pause();
        session().isPlaying = false;
    }
    const auto clip = selection().select(moment, click, direction, tableData().tableRows, env_.currentGameId());
    // Without a clip from the selection, a load already under way goes on undisturbed.
    if (clip) loadClip(*clip, autoPlay);
}

void PlaybackController::loadClip(const Clip& clip, bool autoPlay) {
    stopFastForward();
    if (session().loadClipTask) {
        // Swapped out before the call, so the slot is already empty if cancelling leads back to
        // it.
        auto cancel = std::exchange(session().loadClipTask, nullptr);
        cancel();
    }
    detachClipObserver();
    const double length = static_cast<double>(clip.endTimeMs - clip.startTimeMs) / 1000;
    // Clips of 50 ms or less are not loaded: 1000 to 1050 ms gives 0.05 and returns here. By then
    // the earlier load is cancelled and its observer detached.
    if (length <= 0.05) return;
    session().timeState.duration = length;
    session().timeState.currentTime = 0;

    // Read before the task starts, so leaving the screen during that start turns autoplay off
    // below.
    const int departures = session().departures;
    session().loadWillPlay = autoPlay;
    // Has to precede loadSelectedClipVideos, which takes its reference to the load from
    // currentLoad_.
    auto task = startLoadTask(currentLoad_, session().loadClipTask);
    const bool play = autoPlay && departures == session().departures;
    QPointer<PlaybackController> self(this);
    loadSelectedClipVideos(play, [self, task, clip, length] {
        if (!self || task->cancelled) return;
        // Only the load that still holds the slot may empty it; an older one would otherwise wipe
        // the cancel function of its successor.
        if (self->currentLoad_ == task) {
            self->currentLoad_.reset();
            self->session().loadClipTask = nullptr;
        }
        self->session().loadWillPlay = false;
        // Detached again because an observer may have been attached since the load began.
        self->detachClipObserver();
        self->attachClipTimeObserver(clip, length);
        task->finish();
        emit self->clipLoaded();
    });
}

// The game's video rows and the checks of their files are read on a worker, so a click never
// waits on the disk; the result lands on the main thread only while its load is still the one
// under way (a later click cancels it, clearing the selection ends it).
void PlaybackController::loadSelectedClipVideos(bool autoPlay, std::function<void()> done) {
    const auto clip = selection().selectedClip.get();
    // With nothing to read, done runs at once, before this method returns.
    if (!clip || !hasDatabase()) {
        if (done) done();
        return;
    }
    QPointer<PlaybackController> self(this);
    const std::weak_ptr<LoadTask> task = currentLoad_;
    // An expired weak pointer looks the same as one that never had a load, so this flag keeps the
    // two cases apart.
    const bool hadTask = static_cast<bool>(currentLoad_);
    const int departures = session().departures; // leaving the screen before the read lands cancels the play
    (void)QtConcurrent::run([self, task, hadTask, autoPlay, departures, done = std::move(done), clip = *clip,
                             path = momentStore().databasePath(), bundle = env_.bundlePath()]() mutable {
        auto videos = readProjectVideos(path, clip.gameId);
        // Without a bundle path no file is checked, and so none is reported missing.
        auto missing = bundle ? missingVideoFiles(checkVideoFiles(videos, *bundle)) : std::vector<MissingVideoFile>{};
        // Posted to qApp because the controller may be gone by now; self is tested only once back
        // on the main thread.
        QMetaObject::invokeMethod(
            qApp,
            [self, task, hadTask, autoPlay, departures, done = std::move(done), clip = std::move(clip),
             videos = std::move(videos), missing = std::move(missing)]() mutable {
                if (!self) return;
                const auto running = task.lock();
                const auto& selected = self->selection().selectedClip.get();
                // A read started without a load task is judged by the selected clip's id alone.
                // Otherwise the task must also be uncancelled and still the current one: after
                // clicks on A and then B, the read for A fails here.
                const bool current = !hadTask || (running && !running->cancelled && self->currentLoad_ == running);
                if (!current || !selected || selected->id != clip.id) {
                    if (running && !running->cancelled) {
                        // Set before finish, so whoever waits on the task sees a cancelled load,
                        // and the done callback from loadClip returns without attaching an
                        // observer.
                        running->cancelled = true;
                        running->finish();
                    }
                    if (done) done();
                    return;
                }
                const bool play = autoPlay && departures == self->session().departures;
                self->landSelectedClipVideos(clip, std::move(videos), missing, play, std::move(done));
            },
            Qt::QueuedConnection);
    });
}

void PlaybackController::landSelectedClipVideos(const Clip& clip, std::vector<FootageVideo> videos,
                                                const std::vector<MissingVideoFile>& missing, bool autoPlay,
                                                std::function<void()> done) {
    std::vector<std::string> names;
    // A spliced angle goes by the shared sequential name, the others by the camera angle of their
    // first video, so an angle must hold at least one.
    for (const GameAngle& angle : GameAngle::angles(videos))
        names.push_back(angle.isSpliced ? kSequentialAngle : angle.videos.front().cameraAngle);
    session().availableAngles = names;
    const auto kept = PlaybackSession::keptAngles(session().selectedAngles, names);
    // Assigned only when the kept angles differ, so landing the same set again leaves the field
    // untouched.
    if (kept != session().selectedAngles.get()) session().selectedAngles = kept;
    startAngleLoad(clip, videos, missing, false, autoPlay, std::move(done));
}

// Does nothing without an observation, which lets loadClip call it both at the start and at the
// end of a load.
void PlaybackController::detachClipObserver() {
    if (session().clipObservation) {
        session().clipObservation->stop();
        session().clipObservation.reset();
    }
}

// The position is in footage time, taken from the main player, unlike timeState.currentTime, which
// counts from the start of the clip.
std::optional<int64_t> PlaybackController::currentPlayheadMs() const {
    if (!session().player) return std::nullopt;
    return playheadMilliseconds(session().player->currentTime());
}

// A failed write keeps the clip as it was and says so.
void PlaybackController::applyTrim(const std::string& momentId, int64_t startMs, int64_t endMs) {
    if (!hasDatabase()) return;
    if (auto written = momentStore().updateMomentTimes(momentId, startMs, endMs); !written) {
        showFailure(ToastText::key("Couldn't save the moment's new times: %@", {written.error().message()}));
        return;
    }
    reloadData();
    const auto selected = selection().selectedClip.get();
    // A trimmed moment that is not the selected one needs no more than the reload above.
    if (!selected || selected->id != momentId) return;
    // Works on a copy with the new times. Notes, tags, thumbnail and star are emptied in the
    // selected clip only; the write above passes just the times.
    Clip clip = *selected;
    clip.startTimeMs = startMs;
    clip.endTimeMs = endMs;
    clip.notes.clear();
    clip.tags.clear();
    clip.thumbnailPath.reset();
    clip.createdAt = Date::now();
    clip.modifiedAt.reset();
    clip.isStarred = false;
    // Must be stored before loadClip, because the video read takes its clip from the selection.
    selection().selectedClip = clip;
    loadClip(clip, false);
}

void PlaybackController::clearSelectionAndPlayers() {
    // Dropping the load makes a read that lands later fail its check for the current load.
    currentLoad_.reset();
    session().tearDownPlayback();
    selection().selectedClip = std::nullopt;
    selection().selectedMoment = std::nullopt;
    selection().selectedMomentIds = {};
}

void PlaybackController::handleRowTap(const Moment& moment, bool commandDown, bool shiftDown) {
    const auto now = FilterClickWindow::Clock::now();
    const bool modified = commandDown || shiftDown;
    // A double click is two taps without modifiers on the same moment inside the interval.
    const bool isDouble = !modified && lastRowClickId_ == moment.id &&
                          now - lastRowClickAt_ < FilterClickWindow::kFallbackInterval;
    // Forgetting the id after a double click makes a third quick tap start a new pair: three taps
    // on one row select, play, then select again.
    lastRowClickId_ = modified || isDouble ? std::nullopt : std::optional(moment.id);
    lastRowClickAt_ = now;
    if (isDouble) {
        Tips::invalidate(Tip::momentsTable);
        playOnDoubleClick(moment);
    } else selectMoment(moment, false, commandDown, shiftDown);
}

// The first tap has normally selected the moment already, so the clip only needs replaying. If the
// moment or its clip is not selected, a full selection with autoplay runs instead.
void PlaybackController::playOnDoubleClick(const Moment& moment) {
    const auto& selected = selection().selectedMoment.get();
    if (!selected || selected->id != moment.id || !selection().selectedClip.get()) {
        selectMoment(moment, true);
        return;
    }
    const int departures = session().departures;
    QPointer<PlaybackController> self(this);
    // May run much later, when the load ends, so it checks again that the same moment is selected
    // and the screen was not left.
    auto replay = [self, id = moment.id, departures] {
        if (!self) return;
        const auto& now = self->selection().selectedMoment.get();
        if (now && now->id == id && self->session().departures == departures) self->replayClipFromStart();
    };
    if (currentLoad_ && !currentLoad_->finished) {
        // A superseded load finishes cancelled; the replay then finds another moment or no clip.
        auto task = currentLoad_;
        task->whenFinished.push_back([self, task, replay] {
            if (!task->cancelled) replay();
        });
    } else {
        replay();
    }
}

void PlaybackController::replayClipFromStart() {
    const auto clip = selection().selectedClip.get();
    if (!clip) return;
    stopFastForward();
    // Players are sought in footage seconds, so a clip starting at 90500 ms seeks to 90.5, while
    // the clip clock goes to 0.
    seekAllAngles(static_cast<double>(clip->startTimeMs) / 1000);
    session().timeState.currentTime = 0;
    startAll(playbackRate(session().playbackSpeed));
    session().isPlaying = true;
}

} // namespace vantorel
