/*
 * Sorts, filters and labels an analysis's notes for browsing, and passes edits and deletions of
 * notes on to the note store. Browsing works on the lists and lookup tables handed in: a note is
 * resolved to its moment and its layer pick, and filter, groups and labels all build on those two
 * answers, so a note counted under a layer is also found by filtering on it. Writes choose their
 * route by whether the note has a row of its own or was made up from a moment's notes field.
 * Player ids are brought to one spelling before a note is compared with the focus player.
 */
#include "screens/notes/NoteBrowse.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "engines/tagging/NoteStore.h"
#include "records/ClipPlayerClips.h"
#include "records/Localized.h"
#include "records/LocalizedOrder.h"
#include "records/MomentLanes.h"
#include "records/MomentSearch.h"
#include "services/AppLanguage.h"
#include "support/Uuid.h"

namespace vantorel {

namespace {

// Column of the pick for a layer without a value; the layer's type then takes the place of the
// value.
constexpr const char* kUngroupedColumn = "Ungrouped";
// A middle dot between spaces. title decodes these bytes as UTF-8, so the literal has to be
// compiled as UTF-8.
constexpr const char* kPlaceSeparator = " \u00b7 ";

// The id prefix marks a note made up from a moment's notes field; it has no row, so row updates
// and deletions cannot be used on it.
bool isDerivedNote(const Note& note) { return note.id.starts_with(NotesSession::kMomentNotePrefix); }

} // namespace

// ---- Browsing ----

QString NoteBrowse::kindTitle(NoteKind kind) {
    switch (kind) {
    case NoteKind::moment: return AppLanguage::string("Moments");
    case NoteKind::layer: return AppLanguage::string("Layers");
    case NoteKind::player: return AppLanguage::string("Players");
    case NoteKind::general: return AppLanguage::string("General Notes");
    case NoteKind::quickEdit: return AppLanguage::string("VelView Quick Edit");
    }
    // Reached only by a value outside the listed kinds. Leaving out a default case lets the
    // compiler warn when a new kind is not handled.
    return {};
}

QString NoteBrowse::kindSingularTitle(NoteKind kind) {
    switch (kind) {
    case NoteKind::moment: return AppLanguage::string("Moment");
    case NoteKind::layer: return AppLanguage::string("Layer");
    case NoteKind::player: return AppLanguage::string("Player");
    case NoteKind::general: return AppLanguage::string("General");
    case NoteKind::quickEdit: return AppLanguage::string("VelView Quick Edit");
    }
    return {};
}

const char* NoteBrowse::kindSymbol(NoteKind kind) {
    switch (kind) {
    case NoteKind::moment: return "clock.fill";
    case NoteKind::layer: return "square.stack.fill";
    case NoteKind::player: return "person.fill";
    case NoteKind::general: return "note.text";
    case NoteKind::quickEdit: return "scissors";
    }
    // Falls back to the symbol of general notes, so the caller gets a usable name for any value.
    return "note.text";
}

// Looks at the first layer attachment only; a note attached to several layers is counted and
// filtered under that one.
std::optional<NoteBrowse::LayerPick> NoteBrowse::layerPick(const Note& note,
                                                           const std::unordered_map<std::string, Layer>& layersById) {
    const auto attachment = std::ranges::find_if(
        note.attachedTo, [](const NoteAttachment& a) { return a.type == NoteAttachmentType::layer; });
    // No layer attachment gives no pick, while an attachment whose layer is not in the table gives
    // the removed pick. Callers depend on the difference.
    if (attachment == note.attachedTo.end()) return std::nullopt;
    const auto found = layersById.find(attachment->id);
    if (found == layersById.end()) return LayerPick::removed();
    const Layer& layer = found->second;
    const bool hasValue = layer.value && !layer.value->empty();
    // A layer of type "Shot" with value "Made" gives column "Shot", value "Made"; without a value,
    // or with an empty one, it gives column "Ungrouped", value "Shot".
    return LayerPick{LayerKey{hasValue ? layer.layerType : kUngroupedColumn, hasValue ? *layer.value : layer.layerType}};
}

// The conditions that are set must all hold, and an unset one lets every note through.
bool NoteBrowse::matches(const Note& note, const Filter& filter,
                         const std::unordered_map<std::string, Moment>& momentsById,
                         const std::unordered_map<std::string, Layer>& layersById) {
    if (filter.kind && kind(note) != *filter.kind) return false;
    if (filter.momentName) {
        const auto moment = momentsById.find(note.momentId);
        // A note whose moment is not in the table cannot match a moment name.
        if (moment == momentsById.end() || moment->second.momentCategory != *filter.momentName) return false;
    }
    if (filter.layer) {
        const auto pick = layerPick(note, layersById);
        // A note without a layer fails any layer filter, including the one for removed layers.
        if (!pick || *pick != *filter.layer) return false;
    }
    return true;
}

std::vector<NoteBrowse::Group<std::string>>
NoteBrowse::momentGroups(const std::vector<Note>& notes, const std::unordered_map<std::string, Moment>& momentsById) {
    std::map<std::string, int> counts;
    // Notes whose moment is unknown are left out, so the counts may add up to less than the number
    // of notes.
    for (const Note& note : notes)
        if (const auto moment = momentsById.find(note.momentId); moment != momentsById.end())
            ++counts[moment->second.momentCategory];
    std::vector<Group<std::string>> groups;
    groups.reserve(counts.size());
    for (auto& [name, count] : counts) groups.push_back({name, count});
    // With Steal 1, Rebound 3 and Pass 3 the result is Pass, Rebound, Steal. The stable sort keeps
    // the map's order for names the locale treats as equal.
    std::ranges::stable_sort(groups, [](const auto& a, const auto& b) {
        if (a.count != b.count) return a.count > b.count;
        return localizedStandardLess(a.key, b.key);
    });
    return groups;
}

std::vector<NoteBrowse::Group<NoteBrowse::LayerPick>>
NoteBrowse::layerGroups(const std::vector<Note>& notes, const std::unordered_map<std::string, Layer>& layersById) {
    std::map<LayerPick, int> counts;
    for (const Note& note : notes)
        if (const auto pick = layerPick(note, layersById)) ++counts[*pick];
    std::vector<Group<LayerPick>> groups;
    groups.reserve(counts.size());
    for (auto& [pick, count] : counts) groups.push_back({pick, count});
    std::ranges::stable_sort(groups, [](const auto& a, const auto& b) {
        // When just one of the two is removed, the other goes first whatever the counts.
        if (a.key.isRemoved() != b.key.isRemoved()) return b.key.isRemoved();
        // Two removed picks are equivalent. Returning here also keeps the lines below from reading
        // the key, which a removed pick does not have.
        if (a.key.isRemoved()) return false;
        if (a.count != b.count) return a.count > b.count;
        if (localizedStandardLess(a.key.key->value, b.key.key->value)) return true;
        // Tested in both directions: only when neither value sorts before the other does the
        // column decide.
        if (localizedStandardLess(b.key.key->value, a.key.key->value)) return false;
        return localizedStandardLess(a.key.key->column, b.key.key->column);
    });
    return groups;
}

std::optional<std::string> NoteBrowse::place(const Note& note, const Index& index) {
    std::optional<std::string> momentText;
    if (const auto moment = index.momentsById.find(note.momentId); moment != index.momentsById.end()) {
        const auto number = index.momentNumbers.find(moment->first);
        // A moment without a number in the index is shown by its category alone.
        momentText = number == index.momentNumbers.end()
                         ? moment->second.momentCategory
                         : MomentNumbering::label(moment->second.momentCategory, number->second);
    }
    const auto pick = layerPick(note, index.layersById);
    // Without a layer the moment's label stands alone, and with no known moment either the result
    // is none.
    if (!pick) return momentText;
    std::string text = pick->isRemoved() ? AppLanguage::string("Layer removed").toStdString() : pick->key->value;
    if (momentText) text += kPlaceSeparator + *momentText;
    return text;
}

QString NoteBrowse::title(const Filter& filter) {
    std::optional<QString> layerText;
    if (filter.layer)
        layerText = filter.layer->isRemoved() ? AppLanguage::string("Layer removed")
                                               : QString::fromStdString(filter.layer->key->value);
    // Layer and moment name take precedence over the kind: a filter for players with the moment
    // name "Rebound" is titled "Rebound". The kind is used only when neither is set.
    if (layerText || filter.momentName) {
        QStringList parts;
        if (layerText) parts << *layerText;
        if (filter.momentName) parts << QString::fromStdString(*filter.momentName);
        return parts.join(QString::fromUtf8(kPlaceSeparator));
    }
    if (!filter.kind) return AppLanguage::string("All Notes");
    return kindTitle(*filter.kind);
}

// Returns positions in `notes`, in ascending order, not copies; they hold only as long as that
// list is unchanged.
std::vector<size_t> NoteBrowse::filtered(const std::vector<Note>& notes, const Filter& filter, const Index& index,
                                         const std::string& searchText) {
    const MomentSearch::Query query(searchText, Localized::currentLocale(), MomentSearch::Trim::asTyped);
    // The moment condition through the index's ids of the category: one small table instead of a
    // look-up among all the analysis's moments per note.
    static const std::unordered_set<std::string> kNoIds;
    const std::unordered_set<std::string>* categoryIds = nullptr;
    Filter rest = filter;
    if (filter.momentName) {
        const auto found = index.momentIdsByCategory.find(*filter.momentName);
        // A null pointer means no moment condition, whereas the empty set means a category without
        // moments, which must match no note. The static set keeps the pointer valid.
        categoryIds = found == index.momentIdsByCategory.end() ? &kNoIds : &found->second;
        // Already covered by the id set, so it is taken out of the copy that matches checks for
        // every note.
        rest.momentName.reset();
    }
    std::vector<size_t> rows;
    rows.reserve(notes.size());
    for (size_t i = 0; i < notes.size(); ++i) {
        const Note& note = notes[i];
        if (categoryIds && !categoryIds->contains(note.momentId)) continue;
        if (!matches(note, rest, index.momentsById, index.layersById)) continue;
        // The text search runs last, on the notes that passed the filter. An empty query lets them
        // all through.
        if (!query.isEmpty() && !query.matchesText(note.content)) continue;
        rows.push_back(i);
    }
    return rows;
}

// ---- A moment's notes ----

const Note* NoteBrowse::firstMatchingNote(const std::vector<Note>& notes) {
    return MomentNoteWrites::newestOwnNote(notes);
}

std::optional<std::string> NoteBrowse::noteText(const Moment& moment,
                                                const std::unordered_map<std::string, std::vector<Note>>& cache) {
    // An own note with empty content does not end the search; the moment's notes field is tried
    // next.
    if (const auto it = cache.find(moment.id); it != cache.end())
        if (const Note* own = MomentNoteWrites::newestOwnNote(it->second); own && !own->content.empty())
            return own->content;
    if (moment.notes && !moment.notes->empty()) return moment.notes;
    return std::nullopt;
}

NoteBrowse::SaveOutcome NoteBrowse::saveMomentNote(const std::string& text, const std::string& momentId,
                                                   const std::string& gameId, const NoteStore& notes) {
    return notes.saveMomentNote(text, momentId, gameId);
}

bool NoteBrowse::updateNote(const Note& note, const std::string& content, const NoteStore& notes) {
    // The flag tells the store whether the note was made up from the notes field or has a row to
    // update.
    return notes.updateMomentNote(note, content, isDerivedNote(note));
}

bool NoteBrowse::deleteNote(const Note& note, const NoteStore& notes) {
    // A moment note without a moment id has no notes field to keep in step, so it is deleted as a
    // plain row below.
    if (note.isMomentNote() && !note.momentId.empty()) {
        if (!isDerivedNote(note)) return deleteMomentNote(note.id, note.momentId, note.gameId, notes);
        // A made-up note exists only as the moment's field, so clearing that field is its
        // deletion.
        return notes.clearMomentNotesField(note.momentId);
    }
    return notes.deleteNoteRow(note.id);
}

bool NoteBrowse::deleteMomentNote(const std::string& noteId, const std::string& momentId, const std::string& gameId,
                                  const NoteStore& notes) {
    return notes.deleteMomentNote(noteId, momentId, gameId);
}

// ---- Players ----

std::string NoteBrowse::canonicalPlayerId(const std::string& id) {
    // Only UUIDs are put in upper case; in other ids, case may tell two players apart.
    if (!isUuidString(id)) return id;
    std::string upper = id;
    // The unsigned char parameter matters: toupper is undefined for negative values, which a plain
    // char can hold.
    std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

// A player named both by the player id and by an attachment appears twice, which does no harm to
// the membership test in playerNotes.
std::vector<std::string> NoteBrowse::playerIds(const Note& note) {
    std::vector<std::string> ids;
    if (note.playerId && !note.playerId->empty()) ids.push_back(canonicalPlayerId(*note.playerId));
    for (const NoteAttachment& a : note.attachedTo)
        if (a.type == NoteAttachmentType::player && !a.id.empty()) ids.push_back(canonicalPlayerId(a.id));
    return ids;
}

std::vector<Note> NoteBrowse::playerNoteRows(const std::vector<Note>& notes, const std::vector<std::string>& playerIds) {
    std::vector<std::string> wanted;
    for (const std::string& id : playerIds)
        if (!id.empty()) wanted.push_back(id);
    // With no usable id the result is empty, not the whole list.
    if (wanted.empty()) return {};
    // The namespace is spelled out because this method hides the free function of the same name;
    // without it the call would find the method itself.
    return vantorel::playerNoteRows(notes, wanted);
}

std::vector<Note> NoteBrowse::playerNotes(const std::vector<Note>& notes, const std::vector<std::string>& ids,
                                          const std::optional<std::string>& focusPlayerId) {
    std::vector<Note> rows = playerNoteRows(notes, ids);
    // No focus, or an empty one, keeps the rows of all the given players.
    if (!focusPlayerId || focusPlayerId->empty()) return rows;
    const std::string focus = canonicalPlayerId(*focusPlayerId);
    // Focus and note ids are both canonical here, so a UUID in lower case still finds a note
    // stored with the upper-case form.
    std::erase_if(rows, [&](const Note& note) {
        const auto ids = playerIds(note);
        return std::ranges::find(ids, focus) == ids.end();
    });
    return rows;
}

} // namespace vantorel
