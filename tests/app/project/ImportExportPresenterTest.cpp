/*
 * Drives two user-facing paths of ProjectImportExport with their outside effects replaced by
 * recorders. The fixture sends an import request through the attached presenter to a game picker,
 * and the chosen game's id arrives at a fake importer. The other two tests follow an export folder
 * to the opener, and a failing opener to an alert. The replaced handlers are static and so shared
 * by the whole process, which is why each one is put back before the objects it captured are gone.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>

#include "database/DatabaseManager.h"
#include "database/SQLiteQuery.h"
#include "window/ProjectContext.h"
#include "engines/tagging/ImportStore.h"
#include "window/ProjectImportExport.h"
#include "ProjectTestSupport.h"
#include "screens/import/ImportExportPresenter.h"
#include "screens/import/ImportGamePickerSheet.h"
#include "ui/Alerts.h"
#include "ui/OpenExternally.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// A window's controller with the presenter the application attaches, over an analysis of two games.
struct PresentedImport : ::testing::Test {
    // Declared before context, so the directory holding P.db is still there when the context is
    // destroyed.
    test::TempDir root;
    test::FakeNavigation* navigation = nullptr;
    std::unique_ptr<ProjectContext> context;
    std::vector<QString> told;
    std::vector<std::string> importedInto;
    // These initialisers run while the fixture is constructed, before SetUp installs its own
    // handlers, so the three copies hold what TearDown must put back. The presenter hook has no
    // saved copy and is reset to null instead.
    decltype(Alerts::present) previousAlerts = Alerts::present;
    decltype(ProjectImportExport::chooseImportSource) previousChoose = ProjectImportExport::chooseImportSource;
    ProjectImportExport::Importer previousImporter = ProjectImportExport::sportscodeImporter;

    void SetUp() override {
        // Nothing here keeps the new presenter; picker() finds it again as a child of the model,
        // so it has to stay in the model's object tree.
        ProjectImportExport::presenter = [](ProjectImportExport& model, ProjectContext& context) {
            new ImportExportPresenter(model, context);
        };
        // Title and text are joined with a colon and a space, the form in which the test compares
        // them.
        Alerts::present = [this](const Alert& alert) {
            told.push_back(alert.title + ": " + alert.text);
            return 0;
        };
        // Answers inside the call, without a dialog, so a source is already chosen when this
        // returns. game.xml is never written, which works because the importer below ignores its
        // path.
        ProjectImportExport::chooseImportSource = [this](const auto&, auto done) { done(root / "game.xml"); };
        // Notes only which game was asked for and reports a fixed success; the counts in the text
        // come from no real file.
        ProjectImportExport::sportscodeImporter = [this](const ImportStore&, const fs::path&, const std::string& gameId,
                                                         const auto&) -> std::expected<QString, QString> {
            importedInto.push_back(gameId);
            return QStringLiteral("Imported 1 clips, 1 moment types, and 0 layer types.");
        };
        // Ownership passes to the context below. The raw pointer kept here is valid only until
        // TearDown resets that context.
        auto fake = std::make_unique<test::FakeNavigation>();
        navigation = fake.get();
        // These ids have to match the rows inserted below: project P, with G1 as the game
        // currently open.
        navigation->projectId = "P";
        navigation->gameId = "G1";
        navigation->severalGames = true;
        context = std::make_unique<ProjectContext>(ProjectContext::lobbyId, "", std::move(fake));
        const fs::path db = root / "P.db";
        test::makeAnalysisDatabase(db);
        context->adopt("P", db.string(), std::nullopt);
        // A failed ASSERT_TRUE leaves just this lambda, but it counts as a fatal failure, so
        // GoogleTest still skips the test body.
        DatabaseManager::queue().sync([&] {
            ASSERT_TRUE(SQLiteQuery::rows(context->database().connection(),
                                          "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'P', 1, 1);"));
            // The display orders 0 and 1 fix the picker's rows: First is row 0 and Second is row
            // 1.
            ASSERT_TRUE(SQLiteQuery::rows(context->database().connection(),
                                          "INSERT INTO games (game_id, project_id, name, display_order, game_date, created_at, modified_at)"
                                          " VALUES ('G1', 'P', 'First', 0, 0, 1, 1), ('G2', 'P', 'Second', 1, 0, 1, 1);"));
        });
    }
    void TearDown() override {
        // The context goes first, while the recorders are still installed. They capture this
        // fixture, so they must be replaced before it is destroyed.
        context.reset();
        ProjectImportExport::presenter = nullptr;
        Alerts::present = previousAlerts;
        ProjectImportExport::chooseImportSource = previousChoose;
        ProjectImportExport::sportscodeImporter = previousImporter;
    }
    // Gives null both when no presenter is attached and when it shows no game picker, so a
    // non-null result means the user is being asked for a game.
    ImportGamePickerSheet* picker() {
        auto* presenter = context->importExport().findChild<ImportExportPresenter*>();
        return presenter ? qobject_cast<ImportGamePickerSheet*>(presenter->gamePicker()) : nullptr;
    }
};

TEST_F(PresentedImport, APendingImportAsksForTheGameAndGoesIntoTheOneChosen) {
    context->importExport().beginImport(ProjectImportExport::ImportRequest::sportscodeXML());
    ASSERT_NE(picker(), nullptr);
    ASSERT_EQ(picker()->rows().size(), 2u);
    // Row 1 is G2, deliberately not the open game G1: an import that ignored the choice and used
    // the open game would record G1 and fail below.
    picker()->rows()[1]->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(importedInto, std::vector<std::string>{"G2"});
    EXPECT_EQ(told, std::vector<QString>{"Sportscode Import: Imported 1 clips, 1 moment types, and 0 layer types."});
    EXPECT_FALSE(context->importExport().pendingImport);

    // The second round cancels instead. The pending request must be dropped, and the importer's
    // record must stay at the one entry from the first round.
    context->importExport().beginImport(ProjectImportExport::ImportRequest::sportscodeXML());
    ASSERT_NE(picker(), nullptr);
    picker()->cancelButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(context->importExport().pendingImport);
    EXPECT_EQ(importedInto.size(), 1u);
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// Where no file manager answers on the session bus, "Show in Folder" opens the export's own
// folder: the folder a file lies in, the folder itself for an export of one movie per clip.
TEST(ShowInFolder, WithoutAFileManagerTheExportsFolderIsOpened) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");
    // The connection is tested first because a bus that is not connected may have no interface to
    // ask. A service that could be started on demand counts as well as a running one, since either
    // would take the request before the fallback is reached.
    if (bus.isConnected() && bus.interface() &&
        (bus.interface()->isServiceRegistered(fileManager).value() ||
         bus.interface()->activatableServiceNames().value().contains(fileManager)))
        GTEST_SKIP() << "a file manager answers on this session bus";
    test::TempDir root;
    const fs::path clips = root / "Export_2026-03-05_140709";
    fs::create_directories(clips);
    // The temporary stream closes at the end of this statement, so moments.csv is on disk as a
    // regular file before showInFolder looks at it.
    std::ofstream(root / "moments.csv") << "Start,Code\n";
    std::vector<fs::path> opened;
    // The recorder refers to the local vector, so the old opener goes back before the check and
    // before that vector is destroyed.
    const auto keptOpener = std::exchange(ProjectImportExport::openFolder, [&](const fs::path& folder) { opened.push_back(folder); });
    ProjectImportExport::showInFolder(clips);
    ProjectImportExport::showInFolder(root / "moments.csv");
    ProjectImportExport::openFolder = keptOpener;
    EXPECT_EQ(opened, (std::vector<fs::path>{clips, root.path()}));
}

// The folder goes to the desktop's opener; when nothing opens it (no file manager, no handler for
// folders: the opener's failing exit), the user is told, not left waiting for a window.
TEST(ShowInFolder, AFolderNothingOpensIsToldToTheUser) {
    test::TempDir root;
    std::vector<Alert> alerts;
    const auto keptAlerts = std::exchange(Alerts::present, [&](const Alert& alert) {
        alerts.push_back(alert);
        return 0;
    });
    // The standard false command ignores its arguments and exits with status 1, so the opener
    // starts properly and then reports failure.
    const auto keptProgram = std::exchange(ExternalOpener::program, QStringLiteral("false"));
    ProjectImportExport::openFolder(root.path());
    // The alert comes after openFolder has returned, so events are pumped until it arrives. After
    // ten seconds the loop gives up and the size check below fails instead of hanging.
    QElapsedTimer clock;
    clock.start();
    while (alerts.empty() && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Both are restored before the first ASSERT, which returns on failure and would otherwise
    // leave a handler pointing at the dead local vector.
    ExternalOpener::program = keptProgram;
    Alerts::present = keptAlerts;
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Couldn't Open"));
    EXPECT_TRUE(alerts[0].text.contains(QString::fromStdString(root.path().string()))) << alerts[0].text.toStdString();
}

} // namespace
} // namespace vantorel
