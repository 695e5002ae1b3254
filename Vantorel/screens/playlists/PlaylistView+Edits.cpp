/*
 * Saves edits made on the open playlist: a clip's star, the overlay settings and the notes of one
 * entry. Each goes to the database first and reaches the playlist data in memory only after the
 * write succeeded, so a failed save leaves the stored values showing there. Star and overlay are
 * then patched into the manager's lists, while notes are picked up by loading the playlist again.
 * A notes edit spans several calls: editNotes sets the entry and text, presentNotesEditor shows
 * them, and saving or closing the sheet clears the entry.
 */
#include "screens/playlists/PlaylistView.h"

#include <QColor>
#include <QPointer>

#include <nlohmann/json.hpp>

#include "database/DatabaseManager.h"
#include "database/PlaylistClipOverrideStore.h"
#include "engines/playlist/PlaylistManager.h"
#include "log/DiagnosticLog.h"
#include "screens/playlists/ClipTitleEditors.h"
#include "services/AppLanguage.h"
#include "state/PlaylistSession.h"
#include "ui/ToastManager.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

void showEditFailure(ToastManager& toasts, const QString& text) {
    toasts.display(text, QStringLiteral("exclamationmark.octagon.fill"), QColor(QStringLiteral("#ff5252")));
}

} // namespace

// Returns false both for a clip that is not among the loaded entries and for a failed write; only
// the failed write is logged and shown to the user.
bool PlaylistView::toggleStar(const std::string& clipId) {
    const auto& clips = manager_.enrichedClips.get();
    const auto entry = std::ranges::find(clips, clipId, [](const PlaylistClipWithMetadata& e) { return e.clip.id; });
    if (entry == clips.end()) return false;
    // The new value is the opposite of what the row shows now, read from memory and not from the
    // database.
    const bool starred = !entry->clip.isStarred;
    if (const auto written = context_.database().setClipStarred(clipId, starred); !written) {
        // The row keeps showing what is stored.
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                           "clip star write failed: " + written.error().message());
        showEditFailure(*toasts_, localized("Couldn't save the star — %@", {written.error().message()}));
        return false;
    }
    // Changes the loaded entry in place, which spares a reload of the playlist for a single flag.
    manager_.enrichedClips.modify([&](auto& list) {
        for (PlaylistClipWithMetadata& e : list)
            if (e.clip.id == clipId) {
                e.clip.isStarred = starred;
                break;
            }
    });
    refresh();
    return true;
}

bool PlaylistView::storeOverlayConfig(const OverlayConfig& config) {
    const auto& current = manager_.currentPlaylist.get();
    // The shown settings belong to the playlist they were read from, not to one opened since.
    if (!current || current->id != overlayPlaylistId_) return false;
    // A playlist without settings counts as having the default ones, so storing defaults over none
    // writes nothing and still reports success.
    if (current->overlayConfig.value_or(OverlayConfig{}) == config) return true;
    std::optional<std::string> text;
    try {
        text = nlohmann::json(config).dump();
    } catch (const std::exception&) {
        // Settings that cannot be written as text are stored as none.
    }
    // Copied out because current refers into manager_.currentPlaylist, which is itself changed
    // further down.
    const std::string id = current->id;
    if (const auto written = context_.database().updatePlaylistOverlayConfig(id, text); !written) {
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                           "playlist overlay write failed: " + written.error().message());
        showEditFailure(*toasts_, localized("Couldn't save the overlay — %@", {written.error().message()}));
        // Memory keeps what is stored: the overlay shown goes back to it.
        session_.overlayConfig = current->overlayConfig.value_or(OverlayConfig{});
        return false;
    }
    // The list of playlists and the current playlist hold separate values, so both are patched.
    manager_.playlists.modify([&](auto& list) {
        for (Playlist& p : list)
            if (p.id == id) {
                p.overlayConfig = config;
                break;
            }
    });
    // The comparison at the top reads this value. If it kept settings A after B was stored, a
    // change back to A would look already saved and never be written.
    manager_.currentPlaylist.modify([&](auto& playlist) {
        if (playlist) playlist->overlayConfig = config;
    });
    return true;
}

void PlaylistView::editNotes(const PlaylistClipWithMetadata& entry) {
    closeClipSheet(); // before the new edit: closing a sheet ends the edit it holds
    editingClipForNotes_ = entry;
    session_.editingPlaylistNotes = entry.resolvedNotes();
    clipNotesError_.reset();
    presentNotesEditor();
}

// Relies on editNotes having set the entry and the text; without an entry no sheet appears.
void PlaylistView::presentNotesEditor() {
    if (!editingClipForNotes_) return;
    ClipNotesEditorSheet::Fields fields;
    fields.clipTitle = editingClipForNotes_->displayTitle();
    fields.scopeNote = AppLanguage::utf8("Only affects this clip in this playlist");
    fields.placeholder = "Add notes for this clip in this playlist...";
    // The text lives in the session while it is being typed, not in the editor alone: each change
    // is written there and read back from there.
    fields.notes = Binding<QString>{[this] { return QString::fromStdString(session_.editingPlaylistNotes.get()); },
                                    [this](QString text) { session_.editingPlaylistNotes = text.toStdString(); }};
    // The callbacks hold a guarded pointer, which turns null when the view is destroyed, so a late
    // call from the sheet does nothing.
    QPointer<PlaylistView> self(this);
    fields.onSave = [self](const QString& text) {
        if (self) self->saveClipNotes(text.toStdString());
    };
    fields.onCancel = [self] {
        if (self) self->closeClipSheet();
    };
    // However the sheet ends (Cancel, its close button, a click beside it), an unsaved edit is dropped.
    presentClipSheet(new ClipNotesEditorSheet(std::move(fields)), [self] {
        if (self) self->cancelClipNotes();
    });
}

// Returns true when the editor may be considered finished, which includes the case where no entry
// or no playlist is left to save to.
bool PlaylistView::saveClipNotes(const std::string& text) {
    session_.editingPlaylistNotes = text;
    const auto& playlist = manager_.currentPlaylist.get();
    if (!editingClipForNotes_ || !playlist) {
        editingClipForNotes_.reset();
        closeClipSheet();
        return true;
    }
    const PlaylistClipOverrideStore store{&manager_.database()};
    // The stored playlist's clip ids are preferred; those of the open one serve only when no
    // stored playlist is found.
    const auto ids = storedPlaylist(playlist->id) ? storedPlaylist(playlist->id)->clipIds : playlist->clipIds;
    if (const auto written = store.set(PlaylistClipOverrideField::notes(text), playlist->id,
                                       editingClipForNotes_->clip.id, ids);
        !written) {
        // The editor stays open with the text, so nothing typed is lost.
        DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::playlist,
                           "playlist notes write failed: " + written.error().message());
        clipNotesError_ = localized("Couldn't save the note. Your text is kept; try again.");
        // The cast gives null if no sheet is open or another kind of sheet is showing, and the
        // error is then only kept in clipNotesError_.
        if (auto* sheet = qobject_cast<ClipNotesEditorSheet*>(clipSheetContent())) sheet->setError(clipNotesError_);
        return false;
    }
    // The edit is cleared before the sheet closes. Closing leads to cancelClipNotes, which then
    // finds nothing left and simply clears again.
    editingClipForNotes_.reset();
    clipNotesError_.reset();
    closeClipSheet();
    // The note was written to the override store and not to the loaded entries, so the playlist is
    // loaded again before the rows are refreshed.
    manager_.loadPlaylist(*playlist);
    refresh();
    return true;
}

// Runs on every way out of the notes sheet, after a successful save too, so it must stay harmless
// when repeated. The text in the session remains until editNotes overwrites it.
void PlaylistView::cancelClipNotes() {
    editingClipForNotes_.reset();
    clipNotesError_.reset();
}

} // namespace vantorel
