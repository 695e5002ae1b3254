#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "engines/roster/RosterFile.h"
#include "records/PlayerInfo.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace vantorel {

class DismissableSheet;
class EmptyStateView;
class GlobalTeamsManager;
class NavigationState;
class PanelResizeHandle;
class PlayerEditorPanel;
class QuickExportProgress;
class ProjectContext;
class RosterPlayersModel;
class RosterScreenModel;
class RosterSession;
class TeamsSidebar;
class ToastManager;
struct ThemeColors;

// The roster screen of a project window: the teams sidebar, the selected team's players with
// search and import, and the player editor. It edits the application-wide teams database; the
// project only counts each player's clips.
class RosterManagementView final : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        RosterSession* session = nullptr;              // none: the view keeps one of its own
        GlobalTeamsManager* teams = nullptr;           // none: the shared database
        ProjectContext* context = nullptr;             // clip counts, the clip player, panel windows
        NavigationState* navigation = nullptr;
    };
    explicit RosterManagementView(Environment environment, QWidget* parent = nullptr);
    ~RosterManagementView() override;

    RosterScreenModel& model() const { return *model_; }
    ToastManager& toasts() const { return *toasts_; }
    void startRosterImport();
    void openImportSheet(const RosterImportRequest& request);
    void popOutTeamsSidebar();
    void dockTeamsSidebar();
    void toggleSidebarWindow();

    QTableView* table() const { return table_; }
    EmptyStateView* emptyState() const { return empty_; } // for tests
    bool isEditorShown() const; // for tests

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The screen's sections, built once by the constructor in this order.
    void buildSidebar(QHBoxLayout* row);
    QWidget* buildPlayersBar(QWidget* players, const ThemeColors& theme);
    QWidget* buildPlayersContent(QWidget* players, const ThemeColors& theme);
    void buildSheets();
    void connectSession(RosterSession& session);
    // The floating window is closing (its close button, Dock In or docking): it goes, the sidebar returns.
    void teamsWindowWillClose();
    void scheduleRefresh();
    void refresh();
    void openPlayerClips(int row);
    void quickExport(const PlayerInfo& player);
    // The export pill floats over the screen, centred, 20 points above the bottom edge.
    void placeExportProgress();

    std::optional<PlayerInfo> exportingPlayer_; // the player the clips export sheet is open for
    DismissableSheet* exportSheet_ = nullptr;
    std::unique_ptr<RosterSession> ownSession_;
    std::unique_ptr<ToastManager> toasts_;
    std::unique_ptr<RosterScreenModel> model_;
    QPointer<ProjectContext> context_;
    QPointer<NavigationState> navigation_;
    TeamsSidebar* sidebar_ = nullptr;
    QWidget* sidebarFrame_ = nullptr;
    QPushButton* expandSidebar_ = nullptr;
    PanelResizeHandle* sidebarHandle_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* playerCount_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* addPlayer_ = nullptr;
    QStackedWidget* content_ = nullptr;
    EmptyStateView* empty_ = nullptr;
    QTableView* table_ = nullptr;
    RosterPlayersModel* rows_ = nullptr;
    QWidget* editorFrame_ = nullptr;
    PlayerEditorPanel* editor_ = nullptr;
    bool refreshPending_ = false;
    bool showAddTeam_ = false;
    bool showAddPlayer_ = false;
    std::optional<RosterImportRequest> rosterImport_;
    DismissableSheet* addTeamSheet_ = nullptr;
    DismissableSheet* addPlayerSheet_ = nullptr;
    DismissableSheet* importSheet_ = nullptr;
    QPointer<TeamsSidebar> floatingSidebar_;
    QuickExportProgress* exportProgress_ = nullptr;
};

} // namespace vantorel
