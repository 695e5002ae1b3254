// Playing the open playlist's clips: of picks in a burst only the newest loads, a clip stops at its end (kept
// inside its footage), and a presentation goes on to the next row half a second later.
#include "screens/playlists/PlaylistClipPlayback.h"

#include <cmath>

#include <QPointer>
#include <QTimer>

#include "engines/playback/AnglePlayer.h"
#include "engines/playback/ProjectVideoSource.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "screens/voice/SyncedVoiceOver.h"
#include "window/ProjectContext.h"

namespace vantorel {

PlaylistClipPlayback::PlaylistClipPlayback(ProjectContext& context, PlaylistManager& manager, Screen screen,
                                           QObject* parent)
    : QObject(parent), context_(context), manager_(manager), screen_(std::move(screen)) {
    // Each reported time goes through followClipEnd, which is what stops a clip at its end. With
    // `this` as the context object, the connection ends when this object does.
    connect(&context_.playerManager(), &SyncedVideoPlayerManager::timeChanged, this,
            &PlaylistClipPlayback::followClipEnd);
}

void PlaylistClipPlayback::tearDownPlaybackObservers() {
    ++clipPick_; // a pending load of an earlier pick finds itself replaced and stops
    clipEndSeconds_.reset();
    landedInClip_ = false;
}

// An index past the last clip returns before the teardown, so the clip now watched keeps its end.
// A negative index does tear down: it cancels the pending pick and stages nothing.
void PlaylistClipPlayback::loadClip(int64_t clipIndex, bool autoplay, std::optional<PresentationStep> step) {
    const auto& clips = manager_.enrichedClips.get();
    if (clipIndex >= static_cast<int64_t>(clips.size())) return;
    tearDownPlaybackObservers();
    if (clipIndex < 0) return;
    // The teardown has just raised clipPick_, so its value now names this pick alone. The request
    // holds its own copy of the clip, because the entries may change while it waits.
    ClipLoadRequest request{clipPick_, clips[static_cast<size_t>(clipIndex)], autoplay, step};
    if (clipLoadQueue_.arrive(request.pick)) {
        runClipLoad(request.pick, request.clip, request.autoplay, request.step);
        return;
    }
    // There is a single waiting place: a newer pick overwrites the older one, which then never
    // loads.
    waitingClipLoad_ = std::move(request);
}

// Every way out of a load has to come through here, whether it succeeds, gives up or is replaced.
// A load that left without it would keep the queue taken, and later picks would wait for good.
void PlaylistClipPlayback::clipLoadLanded(uint64_t pick) {
    const auto next = clipLoadQueue_.landed(pick);
    if (!next) return;
    // The next load starts on a later turn: the landing load may still be on its way out.
    QPointer<PlaylistClipPlayback> self(this);
    // The request is moved out now, which frees the waiting place for a pick that comes before the
    // queued turn. Say pick 3 is taken out and pick 4 arrives: the turn finds 3 != 4, reports the
    // running load as landed, and that brings pick 4 up.
    QMetaObject::invokeMethod(
        this,
        [self, request = std::exchange(waitingClipLoad_, std::nullopt)] {
            if (!self) return;
            if (!request || request->pick != self->clipPick_) {
                // Replaced by something other than a pick meanwhile: nothing more loads.
                if (const auto stale = self->clipLoadQueue_.loading()) self->clipLoadLanded(*stale);
                return;
            }
            self->runClipLoad(request->pick, request->clip, request->autoplay, request->step);
        },
        Qt::QueuedConnection);
}

// Takes the short way when the clip's game is already in the players, and otherwise loads the game
// and waits for the active player. Both ways end in arriveAtClip. The pick is compared again after
// each wait, since a newer one may have come in between.
void PlaylistClipPlayback::runClipLoad(uint64_t pick, const PlaylistClipWithMetadata& clip, bool autoplay,
                               std::optional<PresentationStep> step) {
    if (pick != clipPick_) return clipLoadLanded(pick);
    auto& players = context_.playerManager();
    // The previous clip's voice must not run on over the load; arriveAtClip arms the new one once
    // the clip's end is known.
    players.setVoiceOver(nullptr);
    // The clip's drawings hold where its movie would hold them.
    screen_.holdSpan(std::pair{clip.effectiveStartMs(), clip.effectiveEndMs()});
    const auto& bundle = context_.projectBundle();
    if (!bundle) return clipLoadLanded(pick);
    ++clipLoads_;
    // Clip times are whole milliseconds and the players take seconds: 12500 becomes 12.5.
    const double start = static_cast<double>(clip.effectiveStartMs()) / 1000.0;
    if (players.loadedGameId() == clip.clip.gameId && players.playerCount() > 0) {
        arriveAtClip(pick, clip, autoplay, step);
        return;
    }
    QPointer<PlaylistClipPlayback> self(this);
    players.ensureGameLoaded(
        clip.clip.gameId, projectVideoSource(context_.gameStore()), bundle->bundlePath, start,
        [self, pick, clip, autoplay, step] {
            if (!self) return;
            if (pick != self->clipPick_) return self->clipLoadLanded(pick);
            auto& p = self->context_.playerManager();
            p.setSingleAngleMode(true);
            p.waitUntilActiveItemReady(4, [self, pick, clip, autoplay, step] {
                if (self) self->arriveAtClip(pick, clip, autoplay, step);
            });
        },
        // Also for a pick replaced meanwhile: its players are installed all the same.
        [self](AnglePlayer* player) {
            if (self) self->screen_.takeIncomingPlayer(player);
        });
}

void PlaylistClipPlayback::arriveAtClip(uint64_t pick, const PlaylistClipWithMetadata& clip, bool autoplay,
                                std::optional<PresentationStep> step, bool waited) {
    if (pick != clipPick_) return clipLoadLanded(pick);
    auto& players = context_.playerManager();
    // A negative active index falls back to the first player.
    AnglePlayer* active = players.player(std::max(0, players.activePlayerIndex()));
    if (!active) return clipLoadLanded(pick);
    // A player reopening its file (a picture that attached late) knows no length for a moment:
    // the clip's end is only kept inside the footage once it does.
    if (!(active->duration() > 0) && !waited) {
        // The second arrival passes waited as true, so there is one such wait at most; after it
        // the load goes on even if the length is still unknown.
        QPointer<PlaylistClipPlayback> self(this);
        players.waitUntilActiveItemReady(4, [self, pick, clip, autoplay, step] {
            if (self) self->arriveAtClip(pick, clip, autoplay, step, true);
        });
        return;
    }
    screen_.attachPicture();
    // A clip after a slide or video takes the audience picture back to the game's player.
    screen_.showOnAudience(active);
    const double start = static_cast<double>(clip.effectiveStartMs()) / 1000.0;
    const auto end = PlaylistClipTiming::clampedEnd(start, static_cast<double>(clip.effectiveEndMs()) / 1000.0,
                                                    active->duration());
    if (!end) {
        // This comes before the landing on purpose. If the skip picks another clip, that pick
        // waits behind this one, and the landing on the next line then starts it.
        handleClipOutsideFootage(start, step);
        return clipLoadLanded(pick);
    }
    // Playback halted by a switch goes on in the new clip even without autoplay. It is asked
    // before pause(), so that the pause cannot change the answer.
    const bool play = autoplay || players.stoppedBySwitch();
    players.pause();
    QPointer<PlaylistClipPlayback> self(this);
    // Playing starts only when the seek answers, so nothing is heard or seen from the old
    // position. The load counts as landed here too, not when the seek is sent.
    players.seek(start, true, [self, play, pick](bool) {
        if (!self) return;
        if (play) self->context_.playerManager().play();
        self->clipLoadLanded(pick);
    });
    observedClipId_ = clip.clip.id;
    clipStartSeconds_ = start;
    clipEndSeconds_ = *end;
    // Times from before the seek may still come in. Going from 80 s to a clip of 10 to 20 s, a
    // late report of 80 would look past the end; while this is false, a report is only tested for
    // landing and cannot end the clip.
    landedInClip_ = false;
    // Has to follow the assignments above: it reads the watched start and end, and does nothing
    // without an end.
    armVoiceOver(clip);
    screen_.refreshTransport();
}

// Works in two stages: one report must land inside the clip before a later one can end it. A
// paused player moved past the end is left where it is, as only running playback is stopped.
void PlaylistClipPlayback::followClipEnd(double seconds) {
    if (clipEndSeconds_) {
        if (!landedInClip_) {
            landedInClip_ = PlaylistClipTiming::landsInClip(seconds, clipStartSeconds_, *clipEndSeconds_);
        } else if (seconds >= *clipEndSeconds_ && context_.playerManager().isPlaying()) {
            // While the voice note still holds the end, the callback given in armVoiceOver
            // finishes the clip instead.
            if (SyncedVoiceOver::holdsClipEnd(context_.playerManager())) return screen_.refreshTransport();
            // Reports come at intervals and can overshoot: with an end at 20.0 and a report of
            // 20.03, the picture goes back to 20.0.
            context_.playerManager().seek(*clipEndSeconds_, true);
            handleClipEnd();
        }
    }
    screen_.refreshTransport();
}

void PlaylistClipPlayback::handleClipEnd() {
    context_.playerManager().pause();
    if (!manager_.presentationMode->isEnabled) return;
    // The current row goes along, so that the delayed advance can tell whether the presentation
    // has moved meanwhile.
    screen_.advancePresentation(PlaylistClipTiming::kAdvanceDelaySeconds, manager_.presentationMode->currentClipIndex);
}

// Leaves the picture paused at the clip's start and, while presenting, moves on in the direction
// of the step. Outside a presentation nothing further happens.
void PlaylistClipPlayback::handleClipOutsideFootage(double start, std::optional<PresentationStep> step) {
    auto& players = context_.playerManager();
    players.pause();
    players.seek(start);
    if (!manager_.presentationMode->isEnabled) return;
    const auto count = static_cast<int64_t>(manager_.orderedItems().size());
    const auto next = PlaylistClipTiming::neighbourIndex(manager_.presentationMode->currentClipIndex, count, step);
    if (!next || *next < 0 || *next >= count) return;
    manager_.presentationMode.modify([&](auto& mode) { mode.currentClipIndex = *next; });
    manager_.syncSelectionToCurrentItem();
    // The same step goes along, so several clips in a row without footage are skipped in one
    // direction until the rows run out.
    screen_.loadItem(*next, true, step);
}

void PlaylistClipPlayback::toggleClipPlayback(const PlaylistClipWithMetadata& clip) {
    auto& players = context_.playerManager();
    // Playback halted by a switch counts as playing here, so the press pauses it.
    if (players.isPlaying() || players.stoppedBySwitch()) {
        players.pause();
        return;
    }
    const double now = players.currentTime();
    // Converting NaN or infinity to an integer is undefined, so such a time counts as 0.
    const auto position = std::isfinite(now) ? static_cast<int64_t>(now * 1000) : 0;
    // The right game alone is not enough: once the end is no longer watched, the clip is loaded
    // again, which sets its end anew.
    const bool sameGame = players.loadedGameId() == clip.clip.gameId && clipEndSeconds_;
    if (sameGame &&
        PlaylistClipTiming::resumesInPlace(position, clip.effectiveStartMs(), clip.effectiveEndMs(), players.duration())) {
        players.play();
        return;
    }
    // The local pointer keeps the rows alive for as long as the reference below is used.
    const auto rowsShared = manager_.orderedItemsShared();
    const auto& rows = *rowsShared;
    const auto index = PlaylistScreenRules::clipIndexForRow(rows, manager_.enrichedClips.get(),
                                                            manager_.selectedClipIndex.get().value_or(0));
    // A row that gives no clip falls back to clip 0; with no clips at all, loadClip refuses that
    // index.
    loadClip(index.value_or(0), true);
}

void PlaylistClipPlayback::armVoiceOver(const PlaylistClipWithMetadata& clip) {
    if (!clipEndSeconds_) return;
    const auto& bundle = context_.projectBundle();
    QPointer<PlaylistClipPlayback> self(this);
    // The end passed on is the one kept inside the footage, not the clip's own, rounded to the
    // nearest millisecond: 20.4996 s gives 20500.
    SyncedVoiceOver::install(context_.playerManager(), clip.override ? clip.override->voiceNote : std::nullopt,
                             clip.effectiveStartMs(), std::llround(*clipEndSeconds_ * 1000.0), clipStartSeconds_,
                             bundle ? std::optional(bundle->bundlePath) : std::nullopt, [self] {
                                 // The picture waited at the clip's end for the voice.
                                 if (!self || !self->clipEndSeconds_) return;
                                 auto& players = self->context_.playerManager();
                                 players.pause();
                                 players.seek(*self->clipEndSeconds_, true);
                                 self->handleClipEnd();
                             });
}

} // namespace vantorel
