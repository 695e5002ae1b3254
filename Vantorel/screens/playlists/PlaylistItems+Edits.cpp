// An entry's edits (its star, its notes here, the moment's note) and the playlist's overlay settings:
// a refused write leaves what is stored on show and tells the user.
#include "screens/playlists/PlaylistItems.h"

#include <map>

#include <QColor>
#include <QPointer>

#include <nlohmann/json.hpp>

#include "engines/playlist/PlaylistManager.h"
#include "engines/playlist/PlaylistStore.h"
#include "engines/tagging/MomentStore.h"
#include "log/DiagnosticLog.h"
#include "screens/playlists/ClipTitleEditors.h"
#include "screens/playlists/PlaylistLibrary.h"
#include "services/AppLanguage.h"
#include "services/WindowUndoStack.h"
#include "state/PlaylistSession.h"
#include "ui/ToastManager.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

void showEditFailure(ToastManager& toasts, const QString& text) {
    toasts.display(text, QStringLiteral("exclamationmark.octagon.fill"), QColor(QStringLiteral("#ff5252")));
}

} // namespace

// Flips the star in the store first and in memory only once that write succeeded. Returns false
// for a clip that is not in the open playlist's list as well as for a failed write.
bool PlaylistItems::toggleStar(const std::string& clipId) {
    const auto& clips = manager_.enrichedClips.get();
    const auto entry = std::ranges::find(clips, clipId, [](const PlaylistClipWithMetadata& e) { return e.clip.id; });
    if (entry == clips.end()) return false;
    const bool starred = !entry->clip.isStarred;
    if (const auto written = context_.momentStore().setClipStarred(clipId, starred); !written) {
        // The row keeps showing what is stored.
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                           "clip star write failed: " + written.error().message());
        showEditFailure(toasts_, localized("Couldn't save the star — %@", {written.error().message()}));
        return false;
    }
    // The clip is looked up again by id because the earlier search only had read access; changes
    // to the list go through `modify`.
    manager_.enrichedClips.modify([&](auto& list) {
        for (PlaylistClipWithMetadata& e : list)
            if (e.clip.id == clipId) {
                e.clip.isStarred = starred;
                break;
            }
    });
    screen_.refresh();
    return true;
}

// Writes the overlay settings to the store, then mirrors them in memory. True means the playlist
// now holds `config`, which includes the case where it already did and nothing was written.
bool PlaylistItems::storeOverlayConfig(const OverlayConfig& config) {
    const auto& current = manager_.currentPlaylist.get();
    // The shown settings belong to the playlist they were read from, not to one opened since.
    if (!current || current->id != overlayPlaylistId_) return false;
    // Missing settings compare as the defaults, so picking the defaults for a playlist that has
    // none writes nothing.
    if (current->overlayConfig.value_or(OverlayConfig{}) == config) return true;
    std::optional<std::string> text;
    try {
        text = nlohmann::json(config).dump();
    } catch (const std::exception&) {
        // Settings that cannot be written as text are stored as none.
    }
    const std::string id = current->id;
    if (const auto written = context_.playlistStore().updatePlaylistOverlayConfig(id, text); !written) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                           "playlist overlay write failed: " + written.error().message());
        showEditFailure(toasts_, localized("Couldn't save the overlay — %@", {written.error().message()}));
        // Memory keeps what is stored: the overlay shown goes back to it.
        session_.overlayConfig = current->overlayConfig.value_or(OverlayConfig{});
        return false;
    }
    // The settings are held twice in memory, in the list of playlists and in the open playlist.
    // Both are updated, or the two would disagree about the same playlist.
    manager_.playlists.modify([&](auto& list) {
        for (Playlist& p : list)
            if (p.id == id) {
                p.overlayConfig = config;
                break;
            }
    });
    manager_.currentPlaylist.modify([&](auto& playlist) {
        if (playlist) playlist->overlayConfig = config;
    });
    return true;
}

void PlaylistItems::editNotes(const PlaylistClipWithMetadata& entry) {
    screen_.closeClipSheet(); // before the new edit: closing a sheet ends the edit it holds
    editingClipForNotes_ = entry;
    session_.editingPlaylistNotes = entry.resolvedNotes();
    // An error left from an earlier failed save must not carry over to this edit.
    clipNotesError_.reset();
    presentNotesEditor();
}

// Builds the sheet for the edit that `editNotes` began; without one it does nothing. Save and
// cancel run through callbacks into this object, and the text itself lives in the session.
void PlaylistItems::presentNotesEditor() {
    if (!editingClipForNotes_) return;
    ClipNotesEditorSheet::Fields fields;
    fields.clipTitle = editingClipForNotes_->displayTitle();
    fields.scopeNote = AppLanguage::utf8("Only affects this clip in this playlist");
    fields.placeholder = "Add notes for this clip in this playlist...";
    fields.notes = Binding<QString>{[this] { return QString::fromStdString(session_.editingPlaylistNotes.get()); },
                                    [this](QString text) { session_.editingPlaylistNotes = text.toStdString(); }};
    // The pointer turns null when this object is destroyed, so a sheet callback that fires later
    // does nothing.
    QPointer<PlaylistItems> self(this);
    fields.onSave = [self](const QString& text) {
        if (self) self->saveClipNotes(text.toStdString());
    };
    fields.onCancel = [self] {
        if (self) self->screen_.closeClipSheet();
    };
    // However the sheet ends (Cancel, its close button, a click beside it), an unsaved edit is dropped.
    screen_.presentClipSheet(new ClipNotesEditorSheet(std::move(fields)), [self] {
        if (self) self->cancelClipNotes();
    });
}

// Stores the text as this playlist's own note for the clip. False means the write failed and the
// edit goes on; true means the edit is over, also when there was no clip or playlist left to save
// to.
bool PlaylistItems::saveClipNotes(const std::string& text) {
    session_.editingPlaylistNotes = text;
    const auto& playlist = manager_.currentPlaylist.get();
    if (!editingClipForNotes_ || !playlist) {
        editingClipForNotes_.reset();
        screen_.closeClipSheet();
        return true;
    }
    const PlaylistStore& store = context_.playlistStore();
    // The clip ids come from the library's stored playlist where it has one, and from the open
    // playlist otherwise.
    const auto ids = library_.storedPlaylist(playlist->id) ? library_.storedPlaylist(playlist->id)->clipIds : playlist->clipIds;
    if (const auto written = store.setClipOverride(PlaylistClipOverrideField::notes(text), playlist->id,
                                       editingClipForNotes_->clip.id, ids);
        !written) {
        // The editor stays open with the text, so nothing typed is lost.
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                           "playlist notes write failed: " + written.error().message());
        clipNotesError_ = localized("Couldn't save the note. Your text is kept; try again.");
        if (auto* sheet = qobject_cast<ClipNotesEditorSheet*>(screen_.clipSheetContent())) sheet->setError(clipNotesError_);
        return false;
    }
    // The edit ends before the sheet closes, so the sheet's end handler, `cancelClipNotes`, finds
    // nothing left to drop. The playlist is then reloaded ahead of the refresh, so that the rows
    // are drawn from the reloaded entries.
    editingClipForNotes_.reset();
    clipNotesError_.reset();
    screen_.closeClipSheet();
    manager_.loadPlaylist(*playlist);
    screen_.refresh();
    return true;
}

// Runs when the sheet ends, so it does not close the sheet itself. The text stays in the session
// until the next `editNotes` overwrites it.
void PlaylistItems::cancelClipNotes() {
    editingClipForNotes_.reset();
    clipNotesError_.reset();
}

// The whole multi-selection counts only when it has at least two clips and `entry` is one of them.
// With three clips selected, acting on one of them returns all three, while acting on a fourth
// returns just that fourth.
std::vector<PlaylistClipWithMetadata> PlaylistItems::useMomentNoteTargets(const PlaylistClipWithMetadata& entry) const {
    auto selected = multiSelectedClips();
    const bool inSelection = std::ranges::any_of(selected, [&](const auto& c) { return c.clip.id == entry.clip.id; });
    if (selected.size() > 1 && inSelection) return selected;
    return {entry};
}

void PlaylistItems::useMomentNote(const PlaylistClipWithMetadata& entry) {
    const auto current = manager_.currentPlaylist.get();
    if (!current) return;
    const auto notes = manager_.momentNotes(useMomentNoteTargets(entry));
    // With no changes to make, the refused count picks the message: zero means the notes already
    // match, anything else that a shared clip kept its note.
    if (notes.changes.empty()) {
        const char* message = notes.refused == 0 ? "Already the moment's note."
                                                 : "This clip is shared by two moments — its note was left as it is.";
        DiagnosticLog::log(DiagnosticSeverity::info, DiagnosticSubsystem::app, message);
        toasts_.show(localized(message), DiagnosticSeverity::info);
        return;
    }
    // Both maps are keyed by clip id and filled from the same changes, so they cover the same
    // clips and `after.size()` is the number of notes to write.
    std::map<std::string, std::string> after;
    std::map<std::string, std::string> before;
    for (const auto& change : notes.changes) {
        after[change.clipId] = change.after;
        before[change.clipId] = change.before;
    }
    const std::string playlistId = current->id;
    const int64_t failed = manager_.setNotes(after, playlistId);
    // A partly failed write can still be undone: 2 failures out of 3 register a step, 3 out of 3
    // do not. Without an undo stack the notes are written all the same.
    if (failed >= static_cast<int64_t>(after.size()) || !undo_) return;
    QPointer<PlaylistItems> self(this);
    // Each step keeps its own copy of the notes and the playlist id, so it writes to the playlist
    // the change was made in, whichever is open by then. It reports success once at least one note
    // was written, and failure when this object is gone.
    const auto writes = [self, playlistId](const std::map<std::string, std::string>& notesOf) {
        return [self, playlistId, notesOf] {
            return self && self->manager_.setNotes(notesOf, playlistId) < static_cast<int64_t>(notesOf.size());
        };
    };
    // The first closure puts the old notes back, the second writes the new ones again.
    undo_->registerStep(localized("Use Moment's Note"), writes(before), writes(after));
}

} // namespace vantorel
