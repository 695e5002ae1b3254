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
    // every menu when the focused window changes or a moment is created (so disabled items' keys do
    // nothing). Alt and the underlined letter of a title open its menu.
    static QMenuBar* build(QWidget* window);
    // Builds the bar and places it at the top of the window.
    static QMenuBar* attach(QWidget* window);
    // Rebuilds every menu of the bar now from the key window's values.
    static void refresh(QMenuBar* bar);
    // Rebuilds the bar once the current event is done, so that its items' keys and titles follow
    // a change of the window's own state (an undo step, a selection), not only of the focused
    // window. Requests made in one turn of the event loop give one rebuild; while a popup is open
    // the rebuild waits until it has closed.
    static void refreshSoon(QMenuBar* bar);

    // Fills a menu from model entries.
    static void fill(QMenu* menu, const std::vector<MenuEntry>& entries);
    // The Qt key sequence of a chord, as this desktop presses it (DesktopKeys).
    static QKeySequence keySequence(const KeyChord& chord);
};

} // namespace vantorel
