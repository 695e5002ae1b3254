#pragma once

#include <optional>
#include <string>
#include <vector>

#include "keys/DesktopKeys.h"
#include "keys/KeyAction.h"

namespace vantorel {

// One default key of the application: a menu command, a rebindable action's default, a fixed
// key or a key a screen handles itself, with where it is live and the keys it takes here.
struct DefaultChord {
    enum class Kind { menu, action, fixed, screen };
    Kind kind = Kind::menu;
    std::string title; // English
    KeyChord chord;    // as stored
    KeyModifiers tolerated;
    // The scopes where it is live; none for the menu bar and fixed keys, live in every window
    // that has them.
    KeyScopes scopes;
    // A screen's own key for a menu command of this title: the same command, said twice.
    std::optional<std::string> sameAs;

    DesktopChord pressed() const { return DesktopKeys::form(chord); }
    bool liveIn(KeyScope scope) const; // for tests
};

struct DefaultChords {
    // Every default key: the menu bar's (with the editing keys, quitting, closing and the chat),
    // the trim keys, the rebindable actions' defaults, the fixed keys and the screens' own keys.
    static const std::vector<DefaultChord>& all();
    // The clip player's window has no menu bar: the menu's keys are not live there.
    static bool hasMenuBar(KeyScope scope) { return scope != KeyScope::clipPopup; }
};

} // namespace vantorel
