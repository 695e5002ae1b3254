/*
 * Builds chords from key presses and key codes, and turns chords into text, hashes and JSON. An
 * event passes from fromEvent to fromQtKey, which settles on a named key or a single upper-case
 * character, and then to storedChord, where DesktopKeys replaces the pressed modifiers with stored
 * bits. Display text runs the opposite way through DesktopKeys::form, so it shows the keys to
 * press here. fromKeyCode skips that translation, because its modifiers are already stored bits.
 * Names, codes and glyphs of the named keys share one table.
 */
#include "keys/KeyChord.h"

#include <QKeyEvent>
#include <QString>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "keys/DesktopKeys.h"
#include "keys/KeyboardLayout.h"

namespace vantorel {

namespace {

struct NamedKeyInfo {
    NamedKey key;
    // The text used in JSON and by the hash; changing it makes chords saved under the old name
    // fail to load.
    const char* raw;
    uint16_t code;
    const char* name;
    const char* glyph;
};

// info() uses the enum value as an index, so the rows must stay in the order of NamedKey. The two
// reverse lookups search instead and return the first match, so raw names and codes must be
// unique.
constexpr NamedKeyInfo kNamedKeys[] = {
    {NamedKey::space, "space", 49, "Space", "Space"},
    {NamedKey::returnKey, "returnKey", 36, "Return", "↩"},
    {NamedKey::tab, "tab", 48, "Tab", "⇥"},
    {NamedKey::escape, "escape", 53, "Escape", "Esc"},
    {NamedKey::delete_, "delete", 51, "Delete", "⌫"},
    {NamedKey::forwardDelete, "forwardDelete", 117, "Forward Delete", "⌦"},
    {NamedKey::left, "left", 123, "Left Arrow", "←"},
    {NamedKey::right, "right", 124, "Right Arrow", "→"},
    {NamedKey::up, "up", 126, "Up Arrow", "↑"},
    {NamedKey::down, "down", 125, "Down Arrow", "↓"},
    {NamedKey::home, "home", 115, "Home", "Home"},
    {NamedKey::end, "end", 119, "End", "End"},
    {NamedKey::pageUp, "pageUp", 116, "Page Up", "Page Up"},
    {NamedKey::pageDown, "pageDown", 121, "Page Down", "Page Down"},
    {NamedKey::f1, "f1", 122, "F1", "F1"},
    {NamedKey::f2, "f2", 120, "F2", "F2"},
    {NamedKey::f3, "f3", 99, "F3", "F3"},
    {NamedKey::f4, "f4", 118, "F4", "F4"},
    {NamedKey::f5, "f5", 96, "F5", "F5"},
    {NamedKey::f6, "f6", 97, "F6", "F6"},
    {NamedKey::f7, "f7", 98, "F7", "F7"},
    {NamedKey::f8, "f8", 100, "F8", "F8"},
    {NamedKey::f9, "f9", 101, "F9", "F9"},
    {NamedKey::f10, "f10", 109, "F10", "F10"},
    {NamedKey::f11, "f11", 103, "F11", "F11"},
    {NamedKey::f12, "f12", 111, "F12", "F12"},
};

const NamedKeyInfo& info(NamedKey key) { return kNamedKeys[static_cast<int>(key)]; }

// Qt's keys for the named keys; Backtab is what Qt reports for Shift-Tab.
std::optional<NamedKey> namedKeyFromQt(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Space: return NamedKey::space;
    case Qt::Key_Return: return NamedKey::returnKey;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return NamedKey::tab;
    case Qt::Key_Escape: return NamedKey::escape;
    // The names cross over here: delete_ is the key that erases backwards, Qt's Backspace, and
    // Qt's Delete is forwardDelete.
    case Qt::Key_Backspace: return NamedKey::delete_;
    case Qt::Key_Delete: return NamedKey::forwardDelete;
    case Qt::Key_Left: return NamedKey::left;
    case Qt::Key_Right: return NamedKey::right;
    case Qt::Key_Up: return NamedKey::up;
    case Qt::Key_Down: return NamedKey::down;
    case Qt::Key_Home: return NamedKey::home;
    case Qt::Key_End: return NamedKey::end;
    case Qt::Key_PageUp: return NamedKey::pageUp;
    case Qt::Key_PageDown: return NamedKey::pageDown;
    default: break;
    }
    // Works by offset, since the function keys are consecutive in both enums: Key_F3 is 2 past
    // Key_F1 and so becomes f1 + 2, f3.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + (qtKey - Qt::Key_F1));
    return std::nullopt;
}

// Exactly one user-perceived character: one code point plus any combining marks after it.
bool isSingleCharacter(const std::string& text) {
    const QString s = QString::fromStdString(text);
    if (s.isEmpty()) return false;
    // Counting code points rather than UTF-16 units lets a character outside the basic plane,
    // stored as two units, pass as one.
    const auto codePoints = s.toUcs4();
    // Starts at the second code point, since the first may be anything. "e" followed by U+0301, a
    // combining accent, passes; "ab" fails at "b".
    for (qsizetype i = 1; i < codePoints.size(); ++i) {
        const int category = u_charType(static_cast<UChar32>(codePoints[i]));
        const bool joins = category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK ||
                           category == U_COMBINING_SPACING_MARK || codePoints[i] == 0x200D ||
                           (codePoints[i] >= 0xFE00 && codePoints[i] <= 0xFE0F);
        if (!joins) return false;
    }
    return true;
}

bool isControlOrWhitespace(char32_t codePoint) {
    return u_iscntrl(static_cast<UChar32>(codePoint)) || u_isUWhiteSpace(static_cast<UChar32>(codePoint));
}

// The stored chord of a key pressed with Qt's modifiers; none while the Super key is held,
// which belongs to the desktop, and none for Alt with a letter, which opens a menu.
std::optional<KeyChord> storedChord(KeyChord::Key key, int qtModifiers) {
    // Super has no place in DesktopChord, so without this test Super+A would be taken for a plain
    // A.
    if (qtModifiers & Qt::MetaModifier) return std::nullopt;
    const DesktopChord pressed{(qtModifiers & Qt::ControlModifier) != 0, (qtModifiers & Qt::AltModifier) != 0,
                               (qtModifiers & Qt::ShiftModifier) != 0, std::move(key)};
    // Has to come before the conversion: chord would turn Alt+F into option+F, and a screen could
    // take the key before the menu sees it.
    if (DesktopKeys::isMnemonic(pressed)) return std::nullopt;
    return DesktopKeys::chord(pressed);
}

// The text Qt's key code stands for: Latin keys are their upper-case character.
std::string textOfQtKey(int qtKey) {
    // Qt numbers keys that stand for no character, such as Escape and the arrows, from 0x01000000
    // up. Below that the code is the character's own code point, so 0x41 gives "A".
    if (qtKey <= 0 || qtKey >= 0x01000000) return {};
    const char32_t codePoint = static_cast<char32_t>(qtKey);
    return QString::fromUcs4(&codePoint, 1).toStdString();
}

} // namespace

int KeyModifiers::count() const {
    int n = 0;
    for (int64_t bit : {control, option, shift, command})
        if (rawValue & bit) ++n;
    return n;
}

// Wraps the modifiers in a chord so that they follow the same rule as full chords: control alone
// is shown as both Ctrl and Alt.
std::string KeyModifiers::glyphs() const {
    return DesktopKeys::form(KeyChord::character("", rawValue)).text();
}

std::vector<std::string> KeyModifiers::names() const {
    return DesktopKeys::form(KeyChord::character("", rawValue)).words();
}

std::string toString(NamedKey key) { return info(key).raw; }

std::optional<NamedKey> namedKeyFromString(const std::string& raw) {
    for (const auto& k : kNamedKeys)
        if (raw == k.raw) return k.key;
    return std::nullopt;
}

std::string displayName(NamedKey key) { return info(key).name; }
std::string glyph(NamedKey key) { return info(key).glyph; }
uint16_t keyCode(NamedKey key) { return info(key).code; }

// Gives no key for a code outside the table; fromKeyCode then turns to the typed characters.
std::optional<NamedKey> namedKeyFromKeyCode(uint16_t code) {
    for (const auto& k : kNamedKeys)
        if (k.code == code) return k.key;
    return std::nullopt;
}

std::optional<KeyChord> KeyChord::fromKeyCode(uint16_t code, KeyModifiers modifiers,
                                              const std::optional<std::string>& characters) {
    // The code is tried first because some named keys also type a character: Space would be
    // refused below as whitespace.
    if (auto named = namedKeyFromKeyCode(code)) return KeyChord{*named, modifiers};
    if (!characters || !isSingleCharacter(*characters)) return std::nullopt;
    const QString text = QString::fromStdString(*characters);
    const char32_t first = text.toUcs4().value(0);
    if (first == 0 || isControlOrWhitespace(first)) return std::nullopt;
    // Upper case makes "m" and "M" the same chord; whether Shift was held is recorded only in the
    // modifiers.
    return KeyChord{Character{text.toUpper().toStdString()}, modifiers};
}

// Gives no chord when nothing usable is found, when Super is held or for Alt with a letter. Shift
// stays in the modifiers even when it shaped the character: Ctrl+Shift+/ on a US layout gives "?"
// with command and shift, 1 + 2 = 3. Ctrl+Alt+P is a moved chord and comes back as control+T.
std::optional<KeyChord> KeyChord::fromQtKey(int qtKey, int qtModifiers, const std::string& text,
                                            const std::string& baseCharacter) {
    // The keypad's Enter is no named key: its character is a control character.
    if (auto named = namedKeyFromQt(qtKey)) return storedChord(*named, qtModifiers);
    // With Ctrl the character keeps Shift (Ctrl-Shift-/ is "?"), without it the unshifted key
    // counts (Shift-1 is "1"); each falls back to the other.
    const bool ctrl = (qtModifiers & Qt::ControlModifier) != 0;
    std::string shifted = textOfQtKey(qtKey);
    // The event's text is only the second choice, because with Ctrl held it is often a control
    // character, which the check further down refuses.
    if (shifted.empty() || !isSingleCharacter(shifted)) shifted = text;
    const std::string unshifted = !baseCharacter.empty() ? baseCharacter : shifted;
    std::string characters = ctrl ? shifted : unshifted;
    // Makes a difference only with Ctrl, when the key code and the text are both empty but the
    // base character is known. Without Ctrl, unshifted has already fallen back to shifted.
    if (characters.empty()) characters = ctrl ? unshifted : shifted;
    if (characters.empty()) return std::nullopt;
    // No stored key code reaches here, so only the character rules apply.
    const QString q = QString::fromStdString(characters);
    if (!isSingleCharacter(characters)) return std::nullopt;
    const char32_t first = q.toUcs4().value(0);
    if (first == 0 || isControlOrWhitespace(first)) return std::nullopt;
    // The upper-casing has to come before storedChord, whose lookup in the moved chords compares
    // with upper-case letters.
    return storedChord(Character{q.toUpper().toStdString()}, qtModifiers);
}

// Releases are accepted too, so a caller that cares about presses alone has to check the event
// type itself.
std::optional<KeyChord> KeyChord::fromEvent(const QKeyEvent& event) {
    if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease &&
        event.type() != QEvent::ShortcutOverride)
        return std::nullopt;
    // Returns before the text is read, so the keypad's Enter does not act as Return.
    if (event.modifiers() & Qt::KeypadModifier && event.key() == Qt::Key_Enter) return std::nullopt;
    const std::string base = KeyboardLayout::baseCharacter(event.nativeScanCode());
    return fromQtKey(event.key(), event.modifiers(), event.text().toStdString(), base);
}

// Reads the key as stored, while displayText applies the moved chords: for control+T this gives
// "T" and displayText gives "Ctrl+Alt+P".
std::string KeyChord::keyGlyph() const {
    if (const auto* n = namedKey()) return glyph(*n);
    return *characterText();
}

std::string KeyChord::displayText() const { return DesktopKeys::form(*this).text(); }

// Uses words instead of glyphs: command with shift and left gives "Control Shift Left Arrow".
std::string KeyChord::spokenText() const {
    const DesktopChord pressed = DesktopKeys::form(*this);
    std::string text;
    for (const auto& word : pressed.words()) text += word + " ";
    if (const auto* n = std::get_if<NamedKey>(&pressed.key)) return text + displayName(*n);
    return text + std::get<Character>(pressed.key).text;
}

// Built from the kind of key, its text and the modifier bits, so equal chords get equal hashes.
// The variant's index keeps a named key apart from a character key with the same text.
size_t KeyChordHash::operator()(const KeyChord& chord) const {
    size_t h = std::hash<size_t>()(chord.key.index());
    const std::string text = chord.namedKey() ? toString(*chord.namedKey()) : *chord.characterText();
    h = h * 31 + std::hash<std::string>()(text);
    return h * 31 + std::hash<int64_t>()(chord.modifiers.rawValue);
}

// The doubled braces make nested objects: the left arrow becomes {"named":{"_0":"left"}} and T
// becomes {"character":{"_0":"T"}}. from_json expects exactly this nesting.
void to_json(nlohmann::json& j, const KeyChord::Key& key) {
    if (const auto* n = std::get_if<NamedKey>(&key))
        j = {{"named", {{"_0", toString(*n)}}}};
    else
        j = {{"character", {{"_0", std::get<KeyChord::Character>(key).text}}}};
}

void from_json(const nlohmann::json& j, KeyChord::Key& key) {
    if (!j.is_object()) throw KeyDecodingError("Expected to decode a key object.");
    const bool hasCharacter = j.contains("character");
    const bool hasNamed = j.contains("named");
    // The two flags are equal when both names are present or neither is; exactly one is required.
    // Other members are ignored.
    if (hasCharacter == hasNamed) throw KeyDecodingError(kInvalidKeyCount);
    if (hasCharacter) {
        const auto& value = j.at("character");
        if (!value.is_object() || !value.contains("_0") || !value.at("_0").is_string())
            throw KeyDecodingError("The character key holds no text.");
        key = KeyChord::Character{value.at("_0").get<std::string>()};
        return;
    }
    const auto& value = j.at("named");
    if (!value.is_object() || !value.contains("_0") || !value.at("_0").is_string())
        throw KeyDecodingError("The named key holds no name.");
    const auto named = namedKeyFromString(value.at("_0").get<std::string>());
    // An unknown name is an error, not a fallback to some other key; key is still unchanged at
    // this point.
    if (!named) throw KeyDecodingError("Cannot initialize NamedKey from invalid String value " +
                                       value.at("_0").get<std::string>());
    key = *named;
}

void to_json(nlohmann::json& j, const KeyChord& chord) {
    j = {{"key", chord.key}, {"modifiers", chord.modifiers.rawValue}};
}

// Both members are required, even when no modifier is set. The type of "modifiers" is checked
// before anything is assigned, so a KeyDecodingError leaves the chord as it was.
void from_json(const nlohmann::json& j, KeyChord& chord) {
    if (!j.is_object() || !j.contains("key") || !j.contains("modifiers"))
        throw KeyDecodingError("A chord needs \"key\" and \"modifiers\".");
    const auto& modifiers = j.at("modifiers");
    if (!modifiers.is_number_integer()) throw KeyDecodingError("\"modifiers\" is not an integer.");
    j.at("key").get_to(chord.key);
    chord.modifiers = KeyModifiers(modifiers.get<int64_t>());
}

} // namespace vantorel
