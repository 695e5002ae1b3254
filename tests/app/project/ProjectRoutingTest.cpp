/*
 * Checks how a request to open an analysis ends up in a window, and how exports and imports run
 * from one. ProjectOpenRouter first reduces the situation to a plan and then carries it out
 * through replaceable static functions, which the fixtures swap for recorders. ProjectImportExport
 * is treated the same way, with dialogs and alerts that answer at once. Because these hooks and
 * ProjectManager::shared() belong to the whole process, the fixtures set them up before each test
 * and reset state afterwards. Some effects are posted to the event loop, so those tests process
 * events before checking.
 */
#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "window/ProjectContext.h"
#include "engines/tagging/ImportStore.h"
#include "window/ProjectImportExport.h"
#include "project/ProjectManager.h"
#include "window/ProjectOpenRouter.h"
#include "screens/import/SportscodeExportOptionsSheet.h"
#include "ProjectTestSupport.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::CapturedLog;
using test::FakeNavigation;
using test::TempDir;
using test::writeBundle;
using ::testing::ElementsAre;
using Kind = DocumentOpenPlan::Kind;

TEST(DocumentOpenPlan, DecidesByWhatTheAskingWindowShowsAndWhetherTheAnalysisIsOpen) {
    // An analysis that is open elsewhere is brought forward in both rows where that flag is set,
    // whatever the other flags say. Otherwise an empty asking window is filled. Only a busy asking
    // window looks at windowCreated: if a document window has already been made it adopts the
    // analysis and the plan carries no id, and if not, a new window is spawned.
    struct Case {
        bool askingShowsAnalysis;
        bool openElsewhere;
        bool windowCreated;
        DocumentOpenPlan plan;
    } cases[] = {
        {false, true, false, {Kind::focusExisting, "P"}},
        {false, false, false, {Kind::fillInPlace, "P"}},
        {true, true, true, {Kind::focusExisting, "P"}},
        {true, false, true, {Kind::letDocumentWindowAdopt, ""}},
        {true, false, false, {Kind::spawnWindow, "P"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectOpenRouter::plan("P", c.askingShowsAnalysis, c.openElsewhere, c.windowCreated), c.plan);
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the comma inside the braces.
    EXPECT_EQ((DocumentOpenPlan{Kind::spawnWindow, "P"}).description(), "spawnWindow(projectId: \"P\")");
}

TEST(ProjectOpenRouter, TheSceneValueIsNeverTheLobbyOrATextWithAColon) {
    std::optional<std::string> binding = "A";
    // The lobby isn't an analysis, so its id clears the stored value. Leaving "A" there would keep
    // the window tied to an analysis it no longer shows.
    ProjectOpenRouter::syncWindowProjectValue("lobby", &binding);
    EXPECT_EQ(binding, std::nullopt);
    ProjectOpenRouter::syncWindowProjectValue("x:y", &binding);
    EXPECT_EQ(binding, std::nullopt);
    ProjectOpenRouter::syncWindowProjectValue("B", &binding);
    EXPECT_EQ(binding, "B");
    // A window without a stored value passes null, and the call must simply return.
    ProjectOpenRouter::syncWindowProjectValue("B", nullptr);
}

// Routing with a window opener that only records what it was asked to open.
struct Routing : ::testing::Test {
    TempDir root;
    std::vector<std::string> spawned;
    std::vector<std::string> toasts;
    std::vector<fs::path> playlists;

    void SetUp() override {
        // The recorders capture the fixture, so they may only be called while it is alive.
        // Recording in place of opening also keeps real windows out of the tests.
        ProjectOpenRouter::openWindow = [this](const std::string& id) { spawned.push_back(id); };
        ProjectOpenRouter::errorToast = [this](const std::string& key) { toasts.push_back(key); };
        ProjectOpenRouter::openPlaylistFile = [this](const fs::path& url) {
            playlists.push_back(url);
            // True tells the router that a playbook window has opened, which is the condition for
            // closing the Welcome window.
            return true;
        };
        // The registry belongs to the shared manager and not to this test's directory, so entries
        // of earlier tests are cleared before this one counts on position 0.
        ProjectManager::shared().saveProjectRegistry({});
    }
    void TearDown() override {
        ProjectOpenRouter::openWindow = nullptr;
        ProjectOpenRouter::dismissWelcome = nullptr;
        ProjectOpenRouter::openPlaylistFile = nullptr;
        // The queue is static as well. A file left in it would still be waiting when the next test
        // starts.
        ProjectOpenRouter::pendingURLs.clear();
        ProjectManager::shared().saveProjectRegistry({});
    }
    // Builds a window context that starts in the lobby and adopts the given analysis if there is
    // one. The context owns the fake navigation and nav receives only a plain pointer, which is
    // valid as long as the returned context lives, so callers must keep the result.
    std::unique_ptr<ProjectContext> windowShowing(const std::optional<std::string>& projectId, FakeNavigation** nav) {
        auto navigation = std::make_unique<FakeNavigation>();
        *nav = navigation.get();
        auto context = std::make_unique<ProjectContext>(ProjectContext::lobbyId, "", std::move(navigation));
        if (projectId) {
            (*nav)->projectId = projectId;
            const fs::path db = root / (*projectId + ".db");
            // The file is made only if it isn't there yet, so a second window on the same analysis
            // would share one database.
            if (!fs::exists(db)) test::makeAnalysisDatabase(db);
            context->adopt(*projectId, db.string(), std::nullopt);
        }
        return context;
    }
};

TEST_F(Routing, AnOpenAnalysisIsBroughtForwardWhateverTheAskingWindowShows) {
    writeBundle(root / "Open.vantorel", "OPEN");
    FakeNavigation* showing = nullptr;
    FakeNavigation* empty = nullptr;
    // Nothing refers to this context again, but it has to stay alive, because it is the open
    // window the router should find.
    auto other = windowShowing("OPEN", &showing);
    auto asking = windowShowing(std::nullopt, &empty);
    CapturedLog log;
    EXPECT_TRUE(ProjectOpenRouter::openDocument(root / "Open.vantorel", empty));
    EXPECT_TRUE(log.has("openDocument: decision=focusExisting plan=focusExisting(projectId: \"OPEN\") "
                        "alreadyHasWindow=false"));
    // Neither a new window nor a filled one: the asking window is empty and could have taken the
    // analysis, but a second view of it must not appear.
    EXPECT_TRUE(spawned.empty());
    EXPECT_TRUE(empty->opened.empty());
    // The registry was empty at the start, so opening a document also registers its analysis, even
    // when its window already exists.
    EXPECT_EQ(ProjectManager::shared().readRegistry().at(0).projectId, "OPEN");
}

TEST_F(Routing, AnEmptyWindowIsFilledAndABusyOneSpawnsANewWindowAndGoesBack) {
    writeBundle(root / "New.vantorel", "NEW");
    FakeNavigation* empty = nullptr;
    auto emptyWindow = windowShowing(std::nullopt, &empty);
    // The asking window shows nothing, so it is filled directly through its navigation and
    // openWindow isn't called.
    EXPECT_TRUE(ProjectOpenRouter::openDocument(root / "New.vantorel", empty));
    EXPECT_THAT(empty->opened, ElementsAre("NEW"));

    FakeNavigation* busy = nullptr;
    auto busyWindow = windowShowing("OTHER", &busy);
    // The window has an analysis but currently shows its home page. After the new window has been
    // requested, it should go back to its own analysis.
    busy->onHome = true;
    EXPECT_TRUE(ProjectOpenRouter::openDocument(root / "New.vantorel", busy));
    EXPECT_THAT(spawned, ElementsAre("NEW"));
    EXPECT_EQ(busy->returnedToProject, 0); // after the current event
    // Going back is posted to the event loop, so it happens only once events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(busy->returnedToProject, 1);
}

TEST_F(Routing, UnreadableBundlesFailWithAToastAndLegacyOnesAreMigratedFirst) {
    fs::create_directories(root / "notes.txt");
    // A null navigation means that no window is asking. An item that can't be read must then still
    // produce a toast and the result false.
    EXPECT_FALSE(ProjectOpenRouter::openDocument(root / "notes.txt", nullptr));
    EXPECT_THAT(toasts, ElementsAre("Couldn't open that analysis \u2014 its project file is missing or unreadable."));

    writeBundle(root / "Old.proj", "OLD");
    EXPECT_TRUE(ProjectOpenRouter::openDocument(root / "Old.proj", nullptr));
    // With no asking window to fill, the analysis gets a new one. The registry path checked next
    // shows that the bundle was migrated before it was registered.
    EXPECT_THAT(spawned, ElementsAre("OLD"));
    EXPECT_EQ(ProjectManager::shared().readRegistry().at(0).bundlePath, (root / "Old.vantorel").string());
}

TEST_F(Routing, FilesBeforeAnyWindowAreQueuedAndPlaylistsGoToThePlaybookWindows) {
    // Without a window opener there is nothing to open into, so the file waits in pendingURLs. The
    // call returns true even though Game.vantorel doesn't exist, because the path isn't looked at
    // until it is opened.
    ProjectOpenRouter::openWindow = nullptr;
    EXPECT_TRUE(ProjectOpenRouter::openThroughWelcome(root / "Game.vantorel"));
    EXPECT_THAT(ProjectOpenRouter::pendingURLs, ElementsAre(root / "Game.vantorel"));
    // Playlists aren't queued, since they go to their own opener even while openWindow is unset.
    // The extension is recognised whatever its case.
    EXPECT_TRUE(ProjectOpenRouter::openThroughWelcome(root / "Drills.VANTOREL-PLAYLIST"));
    EXPECT_THAT(playlists, ElementsAre(root / "Drills.VANTOREL-PLAYLIST"));

    int dismissed = 0;
    ProjectOpenRouter::openWindow = [this](const std::string& id) { spawned.push_back(id); };
    ProjectOpenRouter::dismissWelcome = [&] { ++dismissed; };
    EXPECT_FALSE(ProjectOpenRouter::openThroughWelcome(root / "Missing.vantorel"));
    // Dismissing waits for success. If the Welcome window closed before a failed open, the user
    // would be left with no window at all.
    EXPECT_EQ(dismissed, 0);
    writeBundle(root / "Here.vantorel", "HERE");
    EXPECT_TRUE(ProjectOpenRouter::openThroughWelcome(root / "Here.vantorel"));
    EXPECT_EQ(dismissed, 1);
    EXPECT_THAT(spawned, ElementsAre("HERE"));

    // A playlist file that opened no playbook window leaves the Welcome window up.
    for (const bool windowOpens : {false, true}) {
        // The call returns true both times, as the file was recognised as a playlist. Only the
        // opener's answer decides about the Welcome window: the count stays at 1 after false and
        // goes to 2 after true.
        ProjectOpenRouter::openPlaylistFile = [windowOpens](const fs::path&) { return windowOpens; };
        EXPECT_TRUE(ProjectOpenRouter::openThroughWelcome(root / "Gone.vantorel-playlist"));
        EXPECT_EQ(dismissed, windowOpens ? 2 : 1) << windowOpens;
    }
}

TEST_F(Routing, ARecentAnalysisChosenInABusyWindowAsksWhereToOpenIt) {
    FakeNavigation* busy = nullptr;
    auto context = windowShowing("CURRENT", &busy);
    // The window is busy, so nothing opens yet. The id is kept in the context until the user has
    // answered.
    ProjectOpenRouter::open("NEXT", *context);
    EXPECT_EQ(context->pendingOpenChoice(), "NEXT");
    // The first argument says whether to open in this window: false spawns a new one, and true
    // replaces what this window shows.
    ProjectOpenRouter::answerOpenChoice(false, "NEXT", *context);
    EXPECT_THAT(spawned, ElementsAre("NEXT"));
    ProjectOpenRouter::answerOpenChoice(true, "NEXT", *context);
    EXPECT_THAT(busy->opened, ElementsAre("NEXT"));
}

// The export and import flows with their dialogs answered by the test.
struct ImportExport : Routing {
    // Holds title, text and whether the alert reports a success.
    std::vector<std::tuple<QString, QString, bool>> alerts;
    std::vector<fs::path> shown;
    std::vector<QString> posted;
    // Put back afterwards: later tests of the process reach the shell's own.
    decltype(ProjectImportExport::showExportAlert) keptAlert = ProjectImportExport::showExportAlert;
    // These initialisers run when the fixture is constructed, before SetUp installs the recorders,
    // so they still catch the original functions.
    decltype(ProjectImportExport::showInFolder) keptShowInFolder = ProjectImportExport::showInFolder;
    decltype(ProjectImportExport::post) keptPost = ProjectImportExport::post;
    void SetUp() override {
        // The base fixture comes first here and last in TearDown, so the router's hooks surround
        // the ones added here.
        Routing::SetUp();
        ProjectImportExport::showExportAlert = [this](const QString& title, const QString& text, bool success) {
            alerts.emplace_back(title, text, success);
            // The answer stands for the user's choice to show the file, so a successful export is
            // followed by showInFolder and a failed one isn't.
            return success;
        };
        ProjectImportExport::showInFolder = [this](const fs::path& file) { shown.push_back(file); };
        ProjectImportExport::post = [this](const QString& name) { posted.push_back(name); };
    }
    void TearDown() override {
        // With no writer or importer set, the flows report that the feature isn't available. Some
        // tests start from that state, so it has to be restored.
        SportsCodeExport::writer = nullptr;
        ProjectImportExport::analysisImporter = nullptr;
        ProjectImportExport::sportscodeImporter = nullptr;
        ProjectImportExport::showExportAlert = keptAlert;
        ProjectImportExport::showInFolder = keptShowInFolder;
        ProjectImportExport::post = keptPost;
        Routing::TearDown();
    }
};

TEST_F(ImportExport, ExportReportsTheActualFailureAndNeverReplacesAFileWithAFailedWrite) {
    FakeNavigation* navigation = nullptr;
    auto context = windowShowing("P", &navigation);
    navigation->gameId = "G";
    ProjectImportExport& controller = context->importExport();
    const fs::path destination = root / "out.xml";

    // No writer has been set, so the export ends before anything is created at the destination.
    auto result = controller.performSportscodeExport(destination, {});
    EXPECT_EQ(result.error().kind, SportsCodeExport::Error::Kind::unavailable);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(std::get<0>(alerts[0]), "Export Failed");
    EXPECT_EQ(std::get<1>(alerts[0]), "Sportscode export isn't available in this version.");
    EXPECT_FALSE(fs::exists(destination));

    SportsCodeExport::writer = [](const ImportStore&, const std::string&, const SportsCodeExport::Options&,
                                  const std::map<std::string, std::string>&)
        -> std::expected<SportsCodeExport::Document, SportsCodeExport::Error> {
        // The writer's own reason must reach the alert unchanged, after a sentence that says which
        // step failed.
        return std::unexpected(SportsCodeExport::Error{SportsCodeExport::Error::Kind::failed, "database is locked"});
    };
    (void)controller.performSportscodeExport(destination, {});
    EXPECT_EQ(std::get<1>(alerts.back()), "Couldn't gather the moments to export: database is locked");

    // Gives the later successful export an existing file to replace.
    test::writeFile(destination, "previous export");
    SportsCodeExport::Options seen{};
    SportsCodeExport::writer = [&](const ImportStore&, const std::string& gameId, const SportsCodeExport::Options& options,
                                   const std::map<std::string, std::string>&)
        -> std::expected<SportsCodeExport::Document, SportsCodeExport::Error> {
        seen = options;
        EXPECT_EQ(gameId, "G");
        // The two numbers are clips and categories, and they come back in the message as "12 clips
        // with 3 categories".
        return SportsCodeExport::Document{"<file/>", 12, 3};
    };
    // A folder stands where the file should go, so the writer succeeds and only the last step,
    // writing to disk, fails. That separates writeFailed from a failure to gather the moments.
    fs::create_directories(root / "dir.xml");
    result = controller.performSportscodeExport(root / "dir.xml", {false, false});
    EXPECT_EQ(result.error().kind, SportsCodeExport::Error::Kind::writeFailed);
    EXPECT_THAT(std::get<1>(alerts.back()).toStdString(), ::testing::StartsWith("Failed to write file: "));

    result = controller.performSportscodeExport(destination, {true, false});
    ASSERT_TRUE(result.has_value());
    // The options differ from the ones in the failed run, so this shows that the choice of the
    // current call reached the writer.
    EXPECT_EQ(seen, (SportsCodeExport::Options{true, false}));
    EXPECT_EQ(test::readFile(destination), "<file/>");
    EXPECT_EQ(std::get<1>(alerts.back()), "Exported 12 clips with 3 categories to Sportscode XML format.");
    // Only the successful export was shown in its folder. The three failures before it left the
    // list empty.
    EXPECT_THAT(shown, ElementsAre(destination));
}

TEST_F(ImportExport, TheOptionsSheetAlwaysOpensWithBothSwitchesOn) {
    FakeNavigation* navigation = nullptr;
    auto context = windowShowing("P", &navigation);
    navigation->gameId = "G";
    navigation->projectName = "Finals";
    QString suggested;
    // Stands in for the save dialog and answers at once with a fixed path, after noting the name
    // it was offered.
    ProjectImportExport::chooseExportDestination = [&](const QString& name, auto done) {
        suggested = name;
        done(root / "x.xml");
    };
    ProjectImportExport& controller = context->importExport();
    // Both switches are off beforehand, as after an earlier export, so the values checked below
    // must have been set by the new request.
    controller.exportOptions = {false, false};
    controller.exportToSportscode();
    // Runs whatever the flow has posted to the event loop before its state is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(suggested, "Finals.xml");
    EXPECT_EQ(controller.pendingExportURL, root / "x.xml");
    EXPECT_EQ(controller.exportOptions, (SportsCodeExport::Options{true, true}));
    controller.cancelSportscodeExport();
    EXPECT_EQ(controller.pendingExportURL, std::nullopt);

    CapturedLog log;
    // Without a game there is nothing to export, so the flow stops with a log line.
    navigation->gameId.reset();
    controller.exportToSportscode();
    EXPECT_TRUE(log.has("No project or game open for export"));
}

TEST_F(ImportExport, ImportsRouteByExtensionAndReportTheirOutcome) {
    FakeNavigation* navigation = nullptr;
    auto context = windowShowing("P", &navigation);
    ProjectImportExport& controller = context->importExport();
    const auto request = ProjectImportExport::ImportRequest::namedFile("CSV", {"CSV (*.csv)"});

    // No game is set yet, so the request ends with a message and the user isn't asked for a file
    // first.
    controller.beginImport(request);
    EXPECT_EQ(controller.resultMessage, "Please open a project and game first before importing.");

    navigation->gameId = "G";
    ProjectImportExport::chooseImportSource = [&](const auto&, auto done) { done(root / "tags.CSV"); };
    controller.beginImport(request);
    // The file was chosen, but no analysisImporter is set. The text names the kind of import from
    // the request and then the reason, and nothing is posted, so no window reloads for a failed
    // import.
    EXPECT_EQ(controller.resultMessage, "Failed to import CSV: This kind of import isn't available in this version.");
    EXPECT_TRUE(posted.empty());

    ProjectImportExport::sportscodeImporter = [](const ImportStore&, const fs::path&, const std::string&,
                                                 const auto&) -> std::expected<QString, QString> {
        return QStringLiteral("Imported 3 clips, 2 moment types, and 1 layer types.");
    };
    // The request is the general analysis import and its importer is still unset, so the success
    // shows that the extension XML, in any case, leads to the Sportscode importer.
    controller.runImport(root / "game.XML", "G", ProjectImportExport::ImportRequest::analysisFile());
    EXPECT_EQ(controller.resultTitle, "Import Result");
    EXPECT_EQ(controller.resultMessage, "Imported 3 clips, 2 moment types, and 1 layer types.");
    EXPECT_THAT(posted, ElementsAre("TagCreated", "BlueprintChanged"));

    // With several games the target isn't clear, so the chosen file is held in pendingImport until
    // a game is picked. Cancelling has to empty it, or the old file could be imported later.
    navigation->severalGames = true;
    ProjectImportExport::chooseImportSource = [&](const auto&, auto done) { done(root / "game.xml"); };
    controller.beginImport(ProjectImportExport::ImportRequest::sportscodeXML());
    ASSERT_TRUE(controller.pendingImport.has_value());
    controller.cancelPendingImport();
    EXPECT_FALSE(controller.pendingImport.has_value());
}

// "Import Analysis" takes a game's folder as well as a file; the XML request takes files only.
TEST_F(ImportExport, TheAnalysisPanelTakesAFileOrAFolder) {
    const fs::path games = root / "games";
    fs::create_directories(games / "game1");
    test::writeFile(games / "tags.csv", "Start,Code\n1,A\n");
    const struct {
        const char* name;
        // The request decides what the panel accepts. For XML a selected folder must not count as
        // an answer, so the callback never runs and the result stays empty.
        ProjectImportExport::ImportRequest request;
        fs::path selected;
        std::optional<fs::path> chosen;
    } cases[] = {
        {"analysis, a folder", ProjectImportExport::ImportRequest::analysisFile(), games / "game1", games / "game1"},
        {"analysis, a file", ProjectImportExport::ImportRequest::analysisFile(), games / "tags.csv", games / "tags.csv"},
        {"XML, a folder", ProjectImportExport::ImportRequest::sportscodeXML(), games / "game1", std::nullopt},
        {"Synergy, a folder", ProjectImportExport::ImportRequest::synergyFolder(), games / "game1", games / "game1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<fs::path> chosen;
        // The dialog may delete itself once it is accepted. QPointer turns null in that case,
        // which makes the delete at the end of the loop harmless.
        QPointer<QFileDialog> dialog = ProjectImportExport::importSourceDialog(c.request, [&](auto path) { chosen = path; });
        dialog->setDirectory(QString::fromStdString(games.string()));
        dialog->selectFile(QString::fromStdString(c.selected.string()));
        // accept() is protected in QFileDialog, so it is invoked by name through the meta-object
        // system.
        QMetaObject::invokeMethod(dialog, "accept"); // what Open does
        EXPECT_EQ(chosen, c.chosen);
        delete dialog.data();
    }
}

// A blueprint made by an analysis import is offered at once: its windows reload the library.
TEST_F(ImportExport, BlueprintChangedFollowsAMadeBlueprintOrTheRequest) {
    FakeNavigation* navigation = nullptr;
    auto context = windowShowing("P", &navigation);
    navigation->gameId = "G";
    ProjectImportExport& controller = context->importExport();
    // For a CSV file the second notification depends on whether the import made a blueprint. The
    // Synergy request posts it in any case, as the last row shows with madeBlueprint false.
    const struct {
        const char* name;
        ProjectImportExport::ImportRequest request;
        fs::path file;
        bool madeBlueprint;
        std::vector<QString> posted;
    } cases[] = {
        {"CSV, no blueprint", ProjectImportExport::ImportRequest::namedFile("CSV", {}), root / "a.csv", false,
         {"TagCreated"}},
        {"CSV, blueprint made", ProjectImportExport::ImportRequest::namedFile("CSV", {}), root / "a.csv", true,
         {"TagCreated", "BlueprintChanged"}},
        {"analysis folder, blueprint made", ProjectImportExport::ImportRequest::analysisFile(), root / "game", true,
         {"TagCreated", "BlueprintChanged"}},
        {"Synergy, no blueprint", ProjectImportExport::ImportRequest::synergyFolder(), root / "export", false,
         {"TagCreated", "BlueprintChanged"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all the cases, so the names of the previous one are dropped
        // first.
        posted.clear();
        // Holds a reference to the current case, which is enough because the importer is replaced
        // on each pass and reset in TearDown.
        ProjectImportExport::analysisImporter = [&c](const ImportStore&, const fs::path&, const std::string&,
                                                     const auto&) -> std::expected<ProjectImportExport::ImportOutcome, QString> {
            return ProjectImportExport::ImportOutcome(QStringLiteral("Imported 2 moments."), c.madeBlueprint);
        };
        controller.runImport(c.file, "G", c.request);
        EXPECT_EQ(controller.resultMessage, "Imported 2 moments.");
        EXPECT_EQ(posted, c.posted);
    }
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

TEST_F(ImportExport, TheOptionsSheetExportsWithItsSwitchesAndCancelsWhenClosed) {
    FakeNavigation* navigation = nullptr;
    auto context = windowShowing("P", &navigation);
    navigation->gameId = "G";
    ProjectImportExport& controller = context->importExport();
    std::optional<SportsCodeExport::Options> seen;
    SportsCodeExport::writer = [&](const ImportStore&, const std::string&, const SportsCodeExport::Options& options,
                                   const std::map<std::string, std::string>&)
        -> std::expected<SportsCodeExport::Document, SportsCodeExport::Error> {
        seen = options;
        return SportsCodeExport::Document{"<x/>", 1, 1};
    };

    // Set by hand in place of the file dialog, since the sheet only needs to find a destination
    // waiting.
    controller.pendingExportURL = root / "a.xml";
    {
        SportscodeExportOptionsSheet sheet(controller);
        EXPECT_TRUE(sheet.layersSwitch()->isChecked());
        // Only one switch is turned off, so the result {false, true} shows which of the two
        // options it drives and that the other kept its default.
        sheet.layersSwitch()->setChecked(false);
        // The export button is found by being the default one, so the test doesn't depend on its
        // label.
        for (auto* button : sheet.findChildren<QPushButton*>())
            if (button->isDefault()) button->click();
    }
    EXPECT_EQ(seen, (SportsCodeExport::Options{false, true}));
    // The destination is used up by the export. If it stayed set, the sheet would still have a
    // file waiting after it had closed.
    EXPECT_EQ(controller.pendingExportURL, std::nullopt);
    EXPECT_TRUE(fs::exists(root / "a.xml"));

    // Clears the options of the first export, so a writer call during the cancelled one would
    // show.
    seen.reset();
    controller.pendingExportURL = root / "b.xml";
    {
        SportscodeExportOptionsSheet sheet(controller);
        // This is what closing the sheet or pressing Escape does in a QDialog. It must count as a
        // cancel: the writer isn't called and the destination is cleared.
        sheet.reject();
    }
    EXPECT_EQ(seen, std::nullopt);
    EXPECT_EQ(controller.pendingExportURL, std::nullopt);
}

} // namespace
} // namespace vantorel
