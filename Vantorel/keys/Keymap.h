#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "keys/KeyAction.h"

namespace vantorel {

// The four keys that carry the application's structure and can never be rebound.
enum class FixedKey { tab, returnKey, delete_, escape };
inline constexpr std::array<FixedKey, 4> kAllFixedKeys = {FixedKey::tab, FixedKey::returnKey, FixedKey::delete_,
                                                          FixedKey::escape};
struct FixedKeys {
    static std::string title(FixedKey key);
    static std::string reason(FixedKey key);
    static std::string keycapText(FixedKey key); // "⇥ / Shift+⇥", "↩", "⌫", "Esc"
};

// A desktop shortcut the keymap must not take, with its plain English title.
struct ReservedChord {
    KeyChord chord;
    std::string title;
};

// The user's current shortcut keys: the defaults, the user's changes and the defaults that give
// way to those changes. A plain value; the shared, stored copy is ShortcutStore's.
class Keymap {
public:
    struct Removed {
        friend bool operator==(const Removed&, const Removed&) = default;
    };
    using Override = std::variant<KeyBinding, Removed>;

    struct Refused {
        std::string reason;
        friend bool operator==(const Refused&, const Refused&) = default;
    };
    struct Taken {
        KeyAction by;
        friend bool operator==(const Taken&, const Taken&) = default;
    };
    struct Conflict {
        std::string message;
        friend bool operator==(const Conflict&, const Conflict&) = default;
    };
    struct Accepted {
        friend bool operator==(const Accepted&, const Accepted&) = default;
    };
    using Verdict = std::variant<Refused, Taken, Conflict, Accepted>;

    std::map<KeyAction, Override> overrides;
    std::set<KeyAction> yielded;

    friend bool operator==(const Keymap&, const Keymap&) = default;

    // The desktop's own shortcuts, then the menu's, then "Save Playbook" and "Vel AI Chat".
    static const std::vector<ReservedChord>& systemShortcuts();
    static std::vector<ReservedChord> reservedChords();

    std::optional<KeyBinding> binding(KeyAction action) const;
    std::optional<KeyAction> action(const KeyChord& chord, KeyScope scope) const;
    std::optional<std::string> displayText(KeyAction action) const;
    Verdict check(const KeyChord& chord, KeyAction action) const;
    void assign(const KeyChord& chord, KeyAction action);
    void swap(KeyAction a, KeyAction b);
    Verdict conflictMessage(const std::set<KeyAction>& among) const;
    std::optional<std::pair<KeyAction, KeyAction>> firstConflict(const std::set<KeyAction>& among) const;
    bool defaultYields(KeyAction action) const;
    void computeYielded();
    void pruneYielded();
    // Warns when a blueprint button's hotkey (name, hotkey) uses the key just given to `action`
    // where buttons take priority.
    static std::optional<std::string> blueprintNotice(const KeyChord& chord, KeyAction action,
                                                      const std::vector<std::pair<std::string, std::string>>& hotkeys);

    // Hint texts naming the user's current keys.
    std::string markHint(const std::optional<std::string>& locale = std::nullopt) const;
    std::string muteHelp() const;
    std::vector<std::pair<std::string, std::string>> clipPlayerHints(bool isSingleClip,
                                                                     const std::optional<std::string>& locale = std::nullopt) const;

    static bool matches(const KeyChord& chord, const KeyBinding& binding);
    static bool collide(const KeyBinding& a, const KeyBinding& b);
    static bool scopesOverlap(const KeyScopes& a, const KeyScopes& b);

private:
    void give(KeyAction action, const std::optional<KeyBinding>& binding);
};

} // namespace vantorel
