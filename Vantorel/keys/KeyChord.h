#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

class QKeyEvent;

namespace vantorel {

// The modifier keys held with a key. The bits are those of stored shortcuts: command 1, shift 2,
// option 4, control 8; what they mean on this desktop is DesktopKeys'. Unknown bits read from
// storage survive.
struct KeyModifiers {
    int64_t rawValue = 0;

    static constexpr int64_t command = 1;
    static constexpr int64_t shift = 2;
    static constexpr int64_t option = 4;
    static constexpr int64_t control = 8;

    constexpr KeyModifiers() = default;
    constexpr explicit KeyModifiers(int64_t raw) : rawValue(raw) {}
    constexpr bool contains(int64_t bits) const { return (rawValue & bits) == bits; }
    constexpr bool isEmpty() const { return rawValue == 0; }
    // How many of the four known bits are held.
    int count() const;
    // The keys as this desktop writes them, each followed by "+", always in the order
    // Ctrl, Alt, Shift: "Ctrl+Shift+"; "" for none.
    std::string glyphs() const;
    // The spoken words of the keys held, same order ("Control", "Alt", "Shift").
    std::vector<std::string> names() const;
    friend constexpr bool operator==(KeyModifiers, KeyModifiers) = default;
};

// The 26 special keys; the raw value is the case name, also the stored form.
enum class NamedKey {
    space, returnKey, tab, escape, delete_, forwardDelete, left, right, up, down, home, end,
    pageUp, pageDown, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12
};

constexpr std::array<NamedKey, 26> kAllNamedKeys = {
    NamedKey::space, NamedKey::returnKey, NamedKey::tab, NamedKey::escape, NamedKey::delete_,
    NamedKey::forwardDelete, NamedKey::left, NamedKey::right, NamedKey::up, NamedKey::down,
    NamedKey::home, NamedKey::end, NamedKey::pageUp, NamedKey::pageDown, NamedKey::f1,
    NamedKey::f2, NamedKey::f3, NamedKey::f4, NamedKey::f5, NamedKey::f6, NamedKey::f7,
    NamedKey::f8, NamedKey::f9, NamedKey::f10, NamedKey::f11, NamedKey::f12};

std::string toString(NamedKey key); // "returnKey", "delete", "f5"
std::optional<NamedKey> namedKeyFromString(const std::string& raw);
std::string displayName(NamedKey key); // "Return", "Left Arrow", "F5"
std::string glyph(NamedKey key);       // "↩", "←", "F5"
// The stored key code of a named key (the codes shared shortcut files use), and back.
uint16_t keyCode(NamedKey key);
std::optional<NamedKey> namedKeyFromKeyCode(uint16_t keyCode);

// A key with the modifiers held with it: every shortcut, binding, menu key and routed key.
struct KeyChord {
    struct Character {
        std::string text;
        friend bool operator==(const Character&, const Character&) = default;
    };
    using Key = std::variant<Character, NamedKey>;

    Key key;
    KeyModifiers modifiers;

    static KeyChord character(std::string text, int64_t modifiers = 0) {
        return {Character{std::move(text)}, KeyModifiers(modifiers)};
    }
    static KeyChord named(NamedKey key, int64_t modifiers = 0) { return {key, KeyModifiers(modifiers)}; }

    // The chord for a stored key code, modifiers and the event's characters; none for keys that
    // are neither a named key nor one printable character.
    static std::optional<KeyChord> fromKeyCode(uint16_t keyCode, KeyModifiers modifiers,
                                               const std::optional<std::string>& characters);
    // The chord of a Qt key event (press or release); none for other events, unprintable keys,
    // keys pressed with Super (the desktop's) and Alt with a letter (a menu's).
    static std::optional<KeyChord> fromEvent(const QKeyEvent& event);
    // The same from the event's parts: Qt's key, modifiers, the typed text and the key's
    // unshifted character from the keyboard layout ("" when unknown).
    static std::optional<KeyChord> fromQtKey(int qtKey, int qtModifiers, const std::string& text,
                                             const std::string& baseCharacter);

    const NamedKey* namedKey() const { return std::get_if<NamedKey>(&key); }
    const std::string* characterText() const {
        const auto* c = std::get_if<Character>(&key);
        return c ? &c->text : nullptr;
    }
    bool isNamed(NamedKey k) const { return namedKey() && *namedKey() == k; }
    bool isDelete() const { return isNamed(NamedKey::delete_) || isNamed(NamedKey::forwardDelete); }

    // The key alone: a character as typed, a named key's glyph ("↩", "←", "F5").
    std::string keyGlyph() const;
    // As this desktop presses it (DesktopKeys::form): "Ctrl+Shift+K", "Alt+→", "Esc".
    std::string displayText() const;
    std::string spokenText() const; // "Control Shift K"

    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

struct KeyChordHash {
    size_t operator()(const KeyChord& chord) const;
};

// Stored form: {"key":{"character":{"_0":"K"}},"modifiers":3}.
void to_json(nlohmann::json& j, const KeyChord& chord);
void from_json(const nlohmann::json& j, KeyChord& chord);
void to_json(nlohmann::json& j, const KeyChord::Key& key);
void from_json(const nlohmann::json& j, KeyChord::Key& key);

// A stored chord or binding that cannot be read; `what()` says why.
struct KeyDecodingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
inline constexpr const char* kInvalidKeyCount = "Invalid number of keys found, expected one.";

} // namespace vantorel
