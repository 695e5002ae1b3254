// Presenting the open playlist item by item on the audience display: each clip, slide or video
// in turn, half a second's rest after an end, no wrap at the last item.
#include "screens/playlists/PlaylistPresentation.h"

#include <cmath>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "engines/export/PlaylistSlideMovie.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "engines/tagging/MomentStore.h"
#include "engines/tagging/NoteStore.h"
#include "playlist/PlaylistEntryOverlay.h"
#include "screens/notes/NoteBrowse.h"
#include "screens/playlists/PlaylistAudienceCard.h"
#include "screens/playlists/PlaylistAudienceOverlay.h"
#include "screens/playlists/PlaylistClipTiming.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/presentation/PresentationStatusBanner.h"
#include "screens/video/VideoOverlayView.h"
#include "screens/video/VideoPlayerView.h"
#include "services/AppLanguage.h"
#include "state/AnnotationHoldRuntime.h"
#include "state/AudienceProjector.h"
#include "state/PlaylistSession.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// Gives one kind per row in the same order, so a row index also indexes the kinds. A custom item
// that is not a video counts as a slide.
std::vector<PresentationItemKind> playlistPresentationKinds(const std::vector<PlaylistItemKind>& rows) {
    std::vector<PresentationItemKind> kinds;
    for (const PlaylistItemKind& row : rows) {
        if (row.isClip())
            kinds.push_back(PresentationItemKind::clip);
        else
            kinds.push_back(row.customItem()->itemType == PlaylistItemType::video ? PresentationItemKind::video
                                                                                 : PresentationItemKind::slide);
    }
    return kinds;
}

// For rows clip, slide, video and `row` 1 this gives {1, {clip, slide, video}}. The row is not
// range-checked here; callers pass the mode's index as it stands.
PresentationPosition positionAt(int64_t row, const std::vector<PlaylistItemKind>& rows) {
    return {static_cast<int>(row), playlistPresentationKinds(rows)};
}

// The position marker goes to `position` unless it stands there already.
void movePositionMarker(const PresentationPosition& position, const QUuid& owner) {
    ExternalDisplayController& display = ExternalDisplayController::shared();
    // The comparison matters because renderAudienceOverlay comes through here each time it draws
    // in presentation mode, mostly with the position unchanged.
    if (display.position() != position) display.updatePosition(position, owner);
}

// Drops the completion callback as well as pausing, so a slide that has been left cannot advance
// the playlist later. With `elapsed` back at 0 no old progress carries over.
void stopPlaylistSlideTimer(SlidePresentationTimer& timer) {
    timer.pause();
    timer.onComplete = nullptr;
    timer.elapsed = 0;
}

} // namespace

// Keeps references to the context, navigation, manager, session and stage, so these must outlive
// this object. `view` is its QObject parent and deletes it. If the mode is already on, a rebuilt
// screen picks the running presentation up again.
PlaylistPresentation::PlaylistPresentation(ProjectContext& context, NavigationState& navigation,
                                           PlaylistManager& manager, PlaylistSession& session, Stage& importedVideo,
                                           QWidget* view, Screen screen)
    : QObject(view), context_(context), navigation_(navigation), manager_(manager), session_(session),
      importedVideo_(importedVideo), view_(view), screen_(std::move(screen)) {
    // Once the screen that holds it stands.
    if (manager_.presentationMode->isEnabled) QMetaObject::invokeMethod(this, [this] { carryOnPresenting(); }, Qt::QueuedConnection);
}

// Takes over a presentation that was running before this object was built. The mode is tested
// again because the call was queued and the mode may have ended meanwhile. If the display no
// longer presents for this owner, the mode is closed through presentationEnded.
void PlaylistPresentation::carryOnPresenting() {
    if (!manager_.presentationMode->isEnabled) return;
    if (!isProjecting()) return presentationEnded();
    // The session's callbacks reach a PlaylistPresentation through a QPointer, so those of a
    // deleted one do nothing. Renewing the session binds the display's controls to this object.
    ExternalDisplayController::shared().renewSession(presentationSession());
    followWithAudienceOverlay();
    // A video item's player went with the screen built before: it is loaded again for the audience.
    if (const auto item = manager_.currentItem(); item && item->isCustom())
        loadItem(manager_.presentationMode->currentClipIndex, true, std::nullopt);
    screen_.refresh();
}

PresentationPosition PlaylistPresentation::positionOf(int64_t row) const {
    return positionAt(row, manager_.orderedItems());
}

// True only while the display presents for this session's owner. That includes a lone video
// projected by toggleCustomVideoProjection, so it does not by itself mean that presentation mode
// is on.
bool PlaylistPresentation::isProjecting() const { return ExternalDisplayController::shared().isPresenting(session_.owner); }

// Stopping the display reaches presentationEnded through the session's onSessionEnded callback,
// which is why that branch does not clear the mode itself.
void PlaylistPresentation::togglePresentation() {
    if (manager_.presentationMode->isEnabled) {
        if (isProjecting())
            ExternalDisplayController::shared().stopPresenting();
        else
            presentationEnded(); // nothing projected for this window: leave the mode all the same
        return;
    }
    beginPresentation();
}

// Clears what the screen was doing, enters the mode, loads the current item and then projects it.
// The mode comes on before the projection exists, so each failure after that point has to go
// through presentationEnded or the mode would stay on with nothing shown.
void PlaylistPresentation::beginPresentation() {
    const auto rows = manager_.orderedItems();
    // Nothing to show: presentation mode would come on with nothing that turns it off again.
    if (rows.empty()) return;
    if (screen_.endDrawingEdits) screen_.endDrawingEdits();
    importedVideo_.unload();
    screen_.detachCustomPicture();
    // A drawing holding the clip would keep the first item frozen.
    if (auto* hold = view_->findChild<AnnotationHoldRuntime*>()) hold->reset();
    manager_.enterPresentationMode();
    // Read after entering the mode, and checked against the rows before it is used as an index.
    const int64_t current = manager_.presentationMode->currentClipIndex;
    if (current < 0 || current >= static_cast<int64_t>(rows.size())) {
        presentationEnded();
        return;
    }
    const PlaylistItemKind& item = rows[static_cast<size_t>(current)];
    // A clip whose playhead is already inside its range is left where it is, so presenting does
    // not jump back to its start. A custom item is loaded in any case, because the stage was
    // unloaded above.
    if (item.isCustom() || !isClipAlreadyLoaded(*item.clipRow())) loadItem(current, true, PresentationStep::forward);

    ProjectedContent first;
    if (item.isClip()) {
        auto& players = context_.playerManager();
        // A negative active index falls back to player 0.
        auto* angle = qobject_cast<MpvAnglePlayer*>(players.player(std::max(0, players.activePlayerIndex())));
        if (!angle) {
            // A clip whose footage has no player yet: nothing could be projected, so the mode ends.
            presentationEnded();
            return;
        }
        first = ProjectedContent::player(&angle->media());
    } else {
        // For a video that is still loading this may be a card; customVideoShown sends the player
        // once the video has arrived.
        first = audienceContent(*item.customItem());
    }
    startProjection(first);
    // startPresenting's outcome is read back from the display: if it does not present for this
    // owner, the mode is undone.
    if (!isProjecting()) {
        presentationEnded();
        return;
    }
    followWithAudienceOverlay();
    screen_.refresh();
}

// Makes the projector watch the session and the manager and draw through renderAudienceOverlay.
// The renderer holds a QPointer because it is stored in the session's projector, which is not
// owned by this object.
void PlaylistPresentation::followWithAudienceOverlay() {
    session_.projector->observe({&session_, &manager_});
    QPointer<PlaylistPresentation> self(this);
    session_.projector->setRenderer([self] {
        if (self) self->renderAudienceOverlay();
    });
}

void PlaylistPresentation::startProjection(const ProjectedContent& first) {
    ExternalDisplayController::shared().startPresenting(first, presentationSession(), &navigation_,
                                                        &context_.playerManager());
}

// Describes the presentation to the display: owner, position, controls, laser and slide timer. The
// callbacks test a QPointer first, so one that arrives after this object is gone does nothing, and
// the two queries then answer false.
PresentationSession PlaylistPresentation::presentationSession() {
    PresentationSession presentation;
    presentation.owner = session_.owner;
    presentation.position = positionAt(manager_.presentationMode->currentClipIndex, manager_.orderedItems());
    QPointer<PlaylistPresentation> self(this);
    presentation.onJumpTo = [self](int index) {
        if (self) self->jumpToPresentedItem(index);
    };
    presentation.onNext = [self] {
        if (self) self->presentNextItem();
    };
    presentation.onPrevious = [self] {
        if (self) self->presentPreviousItem();
    };
    presentation.onTogglePlayPause = [self] {
        if (self) self->togglePresentedPlayback();
    };
    presentation.isPlaying = [self] { return self && self->isPresentedItemPlaying(); };
    // While a video is loading there is no finished stage to seek in, so seeking is reported as
    // unavailable.
    presentation.isSeekable = [self] { return self && !self->importedVideo_.loadingKey(); };
    presentation.seekBy = [self](double seconds) {
        if (self) self->screen_.skip(seconds);
    };
    presentation.stepByTime = [self](double seconds) {
        if (self) self->screen_.stepFramesBySeconds(seconds);
    };
    presentation.laserState = &session_.laserState;
    presentation.slideTimer = &session_.slideTimer;
    // Bounds are set for a clip only; with a custom item as the current one the field keeps its
    // default. A video's bounds follow from updateAudienceClipBounds once it is shown.
    if (const auto bounds = presentedClipBounds()) presentation.clipBounds = *bounds;
    presentation.onSessionEnded = [self] {
        if (self) self->presentationEnded();
    };
    return presentation;
}

// Returns the screen to normal after a presentation or a failed start. The mode must go off before
// the reload below, since reloadSelectedCustomVideo refuses to run while it is on, and the unload
// comes first so the reload starts from an empty stage.
void PlaylistPresentation::presentationEnded() {
    manager_.presentationMode.modify([](auto& mode) {
        mode.isEnabled = false;
        mode.isPlaying = false;
    });
    importedVideo_.unload();
    screen_.detachCustomPicture();
    stopPlaylistSlideTimer(session_.slideTimer);
    // A screen that is not showing gets no video loaded; the selected one comes back paused
    // otherwise.
    if (session_.isScreenShowing) reloadSelectedCustomVideo(false);
    session_.projector->stop();
    screen_.refresh();
}

// Puts the selected video back on the stage outside presentation mode. It does nothing while the
// stage is busy, or when the selection is empty, is not a video or has no media path.
void PlaylistPresentation::reloadSelectedCustomVideo(bool autoplay) {
    if (importedVideo_.isBusy() || manager_.presentationMode->isEnabled) return;
    const auto& selected = manager_.selectedCustomItem.get();
    if (!selected || selected->itemType != PlaylistItemType::video || !selected->mediaPath || selected->mediaPath->empty())
        return;
    screen_.loadCustomVideo(PlaylistCustomItem(*selected), autoplay);
}

// Projects the selected video on its own, without presentation mode, or stops what this owner is
// projecting. It needs a player, a selection and a shown video. The session gets no next, previous
// or jump callbacks because there is no playlist run to move through.
void PlaylistPresentation::toggleCustomVideoProjection() {
    MediaPlayer* player = importedVideo_.currentPlayer();
    const auto& item = manager_.selectedCustomItem.get();
    if (!player || !item || !importedVideo_.shown()) return;
    ExternalDisplayController& display = ExternalDisplayController::shared();
    if (display.isPresenting(session_.owner)) {
        display.stopPresenting();
        return;
    }
    QPointer<PlaylistPresentation> self(this);
    QPointer<MediaPlayer> projected(player);
    // A callback that arrives after another row was chosen does nothing.
    const auto current = [self, projected, id = item->id] {
        // The id was captured when the projection began. Both the selection and the stage's player
        // must still match, so the audience controls cannot act on a different video.
        const auto& selected = self ? self->manager_.selectedCustomItem.get() : std::nullopt;
        return self && projected && selected && selected->id == id && self->importedVideo_.currentPlayer() == projected;
    };
    PresentationSession projection;
    projection.owner = session_.owner;
    projection.onTogglePlayPause = [self, current] {
        if (current() && self->screen_.toggleCustomVideoPlayback) self->screen_.toggleCustomVideoPlayback();
    };
    projection.isSeekable = current;
    projection.seekBy = [self, current](double seconds) {
        if (current()) self->screen_.skip(seconds);
    };
    projection.stepByTime = [self, current](double seconds) {
        if (current()) self->screen_.stepFramesBySeconds(seconds);
    };
    // An untrimmed video gets no bounds. A trimmed one takes them from the stage's window, and
    // only if its end is finite: a start trim alone can leave the end open.
    if (item->trimStartMs || item->trimEndMs) {
        const auto& window = importedVideo_.shown()->window;
        if (std::isfinite(window.end)) projection.clipBounds = std::pair{window.start, window.end};
    }
    // A visible screen keeps its video after the projection ends; a hidden one has no more use for
    // it, so it is unloaded.
    projection.onSessionEnded = [self] {
        if (self && !self->session_.isScreenShowing) self->importedVideo_.unload();
    };
    display.startPresenting(ProjectedContent::player(player), projection, &navigation_, &context_.playerManager());
}

// Ends a lone video projection only. A running presentation uses the same owner, so without the
// mode test this would stop it too.
void PlaylistPresentation::endCustomVideoProjection() {
    if (!manager_.presentationMode->isEnabled && isProjecting()) ExternalDisplayController::shared().stopPresenting();
}

// True if this clip was the last one loaded, its game's footage has a player and the playhead lies
// within the clip. The end is exclusive: for a clip from 10000 to 15000 ms, a playhead at 12.5 s
// counts and one at 15.0 s does not.
bool PlaylistPresentation::isClipAlreadyLoaded(const PlaylistClipWithMetadata& clip) const {
    auto& players = context_.playerManager();
    if (session_.lastLoadedClipId.get() != clip.clip.id) return false;
    if (!players.player(std::max(0, players.activePlayerIndex()))) return false;
    if (players.loadedGameId() != clip.clip.gameId) return false;
    const auto at = static_cast<int64_t>(players.currentTime() * 1000);
    return at >= clip.effectiveStartMs() && at < clip.effectiveEndMs();
}

// The common path for starting, jumping, stepping and replaying. It updates the marker and the
// mode's index, then hands a clip to the game players or a custom item to the stage and slide
// timer. A row out of range changes nothing. `step` tells loadClip the direction of travel and is
// empty for a jump or a replay.
void PlaylistPresentation::loadItem(int64_t row, bool autoplay, std::optional<PresentationStep> step) {
    const auto rows = manager_.orderedItems();
    if (row < 0 || row >= static_cast<int64_t>(rows.size())) return;
    // `item` refers into the local `rows`, so it stays valid while the calls below change the
    // manager.
    const PlaylistItemKind& item = rows[static_cast<size_t>(row)];
    if (isProjecting()) movePositionMarker(positionAt(row, rows), session_.owner);
    manager_.presentationMode.modify([&](auto& mode) { mode.currentClipIndex = row; });
    if (const auto* clip = item.clipRow()) {
        // The slide timer is stopped before the clip loads; otherwise a slide left halfway could
        // still complete and move the presentation on.
        stopPlaylistSlideTimer(session_.slideTimer);
        screen_.leaveCustomItem();
        const auto& clips = manager_.enrichedClips.get();
        // `row` counts custom items too, while loadClip wants an index into the enriched clips, so
        // the clip is looked up by id. With rows clip A, slide, clip B and enriched clips A, B,
        // clip B is row 2 but index 1.
        const auto found = std::ranges::find(clips, clip->clip.id, [](const auto& c) { return c.clip.id; });
        if (found == clips.end()) return;
        manager_.selectedClipIndex = row;
        screen_.loadClip(found - clips.begin(), autoplay, step);
        // isClipAlreadyLoaded compares against this id.
        session_.lastLoadedClipId = clip->clip.id;
        if (isProjecting())
            ExternalDisplayController::shared().updateClipBounds(static_cast<double>(clip->effectiveStartMs()) / 1000.0,
                                               static_cast<double>(clip->effectiveEndMs()) / 1000.0, session_.owner);
        screen_.refresh();
        return;
    }
    const PlaylistCustomItem custom = *item.customItem();
    screen_.tearDownPlaybackObservers();
    context_.playerManager().pause();
    // Forgets the clip, so coming back to it loads it again instead of taking it as still in
    // place.
    session_.lastLoadedClipId = std::nullopt;
    // Removes the previous clip's bounds from the display; they do not apply to a slide or a
    // video.
    if (isProjecting()) ExternalDisplayController::shared().updateClipBounds(std::nullopt, std::nullopt, session_.owner);
    const bool presenting = manager_.presentationMode->isEnabled;
    if (custom.itemType == PlaylistItemType::slide) {
        importedVideo_.unload();
        screen_.showRow(row, false);
        if (presenting) {
            QPointer<PlaylistPresentation> self(this);
            // Started even without autoplay and then paused, so the timer already has its duration
            // and callback and togglePresentedPlayback can simply resume it.
            session_.slideTimer.start(custom.durationSeconds, [self] {
                if (self) self->slideTimerCompleted();
            });
            if (!autoplay) session_.slideTimer.pause();
            manager_.presentationMode.modify([&](auto& mode) { mode.isPlaying = autoplay; });
        }
    } else {
        stopPlaylistSlideTimer(session_.slideTimer);
        if (presenting) manager_.presentationMode.modify([&](auto& mode) { mode.isPlaying = autoplay; });
        screen_.showRow(row, autoplay);
    }
    // While a video is loading the audience keeps the previous picture, and customVideoShown sends
    // the new one when it lands.
    if (!importedVideo_.loadingKey() && isProjecting()) ExternalDisplayController::shared().show(audienceContent(custom));
}

// Chooses the audience's picture for a custom item: a text card where PlaylistAudienceCard
// supplies one, else the stage's player for a video, else the image at the media path. The stage's
// busy state is passed in because it can decide whether a card is used.
ProjectedContent PlaylistPresentation::audienceContent(const PlaylistCustomItem& item) const {
    if (const auto card = PlaylistAudienceCard::of(item, importedVideo_.isBusy())) {
        RgbaImage picture = slideTextImage(card->title, card->text, Size{1920, 1080});
        // `picture` ends with this block, so the wrapped image is copied to give the still pixels
        // of its own.
        return ProjectedContent::still(wrappedImage(picture).copy());
    }
    if (item.itemType == PlaylistItemType::video) return ProjectedContent::player(importedVideo_.currentPlayer());
    return ProjectedContent::still(QImage(QString::fromStdString(*item.mediaPath)));
}

// Brings the position marker and the overlay on the audience display in line with the current
// item. The marker moves even while a video is loading; only the overlay waits.
void PlaylistPresentation::renderAudienceOverlay() {
    if (!isProjecting()) return;
    ExternalDisplayController& display = ExternalDisplayController::shared();
    const auto& mode = manager_.presentationMode.get();
    if (mode.isEnabled) movePositionMarker(positionAt(mode.currentClipIndex, manager_.orderedItems()), session_.owner);
    // A video still loading keeps the previous overlay until it lands and pushes its own.
    if (mode.isEnabled && importedVideo_.loadingKey()) return;
    AudienceOverlayHost* host = display.momentOverlayHostingView();
    if (!host) return;
    // Outside the mode a lone video is projected, which is not the playlist's current item, so an
    // empty item is passed on.
    const auto item = mode.isEnabled ? manager_.currentItem() : std::nullopt;
    switch (PlaylistAudienceOverlay::of(item, session_.overlayConfig.get())) {
    case PlaylistAudienceOverlay::Kind::none:
        host->setRoot(nullptr);
        break;
    case PlaylistAudienceOverlay::Kind::clip:
        host->setRoot(PlaylistAudienceOverlay::clipPainter(clipOverlay(*item->clipRow())));
        break;
    case PlaylistAudienceOverlay::Kind::notes:
        host->setRoot(PlaylistAudienceOverlay::notesPainter(*item->customItem()->notes));
        break;
    }
}

// Builds the overlay for a clip from its entry and the session's overlay settings. The player
// notes are looked up only if the resulting configuration lists that field, which has to be tested
// before `config` is moved into the overlay.
VideoOverlayView PlaylistPresentation::clipOverlay(const PlaylistClipWithMetadata& entry) const {
    auto [config, notes] = entryOverlay(entry, session_.overlayConfig.get());
    VideoOverlayView overlay;
    overlay.moment = PlaylistAudienceOverlay::overlayMoment(entry);
    if (config.fields.contains("playerNotes")) overlay.notes = playerNotes(entry);
    overlay.config = std::move(config);
    if (entry.override) overlay.customTitle = entry.override->customTitle;
    overlay.notesOverride = std::move(notes);
    overlay.playerScoped = false;
    return overlay;
}

// Collects the notes on the clip's moment and lets NoteBrowse filter them by the players listed
// for it. No moment gives no notes, and a moment without listed players passes an empty list. An
// override's player becomes the focus unless its id is empty.
std::vector<Note> PlaylistPresentation::playerNotes(const PlaylistClipWithMetadata& entry) const {
    if (!entry.moment) return {};
    const std::vector<Note> notes = context_.noteStore().getNotes(entry.moment->id, entry.moment->gameId);
    const auto players = context_.momentStore().getMomentPlayers(entry.moment->gameId);
    const auto listed = players.find(entry.moment->id);
    const std::vector<std::string> ids = listed == players.end() ? std::vector<std::string>{} : listed->second;
    std::optional<std::string> focus;
    if (entry.override && entry.override->playerId && !entry.override->playerId->empty()) focus = entry.override->playerId;
    return NoteBrowse::playerNotes(notes, ids, focus);
}

// Completes what loadItem put off while the video was loading: transport, bounds, picture and
// overlay. The overlay comes last because renderAudienceOverlay draws nothing in the mode while a
// load is pending.
void PlaylistPresentation::customVideoShown(const Stage::Shown& shown, const PlaylistCustomItem& item) {
    screen_.refreshTransport();
    updateAudienceClipBounds(shown);
    if (isProjecting()) ExternalDisplayController::shared().show(audienceContent(item));
    renderAudienceOverlay();
}

void PlaylistPresentation::updateAudienceClipBounds(const Stage::Shown& shown) {
    if (!isProjecting()) return;
    // A window with no finite end is sent without one: from 5 s to infinity becomes start 5 and no
    // end.
    const auto end = std::isfinite(shown.window.end) ? std::optional(shown.window.end) : std::nullopt;
    ExternalDisplayController::shared().updateClipBounds(shown.window.start, end, session_.owner);
}

// The current clip's start and end in seconds, so 12500 ms becomes 12.5; empty when there is no
// current item or it is not a clip.
std::optional<std::pair<double, double>> PlaylistPresentation::presentedClipBounds() const {
    const auto item = manager_.currentItem();
    if (!item || !item->isClip()) return std::nullopt;
    const auto* clip = item->clipRow();
    return std::pair{static_cast<double>(clip->effectiveStartMs()) / 1000.0,
                     static_cast<double>(clip->effectiveEndMs()) / 1000.0};
}

// The index is set before the selection is synchronised, because that step works from the current
// item. An index outside the list is ignored.
void PlaylistPresentation::jumpToPresentedItem(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(manager_.orderedItems().size())) return;
    manager_.presentationMode.modify([&](auto& mode) { mode.currentClipIndex = index; });
    manager_.syncSelectionToCurrentItem();
    loadItem(index, true, std::nullopt);
}

void PlaylistPresentation::presentNextItem() {
    // Stays on the last item: with five rows, index 4 returns here. The size is made signed before
    // 1 is subtracted, so an empty list gives -1 rather than a huge number.
    if (manager_.presentationMode->currentClipIndex >= static_cast<int64_t>(manager_.orderedItems().size()) - 1) return;
    manager_.nextItem();
    loadItem(manager_.presentationMode->currentClipIndex, true, PresentationStep::forward);
}

void PlaylistPresentation::presentPreviousItem() {
    if (manager_.presentationMode->currentClipIndex < 1) return;
    manager_.previousItem();
    loadItem(manager_.presentationMode->currentClipIndex, true, PresentationStep::backward);
}

// Answers for whichever engine carries the item: game players, slide timer or the stage's player.
// A video still loading reports whether it will play on arrival, and a clip stopped by a player
// switch counts as playing, so the control shows the intended state.
bool PlaylistPresentation::isPresentedItemPlaying() const {
    const auto item = manager_.currentItem();
    if (!item) return false;
    if (item->isClip()) return context_.playerManager().isPlaying() || context_.playerManager().stoppedBySwitch();
    if (item->customItem()->itemType == PlaylistItemType::slide) return session_.slideTimer.isRunning.get();
    if (importedVideo_.loadingKey()) return importedVideo_.playOnArrival();
    MediaPlayer* player = importedVideo_.currentPlayer();
    return player && !player->isPaused();
}

// Play and pause for the current item, with a replay if it stands at its end. The mode's
// `isPlaying` is written afterwards from the new state on the paths that do not load an item and
// leave.
void PlaylistPresentation::togglePresentedPlayback() {
    const auto item = manager_.currentItem();
    if (!item) return;
    const int64_t current = manager_.presentationMode->currentClipIndex;
    if (const auto* custom = item->customItem()) {
        if (custom->itemType == PlaylistItemType::slide) {
            SlidePresentationTimer& timer = session_.slideTimer;
            if (timer.isRunning.get())
                timer.pause();
            else if (timer.elapsed.get() >= timer.duration.get())
                loadItem(current, true, std::nullopt);
            else
                timer.resume();
            // Read from the timer after the action, so it is right for pausing, resuming and
            // restarting alike.
            manager_.presentationMode.modify([&](auto& mode) { mode.isPlaying = session_.slideTimer.isRunning.get(); });
            return;
        }
        if (MediaPlayer* player = importedVideo_.currentPlayer()) {
            // Taken before the player is touched; the mode is then set to its opposite.
            const bool playing = !player->isPaused();
            if (playing) {
                player->pause();
            } else if (const auto& shown = importedVideo_.shown();
                       shown && player->currentTime() >= shown->window.end - 0.2) {
                // Within 0.2 s of the window's end, play starts over. For a window from 3 to 20 s,
                // pressing play at 19.85 s seeks back to 3 s, since resuming there would end
                // almost at once.
                player->seek(shown->window.start);
                player->play();
            } else {
                player->play();
            }
            manager_.presentationMode.modify([&](auto& mode) { mode.isPlaying = !playing; });
            return;
        }
        if (importedVideo_.loadingKey()) {
            // With no player yet, the press changes what the video does when it arrives.
            importedVideo_.togglePlayOnArrival();
            manager_.presentationMode.modify([&](auto& mode) { mode.isPlaying = importedVideo_.playOnArrival(); });
            return;
        }
        // A video with neither a player nor a pending load has nothing to play, so the press moves
        // on to the next item.
        manager_.nextItem();
        loadItem(manager_.presentationMode->currentClipIndex, true, PresentationStep::forward);
        return;
    }
    auto& players = context_.playerManager();
    if (players.isPlaying() || players.stoppedBySwitch()) {
        players.pause();
    } else {
        const auto* clip = item->clipRow();
        const auto at = static_cast<int64_t>(players.currentTime() * 1000);
        // The clip may be marked past the end of its footage, so the shorter of the two counts.
        // With an end of 20000 ms and footage of 18.4 s, `end` becomes 18400; play resumes below
        // 18200 and reloads the clip from there on. A duration that is unknown or does not reach
        // the clip's start is ignored.
        int64_t end = clip->effectiveEndMs();
        if (const double d = players.duration(); std::isfinite(d) && d > 0 && d * 1000 > clip->effectiveStartMs())
            end = std::min<int64_t>(end, std::llround(d * 1000));
        if (at < end - 200)
            players.play();
        else
            loadItem(current, true, std::nullopt);
    }
    manager_.presentationMode.modify([&](auto& mode) { mode.isPlaying = context_.playerManager().isPlaying(); });
}

// A slide has had its full time on screen, so it moves on without the rest that follows a video.
// The mode test drops a completion that arrives after the presentation ended.
void PlaylistPresentation::slideTimerCompleted() {
    if (!manager_.presentationMode->isEnabled) return;
    manager_.presentationMode.modify([](auto& mode) { mode.isPlaying = false; });
    advancePresentation(0, manager_.presentationMode->currentClipIndex);
}

void PlaylistPresentation::customVideoEnded(const std::string& itemId) {
    manager_.presentationMode.modify([](auto& mode) { mode.isPlaying = false; });
    const auto rows = manager_.orderedItems();
    // Row ids of custom items carry the prefix "custom-", so item "7" is looked up as "custom-7".
    // If the item has been removed meanwhile, nothing advances.
    const auto it = std::ranges::find(rows, "custom-" + itemId, &PlaylistItemKind::id);
    if (it == rows.end()) return;
    advancePresentation(PlaylistClipTiming::kAdvanceDelaySeconds, it - rows.begin());
}

// Schedules the step from `fromRow` to the next item. The conditions are tested when the callback
// runs, not now, because the presenter may jump, replay or stop during the delay.
void PlaylistPresentation::advancePresentation(double delay, int64_t fromRow) {
    QPointer<PlaylistPresentation> self(this);
    // A newer end replaces this one's rest: a clip replayed during the rest and ended again
    // rests afresh from its new end.
    const uint64_t rest = ++presentationRest_;
    const auto advance = [self, fromRow, delay, rest] {
        // Each request takes a new number: if number 4 is waiting when number 5 is made, number 4
        // finds a mismatch and does nothing.
        if (!self || rest != self->presentationRest_) return;
        // Something the presenter started during the pause keeps the item on show.
        if (delay > 0 && self->isPresentedItemPlaying()) return;
        const auto& mode = self->manager_.presentationMode.get();
        const auto count = static_cast<int64_t>(self->manager_.orderedItems().size());
        // The presentation must still be on the row that ended. At the last row it stays there
        // rather than wrapping round.
        if (!mode.isEnabled || mode.currentClipIndex != fromRow || fromRow >= count - 1) return;
        self->manager_.nextItem();
        self->loadItem(self->manager_.presentationMode->currentClipIndex, true, PresentationStep::forward);
    };
    // Even without a delay the step is queued, so loadItem, which can restart the slide timer and
    // replace its callback, runs after that timer's own callback has returned.
    if (delay <= 0)
        QMetaObject::invokeMethod(this, advance, Qt::QueuedConnection);
    else
        QTimer::singleShot(static_cast<int>(std::lround(delay * 1000)), this, advance);
}

} // namespace vantorel
