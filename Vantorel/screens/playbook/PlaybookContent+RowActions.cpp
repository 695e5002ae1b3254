/*
 * Carries out the actions on playbook rows: menus, notes, slide edits, adding items and trimming.
 * Rows are named by kind and source index, and mergedPosition turns that into the place on screen
 * that selecting and moving work with. Edits that stay open for a while keep an item key and
 * resolve it to a row again on saving, so they follow their item when rows move. Trims go out as a
 * subject with callbacks, and the new bounds come back through recutStage to the footage on the
 * stage.
 */
#include "screens/playbook/PlaybookContent.h"

#include <algorithm>

#include <QPointer>
#include "platform/media/MediaPlayer.h"

#include "screens/playbook/PlaybookSelectionBar.h"
#include "screens/playbook/PlaybookWindowVoiceNotes.h"
#include "state/ScreenCompanions.h"
#include "screens/playbook/PlaybookSheets.h"
#include "services/AppLanguage.h"
#include "log/DiagnosticLog.h"
#include "ui/GlobalToast.h"

namespace vantorel {

using ItemKind = PlaybookItemID::Kind;

// ---- Row actions ----

std::optional<int> PlaybookContent::mergedPosition(ItemKind kind, int64_t sourceIndex) const {
    // With rows showing clip 0, custom item 0 and clip 1, the clip with source index 1 is at
    // position 2. An item that is not in the order gives nothing.
    const auto order = mergedOrder();
    const auto at = std::ranges::find(order, PlaybookItemID{kind, sourceIndex});
    if (at == order.end()) return std::nullopt;
    return static_cast<int>(at - order.begin());
}

void PlaybookContent::focusItem(PlaybookItemID item) {
    // What the audience sees changes only by an outright selection.
    if (isPresenting()) return;
    if (const auto position = mergedPosition(item.kind, item.sourceIndex)) selectItem(*position, false);
}

void PlaybookContent::moveItem(PlaybookItemID item, int by) {
    // Resolves the item to its present position before each move, and ignores an item that has
    // gone.
    if (const auto position = mergedPosition(item.kind, item.sourceIndex)) moveItem(*position, by);
}

void PlaybookContent::setClipColor(const std::optional<std::string>& hex, int64_t sourceIndex) {
    manager_.clipEdits().setRowColor(hex, {sourceIndex});
}

void PlaybookContent::toggleClipStar(int64_t sourceIndex) {
    manager_.items().toggleStar(sourceIndex);
}

// Builds the menu for one clip; an index outside the clips returns the default menu with no
// actions set. The actions keep the source index and not the clip, so they act on whatever that
// index names when chosen.
PlaybookRowMenus::ClipMenu PlaybookContent::clipMenu(int64_t sourceIndex, std::function<void()> onRemove,
                                                     std::function<void(int64_t)> onRename) {
    PlaybookRowMenus::ClipMenu menu;
    const auto& clips = manager_.currentClips.get();
    if (sourceIndex < 0 || sourceIndex >= static_cast<int64_t>(clips.size())) return menu;
    const auto& clip = clips[static_cast<size_t>(sourceIndex)];
    menu.currentColorHex = clip.colorLabel;
    menu.isStarred = clip.facts && clip.facts->isStarred.value_or(false);
    if (const auto position = mergedPosition(ItemKind::clip, sourceIndex)) {
        // These limits match the ones moveItem checks: of three rows, position 0 can only go down
        // and position 2 only up.
        menu.canMoveUp = *position > 0;
        menu.canMoveDown = *position < static_cast<int>(mergedOrder().size()) - 1;
    }
    menu.onRename = [this, sourceIndex, onRename] {
        // The wrapper lets the menu call onRename even when the caller gave no rename function.
        if (onRename) onRename(sourceIndex);
    };
    menu.onEditNotes = [this, sourceIndex] { openClipNotes(sourceIndex); };
    menu.onSetColor = [this, sourceIndex](std::optional<std::string> hex) { setClipColor(hex, sourceIndex); };
    menu.onToggleStar = [this, sourceIndex] { toggleClipStar(sourceIndex); };
    menu.onMoveUp = [this, sourceIndex] { moveItem(PlaybookItemID{ItemKind::clip, sourceIndex}, -1); };
    menu.onMoveDown = [this, sourceIndex] { moveItem(PlaybookItemID{ItemKind::clip, sourceIndex}, 1); };
    menu.onRemove = std::move(onRemove);
    const auto picked = multiSelection_.rowIndices(manager_);
    // Comparing is offered only when this clip is among the picked rows and those clips yield
    // compare sources. The sources made here serve as a test; openCompare builds its own when the
    // action is chosen.
    if (std::ranges::find(picked, sourceIndex) != picked.end()) {
        auto pickedClips = manager_.clipCopies().clipInfos(picked);
        if (playbookCompareSources(pickedClips, manager_))
            menu.compare = [this, pickedClips = std::move(pickedClips)] { openCompare(pickedClips); };
    }
    return menu;
}

// ---- Clip notes ----

void PlaybookContent::openClipNotes(int64_t sourceIndex) {
    const auto& clips = manager_.currentClips.get();
    // The notes are copied into the editing text, while the clip is remembered by key so the edit
    // stays with it after a reorder.
    editingNotesText = sourceIndex >= 0 && sourceIndex < static_cast<int64_t>(clips.size())
                           ? clips[static_cast<size_t>(sourceIndex)].notes
                           : std::string();
    editingNotesClipKey = PlaybookItemKey::forRow(manager_.selectedPlaylistId(), manager_.rowIdentities(),
                                                  ItemKind::clip, sourceIndex);
    publish();
}

// Resolves the key against the rows as they are now; no result means the clip is no longer in the
// selected playlist's rows.
std::optional<int64_t> PlaybookContent::editingNotesRow() const {
    if (!editingNotesClipKey || editingNotesClipKey->kind != ItemKind::clip) return std::nullopt;
    return editingNotesClipKey->rowIndex(manager_.selectedPlaylistId(), manager_.rowIdentities());
}

std::string PlaybookContent::editingNotesTitle() const {
    const auto row = editingNotesRow();
    // Falls back to a general title when the clip cannot be found, so the title can be asked for
    // at any moment.
    if (!row || *row >= static_cast<int64_t>(manager_.currentClips->size())) return AppLanguage::utf8("Clip");
    return manager_.currentClips.get()[static_cast<size_t>(*row)].title;
}

void PlaybookContent::saveClipNotes(const std::string& text) {
    // The row is looked up at saving time. If the clip has gone, the text is not stored anywhere
    // and the user is told; the edit ends in both cases.
    if (const auto row = editingNotesRow()) {
        manager_.clipEdits().editNote({*row}, text);
    } else {
        constexpr const char* kGone = "That clip was removed — the note wasn't saved";
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, kGone);
        postGlobalToast(ToastText::key(kGone), DiagnosticSeverity::error);
    }
    editingNotesClipKey.reset();
    publish();
}

// ---- Slide edits ----

void PlaybookContent::editSlide(int64_t customRow) {
    editingSlideKey = PlaybookItemKey::forRow(manager_.selectedPlaylistId(), manager_.rowIdentities(),
                                              ItemKind::custom, customRow);
    publish();
}

std::optional<int64_t> PlaybookContent::editingSlideRow() const {
    if (!editingSlideKey || editingSlideKey->kind != ItemKind::custom) return std::nullopt;
    return editingSlideKey->rowIndex(manager_.selectedPlaylistId(), manager_.rowIdentities());
}

void PlaybookContent::saveSlideEdit(const CustomItemEdit& edit) {
    const auto row = editingSlideRow();
    const auto playlistId = manager_.selectedPlaylistId();
    // When the slide or playlist is gone nothing is written, and rowsChanged deals with the
    // changed rows.
    if (!row || !playlistId) {
        rowsChanged();
        return;
    }
    // The key is cleared only after the row has been read from it, because editingSlideRow depends
    // on it.
    editingSlideKey.reset();
    manager_.slides().updateCustomItem(*row, *playlistId, edit);
    publish();
}

// ---- Adding ----

bool PlaybookContent::addComment() {
    // The count beforehand shows afterwards whether an item was really added.
    const size_t before = manager_.currentCustomItems->size();
    const auto refusal = PlaybookAddCommentSheet::add(manager_, newCommentTitle, newCommentContent);
    if (refusal) postGlobalToast(ToastText::key(*refusal), DiagnosticSeverity::error);
    // Added or not, Add closes the sheet and the next comment starts from empty texts.
    showAddCommentSheet = false;
    // The texts are emptied after add has received them.
    newCommentTitle.clear();
    newCommentContent.clear();
    const auto count = static_cast<int64_t>(manager_.currentCustomItems->size());
    // A new comment is expected at the end of the custom items: going from 3 to 4 selects source
    // index 3. It is looked up in the merged order because its row on screen can be elsewhere.
    if (!refusal && static_cast<size_t>(count) > before)
        if (const auto position = mergedPosition(ItemKind::custom, count - 1)) selectItem(*position, true);
    publish();
    return !refusal;
}

void PlaybookContent::addPhotoSlide() {
    const auto playlistId = manager_.selectedPlaylistId();
    if (!playlistId) return;
    QPointer<PlaybookContent> self(this);
    manager_.slides().importPhotoSlide(*playlistId, [self](std::optional<int64_t> index) {
        // No index means no slide to select, and the content may have been destroyed while the
        // import ran.
        if (!self || !index) return;
        if (const auto position = self->mergedPosition(ItemKind::custom, *index)) self->selectItem(*position, true);
    });
}

void PlaybookContent::importVideoItems() {
    if (const auto playlistId = manager_.selectedPlaylistId()) manager_.videos().importVideosWithPanel(*playlistId);
}

// ---- Trims ----

bool PlaybookContent::isShowingTrimItem(const PlaybookTrimTarget::Item& item) const {
    if (item.playlistId != manager_.selectedPlaylistId()) return false;
    if (item.kind == PlaybookTrimTarget::Item::Kind::video) {
        const auto video = selectedVideoItem();
        return video && video->id == item.itemId;
    }
    const auto row = selectedClipRow();
    const auto& clips = manager_.currentClips.get();
    return row && *row < static_cast<int64_t>(clips.size()) && clips[static_cast<size_t>(*row)].id == item.itemId;
}

// Describes what can be trimmed now: the selected video item if there is one, otherwise the
// selected clip, otherwise nothing. The callbacks hold a QPointer, so a subject may outlive this
// object; the playhead then has no value, and loading and showing are false.
std::optional<TrimSubject> PlaybookContent::trimSubject() {
    QPointer<PlaybookContent> self(this);
    const auto playhead = [self]() -> std::optional<double> {
        if (!self || !self->stage_.currentPlayer()) return std::nullopt;
        return self->currentTime_;
    };
    const auto loading = [self] { return self && self->stage_.loadingKey().has_value(); };
    const auto showing = [self](const PlaybookTrimTarget::Item& item) { return self && self->isShowingTrimItem(item); };
    if (const auto video = selectedVideoItem()) {
        // The video's new bounds are its file's own.
        const double recorded = video->durationSeconds;
        return PlaybookTrimTarget::videoSubject(manager_, *video, playhead, loading, showing,
                                                [self, recorded](int64_t startMs, std::optional<int64_t> endMs) {
                                                    if (self) self->recutStage({startMs, endMs, recorded});
                                                });
    }
    const auto row = selectedClipRow();
    const auto& clips = manager_.currentClips.get();
    if (!row || *row >= static_cast<int64_t>(clips.size())) return std::nullopt;
    const PlaylistFileManifest::ClipInfo& clip = clips[static_cast<size_t>(*row)];
    // The clip's file starts at the clip's start: the new bounds are made relative to it.
    const int64_t fileStart = clip.startTimeMs;
    const double recorded = static_cast<double>(clip.endTimeMs - clip.startTimeMs) / 1000.0;
    return PlaybookTrimTarget::clipSubject(manager_, *row, clip, playhead, loading, showing,
                                           [self, fileStart, recorded](int64_t startMs, std::optional<int64_t> endMs) {
                                               if (!self) return;
                                               // For a clip from 60000 to 75000 ms trimmed to 62000
                                               // and 70000, the stage gets 2000 and 8000 with a
                                               // recorded length of 15 seconds. A missing end stays
                                               // missing.
                                               const std::optional<int64_t> end =
                                                   endMs ? std::optional(*endMs - fileStart) : std::nullopt;
                                               self->recutStage({startMs - fileStart, end, recorded});
                                           });
}

void PlaybookContent::recutStage(const PlaybackCut::Trim& trim) {
    // A selected custom item comes before a selected clip, as in trimSubject.
    const auto key = selectedCustomItemKey_ ? selectedCustomItemKey_ : selectedClipKey_;
    if (!key) return;
    // The stage's footage is the selected item's when it is the same key, or the same kind at the
    // same row of the open playlist.
    const auto matches = [&](const PlaybookItemKey& candidate) {
        if (candidate == *key) return true;
        if (candidate.kind != key->kind) return false;
        const auto at = PlaybookItemKeys::rowIndex(candidate, manager_);
        // The first test keeps two keys that no longer resolve from matching, as two empty results
        // would compare equal.
        return at && at == PlaybookItemKeys::rowIndex(*key, manager_);
    };
    // Checked before the shown footage, because the stage can still show the earlier item while
    // the selected one loads.
    if (const auto& loading = stage_.loadingKey(); loading && matches(*loading)) {
        // Still loading: the load starts over with the new bounds, paused.
        if (const auto position = currentMergedPosition()) selectItem(*position, false);
        return;
    }
    const auto& shown = stage_.shown();
    // Footage of another item keeps its own cut.
    if (!shown || !matches(shown->key)) return;
    PlaybackCut cut;
    cut.trim = trim;
    const auto window = stage_.recut(shown->key, cut);
    MediaPlayer* player = stage_.currentPlayer();
    // Without a window or a player there is no picture to move to the new start.
    if (!window || !player) return;
    // The picture rests on the new start.
    player->seek(window->start, MediaPlayer::SeekMode::exact);
    player->pause();
}

// Describes this window as a place to trim. Each function looks at the content when it is called,
// so the target follows later changes of selection without being rebuilt.
TrimTarget PlaybookContent::trimTarget() {
    QPointer<PlaybookContent> self(this);
    TrimTarget target;
    target.owner = "playbook";
    target.active = [self] {
        // Trimming is inactive while a compare session is open or a voice note take exists.
        return self && !(self->compareHost && self->compareHost->hasSession()) &&
               !(self->voiceNotes && self->voiceNotes->hasTake());
    };
    target.subject = [self]() -> std::optional<TrimSubject> {
        if (!self) return std::nullopt;
        return self->trimSubject();
    };
    target.announce = announceTrim;
    return target;
}

} // namespace vantorel
