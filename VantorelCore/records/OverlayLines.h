#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/Layer.h"
#include "records/Note.h"
#include "records/OverlayConfig.h"

namespace vantorel {

// The text a moment's overlay bar carries: its title line, one line per chosen layer type, and
// the one-line summary other screens reuse.
struct OverlayLines {
    static constexpr const char* kUngrouped = "Ungrouped";

    // One layer as the overlay shows it: its type's group and its value, or a plain label
    // (no value) in the group "Ungrouped" with its type as text.
    struct Entry {
        std::string group;
        std::string text;
        bool operator==(const Entry&) const = default;
    };

    static std::vector<Entry> layerEntries(const std::vector<Layer>& layers);
    static std::map<std::string, std::vector<Entry>> groupEntries(const std::vector<Entry>& entries);
    // The title line (with "moment"), then a line per "layer:" key in ascending key order.
    static std::vector<std::string> lines(const std::optional<std::string>& title, const std::vector<Entry>& entries,
                                          const OverlayConfig& config);
    // "Ungrouped" after every other group, the rest in ascending code-point order.
    static bool groupPrecedes(const std::string& a, const std::string& b);
    // The groups in order, repeats dropped, joined by "  ·  "; "Ungrouped" shows its texts alone.
    static std::string singleLine(const std::vector<Entry>& entries);
    static std::string singleLine(const std::vector<Layer>& layers) { return singleLine(layerEntries(layers)); }

    // The notes line under the bar; empty unless "notes" is chosen.
    struct NotesSource {
        std::vector<Note> notes;
        std::optional<std::string> momentNotes;
        std::optional<std::string> notesOverride;
        std::optional<std::string> ownNotes; // the moment's own notes field
        bool playerScoped = false;
    };
    static std::string notesText(const NotesSource& source, const OverlayConfig& config);
    // The player-notes row; empty unless "playerNotes" is chosen and the view is not player-scoped.
    static std::string playerNotesText(const NotesSource& source, const OverlayConfig& config);
    static bool isPlayerNote(const Note& note);
};

} // namespace vantorel
