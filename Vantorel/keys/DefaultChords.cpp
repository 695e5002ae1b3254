/*
 * Builds one table of the default key chords and answers in which scopes an entry is live. Menu
 * commands, key actions, fixed keys and keys of single screens are appended in that order, each
 * marked with its kind. That kind decides how liveIn judges an entry: by the menu bar,
 * unconditionally, or by the entry's own scopes.
 */
#include "keys/DefaultChords.h"

#include "keys/MenuShortcut.h"

namespace vantorel {

namespace {

constexpr int64_t kCtrlKey = KeyModifiers::command, kShiftHeld = KeyModifiers::shift;

// Common base of the entries; scopes and sameAs keep their defaults, so a kind that needs them
// must set them afterwards.
DefaultChord windowKey(DefaultChord::Kind kind, const char* title, KeyChord chord) {
    DefaultChord c;
    c.kind = kind;
    c.title = title;
    c.chord = std::move(chord);
    return c;
}

// sameAs names the command whose chord this entry shares on purpose: "Copy Moments" carries
// "Copy", which has the same C chord in the menu rows.
DefaultChord screenKey(const char* title, KeyChord chord, KeyScopes scopes, std::optional<std::string> sameAs = std::nullopt) {
    DefaultChord c = windowKey(DefaultChord::Kind::screen, title, std::move(chord));
    c.scopes = std::move(scopes);
    c.sameAs = std::move(sameAs);
    return c;
}

std::vector<DefaultChord> buildDefaultChords() {
    using Kind = DefaultChord::Kind;
    std::vector<DefaultChord> all;
    for (MenuShortcut s : allMenuShortcuts())
        all.push_back(windowKey(Kind::menu, MenuShortcuts::titleKey(s), MenuShortcuts::chord(s)));
    for (TrimShortcut s : kAllTrimShortcuts)
        all.push_back(windowKey(Kind::menu, MenuShortcuts::titleKey(s), MenuShortcuts::chord(s)));
    for (const auto& [title, letter] : {std::pair{"Cut", "X"}, {"Copy", "C"}, {"Paste", "V"}, {"Select All", "A"},
                                        {"Quit Vantorel", "Q"}, {"Close Window", "W"}, {"Vel AI Chat", "J"}})
        all.push_back(windowKey(Kind::menu, title, KeyChord::character(letter, kCtrlKey)));

    // Action entries come from the action's own default binding, so changing that binding changes
    // this table too. The scopes must be copied as well, because liveIn consults them for this
    // kind.
    for (KeyAction action : allKeyActions()) {
        const KeyBinding& binding = KeyActionInfo::defaultBinding(action);
        DefaultChord c = windowKey(Kind::action, toString(action).c_str(), binding.chord);
        c.tolerated = binding.tolerated;
        c.scopes = KeyActionInfo::scopes(action);
        all.push_back(std::move(c));
    }

    all.push_back(windowKey(Kind::fixed, "Next item", KeyChord::named(NamedKey::tab)));
    all.push_back(windowKey(Kind::fixed, "Previous item", KeyChord::named(NamedKey::tab, kShiftHeld)));
    all.push_back(windowKey(Kind::fixed, "Edit", KeyChord::named(NamedKey::returnKey)));
    all.push_back(windowKey(Kind::fixed, "Delete", KeyChord::named(NamedKey::delete_)));
    // Both delete keys appear under one title, so a title does not identify a single entry.
    all.push_back(windowKey(Kind::fixed, "Delete", KeyChord::named(NamedKey::forwardDelete)));
    all.push_back(windowKey(Kind::fixed, "Cancel", KeyChord::named(NamedKey::escape)));

    // The moments table of the playback screen takes the editing keys for its moments, and the
    // annotation window its own drawings' undo.
    const KeyScopes playback = {KeyScope::playback};
    all.push_back(screenKey("Copy Moments", KeyChord::character("C", kCtrlKey), playback, "Copy"));
    all.push_back(screenKey("Cut Moments", KeyChord::character("X", kCtrlKey), playback, "Cut"));
    all.push_back(screenKey("Paste Moments", KeyChord::character("V", kCtrlKey), playback, "Paste"));
    all.push_back(screenKey("Duplicate Moments", KeyChord::character("D", kCtrlKey), playback, "Duplicate Row"));
    // The chord is taken from the menu shortcut instead of being spelled out, so the two cannot
    // drift apart.
    all.push_back(screenKey("Edit Note", MenuShortcuts::chord(MenuShortcut::editNote), playback, "Edit Note"));
    all.push_back(screenKey("Undo Drawing", KeyChord::character("Z", kCtrlKey), {KeyScope::annotation}, "Undo"));
    all.push_back(screenKey("Redo Drawing", KeyChord::character("Z", kCtrlKey | kShiftHeld), {KeyScope::annotation}, "Redo"));
    // No sameAs is given here, unlike the other screen entries.
    all.push_back(screenKey("Save Playbook", KeyChord::character("S", kCtrlKey), {KeyScope::playbook}));
    return all;
}

} // namespace

// Action and screen entries are live only in the scopes they list: "Undo Drawing" is live in the
// annotation scope but not in playback. An entry of those kinds with no scopes is live nowhere.
bool DefaultChord::liveIn(KeyScope scope) const {
    if (kind == Kind::menu) return DefaultChords::hasMenuBar(scope);
    if (kind == Kind::fixed) return true;
    return scopes.contains(scope);
}

const std::vector<DefaultChord>& DefaultChords::all() {
    // Built on the first call and then shared; the returned reference stays valid between calls,
    // so callers need no copy.
    static const std::vector<DefaultChord> table = buildDefaultChords();
    return table;
}

} // namespace vantorel
