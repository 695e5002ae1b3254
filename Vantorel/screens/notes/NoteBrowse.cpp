#include "screens/notes/NoteBrowse.h"

#include <algorithm>

#include "database/DatabaseManager.h"

namespace vantorel {

namespace {

bool isOwnNote(const Note& note) {
    for (const auto& attachment : note.attachedTo)
        if (attachment.type == NoteAttachmentType::moment) return true;
    return note.attachedTo.empty() && !note.playerId;
}

} // namespace

std::optional<std::string> NoteBrowse::noteText(const Moment& moment,
                                                const std::unordered_map<std::string, std::vector<Note>>& cache) {
    if (const auto it = cache.find(moment.id); it != cache.end())
        for (const Note& note : it->second)
            if (isOwnNote(note)) {
                if (!note.content.empty()) return note.content;
                break;
            }
    if (moment.notes && !moment.notes->empty()) return moment.notes;
    return std::nullopt;
}

NoteBrowse::SaveOutcome NoteBrowse::saveMomentNote(const std::string& text, const std::string& momentId,
                                                   const std::string& gameId, DatabaseManager& database) {
    using Kind = SaveOutcome::Kind;
    const auto notes = database.getNotes(momentId, gameId);
    if (text.empty()) {
        for (const Note& note : notes)
            if (isOwnNote(note)) (void)database.deleteNote(note.id);
        (void)database.updateMomentNotes(momentId, std::nullopt);
        return {Kind::cleared, false, {}};
    }
    const auto own = std::ranges::find_if(notes, isOwnNote);
    if (own == notes.end()) {
        const auto created =
            database.createNote(momentId, gameId, text, {NoteAttachment{NoteAttachmentType::moment, momentId}}, std::nullopt);
        if (!created) return {Kind::failed, false, {}};
        (void)database.updateMomentNotes(momentId, text);
        return {Kind::created, false, *created};
    }
    if (own->content == text) {
        if (const auto moment = database.getMoment(momentId); !moment || moment->notes != text)
            (void)database.updateMomentNotes(momentId, text);
        return {Kind::unchanged, false, own->id};
    }
    if (!database.updateNote(own->id, text) || !database.updateMomentNotes(momentId, text))
        return {Kind::failed, true, {}};
    return {Kind::updated, false, own->id};
}

bool NoteBrowse::deleteMomentNote(const std::string& noteId, const std::string& momentId, const std::string& gameId,
                                  DatabaseManager& database) {
    if (!database.deleteNote(noteId)) return false;
    const auto remaining = database.getNotes(momentId, gameId);
    const auto own = std::ranges::find_if(remaining, isOwnNote);
    (void)database.updateMomentNotes(momentId, own == remaining.end() ? std::nullopt : std::optional(own->content));
    return true;
}

} // namespace vantorel
