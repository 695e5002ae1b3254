#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "engines/roster/RosterChecks.h"
#include "engines/roster/RosterFile.h"
#include "records/PlayerInfo.h"
#include "teams/RosterImportPlan.h"

class QWidget;

namespace vantorel {

class GlobalTeamsManager;
class MomentStore;
class RosterSession;
class ToastManager;

// What the roster screen does, apart from how it looks: loading teams and players into the
// window's RosterSession, selection, filters, the player editor's save and removals, and the
// roster import's outcome. Every outcome is a toast on the screen's own manager. Main thread.
class RosterScreenModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinSidebarWidth = 220;
    static constexpr int kMaxSidebarWidth = 360;
    static const std::vector<std::string>& availableColors(); // the player palette

    struct Environment {
        RosterSession* session = nullptr;
        GlobalTeamsManager* teams = nullptr;
        std::function<const MomentStore*()> moments;  // the window's project's, none without one
        ToastManager* toasts = nullptr;
        std::function<bool()> confirmBeforeDelete;   // none: always ask
        QPointer<QWidget> alertParent;
    };

    explicit RosterScreenModel(Environment environment, QObject* parent = nullptr);

    RosterSession& session() const { return *env_.session; }
    GlobalTeamsManager& teams() const { return *env_.teams; }
    ToastManager& toasts() const { return *env_.toasts; }

    void loadTeams();
    void selectTeam(const Team& team);
    void loadPlayers(const Team& team);
    void refreshClipCounts();
    // Asks first (naming the team and its players) unless the settings say not to.
    void deleteTeam(const Team& team);
    void togglePositionGroup(const PositionGroup& group);

    std::vector<PlayerInfo> filteredPlayers() const;
    std::map<std::string, int> positionGroupCounts() const;
    void selectPlayer(const PlayerInfo& player);
    void closeEditor();

    void savePlayerChanges();
    void deletePlayer(const PlayerInfo& player);

    // The add sheets: the message of the first refusal, none once the row is written.
    struct NewPlayer {
        PlayerFormText form;
        std::optional<std::string> positionId;
        std::optional<std::string> dateOfBirth; // none unless the user set one
        std::string nationality;
        std::string colorIndicator;
        std::string notes;
    };
    std::optional<QString> addPlayer(const std::string& teamId, const NewPlayer& player);
    struct NewTeam {
        std::string name, shortName, organization, primaryColor;
    };
    std::optional<QString> createTeam(const NewTeam& team);

    // Asks for a file; a request opens the sheet through `openSheet`, a failure is toasted.
    void startRosterImport(std::function<void(const RosterImportRequest&)> openSheet);
    void showFileResult(const RosterFileResult& result, const std::function<void(const RosterImportRequest&)>& openSheet);
    void rosterImported(const std::string& teamId, const RosterImporter::Outcome& outcome);

    // A quarter of the screen, at least 320 and at most 380 points.
    static int editorPanelWidth(int geometryWidth);
    // The first letters of the first two words, upper-cased.
    static QString playerInitials(const std::string& name);

signals:
    void playerChosen(); // the editor's working copy was filled from a player

private:
    bool asks(const QString& title, const QString& text);
    const MomentStore* moments() const { return env_.moments ? env_.moments() : nullptr; }

    Environment env_;
};

// The user's text of a roster file's problem and of a plan's note.
QString rosterProblemText(const RosterCSV::Problem& problem);
QString rosterNoteText(const RosterImportPlan::Note& note);

} // namespace vantorel
