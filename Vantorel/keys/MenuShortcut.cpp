/*
 * Holds the fixed chords and English titles of the menu and trim commands in two tables and
 * answers lookups from them. The enum value is the row index, so the rows must stand in the same
 * order as the enumerators. Titles are stored in English and go through KeyText at each call,
 * while chords are returned as stored. The combined list joins both tables through the same
 * lookups.
 */
#include "keys/MenuShortcut.h"

#include "keys/KeyText.h"

namespace vantorel {

namespace {

// The title is the English text, which also serves as the key that KeyText looks up.
struct Row {
    const char* title;
    KeyChord chord;
};

// Short names for the modifier bits, joined with | in the tables. Command and control are separate
// bits, so N with command is New Analysis, N with control is Edit Note, and N with shift and
// command is the navigation bar.
constexpr int64_t kCommandKey = KeyModifiers::command, kShiftKey = KeyModifiers::shift, kControlKey = KeyModifiers::control;

// Row n belongs to the enumerator with value n: undo has the value 7 and finds the eighth row,
// "Undo" with command+Z. A new command needs its row at the matching position and a higher
// kMenuShortcutCount; a row put elsewhere shifts every later command onto the wrong chord without
// a compile error.
const std::vector<Row>& menuRows() {
    static const std::vector<Row> rows = {
        {"Settings", KeyChord::character(",", kCommandKey)},
        {"New Analysis", KeyChord::character("N", kCommandKey)},
        {"Open Analysis", KeyChord::character("O", kCommandKey)},
        {"New Live Capture", KeyChord::character("L", kCommandKey)},
        {"Create Playbook", KeyChord::character("B", kCommandKey)},
        {"Open Playbook", KeyChord::character("B", kShiftKey | kCommandKey)},
        {"Show in Folder", KeyChord::character("F", kShiftKey | kCommandKey)},
        {"Undo", KeyChord::character("Z", kCommandKey)},
        {"Redo", KeyChord::character("Z", kShiftKey | kCommandKey)},
        {"Copy Clips", KeyChord::character("C", kControlKey)},
        {"Cut Clips", KeyChord::character("X", kControlKey)},
        {"Paste Clips", KeyChord::character("V", kControlKey)},
        {"Edit Project Configuration", KeyChord::character("E", kShiftKey | kCommandKey)},
        {"Edit Note", KeyChord::character("N", kControlKey)},
        {"Add to Playlist", KeyChord::character("A", kControlKey)},
        {"Compare Side by Side", KeyChord::character("C", kControlKey | kShiftKey)},
        {"Clear All Layers", KeyChord::character("K", kShiftKey | kCommandKey)},
        {"Duplicate Row", KeyChord::character("D", kCommandKey)},
        {"Delete Moment", KeyChord::named(NamedKey::delete_, kCommandKey)},
        {"Refresh", KeyChord::character("R", kCommandKey)},
        {"Show/Hide Navigation Bar", KeyChord::character("N", kShiftKey | kCommandKey)},
        {"VelView", KeyChord::character("1", kCommandKey)},
        {"Capture", KeyChord::character("2", kCommandKey)},
        {"Playback", KeyChord::character("3", kCommandKey)},
        {"Notes", KeyChord::character("4", kCommandKey)},
        {"Playlist", KeyChord::character("5", kCommandKey)},
        {"Annotation", KeyChord::character("6", kCommandKey)},
        {"Blueprints", KeyChord::character("7", kCommandKey)},
        {"Roster", KeyChord::character("8", kCommandKey)},
        {"Present to External Display", KeyChord::character("P", kShiftKey | kCommandKey)},
        {"Vantorel Help", KeyChord::character("?", kCommandKey)},
    };
    return rows;
}

// Indexed by TrimShortcut in the same way: extendStart has the value 3 and finds "Extend Start
// Time", control+shift+I.
const std::vector<Row>& trimRows() {
    static const std::vector<Row> rows = {
        {"Trim In", KeyChord::character("I", kControlKey)},
        {"Trim Out", KeyChord::character("O", kControlKey)},
        {"Trim to Playhead", KeyChord::character("T", kControlKey)},
        {"Extend Start Time", KeyChord::character("I", kControlKey | kShiftKey)},
        {"Extend End Time", KeyChord::character("O", kControlKey | kShiftKey)},
    };
    return rows;
}

} // namespace

const std::array<MenuShortcut, kMenuShortcutCount>& allMenuShortcuts() {
    static const auto all = [] {
        std::array<MenuShortcut, kMenuShortcutCount> a{};
        // The cast yields each enumerator only because they are numbered from 0 without gaps;
        // giving one an explicit value would break this loop as well as the table lookups.
        for (int i = 0; i < kMenuShortcutCount; ++i) a[i] = static_cast<MenuShortcut>(i);
        return a;
    }();
    return all;
}

KeyChord MenuShortcuts::chord(MenuShortcut s) { return menuRows()[static_cast<int>(s)].chord; }
const char* MenuShortcuts::titleKey(MenuShortcut s) { return menuRows()[static_cast<int>(s)].title; }
std::string MenuShortcuts::title(MenuShortcut s) { return KeyText::string(titleKey(s)); }

// The caller's text is used as it is, not the table's title, so a button may word its command
// differently and still show the right chord.
std::string MenuShortcuts::labelled(MenuShortcut s, const std::string& text) {
    return text + " (" + chord(s).displayText() + ")";
}

KeyChord MenuShortcuts::chord(TrimShortcut s) { return trimRows()[static_cast<int>(s)].chord; }
const char* MenuShortcuts::titleKey(TrimShortcut s) { return trimRows()[static_cast<int>(s)].title; }
std::string MenuShortcuts::title(TrimShortcut s) { return KeyText::string(titleKey(s)); }

// The menu chords come first in enum order, then the trim chords, which makes 36 pairs.
std::vector<std::pair<KeyChord, std::string>> MenuShortcuts::allChords() {
    std::vector<std::pair<KeyChord, std::string>> all;
    for (auto s : allMenuShortcuts()) all.emplace_back(chord(s), title(s));
    for (auto s : kAllTrimShortcuts) all.emplace_back(chord(s), title(s));
    return all;
}

} // namespace vantorel
