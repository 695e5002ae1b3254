/*
 * Decides which chord triggers which action and whether a new chord may be given to one. An
 * action's effective binding rests on two pieces of state: `overrides`, holding changed or removed
 * bindings, and `yielded`, naming defaults that stand aside for an override. Lookup, hints and
 * conflict checks read it through binding(), so they agree with each other. Edits go through
 * assign or swap, which write the override first and prune `yielded` afterwards; check tries the
 * same edit on a copy.
 */
#include "keys/Keymap.h"

#include <algorithm>

#include "keys/DesktopKeys.h"
#include "keys/KeyText.h"
#include "keys/MenuShortcut.h"

namespace vantorel {

namespace {

constexpr int64_t kCommandBit = KeyModifiers::command, kShiftBit = KeyModifiers::shift;

// Both texts are lookup keys for KeyText, so a changed wording no longer finds its old
// translation.
struct FixedRow {
    const char* title;
    const char* reason;
};
// Indexed by the numeric value of FixedKey, so the rows must stand in the order of that enum.
constexpr FixedRow kFixed[] = {
    {"Next / previous moment, clip or timeline item", "Tab moves between moments and clips, so it can't be reassigned."},
    {"Edit the selected moment's note or cell", "Return edits the selected moment, so it can't be reassigned."},
    {"Delete the selection", "Delete removes the selection, so it can't be reassigned."},
    {"Cancel, end the current tag, or stop presenting", "Esc cancels, so it can't be reassigned."},
};

// Modifiers are left to the caller. A character never equals a named key, and text is compared
// exactly, so "k" and "K" differ.
bool sameKey(const KeyChord& a, const KeyChord& b) { return a.key == b.key; }

} // namespace

std::string FixedKeys::title(FixedKey key) { return KeyText::string(kFixed[static_cast<int>(key)].title); }
std::string FixedKeys::reason(FixedKey key) { return KeyText::string(kFixed[static_cast<int>(key)].reason); }

std::string FixedKeys::keycapText(FixedKey key) {
    switch (key) {
    case FixedKey::tab: return "⇥ / " + KeyChord::named(NamedKey::tab, kShiftBit).displayText();
    case FixedKey::returnKey: return "↩";
    case FixedKey::delete_: return "⌫";
    case FixedKey::escape: return "Esc";
    }
    return {};
}

// The keys every Qt application keeps (the standard editing keys, quitting and closing), then
// the desktops' own global shortcuts.
const std::vector<ReservedChord>& Keymap::systemShortcuts() {
    // Built on the first call and kept until the process ends; callers get a reference and must
    // copy it before adding to it, as reservedChords does.
    static const std::vector<ReservedChord> list = [] {
        std::vector<ReservedChord> l = {
            {KeyChord::character("Q", kCommandBit), "Quit"},
            {KeyChord::character("W", kCommandBit), "Close Window"},
            {KeyChord::character("C", kCommandBit), "Copy"},
            {KeyChord::character("V", kCommandBit), "Paste"},
            {KeyChord::character("X", kCommandBit), "Cut"},
            {KeyChord::character("A", kCommandBit), "Select All"},
        };
        for (const auto& global : DesktopKeys::globalShortcuts()) l.push_back({DesktopKeys::chord(global.pressed), global.title});
        return l;
    }();
    return list;
}

// Rebuilt on each call, so the texts looked up here follow the language now chosen. Order matters:
// check names the first equal chord, so a system shortcut's title wins over a menu's.
std::vector<ReservedChord> Keymap::reservedChords() {
    std::vector<ReservedChord> all = systemShortcuts();
    for (auto& [chord, title] : MenuShortcuts::allChords()) all.push_back({chord, title});
    all.push_back({KeyChord::character("S", kCommandBit), KeyText::string("Save Playbook")});
    all.push_back({KeyChord::character("J", kCommandBit), KeyText::string("Vel AI Chat")});
    return all;
}

// An override wins over everything, and a Removed one means no key rather than a return to the
// default. Only without an override does a yielded mark hide the default.
std::optional<KeyBinding> Keymap::binding(KeyAction action) const {
    if (auto it = overrides.find(action); it != overrides.end()) {
        if (const auto* b = std::get_if<KeyBinding>(&it->second)) return *b;
        return std::nullopt;
    }
    if (yielded.contains(action)) return std::nullopt;
    return KeyActionInfo::defaultBinding(action);
}

// Every required modifier must be held, and anything extra must be tolerated. With command (1)
// required and shift (2) tolerated, held 3 leaves extra 2 and matches; held 5 leaves extra 4 and
// does not. Unknown bits count as extra too.
bool Keymap::matches(const KeyChord& chord, const KeyBinding& binding) {
    if (!sameKey(chord, binding.chord)) return false;
    const int64_t required = binding.chord.modifiers.rawValue;
    const int64_t held = chord.modifiers.rawValue;
    if ((held & required) != required) return false;
    const int64_t extra = held & ~required;
    return (extra & ~binding.tolerated.rawValue) == 0;
}

// Tested both ways because tolerance belongs to one binding. Plain K tolerating shift against
// Shift+K: the first test fails, as shift is required but not held, while the second succeeds, so
// they collide.
bool Keymap::collide(const KeyBinding& a, const KeyBinding& b) {
    if (!sameKey(a.chord, b.chord)) return false;
    return matches(a.chord, b) || matches(b.chord, a);
}

// Actions may share a key when they are never active together. Presenting counts as overlapping
// the player scopes even when the two sets have no scope in common, and the test is made in both
// directions to keep the result symmetric.
bool Keymap::scopesOverlap(const KeyScopes& a, const KeyScopes& b) {
    const auto sharesAny = [](const KeyScopes& x, const KeyScopes& y) {
        return std::any_of(x.begin(), x.end(), [&](KeyScope s) { return y.contains(s); });
    };
    if (sharesAny(a, b)) return true;
    if (a.contains(KeyScope::presenting) && sharesAny(b, playerScopes())) return true;
    return b.contains(KeyScope::presenting) && sharesAny(a, playerScopes());
}

std::optional<KeyAction> Keymap::action(const KeyChord& chord, KeyScope scope) const {
    std::optional<KeyAction> best;
    // The binding requiring the most modifiers wins: for Shift+K, a binding on Shift+K (count 1)
    // beats plain K tolerating shift (count 0). Starting at -1 lets a binding without modifiers
    // win, and the strict comparison below leaves ties with the earlier action.
    int bestModifiers = -1;
    for (KeyAction a : allKeyActions()) {
        if (!KeyActionInfo::scopes(a).contains(scope)) continue;
        const auto b = binding(a);
        if (!b || !matches(chord, *b)) continue;
        const int count = b->chord.modifiers.count();
        if (count > bestModifiers) {
            best = a;
            bestModifiers = count;
        }
    }
    return best;
}

std::optional<std::string> Keymap::displayText(KeyAction action) const {
    if (auto b = binding(action)) return b->chord.displayText();
    return std::nullopt;
}

// Fixed keys are refused whatever modifiers are held with them, then reserved chords, and only
// then is the edit tried out.
Keymap::Verdict Keymap::check(const KeyChord& chord, KeyAction action) const {
    if (const auto* named = chord.namedKey()) {
        switch (*named) {
        case NamedKey::returnKey: return Refused{FixedKeys::reason(FixedKey::returnKey)};
        case NamedKey::tab: return Refused{FixedKeys::reason(FixedKey::tab)};
        case NamedKey::escape: return Refused{FixedKeys::reason(FixedKey::escape)};
        case NamedKey::delete_:
        case NamedKey::forwardDelete: return Refused{FixedKeys::reason(FixedKey::delete_)};
        default: break;
        }
    }
    // Equality includes the modifiers, so a reserved command+C (1) does not block command+shift+C
    // (3).
    for (const auto& reserved : reservedChords()) {
        if (reserved.chord == chord)
            return Refused{chord.displayText() + " is " + reserved.title + " in the menu, so it can't be reassigned."};
    }
    // assign never adds to `yielded`, so another action's default on this chord still shows up as
    // a conflict and gives Taken instead of silently losing its key.
    Keymap copy = *this;
    copy.assign(chord, action);
    if (auto conflict = copy.firstConflict({action})) return Taken{conflict->second};
    return Accepted{};
}

// Writes the binding without looking for clashes; check does that. The yielded mark must go as
// well: when the chord is the action's own default, give stores no override, and a mark left
// behind would make binding() return nothing.
void Keymap::assign(const KeyChord& chord, KeyAction action) {
    give(action, KeyBinding{chord, KeyModifiers()});
    yielded.erase(action);
    pruneYielded();
}

// No binding is stored as Removed, so the default does not come back. Tolerated modifiers are
// dropped, and a result equal to the default erases the override instead of repeating it.
void Keymap::give(KeyAction action, const std::optional<KeyBinding>& b) {
    if (!b) {
        overrides[action] = Removed{};
        return;
    }
    const KeyBinding plain{b->chord, KeyModifiers()};
    if (plain == KeyActionInfo::defaultBinding(action))
        overrides.erase(action);
    else
        overrides[action] = plain;
}

// Both bindings are read before anything is written, because give and the pruning change what
// binding() returns. If one action has no key, the other ends up Removed: K and none become none
// and K.
void Keymap::swap(KeyAction a, KeyAction b) {
    const auto bindingA = binding(a);
    const auto bindingB = binding(b);
    give(a, bindingB);
    yielded.erase(a);
    pruneYielded();
    give(b, bindingA);
    yielded.erase(b);
    pruneYielded();
}

// The first of the pair is from `among`, the second may be any other action, and both have a key.
// The search follows allKeyActions, so the same state gives the same pair.
std::optional<std::pair<KeyAction, KeyAction>> Keymap::firstConflict(const std::set<KeyAction>& among) const {
    for (KeyAction a : allKeyActions()) {
        if (!among.contains(a)) continue;
        const auto ba = binding(a);
        if (!ba) continue;
        for (KeyAction c : allKeyActions()) {
            if (c == a) continue;
            const auto bc = binding(c);
            if (!bc) continue;
            if (!scopesOverlap(KeyActionInfo::scopes(a), KeyActionInfo::scopes(c))) continue;
            // Two untouched defaults may share a key; a pair counts only once at least one of them
            // is overridden.
            if (!overrides.contains(a) && !overrides.contains(c)) continue;
            if (collide(*ba, *bc)) return std::pair{a, c};
        }
    }
    return std::nullopt;
}

Keymap::Verdict Keymap::conflictMessage(const std::set<KeyAction>& among) const {
    const auto pair = firstConflict(among);
    if (!pair) return Accepted{};
    const auto text = displayText(pair->first);
    if (!text) return Accepted{};
    // The numbered placeholders let three arguments fill four places, the second title being used
    // twice.
    return Conflict{KeyText::format("%1$@ and %2$@ would both be %3$@. Change %2$@ first.",
                                    {KeyActionInfo::title(pair->first), KeyActionInfo::title(pair->second), *text})};
}

// Compares the built-in default with the other actions' overrides and never reads `yielded`, so
// marks can be added or erased in any order. Removed entries occupy no key and are passed over.
bool Keymap::defaultYields(KeyAction action) const {
    if (overrides.contains(action)) return false;
    const KeyBinding& mine = KeyActionInfo::defaultBinding(action);
    for (const auto& [other, entry] : overrides) {
        if (other == action) continue;
        const auto* bound = std::get_if<KeyBinding>(&entry);
        if (!bound) continue;
        if (scopesOverlap(KeyActionInfo::scopes(action), KeyActionInfo::scopes(other)) && collide(mine, *bound))
            return true;
    }
    return false;
}

// Starts afresh and may add marks, so defaults can lose their key here; pruneYielded only takes
// marks away.
void Keymap::computeYielded() {
    yielded.clear();
    for (KeyAction a : allKeyActions())
        if (defaultYields(a)) yielded.insert(a);
}

// Run after an edit, so a default gets its key back once the override that held it has moved
// elsewhere.
void Keymap::pruneYielded() {
    std::erase_if(yielded, [this](KeyAction a) { return !defaultYields(a); });
}

std::optional<std::string> Keymap::blueprintNotice(const KeyChord& chord, KeyAction action,
                                                   const std::vector<std::pair<std::string, std::string>>& hotkeys) {
    const KeyScopes& scopes = KeyActionInfo::scopes(action);
    if (!scopes.contains(KeyScope::moments) && !scopes.contains(KeyScope::liveCaptureReview)) return std::nullopt;
    const std::string* character = chord.characterText();
    // Only characters typed plain or with shift are compared: modifiers 2 pass, while 1 or 3 leave
    // the command bit and end the search.
    if (!character || (chord.modifiers.rawValue & ~kShiftBit) != 0) return std::nullopt;
    for (const auto& [name, hotkey] : hotkeys) {
        // Blank hotkeys are skipped and outer spaces and tabs cut: in " K" both positions are 1,
        // so substr(1, 1) gives "K".
        const size_t first = hotkey.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        const size_t last = hotkey.find_last_not_of(" \t");
        const std::string trimmed = hotkey.substr(first, last - first + 1);
        const auto single = KeyChord::fromKeyCode(0xFFFF, KeyModifiers(), trimmed);
        if (!single) continue;
        if (*single->characterText() == *character)
            return KeyText::format(
                "Your blueprint uses %1$@ for %2$@ — on Moments and Live Capture the button takes priority.",
                {chord.displayText(), name});
    }
    return std::nullopt;
}

// The hint shrinks with the keys available: without a create key it names only the two marks, and
// if either mark has no key it names none.
std::string Keymap::markHint(const std::optional<std::string>& locale) const {
    const auto in = displayText(KeyAction::markIn);
    const auto out = displayText(KeyAction::markOut);
    const auto create = displayText(KeyAction::createClip);
    if (in && out && create) return KeyText::format("Press %1$@/%2$@ to mark, %3$@ to create", locale, {*in, *out, *create});
    if (in && out) return KeyText::format("Press %1$@/%2$@ to mark", locale, {*in, *out});
    return KeyText::string("Mark In and Out to make a clip", locale);
}

std::string Keymap::muteHelp() const {
    if (auto key = displayText(KeyAction::mute)) return KeyText::format("Toggle mute (%@)", {*key});
    return KeyText::string("Toggle mute");
}

// Pairs of key text and label, in the order returned. An action without a key gets no pair, and
// back and forward appear only together; Tab and Esc are written out because they cannot be
// reassigned.
std::vector<std::pair<std::string, std::string>> Keymap::clipPlayerHints(bool isSingleClip,
                                                                         const std::optional<std::string>& locale) const {
    std::vector<std::pair<std::string, std::string>> hints;
    if (!isSingleClip) hints.emplace_back("⇥", KeyText::string("Next clip", locale));
    const auto back = displayText(KeyAction::back);
    const auto forward = displayText(KeyAction::forward);
    if (back && forward) hints.emplace_back(*back + "/" + *forward, KeyText::string("Skip · frame when paused", locale));
    if (auto note = displayText(KeyAction::quickNote)) hints.emplace_back(*note, KeyText::string("Add note", locale));
    if (auto mute = displayText(KeyAction::mute)) hints.emplace_back(*mute, KeyText::string("Mute", locale));
    hints.emplace_back("Esc", KeyText::string("Close", locale));
    return hints;
}

} // namespace vantorel
