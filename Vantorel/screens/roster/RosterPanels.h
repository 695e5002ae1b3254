#pragma once

#include <functional>

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace vantorel {

class DockButton;
class RosterScreenModel;
class SidebarRowsModel;

// The left panel of the roster screen: the teams with their player counts, "Add Team", and the
// position groups of the selected team's sport as a filter. Also shown in the floating window.
class TeamsSidebar final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> addTeam;
        std::function<void()> toggleWindow;   // none: no dock button
        std::function<void()> toggleCollapse; // none: no collapse button
    };
    TeamsSidebar(RosterScreenModel& model, Actions actions, QWidget* parent = nullptr);
    void refresh();
    QListView* teamList() const { return teams_; } // for tests

private:
    RosterScreenModel& model_;
    Actions actions_;
    QLabel* count_;
    QListView* teams_;
    QListView* positions_;
    SidebarRowsModel* teamRows_;
    SidebarRowsModel* positionRows_;
    DockButton* dock_ = nullptr;
};

// The player editor: the selected player's working copy in four cards, saved only by
// "Save Changes".
class PlayerEditorPanel final : public QWidget {
    Q_OBJECT
public:
    PlayerEditorPanel(RosterScreenModel& model, std::function<void()> exportClips, QWidget* parent = nullptr);
    // Fills the fields from the working copy (after a player was chosen).
    void reload();
    void refreshHeader();

private:
    void rebuildPositionMenu();

    RosterScreenModel& model_;
    std::function<void()> exportClips_;
    QLabel* avatar_;
    QLabel* name_;
    QLabel* subtitle_;
    QLineEdit* nameField_;
    QLineEdit* jersey_;
    QLineEdit* height_;
    QLineEdit* weight_;
    QLineEdit* nationality_;
    QPlainTextEdit* notes_;
    QVBoxLayout* positionSlot_;
    QPushButton* position_ = nullptr;
    QWidget* colors_ = nullptr;
    QVBoxLayout* colorSlot_;
    QWidget* datePicker_ = nullptr;
    QVBoxLayout* dateSlot_;
    bool loading_ = false;
};

} // namespace vantorel
