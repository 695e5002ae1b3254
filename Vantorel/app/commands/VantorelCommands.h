#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "app/commands/AppMenuActions.h"
#include "app/commands/MenuFocus.h"
#include "keys/KeyChord.h"

class QMenu;

namespace vantorel {

class ProjectContext;
enum class SettingsTab;

// One item of the menu model; titles and enabled states are computed when the model is built.
struct MenuEntry {
    enum class Kind { action, separator, submenu, text };
    Kind kind = Kind::action;
    QString title;
    std::optional<KeyChord> chord;
    bool enabled = true;
    std::function<void()> action;
    std::vector<MenuEntry> children;
    // A submenu whose items are read afresh each time it opens (they change with the data).
    std::function<void(QMenu&)> fillOnShow;

    static MenuEntry separator() { return {Kind::separator, {}, {}, true, {}, {}}; }
};

struct MenuModel {
    QString title;
    std::vector<MenuEntry> entries;
};

// The menu bar of every top-level window, built from what the key window publishes. Keeps no
// state: each build reads the focused values again, each action resolves its target again.
class VantorelCommands {
public:
    explicit VantorelCommands(AppMenuActions actions = {});

    // The whole bar for the given focused values: Vantorel, File, Edit, Moment, View, Help.
    std::vector<MenuModel> menus(const FocusedValues& focused) const;

    std::vector<MenuEntry> appMenuItems(const FocusedValues& focused) const;
    std::vector<MenuEntry> fileMenuItems(const FocusedValues& focused) const;
    std::vector<MenuEntry> importMenuItems(const FocusedValues& focused) const;
    std::vector<MenuEntry> exportMenuItems(const FocusedValues& focused) const;
    std::vector<MenuEntry> undoRedoItems(const FocusedValues& focused) const;
    std::vector<MenuEntry> pasteboardItems(const FocusedValues& focused) const;
    std::vector<MenuEntry> momentMenuItems(const FocusedValues& focused) const;
    std::vector<MenuEntry> viewMenuItems(const FocusedValues& focused) const;
    std::vector<MenuEntry> helpMenuItems(const FocusedValues& focused) const;

    static QString undoTitle(const FocusedValues& focused);
    static QString redoTitle(const FocusedValues& focused);
    // The help page for a screen ("help/desktop/tag-a-game-with-hotkeys" under the site).
    static QString helpPath(const std::optional<std::string>& currentScreen);

    // The key window's project context: the registered context whose window or panels hold the
    // key window or one of its parents.
    static ProjectContext* keyWindowContext();
    // Opens the key window's settings on a tab; false when no window can show them.
    static bool openSettings(const FocusedValues& focused, SettingsTab tab);
    static bool canOpenSettings(const FocusedValues& focused);

    const AppMenuActions& actions() const { return actions_; }

private:
    AppMenuActions actions_;
};

} // namespace vantorel
