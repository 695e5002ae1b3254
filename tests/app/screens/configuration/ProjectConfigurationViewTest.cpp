/*
 * Tests the project configuration sheet with a real model, database and import manager: renaming a
 * game, merging its videos into a timeline with undo and redo, choosing an arrangement in the
 * import sheet, and adding videos. The view works on the model and the model writes to the
 * database, so results are read from the widgets, the model or the stored rows. A test prepares
 * its data first, then opens the view and lets events run before looking. The last test checks the
 * import progress banner on a plain host widget, without the sheet.
 */
#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "../../engines/VideoImportFixture.h"
#include "engines/configuration/ProjectConfigurationModel.h"
#include "engines/wizard/WizardState.h"
#include "screens/configuration/ImportVideosSheet.h"
#include "screens/configuration/ProjectConfigurationView.h"
#include "screens/wizard/VideoImportProgress.h"
#include "services/NotificationCenter.h"
#include "services/WindowUndoStack.h"
#include "ui/DismissableSheet.h"
#include "ui/SegmentedChoice.h"
#include "ui/ToastContainer.h"
#include "ui/ToastManager.h"

namespace vantorel {
namespace {

using ::testing::ElementsAre;

// Model and view are separate members so that a test can swap the model before opening, or drop
// both and watch what remains. The view holds a reference to the model and must never outlive it.
struct ConfigurationScreen : test::VideoImportFixture {
    std::unique_ptr<ProjectConfigurationModel> model;
    std::unique_ptr<ProjectConfigurationView> view;

    // The model asks for the bundle through a callback and gets no undo stack here. The view is
    // left to open(), since games and videos have to exist first.
    void SetUp() override {
        VideoImportFixture::SetUp();
        model = std::make_unique<ProjectConfigurationModel>(*database, bundle.projectId,
                                                            [this] { return std::optional(bundle); }, nullptr, "en");
        model->projects = &manager;
    }
    // Reverse order of creation: the view refers to the model, and the model to the fixture's
    // database and manager.
    void TearDown() override {
        view.reset();
        model.reset();
        VideoImportFixture::TearDown();
    }
    void open() {
        view = std::make_unique<ProjectConfigurationView>(*model, "Import");
        view->show();
        settle();
    }
    // Several passes, because handling one event can post the next, as when a change makes the
    // cards rebuild.
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    template <class T>
    T* named(const char* name) const {
        // Searches the whole tree by object name and yields null when nothing matches. If several
        // widgets share the name only one is returned, so it suits sheets with a single game card.
        return view->findChild<T*>(QString::fromLatin1(name));
    }
};

TEST_F(ConfigurationScreen, AGameIsRenamedInItsCardAndTheFieldGoesOnReturn) {
    const std::string game = gameId("Game 1");
    open();
    ASSERT_EQ(view->renameField(), nullptr);
    named<QToolButton>("renameGame")->click();
    settle();
    QLineEdit* field = view->renameField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "Game 1");
    // Selects the old name so that typing replaces it instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, "Final");
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(view->renameField(), nullptr);
    EXPECT_TRUE(view->isVisible()); // Return submits the field, never the sheet
    EXPECT_EQ(database->getGames(bundle.projectId).value().at(0).name, "Final");
    EXPECT_EQ(view->toasts().toastMessage(), "Game renamed");
    // The toast stays up for its time while the cards are rebuilt under it.
    QElapsedTimer waited;
    // Keeps events running for a full second, enough for rebuilds to happen, and then expects the
    // toast to be still there.
    waited.start();
    while (waited.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    auto* capsule = view->findChild<ToastNotification*>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_TRUE(view->toasts().showToast());
    EXPECT_TRUE(capsule->isVisible()) << capsule->geometry().y();
}

TEST_F(ConfigurationScreen, TheWindowsUndoIsReachedFromTheSheetAndStillReloadsTheGridsOnceItIsClosed) {
    const std::string game = gameId("Game 1");
    std::optional<ProjectManager::ImportResult> added;
    manager.importVideos({userFile(clip(2.5), "A.mp4"), userFile(clip(4), "B.mp4")}, game, bundle, *database,
                         VideoImportMode::copy, std::nullopt, [&](ProjectManager::ImportResult r) { added = std::move(r); });
    ASSERT_TRUE(waitUntil([&] { return added.has_value(); }));
    // Two levels: the outer optional says the callback has run, the inner value that the import
    // succeeded.
    ASSERT_TRUE(added->has_value());
    WindowUndoStack undo;
    // Replaces the fixture's model with one that records its steps on this window's stack. This
    // comes before open(), because the view binds to the model it is given.
    model = std::make_unique<ProjectConfigurationModel>(*database, bundle.projectId,
                                                        [this] { return std::optional(bundle); }, &undo, "en");
    open();
    // Looks the button up on each call, since a rebuild of the cards can replace it.
    auto arrangement = [this] { return named<QToolButton>("arrangementMenu")->text(); };
    model->setArrangement(game, true);
    settle();
    ASSERT_TRUE(model->isMerged(game));
    EXPECT_EQ(arrangement(), "Timeline");

    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(model->isMerged(game)) << "Ctrl+Z in the sheet undoes the merge";
    EXPECT_EQ(arrangement(), "Angles");
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_TRUE(model->isMerged(game)) << "Ctrl+Shift+Z redoes it";

    // The sheet and its model go; the step stays on the window's stack and its undo still tells the grids.
    view.reset();
    model.reset();
    int refreshes = 0;
    // Connected only after the sheet and model are gone, so the count covers the undo alone. The
    // notification centre is shared and the lambda refers to a local, hence the disconnect right
    // after.
    const auto watch = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                        [&](const QString& name, const QVariantMap&) { refreshes += name == "RefreshVideoGrid"; });
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    QObject::disconnect(watch);
    EXPECT_EQ(refreshes, 1);
    const auto videos = database->getVideosForGame(game).value();
    // A merged game keeps its order in sequenceOrder, so undoing the merge must leave that empty
    // on every video.
    EXPECT_TRUE(std::ranges::none_of(videos, [](const auto& v) { return v.sequenceOrder.has_value(); }));
}

TEST_F(ConfigurationScreen, TheImportSheetTradesItsTargetLineForTheArrangementChoiceOnceAGameIsAdded) {
    const std::string game = gameId("Home");
    open();
    named<QToolButton>("addVideos")->click();
    settle();
    ASSERT_TRUE(view->importSheet()->isOpen());
    auto* sheet = view->findChild<ImportVideosSheet*>();
    ASSERT_NE(sheet, nullptr);
    // isVisibleTo asks whether the widget would show if the sheet did, so the answer does not
    // depend on the windows around it.
    EXPECT_TRUE(sheet->targetLine()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->targetLine()->text(), "Adding to Home \u2014 camera angles");
    EXPECT_FALSE(sheet->arrangementChoice()->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    EXPECT_EQ(sheet->addButton()->text(), "Add 0 Videos");

    sheet->addGameButton()->click();
    settle();
    EXPECT_THAT(sheet->chips(), ElementsAre("Home", "Game 2"));
    EXPECT_FALSE(sheet->targetLine()->isVisibleTo(sheet));
    ASSERT_TRUE(sheet->arrangementChoice()->isVisibleTo(sheet));
    // The second button is the sequential choice. It applies to the game just added, and Home
    // keeps its camera angles.
    sheet->arrangementChoice()->group()->buttons().at(1)->click();
    settle();
    EXPECT_TRUE(model->importWizard->games.at(1).isSequential);
    EXPECT_FALSE(model->importWizard->games.at(0).isSequential);
}

TEST_F(ConfigurationScreen, AddingVideosFromTheSheetClosesItAndReportsOnce) {
    const std::string game = gameId("Home");
    open();
    view->openImportSheet(game);
    // Puts a video straight into the wizard state in place of a file dialog. A plain push_back
    // tells nobody, so notify() is needed for the button to update. The 2500 ms match the 2.5 s
    // clip.
    model->importWizard->importedVideos.push_back({"a", "A.mp4", 2500, userFile(clip(2.5), "A.mp4"), {}, 0});
    model->importWizard->notify();
    auto* sheet = view->findChild<ImportVideosSheet*>();
    ASSERT_TRUE(sheet->addButton()->isEnabled());
    EXPECT_EQ(sheet->addButton()->text(), "Add 1 Video");
    sheet->addButton()->click();
    // The sheet closes on the click while the import goes on behind it, so toast and database are
    // checked only once no import is running.
    EXPECT_FALSE(view->importSheet()->isOpen());
    ASSERT_TRUE(waitUntil([&] { return model->importsRunning() == 0; }));
    EXPECT_EQ(view->toasts().toastMessage(), "Added 1 video");
    EXPECT_EQ(database->getVideosForGame(game).value().size(), 1u);
}

TEST_F(ConfigurationScreen, TheProgressBannerSumsItsAnalysisImportsAndLetsClicksThrough) {
    QWidget host;
    host.resize(900, 600);
    auto* underneath = new QPushButton(&host);
    underneath->setGeometry(host.rect());
    // The banner asks for the current analysis through a callback, so changing this variable
    // changes which imports it counts.
    std::optional<std::string> shown = bundle.projectId;
    auto* banner = new VideoImportProgress(manager, [&] { return shown; }, &host);
    host.show();
    EXPECT_TRUE(banner->isHidden());

    // Imports 1 and 3 belong to the shown analysis: 4 + 5 = 9 videos, of which 2 + 0 are in.
    // Counting the other analysis too would read 3 of 18.
    manager.videoImports = {{"1", bundle.projectId, 4, "f1", 2}, {"2", "other", 9, "f2", 1}, {"3", bundle.projectId, 5, "f3", 0}};
    // The list was assigned directly, so the signal has to be sent by hand for the banner to
    // recount.
    emit manager.videoImportsChanged();
    EXPECT_EQ(banner->text(), "Adding videos \u2014 2 of 9 in. From a camera card or USB drive this can take a few minutes.");
    EXPECT_FALSE(banner->isHidden());
    EXPECT_GT(banner->geometry().top(), host.height() / 2); // at the bottom edge
    // The hit test at the banner's centre finds the button below it, so a click there reaches the
    // button.
    EXPECT_EQ(host.childAt(banner->geometry().center()), underneath);

    shown.reset(); // a window without an analysis never shows it
    // Changing the analysis sends no signal, so the banner has to be refreshed explicitly.
    banner->refresh();
    EXPECT_TRUE(banner->isHidden());
    // The analysis is set again first, so that the empty import list is the only reason left for
    // hiding.
    shown = bundle.projectId;
    manager.videoImports.clear();
    emit manager.videoImportsChanged();
    EXPECT_TRUE(banner->isHidden());
}

} // namespace
} // namespace vantorel
