#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "engines/export/ExportManager.h"
#include "engines/tagging/MomentStore.h"
#include "screens/export/QuickExportProgress.h"
#include "screens/roster/RosterImportSheetModel.h"
#include "screens/roster/RosterManagementView.h"
#include "screens/roster/RosterRows.h"
#include "screens/roster/RosterScreenModel.h"
#include "screens/roster/RosterSheets.h"
#include "screens/shell/PoppedOutPanelWrapper.h"
#include "services/AppLanguage.h"
#include "state/RosterSession.h"
#include "teams/GlobalTeamsManager.h"
#include "teams/RosterCSV.h"
#include "teams/RosterName.h"
#include "testing/AnalysisDatabase.h"
#include "testing/AnsweredFilePanels.h"
#include "testing/RawSql.h"
#include "testing/TempDir.h"
#include "ui/Alerts.h"
#include "ui/ToastManager.h"

using namespace vantorel;

namespace {

// A roster screen model over a teams database of its own, with the alerts answered.
class RosterScreen : public ::testing::Test {
protected:
    // Comes before the database that lives in it: members are destroyed in reverse order, so the
    // database object goes before its folder.
    test::TempDir dir;
    GlobalTeamsManager teams{dir / "teams.db"};
    RosterSession session;
    ToastManager toasts;
    std::vector<Alert> alerts;
    // The index of the button that alerts are answered with. In the deletion tests 0 confirms and
    // 1 cancels.
    int alertAnswer = 0;
    // Saved while the fixture is constructed, which is before SetUp() puts its own handler in
    // place.
    decltype(Alerts::present) previousAlerts = Alerts::present;
    std::unique_ptr<RosterScreenModel> model;

    void SetUp() override {
        // The handler is static and this lambda holds the fixture's address, so TearDown() must
        // put the old one back before the fixture is gone.
        Alerts::present = [this](const Alert& alert) {
            alerts.push_back(alert);
            return alertAnswer;
        };
        // No moments source is set, so this model works as in a window without an analysis. The
        // test of clip counts builds a second model that has one.
        RosterScreenModel::Environment env;
        env.session = &session;
        env.teams = &teams;
        env.toasts = &toasts;
        model = std::make_unique<RosterScreenModel>(env);
    }
    void TearDown() override { Alerts::present = previousAlerts; }

    // Goes to the store and not through the model, so the session does not list the team until
    // loadTeams() runs.
    std::string team(const std::string& name) {
        return teams.createTeam(name, std::nullopt, std::nullopt, basketballSportTypeId(teams).value(), "#2979ff").value();
    }
    // Gives the player a height of 190, which the editor test relies on to notice a refused save
    // that still erased something.
    std::string player(const std::string& teamId, const std::string& name, std::optional<int64_t> number) {
        PlayerFields fields;
        fields.name = name;
        fields.jerseyNumber = number;
        fields.heightCm = 190;
        return teams.addPlayer(teamId, fields).value();
    }
    // The stream is a temporary, so the file is flushed and closed when that statement ends and is
    // complete before its path is handed out.
    std::filesystem::path file(const std::string& name, const std::string& text) {
        const auto path = dir / name;
        std::ofstream(path) << text;
        return path;
    }
};

} // namespace

TEST_F(RosterScreen, OpensOnTheFirstTeamByNameOrOnNoTeam) {
    {
        // This view brings a model of its own over the same session. The inner block destroys it
        // before the fixture's model loads the teams.
        RosterManagementView view({&session, &teams, nullptr, nullptr});
        view.model().loadTeams();
        QApplication::processEvents();
        EXPECT_EQ(view.emptyState()->title(), "No Team Selected");
        EXPECT_FALSE(view.isEditorShown());
    }
    // Created before Ants on purpose: picking the first team by creation would give Bears, picking
    // by name gives Ants.
    team("Bears");
    const auto ants = team("Ants");
    player(ants, "Ann", 4);
    model->loadTeams();
    ASSERT_TRUE(session.selectedTeam.get().has_value());
    EXPECT_EQ(session.selectedTeam.get()->name, "Ants");
    // The test adds no groups or positions; these come with the teams database.
    EXPECT_EQ(session.positionGroups->size(), 3u);
    EXPECT_EQ(session.allPositions->size(), 7u);
    EXPECT_EQ(session.players->size(), 1u);
    EXPECT_EQ(session.teamPlayerCounts->at(ants), 1);
    // The panel widens with the window but not in proportion: from 1200 to 1800 the window grows
    // by half, the panel only from 320 to 380.
    EXPECT_EQ(RosterScreenModel::editorPanelWidth(1200), 320);
    EXPECT_EQ(RosterScreenModel::editorPanelWidth(1440), 360);
    EXPECT_EQ(RosterScreenModel::editorPanelWidth(1800), 380);
    // Leading and doubled spaces make no empty words, the letters are put in upper case, and the
    // third word adds nothing.
    EXPECT_EQ(RosterScreenModel::playerInitials("  ana  maria lopez"), "AM");
}

// Ann is tagged in two moments, one ended and one still running, so a count of 1 shows that the
// running one is left out.
TEST_F(RosterScreen, LinkedCountsAreTheEndedMomentsOfTheWindowsAnalysis) {
    auto analysis = test::makeAnalysisGame(dir / "project.db");
    const auto ants = team("Ants");
    const auto ann = player(ants, "Ann", 4);
    const auto bob = player(ants, "Bob", 5);
    auto& db = analysis.database;
    const auto drive = db.startMoment(analysis.gameId, "Drive", std::nullopt, 1000, std::nullopt).value();
    ASSERT_TRUE(db.endMoment(drive.id, 2000));
    // Never ended in this test, which is what must keep it out of the count.
    const auto running = db.startMoment(analysis.gameId, "Post", std::nullopt, 3000, std::nullopt).value();
    ASSERT_TRUE(db.addPlayerToMoment(drive.id, ann));
    ASSERT_TRUE(db.addPlayerToMoment(running.id, ann));

    model->loadTeams(); // no analysis in the window: nobody has clips
    EXPECT_TRUE(session.playerClipCounts->empty());

    RosterScreenModel::Environment env;
    env.session = &session;
    env.teams = &teams;
    env.toasts = &toasts;
    // The model gets a pointer to this store through the callback, so the store is declared before
    // the model and outlives it.
    const MomentStore moments(&db);
    env.moments = [&moments] { return &moments; };
    RosterScreenModel withAnalysis(env);
    withAnalysis.loadTeams();
    // With an analysis, a player without clips is listed with 0. Without one the map is empty, as
    // checked above, so the two cases can be told apart.
    EXPECT_EQ(session.playerClipCounts.get(), (std::map<std::string, int>{{ann, 1}, {bob, 0}}));
}

TEST_F(RosterScreen, TheEditorRefusesBadEntriesAndKeepsWhatIsStored) {
    const auto eagles = team("Eagles");
    // Holds number 7, so that giving Ann the same number below is refused as taken.
    player(eagles, "Bo", 7);
    const auto ann = player(eagles, "Ann", 4);
    model->loadTeams();
    struct Case {
        std::string name, jersey, height, weight, message;
    };
    // The first row has a bad name and a bad number, which fixes the order: the name is checked
    // first. In the weight row the height is 250, still allowed, so the message must come from the
    // 201.
    const std::vector<Case> refusals = {
        {"  ", "abc", "", "", "Name cannot be empty"},
        {"Ann", "100", "", "", "Jersey number must be between 0 and 99"},
        {"Ann", "7a", "", "", "Jersey number must be between 0 and 99"},
        {"Ann", "4", "99", "", "Height must be between 100 and 250 cm"},
        {"Ann", "4", "251", "", "Height must be between 100 and 250 cm"},
        {"Ann", "4", "250", "201", "Weight must be between 30 and 200 kg"},
        {"Ann", "7", "", "", "Number 7 is already taken by another player of this team."},
    };
    for (const auto& c : refusals) {
        // Selecting again starts the case from the stored player and not from the entries the
        // previous refusal left behind.
        model->selectPlayer(session.players->at(0));
        session.editedName = c.name;
        session.editedJerseyNumber = c.jersey;
        session.editedHeightCm = c.height;
        session.editedWeightKg = c.weight;
        model->savePlayerChanges();
        EXPECT_EQ(toasts.toastMessage(), QString::fromStdString(c.message)) << c.name << "/" << c.jersey << "/" << c.height;
    }
    // Read from the store and not from the session, whose edited fields still hold the refused
    // entries. Some cases left the height empty, so a partial save would have erased the 190.
    const auto stored = teams.getPlayers(eagles)[0];
    EXPECT_EQ(stored.name, "Ann");
    EXPECT_EQ(stored.heightCm, 190) << "no refusal erased the stored height";

    model->selectPlayer(session.players->at(0));
    // Ann was added after Bo yet is listed first; the edits below are meant for her.
    ASSERT_EQ(session.selectedPlayer.get()->id, ann);
    // Entries are trimmed before they are stored: the name loses its outer spaces, " +5 " is read
    // as 5, and a nationality of blanks alone is stored as none.
    session.editedName = "  Ann Lee ";
    session.editedJerseyNumber = " +5 ";
    session.editedNationality = " \n";
    model->savePlayerChanges();
    EXPECT_EQ(toasts.toastMessage(), "Player updated");
    const auto saved = teams.getPlayers(eagles)[0];
    EXPECT_EQ(saved.name, "Ann Lee");
    EXPECT_EQ(saved.jerseyNumber, 5);
    EXPECT_EQ(saved.nationality, std::nullopt);
    EXPECT_EQ(saved.dateOfBirth, std::nullopt) << "an untouched date stores none";

    // A height is read as typed: what is not a whole number saves the player without one, silently.
    const std::vector<std::pair<std::string, std::optional<int64_t>>> heights = {
        {"100", 100}, {"180cm", std::nullopt}, {"250", 250}, {" 180", std::nullopt}, {"tall", std::nullopt}};
    // Here 100 and 250 are the ends of the allowed range and are both kept. A leading space is
    // enough to make " 180" no number, although the jersey number above was read with spaces
    // around it.
    for (const auto& [typed, stored] : heights) {
        model->selectPlayer(session.players->at(0));
        session.editedHeightCm = typed;
        model->savePlayerChanges();
        EXPECT_EQ(toasts.toastMessage(), "Player updated") << typed;
        EXPECT_EQ(teams.getPlayers(eagles)[0].heightCm, stored) << typed;
    }
}

// A write the store refuses is told to the user and logged (with the store's reason for a player).
TEST_F(RosterScreen, RefusedRosterWritesAreToldAndLogged) {
    const auto eagles = team("Eagles");
    player(eagles, "Ann", 4);
    model->loadTeams();
    model->selectPlayer(session.players->at(0));
    std::vector<std::string> lines;
    // The sink is shared by the whole process and the replacement captures a local vector, so the
    // old one is put back right after the save.
    const auto previous = CoreDiagnostics::sink;
    CoreDiagnostics::sink = [&](const DiagnosticEvent& event) { lines.push_back(event.message); };
    // The trigger makes the database itself reject the update, so the entries pass the editor's
    // checks and the failure comes from the write. Reading still works.
    ASSERT_EQ(test::executeRawSql(dir / "teams.db", "CREATE TRIGGER refuse BEFORE UPDATE ON players BEGIN SELECT RAISE(ABORT, 'refused'); END;"), "");
    session.editedName = "Ann Lee";
    model->savePlayerChanges();
    CoreDiagnostics::sink = previous;
    EXPECT_EQ(toasts.toastMessage(), "Failed to update player");
    // Two lines are expected: a fixed one, and one ending in the trigger's text. The toast for a
    // player leaves that reason out.
    EXPECT_NE(std::ranges::find(lines, "player update refused"), lines.end());
    EXPECT_NE(std::ranges::find_if(lines, [](const std::string& line) { return line.starts_with("Failed to update player: ") && line.ends_with("refused"); }),
              lines.end());

    // The same approach for deleting a team. The trigger aborts the delete, so the row must still
    // be there at the end.
    ASSERT_EQ(test::executeRawSql(dir / "teams.db", "CREATE TRIGGER keep BEFORE DELETE ON teams BEGIN SELECT RAISE(ABORT, 'kept'); END;"), "");
    // Confirms the question, so that the deletion reaches the store and is refused there and not
    // by the user.
    alertAnswer = 0;
    lines.clear();
    CoreDiagnostics::sink = [&](const DiagnosticEvent& event) { lines.push_back(event.message); };
    model->deleteTeam(session.teams->at(0));
    CoreDiagnostics::sink = previous;
    // Only the beginning is compared, because the rest of this toast is the store's own text.
    EXPECT_TRUE(toasts.toastMessage().startsWith("Failed to delete team: "));
    EXPECT_NE(std::ranges::find(lines, "team delete failed"), lines.end());
    EXPECT_EQ(teams.getTeams().size(), 1u);
}

TEST_F(RosterScreen, DeletionsAskFirstNamingTheTeamAndItsPlayers) {
    team("Ants");
    const auto bears = team("Bears");
    team("Cats");
    player(bears, "Bo", 1);
    player(bears, "Cy", 2);
    model->loadTeams();
    // Index 1 is Bears when sorted by name. A team and one of its players are selected so that the
    // deletion has both selections to clear.
    model->selectTeam(session.teams->at(1));
    model->selectPlayer(session.players->at(0));

    alertAnswer = 1; // Cancel
    model->deleteTeam(session.teams->at(1));
    // One alert must have been shown, naming the team and the two players that would go with it,
    // and the cancel must leave all three teams stored.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].text.indexOf("Bears"), -1);
    EXPECT_NE(alerts[0].text.indexOf("2 players"), -1);
    EXPECT_EQ(teams.getTeams().size(), 3u);

    alertAnswer = 0;
    model->deleteTeam(session.teams->at(1));
    EXPECT_EQ(toasts.toastMessage(), "Team deleted successfully");
    // With the selected team gone, the selection moves to the first one left by name, and the
    // player selected in the deleted team is dropped.
    EXPECT_EQ(session.selectedTeam.get()->name, "Ants");
    EXPECT_FALSE(session.selectedPlayer.get().has_value());

    const auto ants = session.selectedTeam.get()->id;
    player(ants, "Al", 3);
    // Al was written straight to the store, so the session's list must be loaded again before
    // index 0 exists.
    model->loadPlayers(*session.selectedTeam.get());
    model->selectPlayer(session.players->at(0));
    // The answer is still 0 from above, so a question about the player is confirmed as well.
    model->deletePlayer(session.players->at(0));
    EXPECT_EQ(toasts.toastMessage(), "Player deleted successfully");
    EXPECT_TRUE(session.players->empty());
    EXPECT_FALSE(session.selectedPlayer.get().has_value());
}

TEST_F(RosterScreen, SearchAndPositionFilterNarrowThePlayers) {
    const auto eagles = team("Eagles");
    // The numbers put a 7 alone, at the end and at the start, and Dee has none, so the search has
    // to match digits anywhere in the number.
    for (auto [name, number] : std::vector<std::pair<std::string, int64_t>>{{"Jonas", 7}, {"JOHN", 17}, {"Cy", 70}, {"Dee", 3}})
        player(eagles, name, number);
    model->loadTeams();
    // Asks the model again on every call, so a changed search text or group shows without
    // reloading.
    const auto names = [&] {
        std::vector<std::string> shown;
        for (const auto& p : model->filteredPlayers()) shown.push_back(p.name);
        return shown;
    };
    session.searchText = "7";
    EXPECT_EQ(names(), (std::vector<std::string>{"Jonas", "JOHN", "Cy"}));
    // Matches both Jonas and JOHN, so letter case does not count.
    session.searchText = "jo";
    EXPECT_EQ(names(), (std::vector<std::string>{"Jonas", "JOHN"}));
    session.searchText = "";
    model->togglePositionGroup(session.positionGroups->at(0));
    EXPECT_TRUE(names().empty()) << "players without a position are hidden by a group filter";
    // A second toggle of the same group takes the filter away, and all four players return.
    model->togglePositionGroup(session.positionGroups->at(0));
    EXPECT_EQ(names().size(), 4u);

    // The position column shows the code, or a dash for a player without one.
    PlayerInfo guard = model->filteredPlayers().front();
    EXPECT_EQ(RosterPlayersModel::cellText(guard, RosterPlayersModel::position, 0), QStringLiteral("\u2014"));
    // Changes a copy only. The cell must show the code PG and not the full name that is also in
    // the position.
    guard.position = Position{"p1", "g1", "PG", "Point Guard", 0};
    EXPECT_EQ(RosterPlayersModel::cellText(guard, RosterPlayersModel::position, 0), QStringLiteral("PG"));

    // Each column title stands where its cells' text does, so the notes' "—" sits under "Notes".
    RosterPlayersModel rows;
    rows.setPlayers({guard}, {}, std::nullopt);
    // Goes through the columns by count, so a column added later is checked too.
    for (int column = 0; column < rows.columnCount(); ++column)
        EXPECT_EQ(rows.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole),
                  rows.data(rows.index(0, column), Qt::TextAlignmentRole))
            << column;
}

TEST_F(RosterScreen, AnImportNamesTheRowsItCouldNotWrite) {
    const auto eagles = team("Eagles");
    player(eagles, "Ann", 4);
    model->loadTeams();
    test::AnsweredFilePanels panels;
    // The sheet takes its team name from the file name. A team called U18 Girls is created next,
    // so the sheet has to offer the name with a 2 after it.
    panels.answer = file("U18 Girls.csv", "Name,Number\nBad,\n");
    team("U18 Girls");
    std::optional<RosterImportRequest> opened;
    // The callback stands for opening the sheet. It is called only when the file could be read, so
    // an unset request means the file was refused.
    model->startRosterImport([&](const RosterImportRequest& request) { opened = request; });
    ASSERT_TRUE(opened.has_value());
    RosterImportSheetModel sheet(teams, *opened);
    EXPECT_EQ(sheet.teamName, "U18 Girls 2");
    EXPECT_FALSE(sheet.asNewTeam()) << "a request for the selected team imports into it";

    // When rows failed, the message names them in place of a count.
    model->rosterImported(eagles, {1, 0, 2, {"A", "B"}});
    EXPECT_EQ(toasts.toastMessage(), "Not imported: A, B. The other players were.");
    // The 5 is the first two numbers added together, 3 + 2; the third, 4, is not part of it.
    model->rosterImported(eagles, {3, 2, 4, {}});
    EXPECT_EQ(toasts.toastMessage(), "Imported 5 players");

    panels.answer = file("empty.csv", "\n\n");
    // Cleared so that the request from the first file cannot pass for one from this file.
    opened.reset();
    model->startRosterImport([&](const RosterImportRequest& request) { opened = request; });
    EXPECT_FALSE(opened.has_value());
    EXPECT_EQ(toasts.toastMessage(), "This file has no roster in it to read.");

    // A pipe named like a roster is refused at once, and so is a file far larger than any roster.
    const auto pipe = dir / "pipe.csv";
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // does here. The import must therefore turn it away before a plain open, or the test would
    // hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    panels.answer = pipe;
    model->startRosterImport([&](const RosterImportRequest& request) { opened = request; });
    EXPECT_FALSE(opened.has_value());
    EXPECT_EQ(toasts.toastMessage(), "This file has no roster in it to read.");
    // Lines are added until the text is larger than the limit, so the file is refused for its size
    // although its contents would read as a roster.
    std::string huge = "Name\n";
    while (huge.size() <= RosterCSV::kLargestRosterFileBytes) huge += "Player Name\n";
    panels.answer = file("huge.csv", huge);
    model->startRosterImport([&](const RosterImportRequest& request) { opened = request; });
    EXPECT_FALSE(opened.has_value());
    EXPECT_EQ(toasts.toastMessage(), "This file is too large to be a roster.");
}

TEST_F(RosterScreen, TheImportSheetCreatesANewTeamAndWritesThePlan) {
    RosterImportRequest request;
    request.fileName = "Hawks";
    // The first row gives its position in lower case and the second leaves it empty, so the plan
    // has to match codes regardless of case and accept a player without one.
    request.table = RosterCSV::parse("Name,Number,Position\nAnn,4,pg\nBo,5,\n").value();
    RosterImportSheetModel sheet(teams, request);
    // Works out the steps from the table; the count and the position code below are read from
    // them.
    sheet.rebuildPlan();
    // The request names no team to import into, so the sheet starts out creating one.
    ASSERT_TRUE(sheet.asNewTeam());
    EXPECT_EQ(sheet.changeCount(), 2);
    EXPECT_EQ(sheet.positionCode(sheet.steps()[0]), "PG");
    sheet.teamName = " \t ";
    EXPECT_FALSE(sheet.importEnabled());
    // A newline alone leaves the import enabled, unlike spaces and tabs, and is turned down by
    // importRoster() itself. This is how the test reaches that second check and its message.
    sheet.teamName = "\n";
    EXPECT_TRUE(sheet.importEnabled());
    EXPECT_FALSE(sheet.importRoster().has_value());
    EXPECT_EQ(sheet.failure(), "Please enter a team name");
    sheet.teamName = "Hawks";
    const auto done = sheet.importRoster();
    ASSERT_TRUE(done.has_value());
    // The result pairs the new team's id with the outcome of the import, so the players can be
    // looked up under the team just created.
    EXPECT_EQ(done->second.added, 2);
    EXPECT_EQ(teams.getPlayers(done->first).size(), 2u);
}

TEST_F(RosterScreen, ReturnImportsFromTheSheetOnlyWhileImportIsEnabled) {
    RosterImportRequest request;
    request.fileName = "Hawks";
    request.table = RosterCSV::parse("Name,Number\nAnn,4\n").value();
    std::optional<std::string> imported;
    int closed = 0;
    RosterImportSheet sheet(teams, request, [&](const std::string& teamId, const RosterImporter::Outcome&) { imported = teamId; },
                            [&] { ++closed; });
    sheet.show();
    sheet.activateWindow();
    // The name field can take the keyboard focus only in an active window, so the test stops here
    // if the window never becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    auto* name = sheet.findChild<QLineEdit*>(QStringLiteral("importTeamName"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->setText(QStringLiteral("  "));
    // Return must respect the same condition as the button, so nothing is imported while the name
    // is blank.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(imported.has_value()) << "Import is disabled for a name of spaces";
    name->setText(QStringLiteral("Hawks"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(imported.has_value());
    // One successful import closes the sheet exactly once; the refused Return before it must not
    // have closed it.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(teams.getPlayers(*imported).size(), 1u);
}

TEST_F(RosterScreen, TheAddSheetsRefuseAndWriteAsTyped) {
    const auto eagles = team("Eagles");
    model->loadTeams();
    bool added = false, closed = false;
    AddPlayerSheet sheet(*model, eagles, session.allPositions, [&] { added = true; }, [&] { closed = true; });
    // Nothing has been typed yet, so the missing name is reported first.
    sheet.addPlayer();
    EXPECT_EQ(sheet.errorMessage(), "Please enter a name");
    sheet.findChild<QLineEdit*>("playerName")->setText(" Zed ");
    // One above the allowed 250. The sheet must keep the entries and call neither callback, so the
    // same sheet can be corrected and sent again below.
    sheet.findChild<QLineEdit*>("playerHeight")->setText("251");
    sheet.addPlayer();
    EXPECT_EQ(sheet.errorMessage(), "Height must be between 100 and 250 cm");
    EXPECT_FALSE(added);
    sheet.findChild<QLineEdit*>("playerHeight")->setText("180cm");
    sheet.addPlayer();
    EXPECT_TRUE(added && closed) << "a height that is no number is left out";
    const auto stored = teams.getPlayers(eagles);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "Zed");
    EXPECT_EQ(stored[0].heightCm, std::nullopt);
    EXPECT_EQ(stored[0].dateOfBirth, std::nullopt);
    // The default colour of a player is stored without a leading #, while the team's default below
    // has one.
    EXPECT_EQ(stored[0].colorIndicator, "3b82f6");

    AddTeamSheet teamSheet(*model, [] {}, [] {});
    // The first try has no name and is refused; the second is trimmed, so "  Owls " is stored as
    // Owls.
    teamSheet.createTeam();
    EXPECT_EQ(teamSheet.errorMessage(), "Please enter a team name");
    teamSheet.findChild<QLineEdit*>("teamName")->setText("  Owls ");
    teamSheet.createTeam();
    EXPECT_EQ(teams.getTeams().back().name, "Owls");
    EXPECT_EQ(teams.getTeams().back().primaryColor, "#2979ff");
}

// The teams sidebar floats in its own window with a title row and Dock In; however the window
// closes, the sidebar comes back and the window is let go.
TEST_F(RosterScreen, TheFloatingTeamsWindowDocksInAndIsLetGoEachTimeItCloses) {
    team("Ants");
    RosterManagementView view({&session, &teams, nullptr, nullptr});
    view.model().loadTeams();
    // Both ways of closing run on the same view, so the second round also shows that the sidebar
    // can float again after it came back.
    for (const bool byDockIn : {false, true}) {
        view.toggleSidebarWindow();
        ASSERT_TRUE(session.isLeftSidebarPoppedOut.get());
        // Kept as a QPointer so the test can see the window's deletion without touching freed
        // memory.
        QPointer<QWidget> window = session.leftSidebarWindow.data();
        ASSERT_TRUE(window);
        auto* wrapper = window->findChild<PoppedOutPanelWrapper*>();
        ASSERT_NE(wrapper, nullptr) << "the title row with Dock In";
        EXPECT_EQ(window->windowTitle(), "Teams & Positions");
        if (byDockIn) wrapper->dockInButton()->click();
        else window->close();
        // The session must forget the window at once, before the deletion that is only queued at
        // this point.
        EXPECT_FALSE(session.isLeftSidebarPoppedOut.get());
        EXPECT_EQ(session.leftSidebarWindow.data(), nullptr);
        // Runs the queued deletions now, so a pointer that is still set afterwards means the
        // window was kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << (byDockIn ? "docked in" : "closed") << ": the window is not kept";
    }
}

TEST_F(RosterScreen, ARunningExportShowsItsPillAtTheFootOfTheScreen) {
    RosterManagementView view({&session, &teams, nullptr, nullptr});
    view.resize(1200, 800);
    view.show();
    auto* pill = view.findChild<QuickExportProgress*>(QStringLiteral("quickExportProgress"));
    ASSERT_NE(pill, nullptr);
    EXPECT_TRUE(pill->isHidden());
    ExportManager& manager = ExportManager::shared();
    // Atomic because the job may read it on another thread while the test sets it.
    std::atomic<bool> release = false;
    // The job waits until it is released, so the export is certain to be running while the pill is
    // checked. It refers to a local variable, so the test must wait for it to end before
    // returning.
    manager.begin([&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // Lets queued signals and layout work reach the view before the pill is looked at.
    QApplication::processEvents();
    EXPECT_TRUE(pill->isVisible()) << "the export is shown while it runs";
    EXPECT_EQ(pill->shownText(), QStringLiteral("Exporting…"));
    const QRect frame = pill->geometry();
    // QRect::bottom() is one less than top plus height, hence the + 1. The pill ends 20 pixels
    // above the lower edge: at a height of 800 that is 780.
    EXPECT_EQ(frame.bottom() + 1, view.height() - 20);
    // Whole-pixel centres can be off by one when a width is odd or even, so one pixel of
    // difference is allowed.
    EXPECT_NEAR(frame.center().x(), view.width() / 2, 1);
    EXPECT_GT(frame.width(), 60);
    // Must come before the wait, since the job would otherwise never finish. The shared manager is
    // idle again when the test ends.
    release = true;
    ASSERT_TRUE(manager.waitForIdle());
    EXPECT_TRUE(pill->isHidden());
}
