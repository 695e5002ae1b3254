#pragma once

#include <string>
#include <vector>

#include "keys/KeyChord.h"

namespace vantorel {

// A chord as the user presses it on this desktop: Ctrl, Alt and Shift, never the Super key,
// which the desktops keep for themselves.
struct DesktopChord {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    KeyChord::Key key;

    std::string text() const;                // "Ctrl+Alt+Shift+I", "Alt+←", "Esc"
    std::vector<std::string> words() const; // "Control", "Alt", "Shift"
    friend bool operator==(const DesktopChord&, const DesktopChord&) = default;
};

// What stored chords mean on this desktop, in one place. Stored chords keep their four modifier
// bits (command 1, shift 2, option 4, control 8) so that shortcut files stay readable everywhere;
// here command is Ctrl, option is Alt, and control is Ctrl+Alt, except where that would be a
// key the desktop takes for itself (Ctrl+Alt+T opens a terminal): such chords move to a key of
// their own, listed in the table of moved chords, and the two keys trade places.
struct DesktopKeys {
    static DesktopChord form(const KeyChord& chord);
    // The stored chord of what was pressed.
    static KeyChord chord(const DesktopChord& pressed);

    // The moved chords: a stored chord and the keys it takes here.
    struct Moved {
        KeyChord stored;
        DesktopChord pressed;
    };
    static const std::vector<Moved>& moved();

    // The global shortcuts of GNOME, KDE Plasma and Xfce, which never reach an application, with
    // a plain English title.
    struct Global {
        DesktopChord pressed;
        const char* title;
    };
    static const std::vector<Global>& globalShortcuts();
    static bool isGlobal(const DesktopChord& pressed); // for tests

    // Alt with a letter and no Ctrl opens the menu of that underlined letter.
    static bool isMnemonic(const DesktopChord& pressed);
};

} // namespace vantorel
