#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QToolButton>

#include "records/Blueprint.h"

class QMenu;

namespace vantorel {

// The pop-up menu with which a screen switches its blueprint: the closed form names the current
// one, the open menu lists the library (a star on the default, a tick on the current), offers to
// make the current one the default and, where the screen can, to create a new one. It only
// reports choices.
class BlueprintPickerMenu : public QToolButton {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const std::string& id)> onChoose;
        std::function<void(const std::string& id)> onSetDefault;
        std::function<void()> onCreateNew; // may be empty: no "Create New Blueprint"
    };

    BlueprintPickerMenu(bool compact, Actions actions, QWidget* parent = nullptr);

    void setLibrary(std::vector<Blueprint> library, std::optional<std::string> selectedId);
    QMenu* popup() const { return menu_; }
    // The current blueprint: the first of the library with the selected id.
    const Blueprint* current() const;

private:
    void rebuild();

    bool compact_;
    Actions actions_;
    QMenu* menu_;
    std::vector<Blueprint> library_;
    std::optional<std::string> selectedId_;
};

} // namespace vantorel
