/*
 * Supplies the window's menus with this screen's trim and clipboard commands, and carries those
 * commands out. The menus receive callbacks instead of fixed values, so selection and playhead are
 * read when the menu asks, and the callbacks do nothing once the view is destroyed. A trim runs
 * through a TrimSubject: its apply function writes to the store first, then reloads the playlist
 * data and moves the player, and undo is registered only after that succeeds. A refused trim
 * leaves trimRefused_ set, which announceTrim reads and clears. Cutting only marks the clipboard;
 * the clips leave their source playlist during the paste.
 */
#include "screens/playlists/PlaylistView.h"

#include <cmath>

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QTimer>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "engines/playlist/PlaylistStore.h"
#include "log/DiagnosticLog.h"
#include "records/TimeFormat.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "services/AppLanguage.h"
#include "services/WindowUndoStack.h"
#include "state/NavigationState.h"
#include "state/PlaylistClipboard.h"
#include "state/PlaylistSession.h"
#include "state/WindowState.h"
#include "ui/ToastManager.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// Delay between reloading the playlist after a clip trim and seeking to the new start, in
// milliseconds.
constexpr int kClipTrimSettleMs = 50;

// Truncates toward zero, so 1.2345 s becomes 1234 ms. NaN and infinity are turned away first
// because converting them to an integer is undefined behaviour. Negative times pass through, so a
// caller that can't use them has to check for itself.
std::optional<int64_t> wholeMilliseconds(double seconds) {
    if (!std::isfinite(seconds)) return std::nullopt;
    return static_cast<int64_t>(seconds * 1000);
}

// Rounds to the nearest millisecond where wholeMilliseconds truncates: 12.3456 s becomes 12346. A
// negative length becomes 0.
int64_t roundedDurationMs(double seconds) {
    return std::max<int64_t>(0, static_cast<int64_t>(std::llround(seconds * 1000)));
}

} // namespace

// ---- Menu bar ----

void PlaylistView::publishMenus() {
    WindowState* window = WindowState::of(context_.services());
    if (!window) return;
    // The window keeps these callbacks and may call them after the view has gone. QPointer turns
    // null at that moment, which is what the checks on self rely on.
    QPointer<PlaylistView> self(this);
    window->setPlaylistMenu([self]() -> std::optional<PlaylistMenuContext> {
        return self ? self->menuContext() : std::nullopt;
    });
    TrimTarget target;
    target.owner = "playlist";
    // A compare session over the playlist hides its clips: trimming would change one unseen.
    target.active = [self] {
        return self && self->isVisible() && !self->session_.voiceTake.get() && !self->session_.compare->hasSession();
    };
    // The subject is built anew at each request, so it describes whatever is staged at that time.
    target.subject = [self]() -> std::optional<TrimSubject> { return self ? self->menuTrimSubject() : std::nullopt; };
    target.announce = [self](const TrimMessage& message) {
        if (self) self->announceTrim(message);
    };
    window->publishTrimTarget(this, std::move(target));
}

// Puts an empty function in place of the menu callback, so the window stops asking this view for
// its playlist menu.
void PlaylistView::withdrawMenus() {
    if (WindowState* window = WindowState::of(context_.services())) window->setPlaylistMenu({});
}

std::optional<PlaylistMenuContext> PlaylistView::menuContext() const {
    const bool active = isVisible() && !session_.voiceTake.get();
    const auto& multi = session_.multiSelectedItemIds.get();
    // The staged clip counts as selected: the list marks it so before the user picks a row.
    const bool selected = manager_.selectedClipIndex.get().has_value() || stagedClip() != nullptr;
    // A multi-selection outranks the staged clip: three ticked rows count as 3 whatever is staged,
    // a staged clip alone counts as 1, and neither gives 0.
    const int count = !multi.empty() ? static_cast<int>(multi.size()) : (selected ? 1 : 0);
    // The method is const but the menu commands change the view, so the guarded pointer needs the
    // const removed.
    QPointer<PlaylistView> self(const_cast<PlaylistView*>(this));
    return playlistMenuContext(
        menuPublisher_, active, *session_.compare, !multi.empty() || selected, count,
        PlaylistClipboardPayload::pasteboardHasClips(),
        [self] { if (self) self->copySelection(false); },
        [self] { if (self) self->copySelection(true); },
        [self] { if (self) self->pasteClips(); });
}

// ---- Trimming ----

std::optional<TrimSubject> PlaylistView::menuTrimSubject() {
    // A selected custom item decides the answer alone. If it isn't a video, or importedVideo_
    // isn't busy, there is nothing to trim, and the code must not fall through to a clip the user
    // isn't looking at.
    if (const auto& custom = manager_.selectedCustomItem.get()) {
        if (custom->itemType == PlaylistItemType::video && importedVideo_.isBusy()) return customVideoTrimSubject(*custom);
        return std::nullopt;
    }
    if (const auto* clip = stagedClip()) return trimSubject(*clip);
    return std::nullopt;
}

// Takes a snapshot of the clip and its effective range. The callbacks own their copies, so they
// stay usable after the manager reloads its clips and the reference passed in is no longer good.
TrimSubject PlaylistView::trimSubject(const PlaylistClipWithMetadata& entry) {
    QPointer<PlaylistView> self(this);
    TrimSubject subject;
    subject.startMs = entry.effectiveStartMs();
    subject.endMs = entry.effectiveEndMs();
    subject.noun = TrimNoun::clip;
    subject.playheadMs = [self]() -> std::optional<int64_t> {
        return self ? wholeMilliseconds(self->context_.playerManager().currentTime()) : std::nullopt;
    };
    const int64_t oldStart = subject.startMs, oldEnd = subject.endMs;
    // The step is registered only once the trim is stored: a refused write leaves nothing to undo.
    subject.apply = [self, entry, oldStart, oldEnd](int64_t start, int64_t end) {
        if (!self) return;
        if (!self->applyClipTrim(entry, start, end)) {
            // The flag tells announceTrim to drop the message for this trim, since apply itself
            // returns nothing to its caller.
            self->trimRefused_ = true;
            return;
        }
        if (!self->undo_) return;
        // Undo and redo call applyClipTrim directly and not subject.apply, so neither registers a
        // further step. A clip trimmed from 10000–20000 to 12000–18000 gets 10000–20000 written
        // back on undo and 12000–18000 on redo.
        self->undo_->registerUndo(
            localized("Trim"), [self, entry, oldStart, oldEnd] { if (self) self->applyClipTrim(entry, oldStart, oldEnd); },
            [self, entry, start, end] { if (self) self->applyClipTrim(entry, start, end); });
    };
    return subject;
}

TrimSubject PlaylistView::customVideoTrimSubject(const PlaylistCustomItem& item) {
    QPointer<PlaylistView> self(this);
    const auto& shown = importedVideo_.shown();
    // The player's length counts only if the video on show belongs to this item. Otherwise, or
    // while the player reports no positive length, the duration stored with the item is used.
    const double measured = shown && shown->key == item.id && shown->player ? shown->player->duration() : 0;
    const double duration = measured > 0 ? measured : item.durationSeconds;
    // The stored edges are optional; clampedRange turns them into a concrete start and end for the
    // menu to work with.
    const auto [start, end] = MediaPlaybackWindow::clampedRange(item.trimStartMs, item.trimEndMs, duration);
    TrimSubject subject;
    subject.startMs = start;
    subject.endMs = end;
    subject.noun = TrimNoun::clip;
    subject.playheadMs = [self, id = item.id]() -> std::optional<int64_t> {
        if (!self) return std::nullopt;
        const auto& now = self->importedVideo_.shown();
        // Checked again on each call, because another item may have been shown since the subject
        // was built and its playhead would mean nothing here.
        if (!now || now->key != id || !now->player) return std::nullopt;
        const double seconds = now->player->currentTime();
        if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
        return wholeMilliseconds(seconds);
    };
    subject.isLoading = [self, id = item.id] { return self && self->importedVideo_.loadingKey() == id; };
    const int64_t lengthMs = roundedDurationMs(duration);
    // Turns a range back into its stored form, where an edge that cuts nothing off is left empty.
    // For a 60 s video, 0–60000 stores no edges at all, while 5000–60000 stores a start of 5000
    // and no end.
    const auto stored = [lengthMs](int64_t from, int64_t to) {
        return std::pair{from < 1 ? std::nullopt : std::optional(from), to >= lengthMs ? std::nullopt : std::optional(to)};
    };
    // Keeps the raw optional edges and not the clamped numbers, so undoing the first trim restores
    // an item without trim edges.
    const auto before = std::pair{item.trimStartMs, item.trimEndMs};
    subject.apply = [self, item, stored, before](int64_t from, int64_t to) {
        if (!self) return;
        const auto [newStart, newEnd] = stored(from, to);
        if (!self->applyCustomItemTrim(item, newStart, newEnd)) {
            self->trimRefused_ = true;
            return;
        }
        if (!self->undo_) return;
        self->undo_->registerUndo(
            localized("Trim"), [self, item, before] { if (self) self->applyCustomItemTrim(item, before.first, before.second); },
            [self, item, newStart, newEnd] { if (self) self->applyCustomItemTrim(item, newStart, newEnd); });
    };
    return subject;
}

// Writes the range as this playlist's override for the clip. It returns false before touching the
// store when no playlist is open, the start is negative, or the range is empty or reversed, such
// as 5000–5000.
bool PlaylistView::applyClipTrim(const PlaylistClipWithMetadata& entry, int64_t startMs, int64_t endMs) {
    const auto& playlist = manager_.currentPlaylist.get();
    if (startMs >= endMs || startMs < 0 || !playlist) return false;
    const PlaylistStore& store = context_.playlistStore();
    // The ids come from the stored playlist when it can be found, and from the open one in memory
    // otherwise.
    const auto ids = storedPlaylist(playlist->id) ? storedPlaylist(playlist->id)->clipIds : playlist->clipIds;
    if (const auto written = store.setClipOverride(PlaylistClipOverrideField::trim(startMs, endMs), playlist->id, entry.clip.id, ids);
        !written) {
        failTrim("clip trim write failed", written.error().message());
        return false;
    }
    manager_.loadPlaylist(*playlist);
    QPointer<PlaylistView> self(this);
    // The seek waits until the reload has had time to settle. Milliseconds become seconds here, so
    // a start of 12500 seeks to 12.5. Passing this as the context also cancels the timer if the
    // view is destroyed first.
    QTimer::singleShot(kClipTrimSettleMs, this, [self, startMs] {
        if (!self) return;
        auto& players = self->context_.playerManager();
        players.seek(static_cast<double>(startMs) / 1000.0);
        players.pause();
    });
    refresh();
    return true;
}

// An empty start or end means that side is not trimmed. Apply, undo and redo all come through
// here, so the item may no longer be the selected one or the one being played.
bool PlaylistView::applyCustomItemTrim(const PlaylistCustomItem& item, std::optional<int64_t> startMs,
                                       std::optional<int64_t> endMs) {
    if (const auto written = context_.playlistStore().setCustomItemTrim(item.id, startMs, endMs); !written) {
        failTrim("custom item trim write failed", written.error().message());
        return false;
    }
    manager_.reloadCustomItems();
    PlaylistCustomItem trimmed = item;
    trimmed.trimStartMs = startMs;
    trimmed.trimEndMs = endMs;
    // The manager holds the selected item as its own value, which would otherwise keep the old
    // edges. The id check keeps an undo from changing the selection to an item the user has left.
    if (const auto& selected = manager_.selectedCustomItem.get(); selected && selected->id == item.id)
        manager_.selectedCustomItem = trimmed;
    PlaybackCut cut;
    cut.trim = PlaybackCut::Trim{startMs, endMs, trimmed.durationSeconds};
    // If recut returns a window, the player goes exactly to its start and pauses, and during a
    // presentation the external display is given the same bounds.
    if (const auto window = importedVideo_.recut(item.id, cut)) {
        if (MediaPlayer* player = importedVideo_.currentPlayer()) {
            player->seek(window->start, MediaPlayer::SeekMode::exact);
            player->pause();
        }
        if (manager_.presentationMode->isEnabled)
            ExternalDisplayController::shared().updateClipBounds(window->start, window->end, session_.owner);
    } else if (importedVideo_.loadingKey() == item.id) {
        // Still arriving: load it again so the new window holds from its first frame.
        const auto rowsShared = manager_.orderedItemsShared();
        const auto& rows = *rowsShared;
        // Row ids carry a prefix for their kind, so an item with id "7" is looked up as
        // "custom-7".
        const auto row = std::ranges::find(rows, "custom-" + item.id, &PlaylistItemKind::id);
        if (row != rows.end()) showRow(row - rows.begin(), false);
    }
    refresh();
    return true;
}

// Shared by both trim paths. The store's reason goes to the log, while the user sees a short
// translated message.
void PlaylistView::failTrim(const char* log, const std::string& reason) {
    DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app, std::string(log) + ": " + reason,
                       "check the project's drive is still connected and writable");
    toasts_->display(localized("Couldn't save the trim"), QStringLiteral("exclamationmark.octagon.fill"),
                     QColor(QStringLiteral("#ff5252")));
}

// The exchange clears the flag as it reads it, so one refused trim silences one message and the
// next trim is announced as usual.
void PlaylistView::announceTrim(const TrimMessage& message) {
    // A refused write has said so already; the edit it announces never happened.
    if (std::exchange(trimRefused_, false)) return;
    DiagnosticLog::log(message.severity(), DiagnosticSubsystem::app, message.logText());
    toasts_->show(message.displayText(), message.severity());
}

// ---- Clipboard ----

std::vector<std::string> PlaylistView::clipIdsForCopy() const {
    std::vector<std::string> ids;
    const auto& multi = session_.multiSelectedItemIds.get();
    const auto& clips = manager_.enrichedClips.get();
    if (!multi.empty()) {
        // Walking the playlist's clips gives the ids in that list's order and not in the order
        // they were ticked. Ticked slides and videos have no "clip-" id and drop out; if only
        // those are ticked the result is empty, and the staged clip is not used in their place.
        for (const PlaylistClipWithMetadata& entry : clips)
            if (multi.contains("clip-" + entry.clip.id)) ids.push_back(entry.clip.id);
        return ids;
    }
    if (const auto* clip = stagedClip()) ids.push_back(clip->clip.id);
    return ids;
}

void PlaylistView::copySelection(bool isCut) {
    const auto& playlist = manager_.currentPlaylist.get();
    if (!playlist) return;
    PlaylistClipboardPayload payload{playlist->id, clipIdsForCopy(), isCut};
    // With nothing to copy, the clipboard keeps what it held before.
    if (payload.clipIds.empty()) return;
    payload.write();
}

void PlaylistView::pasteClips() {
    const auto payload = PlaylistClipboardPayload::fromPasteboard();
    const auto& playlist = manager_.currentPlaylist.get();
    const auto& project = navigation_.currentProject();
    if (!payload || !playlist || !project) return;
    // Copied because playlist refers to the manager's own value, which can be replaced while clips
    // are being added below.
    const std::string into = playlist->id;
    std::vector<std::string> added, already;
    for (const std::string& clipId : payload->clipIds) {
        PlaylistManager::ClipAdd add;
        add.clipId = clipId;
        add.playlistId = into;
        add.projectId = project->id;
        add.inheritingFrom = payload->sourcePlaylistId;
        add.reloadingOpenPlaylist = true;
        const auto outcome = manager_.addClipToPlaylist(add);
        if (outcome == PlaylistAddOutcome::added) added.push_back(clipId);
        else if (outcome == PlaylistAddOutcome::alreadyExists) already.push_back(clipId);
    }
    if (std::ranges::any_of(added, [&](const std::string& id) { return std::ranges::find(already, id) != already.end(); }))
        return;
    if (payload->isCut) {
        // Only clips that were really added leave the source. If A and B are cut and the target
        // already holds B, A moves, while B stays where it was and the user is asked about it. A
        // cut pasted into its own playlist removes nothing.
        if (payload->sourcePlaylistId != into)
            for (const std::string& clipId : added) manager_.removeClip(clipId, payload->sourcePlaylistId, project->id);
        // A cut pastes once.
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->clear();
    }
    refresh();
    if (!already.empty()) askToAddAgain(already, Playlist(*playlist), payload->sourcePlaylistId, {});
}

} // namespace vantorel
