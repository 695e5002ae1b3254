#include "keys/MenuShortcut.h"

#include "keys/KeyText.h"

namespace vantorel {

namespace {

struct Row {
    const char* title;
    KeyChord chord;
};

constexpr int64_t kCmd = KeyModifiers::command, kShift = KeyModifiers::shift, kCtrl = KeyModifiers::control;

const std::vector<Row>& menuRows() {
    static const std::vector<Row> rows = {
        {"Settings", KeyChord::character(",", kCmd)},
        {"New Analysis", KeyChord::character("N", kCmd)},
        {"Open Analysis", KeyChord::character("O", kCmd)},
        {"New Live Capture", KeyChord::character("L", kCmd)},
        {"Create Playbook", KeyChord::character("B", kCmd)},
        {"Open Playbook", KeyChord::character("B", kShift | kCmd)},
        {"Show in Folder", KeyChord::character("F", kShift | kCmd)},
        {"Undo", KeyChord::character("Z", kCmd)},
        {"Redo", KeyChord::character("Z", kShift | kCmd)},
        {"Copy Clips", KeyChord::character("C", kCtrl)},
        {"Cut Clips", KeyChord::character("X", kCtrl)},
        {"Paste Clips", KeyChord::character("V", kCtrl)},
        {"Edit Project Configuration", KeyChord::character("E", kShift | kCmd)},
        {"Edit Note", KeyChord::character("N", kCtrl)},
        {"Add to Playlist", KeyChord::character("A", kCtrl)},
        {"Compare Side by Side", KeyChord::character("C", kCtrl | kShift)},
        {"Clear All Layers", KeyChord::character("K", kShift | kCmd)},
        {"Duplicate Row", KeyChord::character("D", kCmd)},
        {"Delete Moment", KeyChord::named(NamedKey::delete_, kCmd)},
        {"Refresh", KeyChord::character("R", kCmd)},
        {"Show/Hide Navigation Bar", KeyChord::character("N", kShift | kCmd)},
        {"VelView", KeyChord::character("1", kCmd)},
        {"Capture", KeyChord::character("2", kCmd)},
        {"Playback", KeyChord::character("3", kCmd)},
        {"Notes", KeyChord::character("4", kCmd)},
        {"Playlist", KeyChord::character("5", kCmd)},
        {"Annotation", KeyChord::character("6", kCmd)},
        {"Blueprints", KeyChord::character("7", kCmd)},
        {"Roster", KeyChord::character("8", kCmd)},
        {"Present to External Display", KeyChord::character("P", kShift | kCmd)},
        {"Vantorel Help", KeyChord::character("?", kCmd)},
    };
    return rows;
}

const std::vector<Row>& trimRows() {
    static const std::vector<Row> rows = {
        {"Trim In", KeyChord::character("I", kCtrl)},
        {"Trim Out", KeyChord::character("O", kCtrl)},
        {"Trim to Playhead", KeyChord::character("T", kCtrl)},
        {"Extend Start Time", KeyChord::character("I", kCtrl | kShift)},
        {"Extend End Time", KeyChord::character("O", kCtrl | kShift)},
    };
    return rows;
}

} // namespace

const std::array<MenuShortcut, kMenuShortcutCount>& allMenuShortcuts() {
    static const auto all = [] {
        std::array<MenuShortcut, kMenuShortcutCount> a{};
        for (int i = 0; i < kMenuShortcutCount; ++i) a[i] = static_cast<MenuShortcut>(i);
        return a;
    }();
    return all;
}

KeyChord MenuShortcuts::chord(MenuShortcut s) { return menuRows()[static_cast<int>(s)].chord; }
const char* MenuShortcuts::titleKey(MenuShortcut s) { return menuRows()[static_cast<int>(s)].title; }
std::string MenuShortcuts::title(MenuShortcut s) { return KeyText::string(titleKey(s)); }

std::string MenuShortcuts::labelled(MenuShortcut s, const std::string& text) {
    return text + " (" + chord(s).displayText() + ")";
}

KeyChord MenuShortcuts::chord(TrimShortcut s) { return trimRows()[static_cast<int>(s)].chord; }
const char* MenuShortcuts::titleKey(TrimShortcut s) { return trimRows()[static_cast<int>(s)].title; }
std::string MenuShortcuts::title(TrimShortcut s) { return KeyText::string(titleKey(s)); }

std::vector<std::pair<KeyChord, std::string>> MenuShortcuts::allChords() {
    std::vector<std::pair<KeyChord, std::string>> all;
    for (auto s : allMenuShortcuts()) all.emplace_back(chord(s), title(s));
    for (auto s : kAllTrimShortcuts) all.emplace_back(chord(s), title(s));
    return all;
}

} // namespace vantorel
