/*
 * Builds the list of things in a moment that can carry a note and reconciles stored notes with the
 * texts being edited. The list from targets drives the rest: applyNotes looks up each target's
 * note through candidate and updates the four maps of NoteTargetTexts under the target's id, and
 * expandTarget picks one entry to open. trimmed decodes UTF-8 itself to strip white space, and
 * signature reduces a note list to comparable strings.
 */
#include "records/MomentNoteTargets.h"

#include <algorithm>

#include "records/MomentPreview.h"

namespace vantorel {

namespace {

// Unicode's white space and line ends (the separators, tabs, line and paragraph ends).
bool isSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The code point starting at `at` and its length; a broken sequence counts as one non-space byte.
std::pair<char32_t, size_t> decodeAt(std::string_view text, size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    // A stray continuation byte or a sequence cut off by the end of the text yields U+FFFD with
    // length 1, so callers always advance and treat the byte as content to keep.
    if (length == 0 || at + length > text.size()) return {0xFFFD, 1};
    // The shift leaves a mask of the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3
    // and 4. For E3 80 80, c goes from 0x3 to 0xC0 to 0x3000, the ideographic space.
    char32_t c = length == 1 ? byte : byte & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
        c = (c << 6) | (next & 0x3F);
    }
    return {c, length};
}

bool hasAttachment(const Note& note, NoteAttachmentType type, const std::string& id) {
    return std::ranges::any_of(note.attachedTo,
                               [&](const NoteAttachment& a) { return a.type == type && a.id == id; });
}

} // namespace

void NoteTargetTexts::clear() {
    noteTexts.clear();
    savedTexts.clear();
    noteIds.clear();
    modifiedDates.clear();
}

std::vector<NoteTarget> MomentNoteTargets::targets(const Moment& moment, const std::vector<Player>& players,
                                                   const std::string& momentLabel) {
    std::vector<NoteTarget> list;
    list.push_back({moment.id, NoteAttachmentType::moment, momentLabel, std::nullopt, kMomentColor});
    for (const Layer& layer : moment.layers)
        list.push_back({layer.id, NoteAttachmentType::layer, layerDisplayName(layer), layerGroupName(layer), kLayerColor});
    for (const Player& player : players) {
        std::optional<std::string> position;
        if (!player.position.empty()) position = player.position;
        list.push_back({player.id, NoteAttachmentType::player, player.displayName(), position, kPlayerColor});
    }
    return list;
}

std::string MomentNoteTargets::trimmed(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        const auto [c, length] = decodeAt(text, begin);
        if (!isSpace(c)) break;
        begin += length;
    }
    // From the end: find the last code point that is not white space.
    size_t end = begin;
    // The scan runs forward because decodeAt needs a lead byte; end moves past each non-space, so
    // inner spaces survive. Two spaces, "a b" and one space give begin 2 and end 5. All-white text
    // leaves end at begin and the result empty.
    for (size_t at = begin; at < text.size();) {
        const auto [c, length] = decodeAt(text, at);
        at += length;
        if (!isSpace(c)) end = at;
    }
    return std::string(text.substr(begin, end - begin));
}

const Note* MomentNoteTargets::firstMomentNote(const std::vector<Note>& notes) {
    const auto it = std::ranges::find_if(notes, &Note::isMomentNote);
    // The pointer refers into the caller's vector, so it lasts only while that vector is alive and
    // unmodified.
    return it == notes.end() ? nullptr : &*it;
}

const Note* MomentNoteTargets::candidate(const NoteTarget& target, const std::vector<Note>& notes) {
    // The target's id is not compared here: whichever note first reports itself a moment note is
    // taken, so the list should hold the notes of one moment.
    if (target.type == NoteAttachmentType::moment) return firstMomentNote(notes);
    const auto it = std::ranges::find_if(notes, [&](const Note& n) { return hasAttachment(n, target.type, target.id); });
    return it == notes.end() ? nullptr : &*it;
}

std::vector<std::string> MomentNoteTargets::applyNotes(const std::vector<NoteTarget>& targets, NoteTargetTexts& texts,
                                                       const std::vector<Note>& notes) {
    std::vector<std::string> applied;
    for (const NoteTarget& target : targets) {
        const Note* note = candidate(target, notes);
        const std::string content = note ? note->content : std::string();
        const auto saved = texts.savedTexts.find(target.id);
        const auto id = texts.noteIds.find(target.id);
        // Without a stored note, "same" means that no note id was recorded for the target either.
        const bool sameNote = note ? id != texts.noteIds.end() && id->second == note->id : id == texts.noteIds.end();
        // Skipping leaves noteTexts alone. With "a" saved and "ab" typed, an incoming "a" under
        // the same id keeps "ab", while an incoming "c" replaces it. A target with no saved entry
        // is always written, even with empty content, and so gets its baseline for later calls.
        if (saved != texts.savedTexts.end() && saved->second == content && sameNote) continue;
        texts.noteTexts[target.id] = content;
        texts.savedTexts[target.id] = content;
        if (note) {
            texts.noteIds[target.id] = note->id;
            texts.modifiedDates[target.id] = note->modifiedAt.value_or(note->createdAt);
        } else {
            texts.noteIds.erase(target.id);
            texts.modifiedDates.erase(target.id);
        }
        applied.push_back(target.id);
    }
    return applied;
}

std::vector<std::string> MomentNoteTargets::signature(const std::optional<std::vector<Note>>& notes) {
    std::vector<std::string> entries;
    if (!notes) return entries;
    // The separator keeps id and content apart: "a" with "bc" would otherwise equal "ab" with "c".
    for (const Note& note : *notes) entries.push_back(note.id + '\x01' + note.content);
    return entries;
}

std::optional<std::string> MomentNoteTargets::expandTarget(const std::vector<NoteTarget>& targets,
                                                           const NoteExpandRequest& request) {
    if (request.targetId)
        if (const auto it = std::ranges::find(targets, *request.targetId, &NoteTarget::id); it != targets.end())
            return it->id;
    // targets always adds a moment entry, so a list it built always resolves; an empty list gives
    // none.
    const auto own = std::ranges::find(targets, NoteAttachmentType::moment, &NoteTarget::type);
    if (own == targets.end()) return std::nullopt;
    return own->id;
}

} // namespace vantorel
