/*
 * Builds the overlay's texts from a moment's layers and notes. Layers first become entries of
 * group and text, which are then gathered by group and written either as one line per chosen type
 * or as a single summary. The notes texts are separate and read the notes directly. Which parts
 * appear in the lines and the notes texts depends on the config's field keys, while the summary
 * takes every group.
 */
#include "records/OverlayLines.h"

#include <algorithm>
#include <set>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vantorel {

namespace {

constexpr const char* kLayerPrefix = "layer:";
constexpr const char* kGroupSeparator = "  \u00B7  ";

// Unicode upper case, the same in every locale.
std::string upper(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

std::string joinedLines(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (const auto& part : parts) {
        // Comparing addresses finds the first part even when it is empty, so {"", "a"} joined with
        // ", " gives ", a" and no separator is lost.
        if (!out.empty() || &part != &parts.front()) out += separator;
        out += part;
    }
    return out;
}

} // namespace

std::vector<OverlayLines::Entry> OverlayLines::layerEntries(const std::vector<Layer>& layers) {
    std::vector<Entry> entries;
    entries.reserve(layers.size());
    for (const Layer& layer : layers) {
        const bool valued = layer.value && !layer.value->empty();
        // A layer of type "Shot" with value "Long" becomes {Shot, Long}; with no value or an empty
        // one it becomes {Ungrouped, Shot}.
        entries.push_back(valued ? Entry{layer.layerType, *layer.value} : Entry{kUngrouped, layer.layerType});
    }
    return entries;
}

std::map<std::string, std::vector<OverlayLines::Entry>> OverlayLines::groupEntries(const std::vector<Entry>& entries) {
    std::map<std::string, std::vector<Entry>> groups;
    // Entries keep their incoming order within a group; only the groups themselves are sorted, by
    // the map.
    for (const Entry& entry : entries) groups[entry.group].push_back(entry);
    return groups;
}

std::vector<std::string> OverlayLines::lines(const std::optional<std::string>& title,
                                             const std::vector<Entry>& entries, const OverlayConfig& config) {
    std::vector<std::string> result;
    if (title && config.fields.contains("moment"))
        result.push_back(config.showCategories ? "MOMENT: " + *title : *title);
    const auto groups = groupEntries(entries);
    for (const std::string& key : config.fields) { // a std::set: ascending code-point order
        // The set also holds keys such as "notes", which notesText handles, so only the prefixed
        // ones make lines here.
        if (!key.starts_with(kLayerPrefix)) continue;
        const std::string type = key.substr(std::char_traits<char>::length(kLayerPrefix));
        const auto found = groups.find(type);
        // A chosen type that the moment has no entry for gives no line at all, not an empty one.
        if (found == groups.end()) continue;
        std::vector<std::string> texts;
        for (const Entry& entry : found->second) texts.push_back(entry.text);
        const std::string list = joinedLines(texts, ", ");
        // For "layer:Shot" with the entries Long and Wide this gives "SHOT: Long, Wide", or "Long,
        // Wide" without labels. Repeated texts stay, unlike in singleLine.
        result.push_back(config.showCategories ? upper(type) + ": " + list : list);
    }
    return result;
}

bool OverlayLines::groupPrecedes(const std::string& a, const std::string& b) {
    const bool aLast = a == kUngrouped;
    const bool bLast = b == kUngrouped;
    // When exactly one side is "Ungrouped", a comes first only if b is that one. Otherwise plain
    // comparison decides, which answers false for equal names, as sorting requires.
    if (aLast != bLast) return bLast;
    return a < b;
}

std::string OverlayLines::singleLine(const std::vector<Entry>& entries) {
    const auto groups = groupEntries(entries);
    std::vector<std::string> names;
    for (const auto& [name, unused] : groups) names.push_back(name);
    // The map's own order would put "Ungrouped" before a group such as "Zone", so the names are
    // sorted again.
    std::ranges::sort(names, groupPrecedes);
    std::vector<std::string> parts;
    for (const std::string& name : names) {
        std::vector<std::string> texts;
        std::set<std::string> seen;
        for (const Entry& entry : groups.at(name))
            if (seen.insert(entry.text).second) texts.push_back(entry.text);
        const std::string list = joinedLines(texts, ", ");
        // Upper case is applied after grouping, so "shot" and "Shot" remain two groups.
        parts.push_back(name == kUngrouped ? list : upper(name) + ": " + list);
    }
    return joinedLines(parts, kGroupSeparator);
}

bool OverlayLines::isPlayerNote(const Note& note) {
    return note.playerId.has_value() ||
           std::ranges::any_of(note.attachedTo, [](const NoteAttachment& a) { return a.type == NoteAttachmentType::player; });
}

// Sources are tried in a fixed order. A player-scoped view joins all its notes and ignores the
// rest; otherwise the override wins, then the notes not tied to a player, then momentNotes if not
// empty, and last the moment's own notes.
std::string OverlayLines::notesText(const NotesSource& source, const OverlayConfig& config) {
    if (!config.fields.contains("notes")) return {};
    std::vector<std::string> texts;
    if (source.playerScoped) {
        for (const Note& note : source.notes) texts.push_back(note.content);
        return joinedLines(texts, " - ");
    }
    // An override that is set but empty still counts, and leaves the line empty.
    if (source.notesOverride) return *source.notesOverride;
    for (const Note& note : source.notes)
        if (!isPlayerNote(note)) texts.push_back(note.content);
    if (!texts.empty()) return joinedLines(texts, " - ");
    if (source.momentNotes && !source.momentNotes->empty()) return *source.momentNotes;
    return source.ownNotes.value_or(std::string());
}

std::string OverlayLines::playerNotesText(const NotesSource& source, const OverlayConfig& config) {
    if (source.playerScoped || !config.fields.contains("playerNotes")) return {};
    std::vector<std::string> texts;
    // Picks exactly the notes that notesText skips outside a player-scoped view.
    for (const Note& note : source.notes)
        if (isPlayerNote(note)) texts.push_back(note.content);
    return joinedLines(texts, " - ");
}

} // namespace vantorel
