#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "keys/Keymap.h"
#include "ui/TextEntry.h"

namespace vantorel {

// What every key handler receives.
struct RoutedKey {
    KeyChord chord;
    QPointer<QWidget> window;   // the top-level window the key was typed in
    bool isTyping = false;      // a text input of that window has the focus
    Keymap keymap;              // the user's keymap at the moment of the key
    std::optional<std::string> typedCharacter;
    std::optional<int> keyCode; // the native scan code
    std::vector<QPointer<QWidget>> windowChain; // the window, then its parents up to the registered one

    std::vector<QWidget*> windowsToTry() const;
    bool involves(const QWidget* window) const;
    // The fallback answer of an editor that holds the keys while it is shown: every key but
    // Return, Tab and Escape when nothing is being typed, so no screen shortcut fires under it.
    bool isSwallowable() const;
};

} // namespace vantorel
