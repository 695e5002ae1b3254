#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/Moment.h"
#include "records/Note.h"
#include "records/Player.h"
#include "support/Date.h"

namespace vantorel {

// One thing of a moment that can carry a note: the moment itself, one of its layers or one of
// its linked players.
struct NoteTarget {
    std::string id;
    NoteAttachmentType type = NoteAttachmentType::moment;
    std::string label;
    std::optional<std::string> sublabel;
    std::string colorHex;
    bool operator==(const NoteTarget&) const = default;
};

// Which target of which moment's notes editor should open.
struct NoteExpandRequest {
    std::string momentId;
    std::optional<std::string> targetId; // none, or an unknown id: the moment's own note
    bool operator==(const NoteExpandRequest&) const = default;
};

// What the notes editor knows of each target's stored note, keyed by target id.
struct NoteTargetTexts {
    std::map<std::string, std::string> noteTexts;  // as typed
    std::map<std::string, std::string> savedTexts; // last loaded or saved (trimmed)
    std::map<std::string, std::string> noteIds;
    std::map<std::string, Date> modifiedDates;

    void clear();
    bool hasNote(const std::string& targetId) const { return noteIds.contains(targetId); }
};

// The text rules of a moment's notes editor, without any storage or interface.
struct MomentNoteTargets {
    static constexpr const char* kMomentColor = "2979ff";
    static constexpr const char* kLayerColor = "ffd24c";
    static constexpr const char* kPlayerColor = "5adc8c";

    // The moment's own target, then one per layer, then one per linked player, in their orders.
    // `momentLabel` is the already translated "Moment".
    static std::vector<NoteTarget> targets(const Moment& moment, const std::vector<Player>& players,
                                           const std::string& momentLabel);

    // The text without white space and line ends at either end; notes are stored so.
    static std::string trimmed(std::string_view text);

    // The first note of the list about the moment itself, or none.
    static const Note* firstMomentNote(const std::vector<Note>& notes);
    // The note a target shows: the first of the list that matches it.
    static const Note* candidate(const NoteTarget& target, const std::vector<Note>& notes);

    // Merges a list of notes into the texts; a target whose stored note is unchanged since the
    // editor last loaded or saved it keeps the text being typed. Answers the targets rewritten.
    static std::vector<std::string> applyNotes(const std::vector<NoteTarget>& targets, NoteTargetTexts& texts,
                                               const std::vector<Note>& notes);

    // Ids and contents in list order: a host refresh that brings the same notes is no change.
    static std::vector<std::string> signature(const std::optional<std::vector<Note>>& notes);

    // The target a request opens: the named one when it exists, else the moment's own.
    static std::optional<std::string> expandTarget(const std::vector<NoteTarget>& targets,
                                                   const NoteExpandRequest& request);
};

} // namespace vantorel
