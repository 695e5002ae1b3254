/*
 * Drives the playbook screen: keeps the selected clip or slide, loads it on the stage, moves the
 * playhead, and mirrors it to the audience display while presenting. selectItem is the central
 * path: it sets one of two item keys, loads or empties the stage, arms the slide timer and updates
 * the audience. Footage reports back later through the hooks set in showOnStage, which lead to
 * stageShown, stageTick and stageEnded. Selections are kept as keys and resolved to rows when
 * used, so managerChanged can drop those whose rows are gone.
 */
#include "screens/playbook/PlaybookContent.h"

#include <chrono>
#include <cmath>

#include <QPainter>
#include <QScopedValueRollback>

#include "engines/annotation/AnnotationManager.h"
#include "log/DiagnosticLog.h"
#include "keys/RoutedKey.h"
#include "keys/WindowKeyRouter.h"
#include "screens/playbook/PlaybookWindowVoiceNotes.h"
#include "state/ScreenCompanions.h"
#include "screens/playbook/PlaybookProjectedOverlay.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "state/AnnotationHoldRuntime.h"
#include "state/KeyBundles.h"
#include "state/LaserPointerState.h"
#include "ui/GlobalToast.h"
#include "ui/SlideTextImage.h"

namespace vantorel {

namespace {

using ItemKind = PlaybookItemID::Kind;
constexpr double kScrubSeekInterval = 0.033;

// A steady clock, so a change of the system's time can't stall or flood the seeks that scrub
// spaces out.
double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// An unset trim stays unset instead of becoming an offset. With an origin of 60000, a trim at
// 62000 becomes 2000.
std::optional<int64_t> relative(const std::optional<int64_t>& ms, int64_t origin) {
    return ms ? std::optional<int64_t>(*ms - origin) : std::nullopt;
}

} // namespace

PlaybookContent::PlaybookContent(PlaybookManager& manager, WindowKeyRouter* keyRouter, QObject* parent)
    : QObject(parent), manager_(manager), keyRouter_(keyRouter), holdRuntime_(new AnnotationHoldRuntime(this)),
      laserState_(new LaserPointerState(this)) {
    const SettingsManager& settings = SettingsManager::shared();
    // With audio switched off in the settings the stage starts at volume 0, and setVolume can
    // still raise it.
    volume_ = settings.audioEnabled() ? static_cast<float>(settings.audioVolume()) : 0.0f;
    // The playlist id and rows are recorded before connecting, so the first change from the
    // manager is compared with what it held at construction.
    shownPlaylistId_ = manager_.selectedPlaylistId();
    shownRows_ = manager_.rowIdentities();
    connect(&manager_, &SessionObject::changed, this, &PlaybookContent::managerChanged);
    connect(&stage_, &video::FootageStageBase::changed, this, &PlaybookContent::publish);
    connect(&slideTimer_, &SessionObject::changed, this, &PlaybookContent::publish);
    connect(holdRuntime_, &SessionObject::changed, this, [this] {
        if (isPresenting()) repaintAudienceDrawings();
    });
    // endAdvance_ is null until makePresentationSession builds one, so footage ending before any
    // presentation moves nothing on.
    stage_.onEnds([this](const PlaybookItemKey& key) {
        if (endAdvance_) endAdvance_->itemEnded(key);
    });
}

PlaybookContent::~PlaybookContent() {
    // Presenting stops first, because the session points at slideTimer_ and its end callback uses
    // endAdvance_. Then the timer's callback is cleared and the stage unloaded while the members
    // they use still exist.
    if (isPresenting()) ExternalDisplayController::shared().stopPresenting();
    endAdvance_.reset();
    slideTimer_.onComplete = nullptr;
    stage_.unload();
}

// ---- Derived ----

std::optional<int64_t> PlaybookContent::selectedClipRow() const {
    // A key whose row is gone gives nullopt here while selectedClipKey_ is still set; rowsChanged
    // uses that difference to detect a removed clip.
    if (!selectedClipKey_ || selectedClipKey_->kind != ItemKind::clip) return std::nullopt;
    return selectedClipKey_->rowIndex(manager_.selectedPlaylistId(), manager_.rowIdentities());
}

std::optional<int64_t> PlaybookContent::selectedCustomRow() const {
    if (!selectedCustomItemKey_ || selectedCustomItemKey_->kind != ItemKind::custom) return std::nullopt;
    return selectedCustomItemKey_->rowIndex(manager_.selectedPlaylistId(), manager_.rowIdentities());
}

std::optional<PlaylistFileManifest::CustomItemInfo> PlaybookContent::selectedCustomItem() const {
    const auto row = selectedCustomRow();
    const auto& items = manager_.currentCustomItems.get();
    if (!row || *row < 0 || *row >= static_cast<int64_t>(items.size())) return std::nullopt;
    return items[static_cast<size_t>(*row)];
}

std::optional<PlaylistFileManifest::CustomItemInfo> PlaybookContent::selectedVideoItem() const {
    auto item = selectedCustomItem();
    if (!item || !isPlayableVideo(*item)) return std::nullopt;
    return item;
}

bool PlaybookContent::isPlayableVideo(const PlaylistFileManifest::CustomItemInfo& item) const {
    // The type alone is not enough: a video item without a media URL is handled like a slide, with
    // an empty stage and, while presenting, a countdown.
    return item.itemType == "video" && manager_.mediaURL(item).has_value();
}

std::optional<int> PlaybookContent::currentMergedPosition() const {
    // A custom item wins over a clip when both keys resolve. With merged order clip 0, custom 0,
    // clip 1, a selected clip 1 gives position 2.
    const auto customRow = selectedCustomRow();
    const auto clipRow = customRow ? std::nullopt : selectedClipRow();
    if (!customRow && !clipRow) return std::nullopt;
    // The row order alone: copying every item's record would cost a long playlist each redraw.
    const PlaybookItemID wanted = customRow ? PlaybookItemID{ItemKind::custom, *customRow} : PlaybookItemID{ItemKind::clip, *clipRow};
    const auto order = mergedOrder();
    const auto at = std::ranges::find(order, wanted);
    if (at == order.end()) return std::nullopt;
    return static_cast<int>(at - order.begin());
}

std::optional<std::string> PlaybookContent::selectedItemID() const {
    const auto position = currentMergedPosition();
    if (!position) return std::nullopt;
    // The position was found in mergedOrder(), so this index relies on mergedItems() having the
    // same order and length.
    return manager_.mergedItems()[static_cast<size_t>(*position)].id();
}

PlaybookStageMode PlaybookContent::stageMode() const {
    // The take's cover lies over the picture, whatever is selected.
    if (voiceNotes && voiceNotes->hasTake()) return PlaybookStageMode::player;
    const bool hasPlaylist = manager_.selectedPlaylistId().has_value();
    const auto& clips = manager_.currentClips.get();
    const auto& custom = manager_.currentCustomItems.get();
    // A clip's missing file is tested before the player branch, which would otherwise claim the
    // same row. The error_code overload keeps a failed file check from throwing, and such a file
    // counts as missing.
    if (const auto row = selectedClipRow(); hasPlaylist && row && *row >= 0 && *row < std::ssize(clips)) {
        const auto url = manager_.items().clipMediaURL(clips[static_cast<size_t>(*row)]);
        std::error_code ignored;
        if (!url || !std::filesystem::exists(*url, ignored)) return PlaybookStageMode::clipVideoMissing;
    }
    if (hasPlaylist && ((selectedClipRow() && !clips.empty()) || selectedVideoItem())) return PlaybookStageMode::player;
    if (selectedCustomItem()) return PlaybookStageMode::slide;
    // Nothing selected can be shown from here on, so the answer depends on what the playlist
    // holds: clips first, then slides. An empty playlist is reported as preparing only while the
    // manager has file work for it.
    if (hasPlaylist && !clips.empty()) return PlaybookStageMode::clipsReady;
    if (hasPlaylist && !custom.empty()) return PlaybookStageMode::slidesOnly;
    if (manager_.playlists->empty()) return PlaybookStageMode::noPlaylists;
    if (hasPlaylist && manager_.fileWork().contains(*manager_.selectedPlaylistId()))
        return PlaybookStageMode::preparing;
    return PlaybookStageMode::noSelection;
}

// The out marker wins over the player's duration, and duration_ is the fallback until the player
// knows its length. In at 2000 ms and out at 5000 ms gives 2.0 to 5.0. The end is never below the
// start, which std::clamp in seekStage requires.
std::pair<double, double> PlaybookContent::stageBounds() const {
    const auto& shown = stage_.shown();
    double start = 0;
    double end = duration_;
    if (shown && shown->window.inMs) start = static_cast<double>(*shown->window.inMs) / 1000.0;
    if (shown && shown->window.outMs) end = static_cast<double>(*shown->window.outMs) / 1000.0;
    else if (MediaPlayer* player = stage_.currentPlayer(); player && player->duration() > 0) end = player->duration();
    return {start, std::max(start, end)};
}

bool PlaybookContent::isPresenting() const { return ExternalDisplayController::shared().isPresenting(presentationOwner_); }

// ---- Selection ----

void PlaybookContent::selectItem(int mergedIndex, bool autoplay) {
    const auto items = manager_.mergedItems();
    // An out-of-range index is ignored, which is what stops next and previous at the ends while
    // presenting.
    if (mergedIndex < 0 || mergedIndex >= static_cast<int>(items.size())) return;
    const QScopedValueRollback selecting(selecting_, true);
    // The old countdown is dropped before the selection changes; armSlideTimer below starts a new
    // one only for a slide being presented.
    resetSlideTimer();
    const auto& row = items[static_cast<size_t>(mergedIndex)].row;
    if (const auto* custom = std::get_if<PlaybookItemKind::Custom>(&row)) {
        selectedClipKey_.reset();
        selectedCustomItemKey_ = PlaybookItemKey::forRow(manager_.selectedPlaylistId(), manager_.rowIdentities(),
                                                         ItemKind::custom, static_cast<int64_t>(custom->index));
        if (isAnnotating_) endAnnotating();
        manager_.annotationManager().chooseTool(AnnotationToolType::select, false);
        if (isPlayableVideo(custom->item)) loadVideoItem(custom->item, autoplay);
        else emptyStage();
    } else {
        const auto& clip = std::get<PlaybookItemKind::Clip>(row);
        selectedCustomItemKey_.reset();
        selectedClipKey_ = PlaybookItemKey::forRow(manager_.selectedPlaylistId(), manager_.rowIdentities(), ItemKind::clip,
                                                   static_cast<int64_t>(clip.index));
        loadClip(clip.clip, autoplay);
    }
    armSlideTimer(autoplay);
    if (isPresenting()) {
        ExternalDisplayController::shared().updatePosition(presentationPosition(currentMergedPosition(), items),
                                                           presentationOwner_);
        // Footage still loading is projected once it lands.
        if (isPresenting() && !stage_.loadingKey()) projectCurrentItem();
    }
    // Cleared by hand because the rollback acts at the closing brace, after publish(), and
    // publish() has to run with the selection finished.
    selecting_ = false;
    publish();
}

void PlaybookContent::loadClip(const PlaylistFileManifest::ClipInfo& clip, bool autoplay) {
    const auto url = manager_.items().clipMediaURL(clip);
    // A clip whose file is gone shows nothing rather than an unreadable-footage report.
    if (!url || !std::filesystem::exists(*url) || !selectedClipKey_) {
        emptyStage();
        return;
    }
    selectedCustomItemKey_.reset();
    if (isAnnotating_) endAnnotating();
    manager_.annotationManager().chooseTool(AnnotationToolType::select, false);
    // The clip's file starts at the clip's start, so its trims are made relative to it.
    PlaybackCut cut;
    // For a clip from 60000 to 70000 trimmed at 62000, the trim start is 2000, an unset trim end
    // stays unset, and the length given is 10.0 seconds.
    cut.trim = PlaybackCut::Trim{relative(clip.trimStartMs, clip.startTimeMs), relative(clip.trimEndMs, clip.startTimeMs),
                                 static_cast<double>(clip.endTimeMs - clip.startTimeMs) / 1000.0};
    showOnStage({*selectedClipKey_, *url, cut}, autoplay);
}

void PlaybookContent::loadVideoItem(const PlaylistFileManifest::CustomItemInfo& item, bool autoplay) {
    const auto url = manager_.mediaURL(item);
    if (!url || !selectedCustomItemKey_) return;
    PlaybackCut cut;
    // An item's trims are handed over as they are, while loadClip subtracts the clip's start.
    cut.trim = PlaybackCut::Trim{item.trimStartMs, item.trimEndMs, item.durationSeconds};
    showOnStage({*selectedCustomItemKey_, *url, cut}, autoplay);
}

void PlaybookContent::showOnStage(Stage::Request request, bool playOnArrival) {
    holdRuntime_->reset();
    isAtEnd_ = false;
    Stage::Hooks hooks;
    // The hooks run later, when this object may be gone: the QPointer is null by then, and each
    // hook checks it.
    QPointer<PlaybookContent> self(this);
    hooks.prepare = [self](MediaPlayer* player) {
        if (self && self->attachPicture) self->attachPicture(player);
    };
    hooks.dress = [self](MediaPlayer* player) {
        if (self && player) self->applySound(*player);
    };
    hooks.tick = [self](double seconds) {
        if (self) self->stageTick(seconds);
    };
    hooks.end = [self] {
        if (self) self->stageEnded();
    };
    hooks.shown = [self](const Stage::Shown& shown) {
        if (self) self->stageShown(shown);
    };
    hooks.level = [self] { return self ? self->volume_ : 1.0f; };
    hooks.voice = [self](const PlaybookItemKey& key) -> std::optional<StageVoiceArm> {
        if (!self || key.kind != ItemKind::clip) return std::nullopt;
        // The row is resolved when the hook runs, not when the load starts, because rows may move
        // in between.
        const auto row = key.rowIndex(self->manager_.selectedPlaylistId(), self->manager_.rowIdentities());
        const auto& clips = self->manager_.currentClips.get();
        if (!row || *row >= static_cast<int64_t>(clips.size())) return std::nullopt;
        return PlaybookVoiceNotes::voiceArm(self->manager_, clips[static_cast<size_t>(*row)]);
    };
    stage_.show(std::move(request), playOnArrival, std::move(hooks));
}

// Puts the playhead and duration back to zero too, so no time of the previous footage remains
// beside an empty stage.
void PlaybookContent::emptyStage() {
    holdRuntime_->reset();
    stage_.unload();
    if (attachPicture) attachPicture(nullptr);
    isAtEnd_ = false;
    currentTime_ = 0;
    duration_ = 0;
}

void PlaybookContent::playFirstClip() {
    const auto items = manager_.mergedItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (const auto* clip = std::get_if<PlaybookItemKind::Clip>(&items[i].row); clip && clip->index == 0) {
            selectItem(static_cast<int>(i), true);
            return;
        }
}

void PlaybookContent::stepToNextItem() {
    const int count = static_cast<int>(manager_.mergedItems().size());
    if (count == 0) return;
    const auto position = currentMergedPosition();
    // Presenting stops at the last item: the index past the end is refused by selectItem.
    // Otherwise it wraps, so with 5 items position 4 goes to 0, and no selection, taken as -1,
    // also goes to 0.
    if (isPresenting() && position) {
        selectItem(*position + 1, true);
        return;
    }
    selectItem((position.value_or(-1) + 1) % count, true);
}

void PlaybookContent::stepToPreviousItem() {
    const int count = static_cast<int>(manager_.mergedItems().size());
    if (count == 0) return;
    const auto position = currentMergedPosition();
    if (isPresenting() && position) {
        selectItem(*position - 1, true);
        return;
    }
    // Adding count keeps the remainder from going negative: with 5 items, position 0 gives (0 - 1
    // + 5) % 5 = 4. No selection, taken as 1, gives 0.
    selectItem((position.value_or(1) - 1 + count) % count, true);
}

// ---- Slide timer ----

void PlaybookContent::resetSlideTimer() {
    slideTimer_.pause();
    slideTimer_.onComplete = nullptr;
    slideTimer_.elapsed = 0;
}

void PlaybookContent::armSlideTimer(bool autoplay) {
    resetSlideTimer();
    const auto row = selectedCustomRow();
    const auto item = selectedCustomItem();
    // A countdown exists only for a slide in a presentation; a playable video ends by itself
    // through the stage. The selection must already be set, since the row and item are read from
    // it.
    if (!row || !item || !isPresenting() || isPlayableVideo(*item)) return;
    QPointer<PlaybookContent> self(this);
    slideTimer_.start(item->durationSeconds, [self, row = *row, id = item->id] {
        if (self) self->slideTimerDidComplete(row, id);
    });
    // Started first so the timer gets its duration and callback, then paused to wait for
    // togglePlayback.
    if (!autoplay) slideTimer_.pause();
}

void PlaybookContent::slideTimerDidComplete(int64_t customIndex, std::optional<std::string> itemId) {
    // A slide that was replaced or moved meanwhile does not move the presentation on.
    const auto item = selectedCustomItem();
    // With an id the selected item is compared by id, whatever row it has now; without one the row
    // number has to match.
    const bool current = itemId ? item && item->id == itemId : selectedCustomRow() == customIndex;
    if (!current || !isPresenting()) return;
    if (const auto position = currentMergedPosition()) selectItem(*position + 1, true);
}

// ---- Transport ----

namespace {

// A key or button that cannot play the selected clip says why, rather than doing nothing.
void tellVideoMissing() {
    postGlobalToast(ToastText::key("This clip's video isn't in the playlist"), DiagnosticSeverity::warning);
}

} // namespace

void PlaybookContent::togglePlayback() {
    if (stageMode() == PlaybookStageMode::clipVideoMissing) return tellVideoMissing();
    if (const auto item = selectedCustomItem(); item && !isPlayableVideo(*item)) {
        // For a slide, play and pause act on the countdown. One that ran out or has not begun is
        // armed again in full, and one stopped partway resumes.
        if (!isPresenting()) return;
        if (slideTimer_.isRunning.get()) slideTimer_.pause();
        else if (slideTimer_.elapsed.get() >= slideTimer_.duration.get() || slideTimer_.elapsed.get() == 0)
            armSlideTimer(true);
        else slideTimer_.resume();
        return;
    }
    if (stage_.loadingKey()) {
        const bool willPlay = stage_.playOnArrival() && !stage_.arrival;
        stage_.arrival = [willPlay](MediaPlayer* player) {
            if (!player) return;
            if (willPlay) player->pause();
            else player->play();
        };
        return;
    }
    MediaPlayer* player = stage_.currentPlayer();
    if (!player) {
        const auto& clips = manager_.currentClips.get();
        if (clips.empty()) return;
        // No player yet: load the selected clip, or the first when none is selected, capped to the
        // last one in the list.
        const int64_t row = std::min<int64_t>(selectedClipRow().value_or(0), static_cast<int64_t>(clips.size()) - 1);
        const auto items = manager_.mergedItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (const auto* clip = std::get_if<PlaybookItemKind::Clip>(&items[i].row);
                clip && static_cast<int64_t>(clip->index) == row) {
                selectItem(static_cast<int>(i), true);
                return;
            }
        return;
    }
    // Footage on hold counts as playing even if the player says paused, so the press stops it
    // rather than starting it. The voice-over is stopped first, so it doesn't run on over a still
    // picture.
    if (!player->isPaused() || stage_.isHeld()) {
        if (auto* voice = stage_.voiceOver()) voice->stop();
        player->pause();
        return;
    }
    const auto [start, end] = stageBounds();
    const auto& window = stage_.shown()->window;
    // Play at the end starts over from the in point. isAtEnd_ covers an end already noticed; the
    // second test covers a playhead within kNearEndSeconds of the out marker, or past it, that was
    // not flagged.
    if (isAtEnd_) {
        player->seek(start);
        isAtEnd_ = false;
    } else if (window.outMs && currentTime_ >= static_cast<double>(*window.outMs) / 1000.0 - kNearEndSeconds) {
        player->seek(start);
    }
    player->play();
    publish();
}

void PlaybookContent::seekStage(double bySeconds) {
    MediaPlayer* player = stage_.currentPlayer();
    if (!player) {
        if (stageMode() == PlaybookStageMode::clipVideoMissing) tellVideoMissing();
        return;
    }
    const auto [start, end] = stageBounds();
    double target = player->currentTime() + bySeconds;
    // A position that isn't finite falls back to the start, because clamping NaN would give NaN.
    target = std::isfinite(target) ? std::clamp(target, start, end) : start;
    // Inside the range a keyframe seek will do; at either edge the seek is exact, so it doesn't
    // land outside. Within 2.0 to 5.0, going +3 from 4.0 is clamped to 5.0 and sought exactly.
    player->seek(target, start < target && target < end ? MediaPlayer::SeekMode::keyframe : MediaPlayer::SeekMode::exact);
    currentTime_ = target;
    if (target < end) isAtEnd_ = false;
    publish();
}

void PlaybookContent::beginScrub() {
    MediaPlayer* player = stage_.currentPlayer();
    // Without the drag check a second call would find the player already paused and lose
    // wasPlayingBeforeScrub_.
    if (!player || isDraggingScrubber_) return;
    wasPlayingBeforeScrub_ = !player->isPaused() || stage_.isHeld();
    if (auto* voice = stage_.voiceOver()) voice->stop();
    player->pause();
    isDraggingScrubber_ = true;
}

void PlaybookContent::scrub(double seconds) {
    MediaPlayer* player = stage_.currentPlayer();
    if (!player) return;
    if (!isDraggingScrubber_) beginScrub();
    // The playhead follows the pointer at once; stageTick ignores the player's time while
    // dragging, so the two don't fight.
    currentTime_ = seconds;
    // Seeks are spaced out while dragging; only the last one is exact.
    if (const double now = nowSeconds(); now - lastSeekAt_ >= kScrubSeekInterval) {
        lastSeekAt_ = now;
        player->seek(seconds, MediaPlayer::SeekMode::keyframe);
    }
    publish();
}

void PlaybookContent::endScrub() {
    MediaPlayer* player = stage_.currentPlayer();
    // The last drag position may have been skipped by the spacing in scrub, so it is sought here,
    // before playback resumes.
    if (player) player->seek(currentTime_);
    isDraggingScrubber_ = false;
    if (player && wasPlayingBeforeScrub_) player->play();
    wasPlayingBeforeScrub_ = false;
    publish();
}

void PlaybookContent::setRate(float rate) {
    // The rate is kept in rate_ as well as set, so applySound gives it to the next player. A value
    // that isn't finite becomes 1.0.
    rate_ = std::isfinite(rate) ? std::clamp(rate, kMinimumRate, kMaximumRate) : 1.0f;
    if (MediaPlayer* player = stage_.currentPlayer()) player->setRate(rate_);
    publish();
}

void PlaybookContent::stepFrames(int frames) {
    MediaPlayer* player = stage_.currentPlayer();
    if (!player) return;
    player->pause();
    player->stepFrames(frames);
    currentTime_ = player->currentTime();
    publish();
}

void PlaybookContent::stepBySeconds(double seconds) {
    MediaPlayer* player = stage_.currentPlayer();
    const double rate = player ? player->frameRate() : 0;
    // Whole frames need a known frame rate; writing !(rate > 0) also refuses NaN.
    if (!player || !(rate > 0) || !std::isfinite(seconds)) return;
    // A step is whole frames, at least one, so it lands on a frame rather than between two.
    const long frames = std::lround(seconds * rate);
    stepFrames(static_cast<int>(frames != 0 ? frames : (seconds < 0 ? -1 : 1)));
}

void PlaybookContent::setVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    stage_.applyVolumes();
    publish();
}

// Unmuting goes to full volume; the level before muting is not kept.
void PlaybookContent::toggleMute() { setVolume(volume_ > 0 ? 0.0f : 1.0f); }

void PlaybookContent::exitPresenting() {
    ExternalDisplayController::shared().stopPresenting();
    resetSlideTimer();
    publish();
}

// ---- Presenting ----

std::optional<PlaybookItemKey> PlaybookContent::currentItemKey() const {
    return selectedCustomItemKey_ ? selectedCustomItemKey_ : selectedClipKey_;
}

void PlaybookContent::presentPlaylist() {
    if (isAnnotating_) endAnnotating();
    const auto items = manager_.mergedItems();
    // An audience display with nothing on it would only go black.
    if (items.empty()) {
        postGlobalToast(ToastText::key("Nothing to present \u2014 add clips or slides to this playlist first."),
                        DiagnosticSeverity::warning);
        return;
    }
    // The selected clip is found in the merged list, since its own row number counts clips alone.
    // A clip that can't be found, or no usable selection, starts the presentation at the first
    // item.
    if (const auto clipRow = selectedClipRow()) {
        std::optional<int> found;
        for (size_t i = 0; i < items.size() && !found; ++i)
            if (const auto* clip = std::get_if<PlaybookItemKind::Clip>(&items[i].row);
                clip && static_cast<int64_t>(clip->index) == *clipRow)
                found = static_cast<int>(i);
        // A clip already loading or shown is not loaded again.
        if (!found) selectItem(0, true);
        else if (!stage_.isBusy()) selectItem(*found, true);
    } else if (!selectedCustomRow() || !currentMergedPosition()) {
        selectItem(0, true);
    }
    startPresenting();
}

void PlaybookContent::startPresenting() {
    ExternalDisplayController& display = ExternalDisplayController::shared();
    if (display.isPresenting(presentationOwner_)) return;
    MediaPlayer* shownPlayer = stage_.shown() ? stage_.shown()->player : nullptr;
    const ProjectedContent content = audienceContent(shownPlayer).value_or(ProjectedContent::player(shownPlayer));
    display.startPresenting(content, makePresentationSession());
    if (display.isPresenting(presentationOwner_) && !stage_.loadingKey()) projectCurrentItem();
    // Has to follow display.startPresenting: armSlideTimer starts nothing while isPresenting() is
    // false.
    armSlideTimer(true);
    publish();
}

void PlaybookContent::togglePresenting() {
    if (isPresenting()) exitPresenting();
    else presentPlaylist();
}

void PlaybookContent::projectCurrentItem() {
    ExternalDisplayController& display = ExternalDisplayController::shared();
    if (!display.isPresenting(presentationOwner_)) return;
    MediaPlayer* player = stage_.currentPlayer();
    const auto content = audienceContent(player).value_or(ProjectedContent::player(player));
    // Player content with no player behind it is not sent to the display; the other kinds don't
    // need one.
    if (content.kind != ProjectedContent::Kind::player || player) display.show(content);
    refreshProjectedOverlay();
    const auto bounds = presentationClipBounds();
    display.updateClipBounds(bounds ? std::optional(bounds->first) : std::nullopt,
                             bounds ? std::optional(bounds->second) : std::nullopt, presentationOwner_);
    refreshProjectedOverlay();
}

void PlaybookContent::refreshProjectedOverlay() {
    ExternalDisplayController& display = ExternalDisplayController::shared();
    if (!display.isPresenting(presentationOwner_)) return;
    AudienceOverlayHost* host = display.momentOverlayHostingView();
    if (!host) return;
    // The drawings lie on the picture, the clip's facts over them.
    auto drawings = audienceDrawings();
    // The window gives the audience its drawings, so the title bar and the hold pill show too.
    PlaybookProjectedOverlay::Drawings given;
    given.angleId = drawingKey().value_or("");
    given.hold = holdRuntime_;
    auto facts = PlaybookProjectedOverlay::audiencePainter(currentMergedItem(), manager_.currentOverlayConfig.get(),
                                                           std::move(given));
    // With one painter alone, or neither, it is passed on as it is; wrapping is needed only where
    // both have to draw.
    if (!drawings || !facts) return host->setRoot(drawings ? std::move(drawings) : std::move(facts));
    host->setRoot([drawings = std::move(drawings), facts = std::move(facts)](QPainter& painter, const QRectF& picture) {
        drawings(painter, picture);
        facts(painter, picture);
    });
}

void PlaybookContent::pushAudienceState() {
    ExternalDisplayController& display = ExternalDisplayController::shared();
    if (!display.isPresenting(presentationOwner_)) return;
    // Position and clip bounds go out even while footage loads; only the picture waits.
    display.updatePosition(presentationPosition(), presentationOwner_);
    const auto bounds = presentationClipBounds();
    display.updateClipBounds(bounds ? std::optional(bounds->first) : std::nullopt,
                             bounds ? std::optional(bounds->second) : std::nullopt, presentationOwner_);
    // Footage still loading is shown by the update after it lands.
    if (!stage_.loadingKey()) projectCurrentItem();
}

std::optional<std::pair<double, double>> PlaybookContent::presentationClipBounds() const {
    const auto& shown = stage_.shown();
    // No markers means no bounds, rather than the whole footage's range, and a range of zero
    // length is dropped as well.
    if (!shown || (!shown->window.inMs && !shown->window.outMs)) return std::nullopt;
    const auto bounds = stageBounds();
    return bounds.first < bounds.second ? std::optional(bounds) : std::nullopt;
}

std::optional<PresentationPosition> PlaybookContent::presentationPosition() const {
    return presentationPosition(currentMergedPosition(), manager_.mergedItems());
}

std::optional<PresentationPosition> PlaybookContent::presentationPosition(std::optional<int> position,
                                                                          const std::vector<PlaybookItemKind>& merged) {
    if (!position) return std::nullopt;
    return PresentationPosition{*position, kindCodes(merged)};
}

std::vector<PresentationItemKind> PlaybookContent::kindCodes(const std::vector<PlaybookItemKind>& merged) {
    std::vector<PresentationItemKind> kinds;
    kinds.reserve(merged.size());
    for (const auto& each : merged) {
        const auto* custom = std::get_if<PlaybookItemKind::Custom>(&each.row);
        // The item's declared type decides here, without the media check of isPlayableVideo, so a
        // video without a media URL is still coded as video.
        kinds.push_back(!custom ? PresentationItemKind::clip
                                : custom->item.itemType == "video" ? PresentationItemKind::video
                                                                   : PresentationItemKind::slide);
    }
    return kinds;
}

PresentationSession PlaybookContent::makePresentationSession() {
    PresentationSession session;
    session.owner = presentationOwner_;
    session.position = presentationPosition();
    QPointer<PlaybookContent> self(this);
    session.onJumpTo = [self](int index) {
        if (self) self->selectItem(index, true);
    };
    session.onNext = [self] {
        if (self) self->stepToNextItem();
    };
    session.onPrevious = [self] {
        if (self) self->stepToPreviousItem();
    };
    session.onTogglePlayPause = [self] {
        if (self) self->togglePlayback();
    };
    session.isPlaying = [self] {
        // While footage loads, the intention to play is reported in place of the player's state,
        // so a clip about to start reads as playing.
        return self && (self->stage_.loadingKey() ? self->stage_.playOnArrival() : self->stage_.isPlaying());
    };
    session.isSeekable = [self] { return self && !self->stage_.loadingKey(); };
    session.seekBy = [self](double seconds) {
        if (self) self->seekStage(seconds);
    };
    session.stepByTime = [self](double seconds) {
        if (self) self->stepBySeconds(seconds);
    };
    // A pointer into this object, so the session must not outlive it; the destructor ends the
    // presentation first.
    session.slideTimer = &slideTimer_;
    session.laserState = laserState_;
    session.clipBounds = presentationClipBounds();
    // A new session gets a new EndAdvance, fed by three callbacks: the player, once loading is
    // over; where the selection stands, as key, position and item count; and the move itself. The
    // first two return nothing when there is no settled footage or no presentation to advance.
    endAdvance_ = std::make_unique<EndAdvance>(
        [self]() -> MediaPlayer* {
            if (!self || self->stage_.loadingKey()) return nullptr;
            return self->stage_.currentPlayer();
        },
        [self]() -> std::optional<EndAdvance::Standing> {
            if (!self || !self->isPresenting()) return std::nullopt;
            const auto key = self->currentItemKey();
            const auto position = self->currentMergedPosition();
            if (!key || !position) return std::nullopt;
            return EndAdvance::Standing{*key, *position, static_cast<int>(self->manager_.mergedItems().size())};
        },
        [self](int index) {
            if (self) self->presentationAdvance(index);
        },
        scheduler);
    session.onSessionEnded = [self] {
        if (!self) return;
        // A session may end by ways other than exitPresenting, so the countdown is stopped here
        // too.
        self->resetSlideTimer();
        if (self->endAdvance_) self->endAdvance_->stop();
        self->publish();
    };
    return session;
}

void PlaybookContent::presentationAdvance(int from) {
    const auto items = manager_.mergedItems();
    const int last = static_cast<int>(items.size()) - 1;
    int index = from;
    // Skips clips without a media file name, so an automatic advance doesn't rest on a missing
    // picture. If items 2 and 3 are such clips and 4 is a slide, from 2 it goes to 4. The search
    // stops at the last item, which is selected even if it has no media, and an index past the end
    // is ignored by selectItem.
    while (index < last) {
        const auto* clip = std::get_if<PlaybookItemKind::Clip>(&items[static_cast<size_t>(index)].row);
        if (!clip || clip->clip.mediaFilename) break;
        ++index;
    }
    selectItem(index, true);
}

std::optional<ProjectedContent> PlaybookContent::audienceContent(MediaPlayer* player) const {
    // Asked first: the clip is selected and has a record, so the usual content would be built for
    // a player that isn't there.
    if (const auto missing = missingVideoPicture()) return ProjectedContent::still(*missing);
    return PlaybookProjectedOverlay::audienceContent(
        currentMergedItem(), player, [this](size_t, const PlaylistFileManifest::CustomItemInfo& custom) {
            return playbookSlidePlan(custom, manager_);
        });
}

std::optional<PlaybookItemKind> PlaybookContent::currentMergedItem() const {
    // The selected row's own record: copying every item to take one costs a long playlist several
    // times per selection while presenting.
    if (!currentMergedPosition()) return std::nullopt;
    if (const auto row = selectedCustomRow()) {
        const auto& custom = manager_.currentCustomItems.get();
        const auto index = static_cast<size_t>(*row);
        if (index >= custom.size()) return std::nullopt;
        return PlaybookItemKind{PlaybookItemKind::Custom{index, custom[index]}};
    }
    const auto& clips = manager_.currentClips.get();
    // No row becomes -1, which as size_t is huge and fails the range check below.
    const auto index = static_cast<size_t>(selectedClipRow().value_or(-1));
    if (index >= clips.size()) return std::nullopt;
    return PlaybookItemKind{PlaybookItemKind::Clip{index, clips[index]}};
}

std::optional<QImage> PlaybookContent::missingVideoPicture() const {
    if (stageMode() != PlaybookStageMode::clipVideoMissing) return std::nullopt;
    const auto& clips = manager_.currentClips.get();
    // The dereference relies on stageMode: clipVideoMissing is returned only where
    // selectedClipRow() is set and inside the clip list.
    return renderSlideTextImage(QString::fromStdString(clips[static_cast<size_t>(*selectedClipRow())].title),
                                AppLanguage::string("This clip's video isn't in the playlist"),
                                QSizeF(PlaybookProjectedOverlay::kAudienceWidth, PlaybookProjectedOverlay::kAudienceHeight));
}

QString PlaybookContent::missingVideoAdvice() const {
    const auto id = manager_.selectedPlaylistId();
    const auto loaded = id ? manager_.items().loadItems(*id) : std::nullopt;
    if (loaded && loaded->manifest.type == PlaylistFileManifest::kReference)
        return AppLanguage::string("This playlist file only refers to its analysis's videos. In the analysis, use \"Add to "
                                   "Playbook\" on the playlist, or make it a Standalone playlist and export it again, to "
                                   "bring its clips here with their videos.");
    return AppLanguage::string(
        "The playlist file was saved without its videos. Export the playlist again with its clips' videos to play it here.");
}

void PlaybookContent::applySound(MediaPlayer& player) const {
    // volume_ runs from 0 to 1 and the player is given a percentage, so 0.5 becomes 50.
    player.setVolume(static_cast<double>(volume_) * 100.0);
    player.setRate(rate_);
}

// ---- Stage hooks ----

void PlaybookContent::stageTick(double seconds) {
    if (isDraggingScrubber_) return;
    MediaPlayer* player = stage_.currentPlayer();
    if (!player) return;
    currentTime_ = seconds;
    // A length that is zero or not finite leaves the last good duration_ in place.
    if (const double length = player->duration(); std::isfinite(length) && length > 0) duration_ = length;
    const auto& window = stage_.shown()->window;
    if (!player->isPaused()) {
        // Playback stops just after the out point even where the player would run on.
        if (window.outMs && std::isfinite(currentTime_) &&
            currentTime_ > static_cast<double>(*window.outMs) / 1000.0 + kOutMarkerGrace) {
            // With out at 5000 ms, the pause comes once a tick passes 5.0 plus kOutMarkerGrace.
            // isAtEnd_ then makes the next togglePlayback start from the in point.
            player->pause();
            isAtEnd_ = true;
        }
    } else if (duration_ > 0 && currentTime_ >= stageBounds().second - kNearEndSeconds) {
        // A paused player resting near the end counts as ended as well, once a duration is known.
        isAtEnd_ = true;
    }
    if (isPresenting()) repaintAudienceDrawings();
    publish();
}

void PlaybookContent::stageShown(const Stage::Shown& shown) {
    const double length = shown.player ? shown.player->duration() : 0;
    duration_ = std::isfinite(length) && length > 0 ? length : 0;
    // Taken from the window's start and not set to 0, so a trimmed item doesn't show 0 until the
    // first tick.
    currentTime_ = shown.window.start;
    isAtEnd_ = false;
    armHold(shown);
    if (isPresenting() && !stage_.loadingKey()) projectCurrentItem();
    // The stage announces the landing itself once its hooks have run: the window redraws once.
}

void PlaybookContent::stageEnded() {
    isAtEnd_ = true;
    publish();
}

// ---- Saving ----

void PlaybookContent::savePlaybook() {
    const auto& saved = manager_.savedExternalURL.get();
    // With a known file the save goes there; without one it becomes Save As. exportBundle goes
    // straight to Save As.
    reportSave(saved ? manager_.saving().savePlaybookTo(*saved) : manager_.saving().savePlaybookAs(), false);
}

void PlaybookContent::reportSave(const PlaybookManager::SaveOutcome& outcome, bool exported) {
    using ItemKind = PlaybookManager::SaveOutcome::Kind;
    // Saved and failed are reported; another kind of outcome passes without a message. ItemKind
    // here is the save outcome's kind and hides the file-wide alias.
    if (outcome.kind == ItemKind::saved) {
        const char* text = exported ? "Playbook exported" : "Playbook saved";
        DiagnosticLog::log(DiagnosticSeverity::success, DiagnosticSubsystem::blueprint, text);
        postGlobalToast(ToastText::key(text), DiagnosticSeverity::success);
    } else if (outcome.kind == ItemKind::failed) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::blueprint,
                           exported ? "playbook export failed" : "playbook save failed",
                           "check the destination folder is writable and still connected");
        postGlobalToast(ToastText::key(exported ? "Couldn't export this playbook — %@" : "Couldn't save this playbook — %@",
                                       {outcome.message}),
                        DiagnosticSeverity::error);
    }
}

// ---- Removing ----

void PlaybookContent::askToRemoveClip(int64_t sourceIndex) {
    const auto key = PlaybookItemKey::forRow(manager_.selectedPlaylistId(), manager_.rowIdentities(), ItemKind::clip, sourceIndex);
    if (!key) return;
    // The key, not the row, is kept: the rows may move before the answer comes.
    QPointer<PlaybookContent> self(this);
    RemovalQuestion question{QUuid::createUuid(), AppLanguage::string("Remove this clip?"),
                             AppLanguage::string("The clip is removed from this playlist. Ctrl+Z will restore it."),
                             [self, key = *key] {
                                 if (self) self->removeClip(key);
                             }};
    askRemoval(std::move(question));
}

void PlaybookContent::answerRemoval(bool remove) {
    // Taken out before it is performed, so perform() runs with no question pending and a new one
    // asked meanwhile isn't wiped.
    auto question = std::exchange(pendingRemoval_, std::nullopt);
    if (remove && question && question->perform) question->perform();
    publish();
}

void PlaybookContent::removeClip(const PlaybookItemKey& key) {
    if (key.kind != ItemKind::clip) return;
    // The key is resolved again at the moment of removal; a clip already gone gives no row and
    // nothing is removed.
    const auto row = key.rowIndex(manager_.selectedPlaylistId(), manager_.rowIdentities());
    const auto& playlistId = manager_.selectedPlaylistId();
    if (!row || !playlistId) return;
    manager_.items().removeClip(*row, *playlistId);
}

// ---- Stage header ----

QString PlaybookContent::playlistName() const {
    // With no playlist selected, comparing an id with the empty optional is false for each entry,
    // so the general name is returned.
    for (const auto& entry : manager_.playlists.get())
        if (entry.id == manager_.selectedPlaylistId()) return QString::fromStdString(entry.name);
    return AppLanguage::string("Playlist");
}

int64_t PlaybookContent::runningTimeMs() const {
    // A manifest from elsewhere may hold any numbers: a sum past 64 bits counts as no time (0:00).
    int64_t total = 0;
    for (const auto& clip : manager_.currentClips.get()) {
        int64_t length = 0;
        // Trims replace the clip's own ends: 10000 to 25000 with a trim end at 20000 adds 10000.
        // The checked builtins return true on overflow, where plain signed arithmetic would be
        // undefined, and -1 then marks the sum as unusable.
        if (__builtin_sub_overflow(clip.trimEndMs.value_or(clip.endTimeMs), clip.trimStartMs.value_or(clip.startTimeMs),
                                   &length) ||
            __builtin_add_overflow(total, length, &total))
            return -1;
    }
    return total;
}

void PlaybookContent::exportBundle() { reportSave(manager_.saving().savePlaybookAs(), true); }

// ---- Playlists ----

void PlaybookContent::selectPlaylist(const std::string& playlistId) {
    for (const auto& entry : manager_.playlists.get())
        if (entry.id == playlistId) {
            manager_.loadPlaylistContent(entry);
            return;
        }
}

void PlaybookContent::renamePlaylist(const std::string& playlistId, const std::string& name) {
    manager_.renamePlaylistEntry(playlistId, name);
}

void PlaybookContent::createPlaylist(const std::string& name, const std::string& purpose) {
    manager_.createEmptyPlaylist(name, purpose);
}

// ---- Keeping up with the playbook ----

void PlaybookContent::managerChanged() {
    // A change of playlist is tested first and records the new rows too; otherwise the next change
    // would take the new playlist's rows for changed rows and run rowsChanged.
    if (manager_.selectedPlaylistId() != shownPlaylistId_) {
        shownPlaylistId_ = manager_.selectedPlaylistId();
        shownRows_ = manager_.rowIdentities();
        playlistReset();
    } else if (manager_.rowIdentities() != shownRows_) {
        shownRows_ = manager_.rowIdentities();
        rowsChanged();
    }
    // The overlay's configuration or the item's facts may have changed with it.
    if (isPresenting()) refreshProjectedOverlay();
    publish();
}

void PlaybookContent::rowsChanged() {
    multiSelection_.dropUnresolved(manager_);
    // Keys that still resolve are kept, so an item that moved stays selected and on stage; only a
    // vanished row empties it.
    if (selectedClipKey_ && !selectedClipRow()) {
        selectedClipKey_.reset();
        emptyStage();
    }
    if (selectedCustomItemKey_ && !selectedCustomRow()) {
        selectedCustomItemKey_.reset();
        emptyStage();
        resetSlideTimer();
    }
    if (editingSlideKey && !editingSlideRow()) {
        editingSlideKey.reset();
        constexpr const char* kGone = "That slide was removed — your edits weren't saved";
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, kGone);
        postGlobalToast(ToastText::key(kGone), DiagnosticSeverity::error);
    }
}

// The keys belong to the former playlist, so nothing of the selection, drag or countdown is
// carried over.
void PlaybookContent::playlistReset() {
    multiSelection_ = {};
    endItemDrag();
    selectedCustomItemKey_.reset();
    selectedClipKey_.reset();
    resetSlideTimer();
    emptyStage();
}

// ---- Keys ----

bool PlaybookContent::handleKey(const RoutedKey& key) {
    // Returning false leaves the key unhandled here while a compare session or a take is open.
    if (compareHost && compareHost->hasSession()) return false;
    if (voiceNotes && voiceNotes->hasTake()) return false;
    // Built anew for each key: its callbacks hold a bare this, which is enough because keys does
    // not outlive this call.
    PlaybookKeys keys;
    keys.isDialogOpen = [this] { return keyRouter_ && !keyRouter_->openDialogs.isEmpty(); };
    keys.isAnnotating = [this] { return isAnnotating_; };
    keys.deleteSelectedDrawing = [this] { return deleteSelectedDrawing(); };
    keys.exitAnnotate = [this] {
        endAnnotating();
        return true;
    };
    keys.transport.isPlaying = [this] { return stage_.isPlaying(); };
    keys.transport.togglePlayPause = [this] { togglePlayback(); };
    keys.transport.seekBy = [this](double seconds) { seekStage(seconds); };
    keys.transport.stepByTime = [this](double seconds) { stepBySeconds(seconds); };
    keys.transport.toggleMute = [this] { toggleMute(); };
    keys.isPresenting = [this] { return isPresenting(); };
    keys.exitPresenting = [this] { exitPresenting(); };
    keys.copyClip = [this] { return copySelectedClips(); };
    keys.pasteClip = [this] { return pasteClips(); };
    keys.step = [this](bool backward) {
        if (backward) stepToPreviousItem();
        else stepToNextItem();
    };
    // Escape cancels an unfinished polyline or curve and Return commits it, wherever the focus is.
    keys.inProgress = [this](bool commit) {
        return manager_.annotationManager().finishPendingClicks(commit, DrawingHost::playbook);
    };
    return keys.handle(bundleKey(key));
}

} // namespace vantorel
