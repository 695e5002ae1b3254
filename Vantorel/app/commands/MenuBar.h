#pragma once

#include <QKeySequence>

#include "app/commands/VantorelCommands.h"

class QMenuBar;
class QMenu;
class QWidget;

namespace vantorel {

// The menu bar of top-level windows, one per window, all from one model.
struct MenuBar {
    // The commands every window's bar is built from; set once at start-up.
    static VantorelCommands& commands();
    static void setCommands(VantorelCommands commands);

    // Builds the bar for `window` and keeps it current: each menu is rebuilt as it opens and
    // every menu when the focused window changes (so disabled items' keys do nothing). Alt and the
    // underlined letter of a title open its menu.
    static QMenuBar* build(QWidget* window);
    // Builds the bar and places it at the top of the window.
    static QMenuBar* attach(QWidget* window);
    // Rebuilds the bar once the current event is done, so that its items' keys follow a change
    // of the window's own state (an undo step recorded), not only of the focused window.
    static void refreshSoon(QMenuBar* bar);

    // Fills a menu from model entries.
    static void fill(QMenu* menu, const std::vector<MenuEntry>& entries);
    // The Qt key sequence of a chord (Ctrl for command, Alt for option, Meta for control).
    static QKeySequence keySequence(const KeyChord& chord);
};

} // namespace vantorel
