/*
 * Exercises the home screen against the shared project registry and real analysis bundles on disk.
 * Each test builds a view, calls the method behind a user action directly, and then checks the
 * registry, the files, the recorded alerts and the ids the view asked to open. Alerts are answered
 * from the fixture's script, so no dialog blocks a test. The last tests cover the row's text
 * helpers and the getting-started probe, which need no view.
 */
#include <fstream>

#include <QDir>
#include <QLabel>
#include <sqlite3.h>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "HomeTestSupport.h"
#include "database/DatabaseManager.h"
#include "window/ProjectContext.h"
#include "engines/tagging/ImportStore.h"
#include "window/ProjectImportExport.h"
#include "screens/home/GettingStarted.h"
#include "screens/home/HomeScreenView.h"
#include "screens/home/RecentAnalysisRow.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;
namespace fs = std::filesystem;

namespace {

struct HomeScreen : HomeFixture {
    // Ids the view asked to open, in order. Nothing is really opened, so a test reads the outcome
    // from here.
    std::vector<std::string> opened;
    // The caller owns the view. Tests hold it in a unique_ptr, so it is gone before the fixture's
    // TearDown deletes the remaining top-level windows.
    HomeScreenView* makeView() {
        HomeScreenView::Actions actions;
        actions.onOpenProject = [this](const std::string& id) { opened.push_back(id); };
        return new HomeScreenView(std::move(actions));
    }
};

void writeMetadata(const fs::path& bundle, const nlohmann::json& metadata) {
    fs::create_directories(bundle);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the view reads it.
    std::ofstream(bundle / "metadata.json") << metadata.dump();
}

// Stands for the window that shows an analysis.
class ShowingNavigation : public WindowNavigation {
public:
    // Public so a test can set the shown project directly. It is the only state here; the other
    // answers are fixed.
    std::optional<std::string> id;
    std::optional<std::string> currentProjectId() const override { return id; }
    std::optional<std::string> currentProjectName() const override { return std::nullopt; }
    bool isOnHomeScreen() const override { return false; }
    void openProject(const std::string& projectId) override { id = projectId; }
    void returnToLastProjectScreen() override {}
    void clearProject() override { id.reset(); }
    std::optional<std::string> currentGameId() const override { return std::nullopt; }
};

} // namespace

TEST_F(HomeScreen, ListsAtMostTenRecentAnalysesOrTheEmptyTexts) {
    std::unique_ptr<HomeScreenView> view(makeView());
    view->reloadRecent();
    EXPECT_TRUE(view->recentProjects().empty());
    auto* empty = view->findChild<QLabel*>("emptyTitle");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "No recent analysis");

    // Two more than the limit, so the list has to cut off: 12 analyses give 10 entries and 10 row
    // widgets.
    for (int i = 0; i < 12; ++i) makeAnalysis("Game " + std::to_string(i));
    view->reloadRecent();
    EXPECT_EQ(view->recentProjects().size(), 10u);
    EXPECT_EQ(view->findChildren<RecentAnalysisRow*>().size(), 10);
    // The empty-state label must have left the widget tree when reloadRecent() returns, because no
    // events are processed in between.
    EXPECT_EQ(view->findChild<QLabel*>("emptyTitle"), nullptr);
}

TEST_F(HomeScreen, RemovingTakesTheAnalysisOffTheListButLeavesItOnDisk) {
    const auto bundle = makeAnalysis("Finals");
    std::unique_ptr<HomeScreenView> view(makeView());
    // Works by id without the list having been loaded, and asks for no confirmation, since nothing
    // is deleted. The fixture still cleans up the folder, because makeAnalysis() recorded its path
    // apart from the registry.
    view->removeProject(bundle.projectId);
    EXPECT_TRUE(ProjectManager::shared().readRegistry().empty());
    EXPECT_TRUE(fs::exists(bundle.databasePath)) << "removing from the list never deletes the analysis";
    EXPECT_TRUE(alerts.empty());
}

TEST_F(HomeScreen, AnAnalysisOpenInAWindowIsNeitherRemovedNorTrashed) {
    const auto bundle = makeAnalysis("Semis");
    auto navigation = std::make_unique<ShowingNavigation>();
    // The navigation and the context both have to name the project: this sets the shown id, and
    // adopt() below gives the context the bundle.
    navigation->id = bundle.projectId;
    ProjectContext window("lobby", "", std::move(navigation));
    window.adopt(bundle.projectId, bundle.databasePath.string(), bundle);
    std::unique_ptr<HomeScreenView> view(makeView());

    // Both actions are refused with the same alert, so two calls leave two alerts while the
    // registry entry and the database stay.
    view->removeProject(bundle.projectId);
    view->moveProjectToTrash(bundle.projectId);
    ASSERT_EQ(alerts.size(), 2u);
    for (const auto& alert : alerts) {
        EXPECT_EQ(alert.title, "Project Is Open");
        EXPECT_EQ(alert.text, "This project is still open in a window. Close it first, then remove it.");
    }
    EXPECT_TRUE(hasLine("remove refused: project is open in a window"));
    EXPECT_EQ(ProjectManager::shared().readRegistry().size(), 1u);
    EXPECT_TRUE(fs::exists(bundle.databasePath));
    // The project is left while its bundle still exists; the fixture deletes the folder only in
    // TearDown.
    window.leaveProject();
}

TEST_F(HomeScreen, MovingToTheTrashIsConfirmedAndTakesOnlyThatBundle) {
    const auto bundle = makeAnalysis("Scouting");
    std::unique_ptr<HomeScreenView> view(makeView());
    view->reloadRecent();
    auto rows = view->findChildren<RecentAnalysisRow*>();
    ASSERT_EQ(rows.size(), 1);
    // An answer is the index of the pressed button. Each alert takes one from the front of the
    // list, and an empty list answers 0, which here would confirm the deletion, so Cancel has to
    // be scripted.
    answers = {1}; // "Cancel"
    rows.front()->requestMoveToTrash();
    EXPECT_TRUE(fs::exists(bundle.bundlePath));
    answers = {0}; // "Move to Trash"
    // The rows are looked up again because the list may have been rebuilt, which would leave the
    // earlier pointers dangling.
    rows = view->findChildren<RecentAnalysisRow*>();
    rows.front()->requestMoveToTrash();
    EXPECT_FALSE(fs::exists(bundle.bundlePath));
    EXPECT_TRUE(ProjectManager::shared().readRegistry().empty());
    // One confirmation for each request and nothing more: a successful move shows no alert of its
    // own.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].title, "Delete Project?");
}

TEST_F(HomeScreen, OpenAnalysisRefusesWhatIsNotAReadableBundle) {
    TempDir folder;
    // The metadata is readable and has an id, so the folder's extension alone is the reason for
    // the refusal.
    writeMetadata(folder / "Notes.folder", {{"project_id", "X"}});
    // A missing project id together with a videos folder is reported as a recording that was not
    // finished, not as a damaged project.
    writeMetadata(folder / "Recording.vantorel", {{"name", "no id"}});
    fs::create_directories(folder / "Recording.vantorel" / "videos");
    // Valid JSON but an array where an object is needed, so it must end in an alert and not in an
    // exception.
    writeMetadata(folder / "Broken.vantorel", nlohmann::json::array());
    std::unique_ptr<HomeScreenView> view(makeView());

    view->openChosenBundle(folder / "Notes.folder");
    view->openChosenBundle(folder / "Recording.vantorel");
    view->openChosenBundle(folder / "Broken.vantorel");
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].title, "Invalid Selection");
    EXPECT_EQ(alerts[0].text, "Please select a .vantorel project bundle.");
    EXPECT_EQ(alerts[1].title, "Recording Not Finished");
    EXPECT_EQ(alerts[2].title, "Couldn't Read Project");
    EXPECT_TRUE(ProjectManager::shared().readRegistry().empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(HomeScreen, OpeningABundleRegistersItUnderItsNameOrFolderAndACopyUnderANewId) {
    const auto original = makeAnalysis("Original");
    TempDir folder;
    // Only an id and no name, which still has to be enough to register and open the bundle.
    writeMetadata(folder / "Unnamed.vantorel", {{"project_id", "5A2B1C3D-0000-4000-8000-000000000001"}});
    std::unique_ptr<HomeScreenView> view(makeView());
    view->openChosenBundle(folder / "Unnamed.vantorel");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "5A2B1C3D-0000-4000-8000-000000000001");
    EXPECT_EQ(*ProjectManager::shared().findProjectBundlePath(opened[0]), folder / "Unnamed.vantorel");

    // A copy of the original's folder carries the original's id.
    const fs::path copy = folder / "Copy.vantorel";
    // The recursive copy brings along the metadata and the database, both still holding the
    // original's id. Registering it unchanged would make two folders compete for one entry.
    fs::copy(original.bundlePath, copy, fs::copy_options::recursive);
    view->openChosenBundle(copy);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[1], original.projectId);
    EXPECT_EQ(*ProjectManager::shared().findProjectBundlePath(original.projectId), original.bundlePath)
        << "the original's entry still points at the original";
    EXPECT_EQ(*ProjectManager::shared().findProjectBundlePath(opened[1]), copy);
    // Read from disk again, so the new id must have been written into the copy's metadata and not
    // just into the registry.
    auto reread = ProjectManager::readBundle(copy);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->projectId, opened[1]);
    sqlite3* db = nullptr;
    // The id is stored in the database too, and both places have to agree. Opened read-only so the
    // check cannot change what it inspects.
    ASSERT_EQ(sqlite3_open_v2(reread->databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT project_id FROM projects", -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // Compared before the statement is finalized, because SQLite owns the text and frees it with
    // the statement.
    EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), opened[1]);
    // Finalized first: sqlite3_close() refuses to close a connection that still has open
    // statements.
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(HomeScreen, ImportingAFileMakesANewAnalysisNamedAfterItAndOpensIt) {
    std::vector<std::string> importedInto;
    // The importer is shared by the whole process, so the previous one is kept and put back.
    const auto previous = ProjectImportExport::analysisImporter;
    ProjectImportExport::analysisImporter = [&](const ImportStore&, const fs::path&, const std::string& gameId,
                                                const ProjectImportExport::ImportRequest&) {
        // The replacement never reads the file, which is why the paths below need not exist. It
        // records which game each import was aimed at.
        importedInto.push_back(gameId);
        return std::expected<QString, QString>(QStringLiteral("12 moments imported"));
    };
    std::unique_ptr<HomeScreenView> view(makeView());
    view->importChosenFile("/somewhere/game.csv");
    // Same file name from another folder: the second analysis becomes "game (2)", while the game
    // inside it is still called "game".
    view->importChosenFile("/elsewhere/game.csv");
    // Restored before the first ASSERT, which could return early and leave behind an importer that
    // refers to this test's locals.
    ProjectImportExport::analysisImporter = previous;

    ASSERT_EQ(opened.size(), 2u);
    ASSERT_EQ(importedInto.size(), 2u);
    std::vector<std::string> names;
    for (const auto& id : opened) {
        const auto bundle = ProjectManager::readBundle(*ProjectManager::shared().findProjectBundlePath(id));
        ASSERT_TRUE(bundle);
        names.push_back(bundle->name);
        DatabaseManager database(bundle->databasePath.string());
        ASSERT_TRUE(database.openProjectConnection(bundle->databasePath.string()));
        const auto games = database.getGames(id);
        ASSERT_TRUE(games && games->size() == 1);
        EXPECT_EQ(games->front().name, "game") << "the game keeps the file's name";
    }
    EXPECT_THAT(names, testing::ElementsAre("game", "game (2)"));
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].title, "Import Successful");
    EXPECT_EQ(alerts[0].text, "12 moments imported");
}

TEST_F(HomeScreen, AFailedImportStillOpensTheNewAnalysis) {
    std::unique_ptr<HomeScreenView> view(makeView());
    const auto previous = ProjectImportExport::analysisImporter;
    // With no importer set the import fails, but the analysis has been created by then and is
    // opened all the same.
    ProjectImportExport::analysisImporter = nullptr;
    // A name that is nothing but an extension gives no usable title, so the analysis gets the
    // fallback "Imported Analysis".
    view->importChosenFile("/somewhere/.csv");
    ProjectImportExport::analysisImporter = previous;
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Import Failed");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(ProjectManager::readBundle(*ProjectManager::shared().findProjectBundlePath(opened[0]))->name,
              "Imported Analysis");
}

TEST(RecentAnalysisRow, DetailsAndPathFollowWhatTheAnalysisHas) {
    AnalysisProject project;
    project.lastOpened = Date::now();
    // A zero duration and an empty one both count as unknown, so neither the bullet nor a duration
    // is shown.
    project.duration = "0h 0m";
    EXPECT_FALSE(RecentAnalysisRow::detailsLine(project).contains(QStringLiteral("\u2022")));
    project.duration = "";
    EXPECT_FALSE(RecentAnalysisRow::detailsLine(project).contains(QStringLiteral("\u2022")));
    project.duration = "1h 20m";
    EXPECT_TRUE(RecentAnalysisRow::detailsLine(project).endsWith(QStringLiteral(" \u2022 1h 20m")));
    EXPECT_EQ(RecentAnalysisRow::shownPath("/home/coach/Game.vantorel", "/home/coach"), "~/Game.vantorel");
    // "/home/coach2" begins with the same characters as the home folder but is a different folder.
    // The match has to end at a path separator, or this would be shortened wrongly.
    EXPECT_EQ(RecentAnalysisRow::shownPath("/home/coach2/Game.vantorel", "/home/coach"), "/home/coach2/Game.vantorel");
    EXPECT_EQ(RecentAnalysisRow::shownPath("/media/usb/Game.vantorel", "/home/coach"), "/media/usb/Game.vantorel");
}

TEST_F(HomeScreen, GettingStartedPoolsFindingsOverEveryAnalysis) {
    EXPECT_EQ(GettingStarted::probe({}), GettingStarted::Found{});
    const auto withVideo = makeAnalysis("With video");
    const auto withPlaylist = makeAnalysis("With playlist");
    {
        // The block limits the connection's lifetime, so it is gone before the probe runs. The
        // game is created first because the video row takes its id.
        DatabaseManager database(withVideo.databasePath.string());
        ASSERT_TRUE(database.openProjectConnection(withVideo.databasePath.string()));
        const auto game = database.createGame(withVideo.projectId, "G", 0, Date::now(), GameVideoMode::angles);
        ASSERT_TRUE(game);
        ASSERT_TRUE(database.saveVideo(*game, "videos/a.mp4", "main", 1000, 25, 320, 180, "h264", std::nullopt, 0));
        database.checkpoint();
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(withPlaylist.databasePath.c_str(), &db), SQLITE_OK);
        // The project id 'X' is not this analysis's own, yet the playlist is expected to be found,
        // so the probe must not depend on that column matching.
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO playlists (playlist_id, project_id, name, purpose, clip_ids, created_at) "
                               "VALUES ('P', 'X', 'Scouting', 'review', '[]', 0)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    auto entries = ProjectManager::shared().readRegistry();
    // An entry whose bundle no longer exists must be passed over without spoiling the findings of
    // the others.
    entries.push_back({"GONE", "/nowhere/Gone.vantorel", "Gone", Date::now(), std::nullopt, std::nullopt});
    const auto found = GettingStarted::probe(entries);
    EXPECT_TRUE(found.projects);
    // Footage comes from one analysis and the playlist from the other; neither has both, so the
    // results must be combined across entries.
    EXPECT_TRUE(found.footage);
    EXPECT_FALSE(found.moments);
    EXPECT_TRUE(found.playlists);
    using Step = GettingStarted::Step;
    // Three true findings and the true argument give four steps. No moments were found, so no step
    // for them appears.
    EXPECT_EQ(GettingStarted::completedSteps(found, true),
              (std::set<Step>{Step::createProject, Step::importGame, Step::buildPlaylist, Step::present}));
}
