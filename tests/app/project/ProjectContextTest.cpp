/*
 * Checks how windows move between the lobby and analyses, and what they share on the way: the
 * registry of open projects, the active one and the shared database connection. Tests build a
 * context with window(), let show() put a project into its fake navigation and adopt that
 * project's database, then leave or deregister it. FakeServices writes down the calls a context
 * makes, so their order can be compared. Static hooks of ProjectContext are replaced by lambdas
 * that refer to a test's own objects, so TearDown has to replace them again. Later tests cover
 * recording guards, clearing all data, bundle actions and project removal.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "database/DatabaseManager.h"
#include "window/ClearAllData.h"
#include "window/ProjectContext.h"
#include "project/ProjectManager.h"
#include "records/Localized.h"
#include "support/Date.h"
#include "window/WindowEnvironment.h"
#include "ProjectTestSupport.h"
#include "testing/RawSql.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::CapturedLog;
using test::FakeNavigation;
using test::FakeServices;
using test::TempDir;
using ::testing::ElementsAre;

// Windows with their contexts over real project databases in a temporary folder.
struct Windows : ::testing::Test {
    TempDir root;
    // FakeServices keeps a pointer to this list, so it lives in the fixture and outlasts the
    // contexts made in a test body.
    std::vector<std::string> calls;
    int activatedNotices = 0;

    void SetUp() override {
        ProjectContext::postContextActivated = [this] { ++activatedNotices; };
    }
    void TearDown() override {
        // A released lease closes its connection later on the database queue; let that finish
        // before the folder goes, or the close can leave a database file behind in it.
        DatabaseManager::queue().sync([] {});
        ProjectContext::postContextActivated = [] {};
        ProjectContext::keyWindow = [] { return QApplication::activeWindow(); };
        ProjectContext::recorderState = [] { return std::optional<RecorderState>(); };
    }

    // Creates the file on the first request for a name and returns the same path afterwards, so
    // tests can call it both to prepare a database and to compare paths.
    std::string database(const std::string& name) {
        const fs::path path = root / (name + ".db");
        if (!fs::exists(path)) test::makeAnalysisDatabase(path);
        return path.string();
    }
    // The context owns the navigation; the pointer handed back is borrowed and is valid only while
    // that context lives. Without recordCalls the context gets null services and nothing reaches
    // calls.
    std::unique_ptr<ProjectContext> window(FakeNavigation** navigation = nullptr, bool recordCalls = false) {
        auto nav = std::make_unique<FakeNavigation>();
        if (navigation != nullptr) *navigation = nav.get();
        auto services = recordCalls ? std::make_unique<FakeServices>(&calls) : nullptr;
        return std::make_unique<ProjectContext>(ProjectContext::lobbyId, "", std::move(nav), std::move(services));
    }
    void show(ProjectContext& context, const std::string& projectId) {
        // The cast needs a context built with a FakeNavigation, as every one in these tests is.
        // The fake's project is set separately from adopt(), so a test can later change it without
        // the context leaving its project.
        static_cast<FakeNavigation&>(context.navigationState()).projectId = projectId;
        context.adopt(projectId, database(projectId), std::nullopt);
    }
};

TEST_F(Windows, WithoutRegisteredContextsTheSharedDatabaseAnswers) {
    auto lobbyWindow = window();
    EXPECT_TRUE(ProjectContext::registry().empty());
    EXPECT_EQ(&ProjectContext::activeDatabase(), &DatabaseManager::shared());
    EXPECT_EQ(ProjectContext::activeProjectBundle(), std::nullopt);
    EXPECT_FALSE(ProjectContext::isOpenInAnyWindow("lobby"));
    EXPECT_FALSE(ProjectContext::anyWindowHasProject());
    EXPECT_EQ(&lobbyWindow->database(), &lobbyWindow->lobby());
}

TEST_F(Windows, AdoptingLeasesRegistersAndActivatesAndLeavingReturnsToTheLobby) {
    FakeNavigation* navigation = nullptr;
    auto context = window(&navigation, true);
    // Whoever holds the database hears of its closing while it is still open.
    std::vector<bool> releasedWhileOpen;
    QObject::connect(context.get(), &ProjectContext::databaseReleasing,
                     [&] { releasedWhileOpen.push_back(context->database().holdsLease()); });
    CapturedLog log;
    show(*context, "P1");
    EXPECT_TRUE(releasedWhileOpen.empty()); // the lobby's shared database is not closed

    EXPECT_EQ(context->id(), "P1");
    EXPECT_TRUE(context->database().holdsLease());
    EXPECT_EQ(ProjectContext::registry().at("P1"), context.get());
    EXPECT_EQ(ProjectContext::active(), context.get());
    EXPECT_EQ(&ProjectContext::activeDatabase(), &context->database());
    // Activation also points the shared connection at the project's file, so code that uses
    // DatabaseManager::shared() sees the same analysis.
    EXPECT_EQ(DatabaseManager::shared().databasePath(), context->dbPath());
    EXPECT_EQ(activatedNotices, 1);
    EXPECT_TRUE(log.has("adopt: P1 bundle=false"));
    // Order matters: flush comes before useDatabase, so pending saves reach the database being
    // left, and P1 is loaded only after the switch.
    EXPECT_THAT(calls, ElementsAre("flush", "resetPlaylists", "clearTimeline", "tearDownScreens", "useDatabase",
                                   "load P1", "clearUndo"));
    EXPECT_TRUE(ProjectContext::isOpenInAnyWindow("P1"));

    calls.clear();
    // A different file is passed on purpose: the id alone decides whether there is work to do.
    context->adopt("P1", database("other"), std::nullopt); // the same id changes nothing
    EXPECT_TRUE(calls.empty());

    calls.clear();
    context->leaveProject();
    EXPECT_THAT(calls, ::testing::Contains("clearTimeline"));
    EXPECT_EQ(context->id(), "lobby");
    EXPECT_EQ(&context->database(), &context->lobby());
    EXPECT_TRUE(ProjectContext::registry().empty());
    EXPECT_TRUE(log.has("leave project: P1"));
    EXPECT_EQ(DatabaseManager::shared().databasePath(), "");
    // One entry for the whole test: only leaving P1 closed a leased database, and the lease was
    // still held when the signal came.
    EXPECT_THAT(releasedWhileOpen, ElementsAre(true));

    calls.clear();
    context->leaveProject(); // a lobby context has nothing to leave
    EXPECT_TRUE(calls.empty());
}

// A screen keeps the window's stores across analyses: each reads and writes the database the
// window shows now, back to the lobby's when the window leaves.
TEST_F(Windows, TheStoresFollowTheWindowIntoEachAnalysisAndBackToTheLobby) {
    auto context = window();
    const MomentStore& moments = context->momentStore();
    const GameStore& games = context->gameStore();
    const NoteStore& notes = context->noteStore();
    EXPECT_EQ(moments.databasePath(), context->lobby().databasePath());

    show(*context, "P1");
    EXPECT_EQ(moments.databasePath(), database("P1"));
    const std::string project = context->database().createProject("One", "Basketball", std::nullopt).value();
    const std::string game = games.createGame(project, "Opener", 0, Date::now(), GameVideoMode::angles).value();
    ASSERT_TRUE(notes.createNote(std::nullopt, game, "Press after makes", {}, std::nullopt));
    EXPECT_EQ(context->database().getGames(project)->size(), 1u);
    EXPECT_EQ(context->database().getAllNotes(game).size(), 1u);

    show(*context, "P2");
    EXPECT_EQ(moments.databasePath(), database("P2"));
    // The ids from P1 are looked up in P2, where they match nothing: the result is an empty list
    // and not an error.
    EXPECT_TRUE(games.getGames(project)->empty());
    EXPECT_TRUE(notes.getAllNotes(game).empty());

    context->leaveProject();
    EXPECT_EQ(moments.databasePath(), context->lobby().databasePath());
}

TEST_F(Windows, AdoptingFillsEmptyMomentNotesFromTheirNoteRows) {
    const std::string path = database("P1");
    // Seeded before the window adopts the file, since adopting is what copies the notes. M1 has no
    // text of its own and takes "from the row" from N1; M2 already has "typed", so N2 is ignored.
    // An empty result string means the SQL ran without error.
    ASSERT_EQ(test::executeRawSql(
                  path, "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P1', 'One', 0, 0);"
                        "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) VALUES ('G1', 'P1', 0, 0, 0);"
                        "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, created_at) VALUES"
                        " ('M1', 'G1', 'O', 0, 0), ('M2', 'G1', 'O', 1, 0);"
                        "UPDATE tags SET notes = 'typed' WHERE tag_id = 'M2';"
                        "INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, created_at) VALUES"
                        " ('N1', 'M1', 'G1', 'from the row', '[{\"type\":\"moment\",\"id\":\"M1\"}]', 1),"
                        " ('N2', 'M2', 'G1', 'not this', '[{\"type\":\"moment\",\"id\":\"M2\"}]', 1);"),
              "");
    auto context = window();
    show(*context, "P1");
    EXPECT_EQ(context->database().getMoment("M1")->notes, "from the row");
    EXPECT_EQ(context->database().getMoment("M2")->notes, "typed"); // a moment's own notes stay
}

TEST_F(Windows, TheStoresAScreenHoldsFollowTheWindowIntoEachAnalysisAndBackToTheLobby) {
    // Gives each file one game with an id of its own, GP1 in P1 and GP2 in P2, so a lookup by id
    // tells which database a store is reading.
    for (const std::string id : {"P1", "P2"})
        ASSERT_EQ(test::executeRawSql(database(id), "INSERT INTO projects (project_id, name, created_at, modified_at)"
                                                    " VALUES ('" + id + "', 'Analysis', 0, 0);"
                                                    "INSERT INTO games (game_id, project_id, game_date, created_at,"
                                                    " modified_at) VALUES ('G" + id + "', '" + id + "', 0, 0, 0);"),
                  "");
    auto context = window();
    // Taken once, as a screen takes them when it is built.
    const MomentStore& moments = context->momentStore();
    const NoteStore& notes = context->noteStore();
    const PlaylistStore& playlists = context->playlistStore();
    const GameStore& games = context->gameStore();
    EXPECT_EQ(moments.databasePath(), context->lobby().databasePath());

    show(*context, "P1");
    EXPECT_EQ(moments.databasePath(), context->database().databasePath());
    EXPECT_EQ(playlists.boundPath(), std::optional<std::string>(context->dbPath()));
    EXPECT_TRUE(games.getGame("GP1"));
    EXPECT_FALSE(games.getGame("GP2"));
    ASSERT_TRUE(notes.createNote(std::nullopt, "GP1", "Box out", {}, std::nullopt));
    ASSERT_TRUE(moments.createClip("GP1", 0, 1000, "Drive", "", {}));

    show(*context, "P2");
    EXPECT_EQ(moments.databasePath(), database("P2"));
    EXPECT_EQ(playlists.boundPath(), std::optional<std::string>(database("P2")));
    EXPECT_FALSE(games.getGame("GP1"));
    EXPECT_TRUE(games.getGame("GP2"));
    EXPECT_TRUE(notes.getAllNotes("GP1").empty());
    EXPECT_TRUE(moments.getClips("GP1").empty());

    show(*context, "P1"); // what was written went to the first analysis
    ASSERT_EQ(notes.getAllNotes("GP1").size(), 1u);
    EXPECT_EQ(notes.getAllNotes("GP1")[0].content, "Box out");
    EXPECT_EQ(moments.getClips("GP1").size(), 1u);

    context->leaveProject();
    EXPECT_EQ(moments.databasePath(), context->lobby().databasePath());
    EXPECT_EQ(playlists.boundPath(), context->lobby().boundPath());
}

TEST_F(Windows, TheLaterWindowOwnsASharedProjectAndTheEarlierOnesCloseIsSkipped) {
    // The widgets serve only as identities: deregister() is given one to tell which window is
    // closing. They are declared first so that they outlive the contexts pointing to them.
    QWidget firstWindow, secondWindow;
    auto first = window();
    auto second = window();
    first->window = &firstWindow;
    second->window = &secondWindow;
    show(*first, "P");
    // The second adoption takes over the entry for P, so the registry still has one entry although
    // two contexts show the project.
    show(*second, "P");
    EXPECT_EQ(ProjectContext::registry().size(), 1u);
    EXPECT_EQ(ProjectContext::registry().at("P"), second.get());

    CapturedLog log;
    // The first window closes when the entry already belongs to the second. Removing it by id
    // alone would drop a project that is still on screen.
    ProjectContext::deregister("P", &firstWindow);
    EXPECT_TRUE(log.has("deregister skipped: P is now another window's"));
    EXPECT_EQ(ProjectContext::registry().at("P"), second.get());
    ProjectContext::deregister("P", &secondWindow);
    EXPECT_TRUE(ProjectContext::registry().empty());
}

TEST_F(Windows, ClosingTheActiveWindowHandsOverQuietlyAndTheLastOneResetsTheConnection) {
    auto a = window();
    auto b = window();
    show(*a, "A");
    show(*b, "B");
    EXPECT_EQ(ProjectContext::activeId(), "B");
    // One notice for each adoption that changed the active project: A, then B.
    EXPECT_EQ(activatedNotices, 2);

    ProjectContext::activate("B");
    EXPECT_EQ(activatedNotices, 2); // already active: re-applied, no notice

    // Closing B hands over to A without a notice, so the count stays at 2 while the shared
    // connection moves to A's file.
    ProjectContext::deregister("B", nullptr);
    EXPECT_EQ(ProjectContext::activeId(), "A");
    EXPECT_EQ(activatedNotices, 2);
    EXPECT_EQ(DatabaseManager::shared().databasePath(), a->dbPath());

    ProjectContext::deregister("A", nullptr);
    EXPECT_EQ(ProjectContext::activeId(), std::nullopt);
    EXPECT_EQ(DatabaseManager::shared().databasePath(), "");
}

TEST_F(Windows, AdoptingLeavingAndClosingResetOnlyThatWindowsState) {
    std::vector<std::string> callsOfA, callsOfB;
    auto open = [&](std::vector<std::string>* record) {
        return std::make_unique<ProjectContext>(ProjectContext::lobbyId, "", std::make_unique<FakeNavigation>(),
                                                std::make_unique<FakeServices>(record));
    };
    auto a = open(&callsOfA);
    auto b = open(&callsOfB);
    show(*b, "B");
    // Drops what B's own adoption recorded; from here the list holds only what A's moves cause in
    // B.
    callsOfB.clear();

    show(*a, "A");
    a->leaveProject();
    show(*a, "A2");
    ProjectContext::deregister("A2", nullptr);
    EXPECT_THAT(callsOfA, ::testing::Contains("clearTimeline"));
    EXPECT_THAT(callsOfA, ::testing::Contains("tearDownScreens"));
    // B only writes its pending saves when A takes over as the active analysis.
    EXPECT_THAT(callsOfB, ::testing::Each("flush"));
}

TEST_F(Windows, OnlyTheFocusedWindowActsForTheApplication) {
    QWidget windowA, windowB, panel;
    FakeNavigation* navA = nullptr;
    FakeNavigation* navB = nullptr;
    FakeNavigation* navLobby = nullptr;
    auto a = window(&navA);
    auto b = window(&navB);
    auto lobby = window(&navLobby);
    a->window = &windowA;
    b->window = &windowB;
    show(*a, "A");

    // One analysis open: the lobby window does not act for it.
    EXPECT_TRUE(ProjectContext::isActive(*navA));
    EXPECT_FALSE(ProjectContext::isActive(*navLobby));

    show(*b, "B");
    // Makes A the active one first, so that the answers below can come only from the focused
    // window.
    ProjectContext::activate("A");
    ProjectContext::keyWindow = [&] { return &windowB; };
    EXPECT_TRUE(ProjectContext::isActive(*navB));
    // activeId() follows the focus too, so it moves from A to B without a call to activate().
    EXPECT_EQ(ProjectContext::activeId(), "B");
    EXPECT_TRUE(ProjectContext::isActive(*navB));

    // The panel is no context's window; registering it under A's navigation lets focus in the
    // panel count as focus in A.
    ProjectContext::registerPanelWindow(&panel, *navA);
    ProjectContext::keyWindow = [&] { return &panel; };
    EXPECT_TRUE(ProjectContext::isActive(*navA));
    EXPECT_EQ(ProjectContext::activeId(), "A");
    EXPECT_FALSE(ProjectContext::isActive(*navB));
}

TEST_F(Windows, AWindowCannotCloseWhileItsTakeIsRecordedOrSaved) {
    // Declared before the context because the fake services may write to it as long as the context
    // lives.
    std::vector<std::string> ignored;
    auto services = std::make_unique<FakeServices>(&ignored);
    FakeServices* fake = services.get();
    ProjectContext context(ProjectContext::lobbyId, "", std::make_unique<FakeNavigation>(), std::move(services));

    // close asks about this window, quit about the whole application. Without a take close is
    // free, even while the recorder runs; with one, recording or paused gives recording and the
    // other states give saving. quit ignores take: recording and paused give recording, stopping
    // gives saving, the rest free. So a take with an idle recorder reads saving for close but free
    // for quit.
    struct Case {
        bool take;
        std::optional<RecorderState> recorder;
        RecordingGuard close;
        RecordingGuard quit;
    } cases[] = {
        {false, RecorderState::recording, RecordingGuard::free, RecordingGuard::recording},
        {true, std::nullopt, RecordingGuard::saving, RecordingGuard::free},
        {true, RecorderState::paused, RecordingGuard::recording, RecordingGuard::recording},
        {true, RecorderState::stopping, RecordingGuard::saving, RecordingGuard::saving},
        {true, RecorderState::idle, RecordingGuard::saving, RecordingGuard::free},
        {true, RecorderState::error, RecordingGuard::saving, RecordingGuard::free},
    };
    for (const auto& c : cases) {
        fake->take = c.take;
        ProjectContext::recorderState = [&] { return c.recorder; };
        EXPECT_EQ(context.recordingCloseState(), c.close);
        EXPECT_EQ(ProjectContext::recordingQuitState(), c.quit);
    }
    // The alert tells, in the user's language, what the window waits for.
    struct Alert {
        RecorderState recorder;
        const char* locale;
        const char* title;
        const char* detail;
    } alerts[] = {
        {RecorderState::recording, "en", "A recording is in progress",
         "Stop the recording first \u2014 it is saved into this analysis."},
        {RecorderState::stopping, "en", "The recording is still being saved",
         "Wait a moment \u2014 it is going into this analysis."},
        {RecorderState::paused, "fr", "Un enregistrement est en cours",
         "Arr\u00eatez d\u2019abord l\u2019enregistrement \u2014 il est sauvegard\u00e9 dans cette analyse."},
        {RecorderState::stopping, "es", "La grabaci\u00f3n todav\u00eda se est\u00e1 guardando",
         "Espera un momento: se est\u00e1 a\u00f1adiendo a este an\u00e1lisis."},
    };
    // Restores the application-wide locale in its destructor, so an ASSERT that leaves the test
    // early cannot pass a foreign locale on to later tests.
    struct LocaleReset {
        std::string previous = Localized::currentLocale();
        ~LocaleReset() { Localized::setCurrentLocale(previous); }
    } localeReset;
    fake->take = true;
    for (const auto& alert : alerts) {
        // A new parent for each alert: findChildren then sees only the box of this turn, and the
        // box is destroyed together with the widget.
        QWidget closing;
        Localized::setCurrentLocale(alert.locale);
        ProjectContext::recorderState = [&] { return std::optional(alert.recorder); };
        // Returns false without waiting for an answer and leaves the message box as a child of the
        // widget, which is why its texts can be read afterwards.
        EXPECT_FALSE(context.confirmCloseDuringRecording(&closing));
        const auto shown = closing.findChildren<QMessageBox*>();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.front()->text().toStdString(), alert.title);
        EXPECT_EQ(shown.front()->informativeText().toStdString(), alert.detail);
    }
    Localized::setCurrentLocale(localeReset.previous);
    QWidget closing;
    // With no take there is nothing to wait for: the call allows the close and shows no box,
    // although the recorder hook still reports the last alert's state.
    fake->take = false;
    EXPECT_TRUE(context.confirmCloseDuringRecording(&closing));
    EXPECT_TRUE(closing.findChildren<QMessageBox*>().empty());
}

TEST_F(Windows, ClearAllIsRefusedWhileAnotherWindowShowsAnAnalysis) {
    FakeNavigation* mine = nullptr;
    FakeNavigation* other = nullptr;
    auto own = window(&mine);
    auto elsewhere = window(&other);
    show(*own, "MINE");
    show(*elsewhere, "THEIRS");
    CapturedLog log;

    // The pair holds the text for the user and whether the clear ran; a refusal leaves MINE open
    // in its window.
    const auto [message, ran] = ClearAllData::run(own->database(), *mine);
    EXPECT_FALSE(ran);
    EXPECT_EQ(message, "Other windows still have projects open. Close them first, then clear all data.");
    EXPECT_TRUE(log.has("clear all refused: 1 other window(s) have a project open"));
    EXPECT_EQ(own->id(), "MINE");

    // The other window only on its home screen: the clear runs.
    other->projectId.reset();
    // Empties the project list so that the message can count exactly 0 projects. The other context
    // still has THEIRS adopted; only its navigation says it is at home, and that is enough for the
    // clear to run.
    ProjectManager::shared().saveProjectRegistry({});
    const auto [cleared, done] = ClearAllData::run(own->database(), *mine);
    EXPECT_TRUE(done);
    EXPECT_EQ(cleared, "Cleared 0 records and 0 projects");
    EXPECT_EQ(own->id(), "lobby");
    EXPECT_EQ(mine->cleared, 1);
    EXPECT_EQ(mine->projectId, std::nullopt);
}

TEST_F(Windows, AFailedRecordClearIsLoggedAndTheAnalysesAreStillRemoved) {
    FakeNavigation* navigation = nullptr;
    auto context = window(&navigation);
    navigation->projectId = "KEPT";
    const fs::path bundle = ProjectManager::shared().projectsDirectory() / "Kept.vantorel";
    test::writeBundle(bundle, "KEPT");
    ProjectManager::shared().addToRegistry("KEPT", bundle, "Kept");
    // Built on a path but not opened, so clearing its records fails while removing the projects
    // can still go on.
    DatabaseManager closed((root / "never-opened.db").string());
    CapturedLog log;

    const auto [message, ran] = ClearAllData::run(closed, *navigation);
    // ran tells that the clear was not refused. It stays true when the records could not be
    // cleared: the message then counts 0 records, and the failure shows only in the log.
    EXPECT_TRUE(ran);
    EXPECT_EQ(message, "Cleared 0 records and 1 projects");
    EXPECT_TRUE(std::ranges::any_of(log.events, [](const DiagnosticEvent& event) {
        return event.severity == DiagnosticSeverity::error && event.message.starts_with("Error clearing database: DatabaseError ");
    }));
    EXPECT_FALSE(fs::exists(bundle));
    EXPECT_TRUE(ProjectManager::shared().readRegistry().empty());
    EXPECT_EQ(navigation->cleared, 1);
    EXPECT_EQ(navigation->projectId, std::nullopt);
    ProjectManager::shared().saveProjectRegistry({});
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

TEST_F(Windows, BundleActionsAreRefusedWithoutABundleAndSeeTheBundleOfTheMoment) {
    auto context = window();
    // Taken while the window is in the lobby. projectBundle is a function asked at each call, so
    // this one copy gives no bundle now and bundle B after the adoption.
    const auto environment = WindowEnvironment::of(*context);
    CapturedLog log;
    EXPECT_EQ(requireProjectBundle(environment.projectBundle, BundleAction::openCompare), std::nullopt);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_THAT(log.events[0].message, ::testing::StartsWith("open Compare: no projectBundle for this window (from "));
    EXPECT_EQ(requireProjectBundle(WindowEnvironment::defaults().projectBundle, BundleAction::addVideos), std::nullopt);
    EXPECT_EQ(WindowEnvironment::defaults().database, &DatabaseManager::shared());

    ProjectBundle bundle;
    bundle.projectId = "B";
    bundle.bundlePath = root / "B.vantorel";
    fs::create_directories(bundle.bundlePath);
    context->adopt("B", database("B"), bundle);
    EXPECT_EQ(requireProjectBundle(environment.projectBundle, BundleAction::recordVoiceNote), bundle);
    EXPECT_TRUE(context->isAccessingSecurityScoped());

    // The environment outlives its context here; asking it must give nothing and must not reach
    // into the destroyed window.
    context.reset();
    EXPECT_EQ(environment.projectBundle(), std::nullopt);
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

TEST_F(Windows, AnAnalysisOpenInAWindowCannotBeRemoved) {
    ProjectManager& manager = ProjectManager::shared();
    const fs::path bundle = manager.projectsDirectory() / "Open.vantorel";
    test::writeBundle(bundle, "OPEN");
    manager.saveProjectRegistry({});
    manager.addToRegistry("OPEN", bundle, "Open");
    auto context = window();
    // The window's database lies in the test folder and not in the bundle; the id OPEN is all that
    // links the two.
    show(*context, "OPEN");

    const auto refused = manager.removeProject("OPEN");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind(), ProjectError::Kind::openInWindow);
    EXPECT_EQ(manager.readRegistry().size(), 1u);
    EXPECT_TRUE(fs::exists(bundle));

    // Taking the id out of the registry lifts the refusal, even though the context object is still
    // alive.
    ProjectContext::deregister("OPEN", nullptr);
    EXPECT_TRUE(manager.removeProject("OPEN").has_value());
    EXPECT_FALSE(fs::exists(bundle));
}

} // namespace
} // namespace vantorel
