/*
 * Drives the whole playback screen with clicks and keys over a real game, and checks the widgets,
 * the selection, the database and the stored settings against each other. Moments and videos are
 * added before the view is made, so its first load finds them. The stored layout, the accent
 * colour and the window's panel bridge outlive a single step, so the tests take care to restore or
 * release them in order.
 */
#include <gmock/gmock.h>

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>

#include "PlaybackTestSupport.h"
#include "records/VideoGeometry.h"
#include "services/SettingsManager.h"
#include "screens/playback/MomentRowsModel.h"
#include "screens/playback/PlaybackView.h"
#include "screens/video/MultiAngleVideoGrid.h"
#include "screens/video/VideoPlayerView.h"
#include "state/FloatingPanelBridge.h"
#include "testing/RenderedFrame.h"
#include "testing/WindowContext.h"
#include "ui/ThemeInputs.h"
#include "ui/ThemeManager.h"

namespace vantorel {
namespace {

using test::waitFor;

// The screen over a real game, without pictures (players decode nothing visible).
struct PlaybackScreen : test::PlaybackGame {
    std::unique_ptr<PlaybackView> view;

    void SetUp() override {
        PlaybackGame::SetUp();
        // The stored layout would carry over from one test to the next, so it is cleared here as
        // well as in TearDown.
        QSettings().remove(PlaybackView::kLayoutKey);
    }
    void TearDown() override {
        // The view works on the fixture's session and database, so it goes before the base class
        // takes those down.
        view.reset();
        QSettings().remove(PlaybackView::kLayoutKey);
        PlaybackGame::TearDown();
    }
    void makeView(MediaPlayer::VideoOutput output = MediaPlayer::VideoOutput::discard) {
        view = screen(output);
        // Stands in for the dialog, which would otherwise need someone to answer it.
        view->controller().confirm = [](const ConfirmationText&) { return true; };
        view->resize(1200, 800);
        view->show();
    }
};

TEST_F(PlaybackScreen, TheLayoutButtonOffersTheOtherLayoutAndTheChoiceIsStored) {
    // Stored before the view is made, because the new screen is expected to open in this layout.
    QSettings().setValue(PlaybackView::kLayoutKey, QStringLiteral("table"));
    makeView();
    EXPECT_EQ(view->currentLayout(), PlaybackLayout::table);
    // The button names the layout a click would lead to, not the one on show.
    EXPECT_EQ(view->layoutButton()->text(), QStringLiteral("3-Panel"));
    EXPECT_TRUE(view->momentsTable()->isVisible());
    QTest::mouseClick(view->layoutButton(), Qt::LeftButton);
    EXPECT_EQ(view->currentLayout(), PlaybackLayout::threePanel);
    EXPECT_EQ(view->layoutButton()->text(), QStringLiteral("Table"));
    // The three-panel layout is stored under the word "default", not under its own name.
    EXPECT_EQ(QSettings().value(PlaybackView::kLayoutKey).toString(), QStringLiteral("default"));
    EXPECT_TRUE(view->eventLog()->isVisible());
    EXPECT_FALSE(view->momentsTable()->isVisible());
}

TEST_F(PlaybackScreen, RowsFollowTheGameAndKeysActOnTheSelection) {
    const Moment a = addMoment("Drive", 1000, 2000);
    const Moment b = addMoment("Post", 3000, 4000);
    makeView();
    ASSERT_TRUE(waitFor([&] { return view->rowsModel()->rowCount() == 2; }));
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("Playback Review \u2022 2 moments"));
    // The reload selected the first row; Tab moves to the next.
    ASSERT_TRUE(selection.selectedMoment.get());
    EXPECT_EQ(selection.selectedMoment.get()->id, a.id);
    // Keys are sent to the event log, the moment list visible in the three-panel layout that a
    // cleared setting gives.
    QTest::keyClick(view->eventLog(), Qt::Key_Tab);
    ASSERT_TRUE(selection.selectedMoment.get());
    EXPECT_EQ(selection.selectedMoment.get()->id, b.id);

    QTest::keyClick(view->eventLog(), Qt::Key_Backspace);
    ASSERT_TRUE(waitFor([&] { return view->rowsModel()->rowCount() == 1; }));
    // The row count shows what the model holds; this shows that the delete also reached the
    // database.
    EXPECT_EQ(database->getMoments(gameId).size(), 1u);
    // Ctrl+Z is the window's Edit menu (the shell's tests): the screen leaves it alone.
    QTest::keyClick(view->eventLog(), Qt::Key_Z, Qt::ControlModifier);
    // Gives an undo that the key might have set off a chance to run before the count is checked
    // again.
    QCoreApplication::processEvents();
    EXPECT_EQ(database->getMoments(gameId).size(), 1u);
    ASSERT_TRUE(undo.canUndo());
    // Undoing through the fixture's stack, the same one the screen's environment holds, brings
    // back both the record and its row.
    undo.undo();
    ASSERT_TRUE(waitFor([&] { return view->rowsModel()->rowCount() == 2; }));
    EXPECT_EQ(database->getMoments(gameId).size(), 2u);
}

// The selected rows' highlight is the theme's accent, and a new accent repaints them.
TEST_F(PlaybackScreen, TheRowsHighlightTheSelectionInTheThemesAccent) {
    addMoment("Drive", 1000, 2000);
    makeView();
    MomentRowsModel& rows = *view->rowsModel();
    ASSERT_TRUE(waitFor([&] { return rows.rowCount() == 1 && selection.selectedMoment.get(); }));
    // Storing the colour does not by itself refresh the theme inputs here, so they are told to
    // reload when the shared source is the one based on settings.
    const auto setAccent = [](const QString& hex) {
        SettingsManager::shared().setAccentColor(hex);
        if (auto* inputs = dynamic_cast<SettingsThemeInputs*>(&ThemeInputSource::shared())) inputs->reload();
    };
    const QString previous = SettingsManager::shared().accentColor();
    // Picks a colour that differs from the current one, since setting the same accent again would
    // change nothing and the wait would prove nothing.
    const QString other = previous == QStringLiteral("ff5722") ? QStringLiteral("4caf50") : QStringLiteral("ff5722");
    bool repainted = false;
    QObject::connect(&rows, &QAbstractItemModel::dataChanged, view.get(), [&] { repainted = true; });
    setAccent(other);
    // The outcome is kept and asserted only after the old accent is back. A failing ASSERT at this
    // point would return with the test's colour still in the shared settings.
    const bool took = waitFor([&] { return ThemeManager::shared().colors().accent == QColor("#" + other); });
    const QColor highlight = rows.data(rows.index(0, 0), Qt::BackgroundRole).value<QColor>();
    setAccent(previous);
    ASSERT_TRUE(took);
    EXPECT_TRUE(repainted);
    // rgb() leaves transparency out, so the hue is compared here and the translucency on the next
    // line.
    EXPECT_EQ(highlight.rgb(), QColor("#" + other).rgb());
    EXPECT_LT(highlight.alphaF(), 0.5);
    // Waits until the theme has the old accent again, so that later tests do not start in the
    // middle of the change.
    EXPECT_TRUE(waitFor([&] { return ThemeManager::shared().colors().accent == QColor("#" + previous); }));
}

TEST_F(PlaybackScreen, TheWindowsBridgeCarriesTheTableClosuresUntilTheScreenThatInstalledThemGoes) {
    auto context = test::openedWindowContext(projectId, "Bridge", root.path());
    // The bridge belongs to the window's context and is found through its navigation state, so two
    // screens given the same state share one bridge.
    NavigationState* navigation = NavigationState::of(context->navigationState());
    FloatingPanelBridge& bridge = context->panelBridge();
    view = screen(MediaPlayer::VideoOutput::discard, navigation);
    EXPECT_EQ(&view->panelBridge(), &bridge);
    ASSERT_TRUE(bridge.selectMoment && bridge.tabToMoment && bridge.openClipPlayer);
    bridge.onClipNavigated = [](const std::string&) {}; // not the table's: it stays
    // A screen built in its place before the old one goes keeps what it installed.
    auto replacement = std::make_unique<PlaybackView>(view->controller().environment(), navigation);
    // The replacement has already installed its closures, so the old screen's end must clear only
    // what is still its own.
    view.reset();
    EXPECT_TRUE(bridge.selectMoment);
    replacement.reset();
    EXPECT_FALSE(bridge.selectMoment || bridge.tabToMoment || bridge.openClipPlayer || bridge.colorForCategory);
    EXPECT_TRUE(bridge.onClipNavigated);
    FloatingPanelBridge::call(bridge.selectMoment, Moment{}); // a panel calling now reaches nothing
    // The context goes after both screens, which used its bridge, and before TearDown removes the
    // fixture's state.
    context.reset();
}

// The frame a grid cell shows: its picture is drawn at the cell's size, the video fitted in it.
int shownFrame(VideoPlayerView* cell) {
    // Before the first picture there is nothing to read, and -1 matches no frame number.
    const QImage image = cell->picture().image();
    if (image.isNull()) return -1;
    // A cell seldom has the video's 16:9 shape. In a 640 × 480 cell the video covers 640 × 360, so
    // the bars are cut away before the frame stamp is read.
    const VideoRect fitted = videoFitRect({640, 360}, {0, 0, double(image.width()), double(image.height())});
    return test::frameIndexOf(image.copy(QRectF(fitted.x, fitted.y, fitted.width, fitted.height).toRect()));
}

TEST_F(PlaybackScreen, TheChosenAnglesShowInTheGridEachCellDrawingItsOwnAngle) {
    const std::string file = test::TestMedia::standardClip().string(); // frame-stamped, 30 fps
    for (const char* angle : {"A", "B", "C"})
        ASSERT_TRUE(database->saveVideo(gameId, file, angle, 5000, 30, 640, 360, "h264", std::nullopt, std::nullopt));
    // The set sorts its names, so the order given here does not matter and the grid starts with A.
    session.selectedAngles = std::set<std::string>{"C", "A", "B"};
    addMoment("Drive", 2000, 4000);
    makeView(MediaPlayer::VideoOutput::render); // the first row is selected and its clip loaded
    MultiAngleVideoGrid* grid = view->angleGrid();
    ASSERT_TRUE(waitFor([&] { return session.anglePlayers.size() == 3 && session.player; }));
    // Three angles make two rows, with the first angle alone on top.
    EXPECT_EQ(grid->rows(), (std::vector<std::vector<std::string>>{{"A"}, {"B", "C"}}));
    for (const char* angle : {"A", "B", "C"}) {
        VideoPlayerView* cell = grid->cell(angle);
        ASSERT_NE(cell, nullptr) << angle;
        // The angles share one file and so show the same frame; comparing players is what proves
        // that a cell belongs to its angle.
        EXPECT_EQ(cell->player(), session.anglePlayers.at(angle).data()) << angle;
        // The clip starts at 2000 ms, and 2 s at 30 fps is frame 60.
        EXPECT_TRUE(waitFor([&] { return shownFrame(cell) == 60; })) << angle << " shows " << shownFrame(cell);
    }
    // An angle taken out of the choice loses its cell; the others keep theirs and their players.
    VideoPlayerView* kept = grid->cell("A");
    view->controller().toggleAngle("B");
    ASSERT_TRUE(waitFor([&] { return grid->cell("B") == nullptr; }));
    // With two angles left, both fit in a single row.
    EXPECT_EQ(grid->rows(), (std::vector<std::vector<std::string>>{{"A", "C"}}));
    EXPECT_EQ(grid->cell("A"), kept);
    EXPECT_EQ(kept->player(), session.anglePlayers.at("A").data());
}

} // namespace
} // namespace vantorel
