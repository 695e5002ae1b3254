/*
 * Keeps a moment's note text in step in two places: the note rows and the notes field of the
 * moment itself. Each write runs in one database transaction, and an error in any step comes back
 * as a failed outcome or as false. Where rows and field are handled together, the field follows
 * the first of the moment's own notes, or is emptied when none is left. Two narrower functions
 * touch only the field or only a row.
 */
#include "engines/tagging/MomentNoteWrites.h"

#include <algorithm>

#include "database/DatabaseManager.h"

namespace vantorel {

// Takes the first match, so the list must come newest first. The pointer leads into the caller's
// vector and is valid only as long as that vector is.
const Note* MomentNoteWrites::newestOwnNote(const std::vector<Note>& notes) {
    const auto it = std::ranges::find_if(notes, [](const Note& note) { return note.isMomentNote(); });
    return it == notes.end() ? nullptr : &*it;
}

MomentNoteWrites::SaveOutcome MomentNoteWrites::save(const std::string& text, const std::string& momentId,
                                                     const std::string& gameId, DatabaseManager& database) {
    using Kind = SaveOutcome::Kind;
    // Lives outside the transaction so that a failed save can still tell whether it was about to
    // overwrite different text.
    bool replacing = false;
    const auto saved = database.transaction("saveMomentNote", [&](sqlite3* db) -> std::expected<SaveOutcome, DatabaseError> {
        auto notes = DatabaseManager::readMomentNotes(db, momentId, gameId);
        if (!notes) return std::unexpected(notes.error());
        // Every own note goes, not just the newest, or an older one would take its place. Other
        // notes read for the moment stay.
        if (text.empty()) {
            for (const Note& note : *notes)
                if (note.isMomentNote())
                    if (auto deleted = DatabaseManager::deleteNoteRow(db, note.id); !deleted)
                        return std::unexpected(deleted.error());
            if (auto written = DatabaseManager::writeMomentNotes(db, momentId, std::nullopt); !written)
                return std::unexpected(written.error());
            return SaveOutcome{Kind::cleared, false, {}};
        }
        const Note* own = newestOwnNote(*notes);
        if (!own) {
            auto created = DatabaseManager::insertNote(db, momentId, gameId, text,
                                                       {NoteAttachment{NoteAttachmentType::moment, momentId}}, std::nullopt);
            if (!created) return std::unexpected(created.error());
            if (auto written = DatabaseManager::writeMomentNotes(db, momentId, text); !written)
                return std::unexpected(written.error());
            return SaveOutcome{Kind::created, false, *created};
        }
        replacing = own->content != text;
        if (!replacing) {
            // The row already has this text, but the field may differ from it. It is written only
            // when it differs or the moment could not be read.
            const auto moment = DatabaseManager::getMoment(db, momentId);
            if (!moment || moment->notes != text)
                if (auto written = DatabaseManager::writeMomentNotes(db, momentId, text); !written)
                    return std::unexpected(written.error());
            return SaveOutcome{Kind::unchanged, false, own->id};
        }
        // Only the newest own note is changed; older ones keep their text.
        auto updated = DatabaseManager::updateNoteContent(db, own->id, text);
        if (!updated) return std::unexpected(updated.error());
        if (auto written = DatabaseManager::writeMomentNotes(db, momentId, text); !written)
            return std::unexpected(written.error());
        return SaveOutcome{Kind::updated, false, own->id};
    });
    if (saved) return *saved;
    return {Kind::failed, replacing, {}};
}

bool MomentNoteWrites::update(const Note& note, const std::string& content, bool derived, DatabaseManager& database) {
    const bool mirrors = note.isMomentNote() && !note.momentId.empty();
    const auto written = database.transaction("updateNote", [&](sqlite3* db) -> std::expected<bool, DatabaseError> {
        auto changed = DatabaseManager::updateNoteContent(db, note.id, content);
        if (!changed) return std::unexpected(changed.error());
        // For a note that should have a row, a missing row ends the update before the field is
        // touched.
        if (*changed == 0 && !derived) return false; // the row is gone
        if (!mirrors) return true;
        auto notes = DatabaseManager::readMomentNotes(db, note.momentId, note.gameId);
        if (!notes) return std::unexpected(notes.error());
        const Note* own = newestOwnNote(*notes);
        // The field follows the newest own note, which need not be the edited one: if an older
        // note is changed while the newest says "x", the field gets "x". The new content is used
        // only when there is no own row.
        auto moment = DatabaseManager::writeMomentNotes(db, note.momentId, own ? own->content : content);
        if (!moment) return std::unexpected(moment.error());
        // A made-up note has no row: its text lives in the moment's field alone.
        return *changed > 0 || *moment > 0;
    });
    return written.value_or(false);
}

bool MomentNoteWrites::clearField(const std::string& momentId, DatabaseManager& database) {
    const auto cleared = database.transaction("deleteNote", [&](sqlite3* db) -> std::expected<bool, DatabaseError> {
        auto moment = DatabaseManager::writeMomentNotes(db, momentId, std::nullopt);
        if (!moment) return std::unexpected(moment.error());
        return *moment > 0;
    });
    // An error and a moment that was not found both come back as false.
    return cleared.value_or(false);
}

bool MomentNoteWrites::deleteRow(const std::string& noteId, DatabaseManager& database) {
    const auto deleted = database.transaction("deleteNote", [&](sqlite3* db) -> std::expected<bool, DatabaseError> {
        auto changed = DatabaseManager::deleteNoteRow(db, noteId);
        if (!changed) return std::unexpected(changed.error());
        return *changed > 0;
    });
    return deleted.value_or(false);
}

bool MomentNoteWrites::deleteMomentNote(const std::string& noteId, const std::string& momentId,
                                        const std::string& gameId, DatabaseManager& database) {
    const auto deleted = database.transaction("deleteMomentNote", [&](sqlite3* db) -> std::expected<bool, DatabaseError> {
        auto changed = DatabaseManager::deleteNoteRow(db, noteId);
        if (!changed) return std::unexpected(changed.error());
        // When no row was deleted, the field keeps its text.
        if (*changed == 0) return false;
        // The notes are read after the deletion, so the deleted one cannot be picked again. If "b"
        // was newest and "a" is left, the field becomes "a"; with none left it is emptied.
        auto remaining = DatabaseManager::readMomentNotes(db, momentId, gameId);
        if (!remaining) return std::unexpected(remaining.error());
        const Note* own = newestOwnNote(*remaining);
        auto written = DatabaseManager::writeMomentNotes(db, momentId, own ? std::optional(own->content) : std::nullopt);
        if (!written) return std::unexpected(written.error());
        return true;
    });
    return deleted.value_or(false);
}

} // namespace vantorel
