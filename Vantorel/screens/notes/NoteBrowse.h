#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>

#include "engines/tagging/MomentNoteWrites.h"
#include "records/Moment.h"
#include "records/Note.h"
#include "state/NotesSession.h"

namespace vantorel {

class NoteStore;

// The notes of an analysis as the notes screen browses them (kinds, layer picks, the filter,
// groups and labels), and a moment's own note kept in step with the moment's notes field. A
// moment's own note is the first of its notes (newest first) attached to the moment, or with
// neither attachments nor a player.
struct NoteBrowse {
    using Filter = NotesFilter;
    using LayerKey = NoteLayerKey;
    using LayerPick = NoteLayerPick;
    using Index = NotesIndex;

    template <typename Key>
    struct Group {
        Key key;
        int count = 0;
        bool operator==(const Group&) const = default;
    };

    // ---- Browsing: pure, never touch storage ----

    static bool isMomentNote(const Note& note) { return note.isMomentNote(); }
    static NoteKind kind(const Note& note) { return noteKind(note); }
    static QString kindTitle(NoteKind kind);
    static QString kindSingularTitle(NoteKind kind);
    static const char* kindSymbol(NoteKind kind);
    // The first layer attachment's layer, `removed` when it is gone; none without one.
    static std::optional<LayerPick> layerPick(const Note& note, const std::unordered_map<std::string, Layer>& layersById);
    static bool matches(const Note& note, const Filter& filter, const std::unordered_map<std::string, Moment>& momentsById,
                        const std::unordered_map<std::string, Layer>& layersById);
    // Notes per category of their moment: larger counts first, equal counts in name order.
    static std::vector<Group<std::string>> momentGroups(const std::vector<Note>& notes,
                                                        const std::unordered_map<std::string, Moment>& momentsById);
    // Notes per layer pick: larger counts first, equal counts by value then column; the gone
    // layers last.
    static std::vector<Group<LayerPick>> layerGroups(const std::vector<Note>& notes,
                                                     const std::unordered_map<std::string, Layer>& layersById);
    // "Made · Rebound 3": the layer text and the moment's label, whichever there are.
    static std::optional<std::string> place(const Note& note, const Index& index);
    static QString title(const Filter& filter);
    // The notes the notes screen lists: the filter, then the search text (as typed) in the content.
    static std::vector<size_t> filtered(const std::vector<Note>& notes, const Filter& filter, const Index& index,
                                        const std::string& searchText);

    // ---- A moment's notes ----

    using SaveOutcome = MomentNoteWrites::SaveOutcome;

    // The first moment note of the list, in list order.
    static const Note* firstMatchingNote(const std::vector<Note>& notes);

    // The own note's text in the cache when not empty, else the moment's notes field when not
    // empty, else none.
    static std::optional<std::string> noteText(const Moment& moment,
                                               const std::unordered_map<std::string, std::vector<Note>>& cache);

    // Saves the text as the moment's own note and mirrors it in the moment's notes field, all in
    // one transaction; an empty text removes every own note and empties the field. A failed read
    // or write is `failed`, never taken for "no notes".
    static SaveOutcome saveMomentNote(const std::string& text, const std::string& momentId, const std::string& gameId,
                                      const NoteStore& notes);

    // The notes screen's edit: the row's content, and for a moment note the moment's notes field
    // from its newest moment note. A note made up from a moment's notes field (no row) writes that
    // field. False when nothing was written: a failure, or a note whose row and moment are gone.
    static bool updateNote(const Note& note, const std::string& content, const NoteStore& notes);
    // Deletes the note (a moment note through deleteMomentNote; a made-up one clears its moment's
    // field). False when nothing was deleted.
    static bool deleteNote(const Note& note, const NoteStore& notes);
    // Deletes one of the moment's notes and mirrors the newest remaining moment note (or nothing)
    // into the moment's notes field, in one transaction; false when no row was deleted.
    static bool deleteMomentNote(const std::string& noteId, const std::string& momentId, const std::string& gameId,
                                 const NoteStore& notes);

    // ---- Players ----

    // An id that reads as a UUID in its canonical (upper-case) form; any other id as it is.
    static std::string canonicalPlayerId(const std::string& id);
    // The note's player id, then its player attachments', canonical, empty ones dropped.
    static std::vector<std::string> playerIds(const Note& note);
    // The notes attached to any of the players, in list order.
    static std::vector<Note> playerNoteRows(const std::vector<Note>& notes, const std::vector<std::string>& playerIds);
    // The same, narrowed to the focus player when one is given.
    static std::vector<Note> playerNotes(const std::vector<Note>& notes, const std::vector<std::string>& playerIds,
                                         const std::optional<std::string>& focusPlayerId);
};

} // namespace vantorel
