/*
 * Translates chords in both directions between their stored form and the Ctrl, Alt and Shift keys
 * pressed on this desktop. Both form and chord look in the table of moved chords first and then
 * fall back to a general modifier rule, so a row added to that table takes effect both ways.
 * isGlobal and isMnemonic judge pressed chords, so a stored chord has to go through form before
 * either can be asked about it.
 */
#include "keys/DesktopKeys.h"

#include <QString>

namespace vantorel {

namespace {

DesktopChord pressedKey(bool ctrl, bool alt, bool shift, KeyChord::Key key) { return {ctrl, alt, shift, std::move(key)}; }
DesktopChord pressedLetter(bool ctrl, bool alt, bool shift, const char* letter) {
    return pressedKey(ctrl, alt, shift, KeyChord::Character{letter});
}

std::string keyText(const KeyChord::Key& key) {
    if (const auto* named = std::get_if<NamedKey>(&key)) return glyph(*named);
    return std::get<KeyChord::Character>(key).text;
}

// Different stored chords can share one pressed form: control (8) and command with option (1 + 4 =
// 5) both give Ctrl+Alt. Command with shift (1 + 2 = 3) gives Ctrl+Shift.
DesktopChord generalForm(const KeyChord& chord) {
    const KeyModifiers m = chord.modifiers;
    const bool control = m.contains(KeyModifiers::control);
    return {m.contains(KeyModifiers::command) || control, m.contains(KeyModifiers::option) || control,
            m.contains(KeyModifiers::shift), chord.key};
}

} // namespace

std::string DesktopChord::text() const {
    std::string t;
    if (ctrl) t += "Ctrl+";
    if (alt) t += "Alt+";
    if (shift) t += "Shift+";
    return t + keyText(key);
}

std::vector<std::string> DesktopChord::words() const {
    std::vector<std::string> w;
    if (ctrl) w.emplace_back("Control");
    if (alt) w.emplace_back("Alt");
    if (shift) w.emplace_back("Shift");
    return w;
}

// Rows match on the whole chord, so control with shift and T is not moved and becomes
// Ctrl+Alt+Shift+T. Both rows are needed: without the second, control+P would also take
// Ctrl+Alt+P, and chord would read that press back as control+T.
const std::vector<DesktopKeys::Moved>& DesktopKeys::moved() {
    // Trim to Playhead would be Ctrl+Alt+T, every desktop's terminal: it takes Ctrl+Alt+P, and
    // the chord that was Ctrl+Alt+P is the terminal's key.
    static const std::vector<Moved> table = {
        {KeyChord::character("T", KeyModifiers::control), pressedLetter(true, true, false, "P")},
        {KeyChord::character("P", KeyModifiers::control), pressedLetter(true, true, false, "T")},
    };
    return table;
}

DesktopChord DesktopKeys::form(const KeyChord& chord) {
    for (const Moved& m : moved())
        if (m.stored == chord) return m.pressed;
    return generalForm(chord);
}

KeyChord DesktopKeys::chord(const DesktopChord& pressed) {
    for (const Moved& m : moved())
        if (m.pressed == pressed) return m.stored;
    int64_t bits = pressed.shift ? KeyModifiers::shift : 0;
    // Ctrl with Alt has to be tested before either alone, because the pair is one stored bit:
    // Ctrl+Alt+Shift gives 8 + 2 = 10, not command with option.
    if (pressed.ctrl && pressed.alt) bits |= KeyModifiers::control;
    else if (pressed.ctrl) bits |= KeyModifiers::command;
    else if (pressed.alt) bits |= KeyModifiers::option;
    return {pressed.key, KeyModifiers(bits)};
}

const std::vector<DesktopKeys::Global>& DesktopKeys::globalShortcuts() {
    static const std::vector<Global> list = [] {
        std::vector<Global> g = {
            {pressedKey(false, true, false, NamedKey::tab), "Switch Windows"},
            {pressedKey(false, true, true, NamedKey::tab), "Switch Windows"},
            {pressedLetter(false, true, false, "`"), "Switch Windows"},
            {pressedKey(true, true, false, NamedKey::tab), "Switch System Controls"},
            {pressedKey(false, true, false, NamedKey::space), "Window Menu"},
            {pressedKey(true, false, false, NamedKey::space), "Switch Input Source"},
            {pressedKey(false, true, false, NamedKey::escape), "Switch Windows"},
            {pressedKey(true, false, false, NamedKey::escape), "System Activity"},
            {pressedKey(true, true, false, NamedKey::escape), "Kill Window"},
            {pressedLetter(true, true, false, "T"), "Open Terminal"},
            {pressedLetter(true, true, false, "L"), "Lock Screen"},
            {pressedLetter(true, true, false, "D"), "Show Desktop"},
            {pressedKey(true, true, false, NamedKey::forwardDelete), "Log Out"},
            {pressedKey(true, true, false, NamedKey::delete_), "Log Out"},
            {pressedKey(true, true, true, NamedKey::forwardDelete), "Log Out"},
            {pressedKey(true, true, true, NamedKey::pageUp), "Log Out"},
            {pressedKey(true, true, true, NamedKey::pageDown), "Log Out"},
            {pressedLetter(true, true, true, "R"), "Record Screen"},
        };
        // Shift counts when chords are compared, so each arrow needs a second row for the chord
        // with Shift.
        for (NamedKey arrow : {NamedKey::left, NamedKey::right, NamedKey::up, NamedKey::down}) {
            g.push_back({pressedKey(true, true, false, arrow), "Switch Workspace"});
            g.push_back({pressedKey(true, true, true, arrow), "Move Window to Workspace"});
        }
        for (int i = 0; i < 12; ++i) {
            // Relies on f1 to f12 being consecutive in NamedKey. i is 0 for F1, so i == 1 is F2
            // and i == 3 is F4.
            const auto f = static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + i);
            g.push_back({pressedKey(false, true, false, f), i == 1 ? "Run Command" : i == 3 ? "Close Window" : "Window Manager"});
            g.push_back({pressedKey(true, false, false, f), "Switch Workspace"});
        }
        return g;
    }();
    return list;
}

bool DesktopKeys::isGlobal(const DesktopChord& pressed) {
    for (const Global& g : globalShortcuts())
        if (g.pressed == pressed) return true;
    return false;
}

bool DesktopKeys::isMnemonic(const DesktopChord& pressed) {
    // Shift is not looked at, so Alt+Shift+F counts as a mnemonic just as Alt+F does. Ctrl rules
    // it out because Ctrl+Alt stands for the stored control modifier.
    if (!pressed.alt || pressed.ctrl) return false;
    const auto* character = std::get_if<KeyChord::Character>(&pressed.key);
    if (!character) return false;
    const QString text = QString::fromStdString(character->text);
    // A digit or punctuation mark fails here, so Alt+1 can still become a chord with option.
    return !text.isEmpty() && text.front().isLetter();
}

} // namespace vantorel
