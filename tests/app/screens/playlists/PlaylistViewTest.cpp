// The playlist screen over a real analysis with a real video: its rules as tables, then the screen
// itself offscreen (regions, creating, selecting, media, reordering, undo).
#include <algorithm>

#include <gmock/gmock.h>

#include <fstream>
#include <iostream>

#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include "database/DatabaseManager.h"
#include "engines/playbook/PlaybookManager.h"
#include "engines/playbook/PlaybookStorage.h"
#include "state/PlaylistClipboard.h"
#include "state/PlaylistSession.h"
#include "state/ScreenCompanions.h"
#include "ui/ThemeColors.h"
#include "ui/ToastManager.h"
#include "project/ProjectManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "screens/playlists/ClipPickerView.h"
#include "screens/playlists/PlaylistItemList.h"
#include "screens/playlists/PlaylistItemSelection.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "screens/playlists/PlaylistSheets.h"
#include "screens/playlists/MediaImportPipeline.h"
#include "screens/playlists/ClipTitleEditors.h"
#include "screens/playlists/PlaylistHeader.h"
#include "screens/playlists/PlaylistView.h"
#include "screens/timeline/SpeedPickerPopover.h"
#include "screens/timeline/TransportSpeedControls.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "screens/playlists/RowMenus.h"
#include "screens/playlists/TransportCard.h"
#include "screens/timeline/CustomVideoTimeBar.h"
#include "services/WindowUndoStack.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"
#include "testing/AnalysisDatabase.h"
#include "testing/RawSql.h"
#include "testing/TempDir.h"
#include "testing/WindowContext.h"
#include "ui/Alerts.h"
#include "ui/StandardDialog.h"
#include "ui/ValueSlider.h"
#include "screens/laser/DragTrackingView.h"
#include "screens/laser/LaserPointerOverlayView.h"
#include "screens/playlists/CustomItemStage.h"
#include "screens/video/StageReader.h"
#include "window/PlaylistWindowServices.h"
#include "../video/VideoTestSupport.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
namespace screenRules = PlaylistScreenRules;
using ::testing::ElementsAre;

// Turns row numbers into the string ids the rules work on, so that the tables below read as plain
// orders.
std::vector<std::string> rowIdsOf(std::initializer_list<int> rows) {
    std::vector<std::string> out;
    for (int r : rows) out.push_back(std::to_string(r));
    return out;
}

// The row lands after its target when dragged down and before it when dragged up: 2 onto 4 gives 1
// 3 4 2 5, while 4 onto 2 gives 1 4 2 3 5. With 2 and 4 ticked, dragging 2 onto 5 lifts both out,
// leaves 1 3 5 6, and sets the block down after 5 in its own order.
TEST(PlaylistScreenRules, RowsMoveSinglyOrAsTheTickedBlock) {
    struct Case {
        int rows;
        std::set<std::string> ticked;
        int dragged, onto;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {5, {}, 2, 4, rowIdsOf({1, 3, 4, 2, 5})},
        {5, {}, 4, 2, rowIdsOf({1, 4, 2, 3, 5})},
        {6, {"2", "4"}, 2, 5, rowIdsOf({1, 3, 5, 2, 4, 6})},
        {6, {"2", "4"}, 4, 1, rowIdsOf({2, 4, 1, 3, 5, 6})},
        {6, {"2", "4"}, 2, 4, rowIdsOf({1, 2, 3, 4, 5, 6})}, // onto itself in the block: stored unchanged
        {5, {"3"}, 2, 4, rowIdsOf({1, 3, 4, 2, 5})},         // one ticked row moves only the dragged one
        {5, {"1", "3"}, 2, 4, rowIdsOf({1, 3, 4, 2, 5})},    // nor does a block without the dragged row
    };
    for (const Case& c : cases) {
        std::vector<std::string> all;
        for (int i = 1; i <= c.rows; ++i) all.push_back(std::to_string(i));
        const auto moved = screenRules::reorderedIds(all, c.ticked, std::to_string(c.dragged), std::to_string(c.onto));
        // An order that comes out unchanged is still a result, as in the row dropped inside its
        // own block; absence of a value is kept for the two cases after the loop.
        ASSERT_TRUE(moved) << c.dragged << " onto " << c.onto;
        EXPECT_EQ(*moved, c.expected) << c.dragged << " onto " << c.onto;
    }
    // A row dropped on itself gives no order at all, and neither does a dragged id that is not in
    // the list.
    EXPECT_FALSE(screenRules::reorderedIds(rowIdsOf({1, 2, 3}), {}, "2", "2"));
    EXPECT_FALSE(screenRules::reorderedIds(rowIdsOf({1, 2, 3}), {}, "9", "2"));
}

TEST(PlaylistScreenRules, TransportAndLabelFigures) {
    // Back 5 s stops at the trimmed start, not the clip's own; forward at the effective end.
    EXPECT_DOUBLE_EQ(screenRules::skipTarget(15.0, -5, 12'000, 30'000), 12.0);
    // Here 20 - 5 = 15 lies inside the trimmed range and is left alone, while 28 + 5 = 33 below is
    // held at 30.
    EXPECT_DOUBLE_EQ(screenRules::skipTarget(20.0, -5, 12'000, 30'000), 15.0);
    EXPECT_DOUBLE_EQ(screenRules::skipTarget(28.0, 5, 12'000, 30'000), 30.0);
    // The steps begin at their lower bound: 0.33 and 0.66 already show the next symbol, while 0.3
    // is still the first wave. The slash belongs to a volume of zero.
    const std::pair<double, const char*> speakers[] = {
        {0, "speaker.slash.fill"}, {0.3, "speaker.wave.1.fill"}, {0.33, "speaker.wave.2.fill"}, {0.66, "speaker.wave.3.fill"}};
    for (const auto& [volume, icon] : speakers) EXPECT_EQ(screenRules::speakerIcon(volume), icon) << volume;
    // Partial seconds are cut off, not rounded: 59,999 ms stays 0:59, and 85,500 ms reads 1:25.
    EXPECT_EQ(screenRules::clockText(59'999), "0:59");
    EXPECT_EQ(screenRules::clockText(95'500 - 10'000), "1:25");
    EXPECT_EQ(screenRules::clockText(27'500 - 12'000), "0:15");
    // Keeping the selected row in a 400-point list in view.
    EXPECT_DOUBLE_EQ(*screenRules::keepVisibleAnchor(5, 45, 400), 0.04);
    // A row close to the bottom gets an anchor near the end of the list, as the row at 5 to 45 got
    // one near its start. The row at 100 to 140 sits clear of both edges and gets none, so the
    // list has no reason to scroll.
    EXPECT_DOUBLE_EQ(*screenRules::keepVisibleAnchor(350, 395, 400), 0.95);
    EXPECT_FALSE(screenRules::keepVisibleAnchor(100, 140, 400));
    // Position 102 on a track of 200 is 0.51 of 60, or 30.6; with the last argument true this is
    // rounded to 31.
    EXPECT_DOUBLE_EQ(ValueSlider::valueAt(102, 200, 0, 60, true), 31);
    EXPECT_DOUBLE_EQ(ValueSlider::valueAt(100, 200, 0, 60, true), 30);
    // The volume slider writes what lies under the pointer, unrounded, and never past its ends; a
    // track narrower than the knob keeps the knob at its leading edge.
    EXPECT_DOUBLE_EQ(ValueSlider::valueAt(150, 200, 0, 1, false), 0.75);
    // Positions off the track are held at its ends: -20 would give -0.1 and 260 would give 1.3.
    EXPECT_DOUBLE_EQ(ValueSlider::valueAt(-20, 200, 0, 1, false), 0);
    EXPECT_DOUBLE_EQ(ValueSlider::valueAt(260, 200, 0, 1, false), 1);
    // The knob travels over the track less its own width. On 80 points that is 80 - 12 = 68 at
    // full value; on 8 points it would be negative and is held at 0.
    EXPECT_DOUBLE_EQ(ValueSlider::knobOffset(1.0, 8, 12), 0);
    EXPECT_DOUBLE_EQ(ValueSlider::knobOffset(1.0, 80, 12), 68);
    // Shift-Tab 0.3 s into a paused item goes back; 2 s in, or playing, it restarts.
    EXPECT_FALSE(screenRules::stepBackRestarts(0.3, false));
    EXPECT_TRUE(screenRules::stepBackRestarts(2.0, false));
    EXPECT_TRUE(screenRules::stepBackRestarts(0.3, true));
    EXPECT_EQ(screenRules::trimmed("  Drills \n"), "Drills");
    // Text of white space alone becomes no value, not an empty string. A line break inside the
    // text survives, as the next case shows.
    EXPECT_EQ(screenRules::trimmedOrNone(" \n\t"), std::nullopt);
    EXPECT_EQ(screenRules::trimmedOrNone("a\nb "), "a\nb");
}

// Covers the copy into the bundle's media folder, which the first copy has to create, the choice
// of a free name, and the failures that yield no path.
TEST(PlaylistScreenRules, MediaCopiesTakeAFreeNameAndLeaveNoPartialFile) {
    test::TempDir root;
    const fs::path picture = root / "board.png";
    std::ofstream(picture) << "picture";
    const fs::path bare = root / "README";
    std::ofstream(bare) << "text";
    std::vector<fs::path> copies;
    for (int i = 0; i < 3; ++i) {
        const auto copy = screenRules::copyMediaIntoBundle(picture, root / "Bundle.vantorel");
        ASSERT_TRUE(copy.path) << copy.failure;
        copies.push_back(*copy.path);
    }
    // Three copies within one second: three files, none overwritten.
    EXPECT_EQ(copies[0].filename(), "board.png");
    // The second and third copies are made so close together that a name built from the time alone
    // would be the same for both.
    EXPECT_NE(copies[1], copies[2]);
    // Counts every entry in the folder, so a temporary file left behind by a copy would make it
    // more than three.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "Bundle.vantorel" / "media"), {}), 3);
    const auto seconds = std::to_string(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count());
    std::ofstream(root / "Bundle.vantorel" / "media" / "README") << "taken";
    // README has no extension, so the number goes at the very end of the name. The 7 is passed in
    // by the test, which makes the expected name independent of the clock.
    EXPECT_EQ(screenRules::freeMediaName(root / "Bundle.vantorel" / "media", "README", 7).filename(), "README_7");
    // A source that does not exist and an empty bundle path are both answered with a missing path
    // instead of an exception.
    EXPECT_FALSE(screenRules::copyMediaIntoBundle(root / "gone.png", root / "Bundle.vantorel").path);
    EXPECT_FALSE(screenRules::copyMediaIntoBundle(picture, {}).path);
}

// The callbacks record what the sheet hands on. The sheet object stays usable after a save, so one
// instance is saved twice with different choices and then cancelled.
TEST(CreatePlaylistSheet, ABlankNameKeepsCreateOffAndTheInputIsHandedOnCleaned) {
    std::optional<std::tuple<std::string, PlaylistPurpose, PlaylistType, std::optional<std::string>>> saved;
    int cancelled = 0;
    CreatePlaylistSheet sheet([&](const std::string& n, PlaylistPurpose p, PlaylistType t,
                                  const std::optional<std::string>& d) { saved.emplace(n, p, t, d); },
                              [&] { ++cancelled; });
    QPushButton* create = sheet.dialog()->footer()->confirmButton();
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(create->isEnabled());
    sheet.nameField()->setText(QStringLiteral(" \t "));
    EXPECT_FALSE(create->isEnabled());
    sheet.nameField()->setText(QStringLiteral("  Drills \n"));
    EXPECT_TRUE(create->isEnabled());
    // A description of spaces is handed on as no description, which the empty optional in the
    // expected tuple checks. Purpose and type are still the sheet's initial ones at this point.
    sheet.descriptionField()->setPlainText(QStringLiteral("   "));
    create->click();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, std::make_tuple(std::string("Drills"), PlaylistPurpose::teaching, PlaylistType::reference,
                                      std::optional<std::string>()));
    // Each type card carries its own description; a click on a card chooses its type.
    const auto descriptions = sheet.findChildren<QLabel*>(QStringLiteral("playlistTypeDescription"));
    ASSERT_EQ(descriptions.size(), 2);
    EXPECT_EQ(descriptions[0]->text().toStdString(), localizedDescription(PlaylistType::reference));
    EXPECT_EQ(descriptions[1]->text().toStdString(), localizedDescription(PlaylistType::standalone));
    sheet.choose(PlaylistPurpose::scouting);
    // The click goes to the label's parent, the card itself, as the label is only the text on it.
    QTest::mouseClick(descriptions[1]->parentWidget(), Qt::LeftButton);
    sheet.descriptionField()->setPlainText(QStringLiteral("Week 3\nPress break "));
    // The name field still holds the text from the first save, so the name repeats while the
    // purpose, type and description are new. Only the end of the description is trimmed; its line
    // break stays.
    sheet.save();
    EXPECT_EQ(*saved, std::make_tuple(std::string("Drills"), PlaylistPurpose::scouting, PlaylistType::standalone,
                                      std::optional<std::string>("Week 3\nPress break")));
    sheet.dialog()->footer()->cancelButton()->click();
    EXPECT_EQ(cancelled, 1);
}

// Each test gets its own bundle on disk with one game and one six-second video, a window context
// opened on it, and the playlist screen shown. Tests act through the view or its manager and check
// the widgets, the manager's state and the stored rows. The moments they make must lie within
// those six seconds for playback to reach them.
struct PlaylistScreen : ::testing::Test {
    test::TempDir root;
    // Built from root, so it has to be declared after it. Members are destroyed in reverse order,
    // which keeps the folder in place until the context and view are gone.
    fs::path bundle = root / "Lists.vantorel";
    std::string projectId, gameId;
    // Belongs to the context and is merely looked up through it; it must not be used once the
    // context is reset.
    NavigationState* navigation = nullptr;
    std::unique_ptr<ProjectContext> context;
    std::unique_ptr<PlaylistView> view;
    // The alert hook is global, so the previous one is kept here and put back in TearDown;
    // otherwise later tests would call a lambda bound to a dead fixture.
    std::function<int(const Alert&)> savedPresent;
    std::vector<QString> alerts;

    void SetUp() override {
        fs::create_directories(bundle);
        {
            // Lives in a block of its own so that this database object is gone before the window
            // context opens the same file.
            auto made = test::makeAnalysisGame(bundle / "project.db", "Lists", "Basketball");
            projectId = made.projectId;
            gameId = made.gameId;
            const auto clip = test::videoClip("playlist_screen.mp4", 6);
            ASSERT_TRUE(made.database.saveVideo(gameId, clip.string(), "baseline", 6000, 25, 320, 180, "h264",
                                                std::nullopt, std::nullopt));
        }
        context = test::openedWindowContext(projectId, "Lists", bundle, std::make_unique<PlaylistWindowServices>());
        navigation = NavigationState::of(context->navigationState());
        context->services().loadProject(projectId);
        navigation->navigate(AppScreen::playlist);
        savedPresent = Alerts::present;
        // Answers each alert at once with 0 and keeps its text, as a real one would wait for a
        // click. The test that picks a clip twice relies on 0 standing for Cancel.
        Alerts::present = [this](const Alert& alert) {
            alerts.push_back(alert.text);
            return 0;
        };
        // The project is loaded and the navigation stands on the playlist screen before the view
        // is built, so the view starts on a window that is already open on the analysis.
        view = std::make_unique<PlaylistView>(*context, *navigation);
        view->resize(1400, 900);
        view->show();
        // Many tests ask for visibility, geometry or pixels, which mean little before the window
        // system has exposed the window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    void TearDown() override {
        // The view holds references to the context and its navigation, so it goes first. The empty
        // block run last on the database queue waits its turn there before the fixture, and with
        // it the temporary folder, is destroyed.
        view.reset();
        Alerts::present = savedPresent;
        context.reset();
        DatabaseManager::queue().sync([] {});
    }
    PlaylistManager& manager() { return view->manager(); }
    // Makes a moment in the fixture's game from start and end in milliseconds. The caller picks
    // the id, which has to be unique within a test; the category is the same for all.
    Moment moment(const std::string& id, int64_t start, int64_t end) {
        return context->database().createTag(id, gameId, "Offense", start, end, std::nullopt, std::nullopt).value();
    }
    // Goes through the library as a user would, which also makes the new playlist the current one.
    // The result is a copy taken at that moment: clips added later are not in it, so tests that
    // need them fetch the playlist again.
    Playlist created(const std::string& name) {
        view->playlistLibrary().createPlaylist(name, PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt);
        return *manager().currentPlaylist.get();
    }
    // Asks the manager to load the playlists afresh and gives the first of that name, with the
    // clip ids it has by now, or nothing when there is none.
    std::optional<Playlist> storedPlaylistNamed(const std::string& name) {
        for (const Playlist& p : manager().loadPlaylists(projectId))
            if (p.name == name) return p;
        return std::nullopt;
    }
    // The screen's import, waited for: it resolves the files off the interface thread.
    bool imported(const std::vector<fs::path>& files) {
        // The spy is set up before the import starts so that a quick finish is not missed. False
        // means the signal did not come within 20 seconds; files that were turned down still count
        // as finished.
        QSignalSpy finished(&view->items(), &PlaylistItems::mediaImportFinished);
        view->items().importMediaFiles(files);
        return finished.wait(20000);
    }
    // Writes a small single-coloured image; QImage picks the file format from the extension in the
    // name, so the name must end in one it can write.
    fs::path picture(const std::string& name) {
        const fs::path file = root / name;
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(QString::fromStdString(file.string()));
        return file;
    }
};

TEST_F(PlaylistScreen, ShowsItsRegionsOnlyWithRoomAndTheItemListOnlyWithRows) {
    EXPECT_TRUE(view->isShowingRegions());
    EXPECT_EQ(view->stageShown(), screenRules::Stage::noPlaylist);
    EXPECT_EQ(view->stage().stageMessage()->text(), "Create or select a playlist");
    // Far too small for the regions. The events are processed afterwards so that the check sees
    // the screen after its resize and layout.
    view->resize(100, 100);
    QApplication::processEvents();
    EXPECT_FALSE(view->isShowingRegions());
    view->resize(1400, 900);
    QApplication::processEvents();
    EXPECT_TRUE(view->isShowingRegions());

    const Playlist drills = created("Drills");
    EXPECT_EQ(view->stageShown(), screenRules::Stage::emptyPlaylist);
    EXPECT_FALSE(view->isShowingItemList());
    ASSERT_EQ(view->library()->count(), 1);
    EXPECT_TRUE(view->library()->item(0)->text().startsWith("Drills"));
    EXPECT_TRUE(manager().addSlide("Intro", std::nullopt));
    // Selecting the current playlist again makes the view take up the slide that was added through
    // the manager behind its back.
    view->selectPlaylist(*manager().currentPlaylist.get());
    EXPECT_TRUE(view->isShowingItemList());
}

TEST_F(PlaylistScreen, TheScreenColourShowsAroundItsRegionsAndThroughADimmedOne) {
    created("Drills");
    QWidget* library = view->findChild<QWidget*>(QStringLiteral("playlistLibrary"));
    ASSERT_NE(library, nullptr);
    // Below the navigation bar, above the regions; and the library's empty list below its row.
    const QPoint gap(100, view->findChild<QWidget*>(QStringLiteral("mainNavigationBar"))->height() + 3);
    // The middle of the library, translated into the view's coordinates because the pixel is read
    // from a picture of the whole view.
    const QPoint inside = library->mapTo(view.get(), QPoint(library->width() / 2, library->height() / 2));
    const ThemeColors theme = ThemeColors::current();
    // Renders the view anew on each call, so the same point can be compared before and after the
    // effect is set.
    const auto shown = [&](QPoint at) { return QColor(view->grab().toImage().pixel(at)); };
    EXPECT_EQ(shown(gap), theme.primaryBackground);
    EXPECT_EQ(shown(inside), theme.secondaryBackground);

    // Dimmed as during a voice-note take: the region is drawn over the screen's colour.
    auto* dim = new QGraphicsOpacityEffect(library);
    dim->setOpacity(0.45);
    // The widget takes ownership of the effect, so it is not deleted here.
    library->setGraphicsEffect(dim);
    const QColor through = shown(inside);
    // Ordinary mixing at 45 percent: 100 under 200 gives 100 + 100 * 0.45 = 145. The comparison
    // allows 2 because the painted channels are whole numbers.
    const auto blended = [](int under, int over) { return under + (over - under) * 0.45; };
    EXPECT_NEAR(through.red(), blended(theme.primaryBackground.red(), theme.secondaryBackground.red()), 2);
    EXPECT_NEAR(through.blue(), blended(theme.primaryBackground.blue(), theme.secondaryBackground.blue()), 2);
}

TEST_F(PlaylistScreen, APlaylistStartingWithSlidesStagesItsFirstClipAndPlaysItToItsEnd) {
    const Playlist drills = created("Drills");
    ASSERT_TRUE(manager().addSlide("Intro", std::nullopt));
    const Moment a = moment("a", 1000, 2000), b = moment("b", 3000, 4000);
    manager().addMomentEntries({a, b}, drills.id, projectId, false);
    // The copy in drills was made before the moments were added, so the playlist is looked up
    // again by its id and the stored version is selected.
    for (const Playlist& p : manager().loadPlaylists(projectId))
        if (p.id == drills.id) view->selectPlaylist(p);
    ASSERT_EQ(manager().orderedItems().size(), 3u);
    ASSERT_TRUE(manager().orderedItems()[0].isCustom());
    // Index 0 is the slide. The selection skips it and lands on the first clip, so the index
    // counts rows of the mixed list.
    EXPECT_EQ(manager().selectedClipIndex.get(), 1);
    EXPECT_EQ(view->stageShown(), screenRules::Stage::clip);
    // The counter, unlike the index above, counts clips alone: three rows, but two clips.
    EXPECT_EQ(view->counter()->text(), "Clip 1 of 2");
    auto& players = context->playerManager();
    // The footage loads asynchronously, and a position read before setup ends says nothing about
    // the clip. The second wait then looks for the clip's start, 1000 ms, on the player's clock.
    ASSERT_TRUE(test::waitVideo([&] { return players.loadedGameId() == gameId && !players.isSettingUp(); }));
    ASSERT_TRUE(test::waitVideo([&] { return std::abs(players.currentTime() - 1.0) < 0.05; }));

    // Row 2 is moment b, from 3.0 to 4.0 seconds; the second argument asks for playback to start.
    view->showRow(2, true);
    EXPECT_EQ(view->counter()->text(), "Clip 2 of 2");
    ASSERT_TRUE(test::waitVideo([&] { return players.isPlaying(); }));
    // It pauses at the clip's end rather than running into the footage that follows.
    ASSERT_TRUE(test::waitVideo([&] { return !players.isPlaying() && players.currentTime() >= 3.9; }));
    // The file runs on to six seconds, so a missed stop would show up as a time beyond this bound.
    EXPECT_LT(players.currentTime(), 4.2);
    // The transport's mute piece mutes the screen's players and says so.
    RowSymbolButton* mute = view->transport().volumeControl()->muteButton();
    // The test compares with the state it finds, whatever that is, and the second click below
    // returns to it.
    const bool wasMuted = players.isMuted();
    mute->click();
    EXPECT_EQ(players.isMuted(), !wasMuted);
    EXPECT_EQ(mute->symbol() == "speaker.slash.fill", !wasMuted);
    mute->click();
    EXPECT_EQ(players.isMuted(), wasMuted);

    view->showRow(0, false);
    EXPECT_EQ(view->stageShown(), screenRules::Stage::customItem);
    view->showRow(7, false); // past the end: nothing changes
    EXPECT_EQ(view->stageShown(), screenRules::Stage::customItem);
}

// The transport row fits its card: at the default window's width with the clip counter whole; in
// a narrower screen the counter yields first, and comes back with the room.
// The transport's speed is chosen from the speed chooser, which offers every speed from 0.25 to
// 8 and opens above the button; the label follows the players' rate.
TEST_F(PlaylistScreen, TheTransportChoosesItsSpeedFromTheChooser) {
    const Playlist drills = created("Drills");
    manager().addMomentEntries({moment("a", 1000, 2000)}, drills.id, projectId, false);
    for (const Playlist& p : manager().loadPlaylists(projectId))
        if (p.id == drills.id) view->selectPlaylist(p);
    TransportSpeedControls* speed = view->transport().speedControls();
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->previousFrameButton()->accessibleDescription(), QStringLiteral("Previous frame"));
    EXPECT_TRUE(speed->nextFrameButton()->isEnabled()) << "a clip is staged";
    // These rates are exact in binary, so the float chosen and the double reported can be compared
    // for equality. The last one brings the players back to normal speed.
    for (const float rate : {1.5f, 8.0f, 1.0f}) {
        SCOPED_TRACE(rate);
        speed->speedButton()->click();
        ASSERT_TRUE(speed->isPickerOpen());
        speed->picker()->choose(rate);
        EXPECT_DOUBLE_EQ(context->playerManager().playbackRate(), rate);
        // Called by hand so that the label's rate is read after the players' change without
        // waiting for a refresh of the transport's own.
        view->transport().refresh();
        EXPECT_EQ(speed->rate(), rate);
        // The picker closes in its own time. The next round expects to open it with a click, so it
        // must be gone first.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !speed->isPickerOpen(); }));
    }
    // Coming back, the players take the rate kept for this screen (1.0 when none was kept),
    // whatever another screen left them at.
    auto& players = context->playerManager();
    const std::string key(toString(AppScreen::playlist));
    // The first pair has a rate stored under the screen's key, the second has the key erased,
    // which stands for a screen that was never given one.
    for (const auto& [kept, expected] : std::vector<std::pair<std::optional<double>, double>>{{1.5, 1.5}, {std::nullopt, 1.0}}) {
        view->hide();
        if (kept) players.playbackRateByScreen[key] = *kept;
        else players.playbackRateByScreen.erase(key);
        // Set while the screen is hidden, to a value neither case expects, so that passing
        // requires the screen to set the rate itself when shown.
        players.setPlaybackRate(0.5);
        view->show();
        EXPECT_DOUBLE_EQ(players.playbackRate(), expected);
    }
}

TEST_F(PlaylistScreen, TheTransportRowFitsItsCardAndTheCounterYieldsWhenItCannot) {
    const Playlist drills = created("Drills");
    manager().addMomentEntries({moment("a", 1000, 2000), moment("b", 3000, 4000)}, drills.id, projectId, false);
    for (const Playlist& p : manager().loadPlaylists(projectId))
        if (p.id == drills.id) view->selectPlaylist(p);
    ASSERT_EQ(view->stageShown(), screenRules::Stage::clip);
    auto* card = view->findChild<TransportCard*>();
    ASSERT_NE(card, nullptr);
    // Sets a width and lets the layout settle. One pass over the events may post further layout
    // work, such as hiding the counter and spreading the rest, hence several passes.
    const auto layOut = [&](int width) {
        view->resize(width, 860);
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    // Every shown piece of the row lies inside the card.
    const auto insideTheCard = [&](const std::string& where) {
        // An ASSERT in a lambda leaves the lambda and not the test, so a missing row is reported
        // here while the test goes on.
        QWidget* row = view->findChild<QWidget*>(QStringLiteral("playlistTransport"));
        ASSERT_NE(row, nullptr);
        // Direct children are the pieces the row lays out; what is nested inside them is
        // positioned by its own parent.
        for (QWidget* piece : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Hidden pieces are passed over because the layout no longer places them and their old
            // geometry could lie outside the card.
            if (!piece->isVisibleTo(card)) continue;
            const QRect at(piece->mapTo(card, QPoint(0, 0)), piece->size());
            EXPECT_TRUE(card->rect().contains(at)) << where << ": " << piece->metaObject()->className() << " at "
                                                   << at.x() << "+" << at.width() << " in " << card->width();
        }
    };
    layOut(1440);
    EXPECT_TRUE(view->counter()->isVisibleTo(card));
    // Being visible is not enough: at less than its size hint the counter's text would be cut.
    EXPECT_GE(view->counter()->width(), view->counter()->sizeHint().width());
    insideTheCard("1440 wide");

    // At this width the counter gives up its place altogether instead of shrinking, and the
    // remaining pieces have to fit. The return to 1440 below shows that nothing about this is
    // kept.
    layOut(1000);
    EXPECT_FALSE(view->counter()->isVisibleTo(card));
    insideTheCard("1000 wide");

    layOut(1440);
    EXPECT_TRUE(view->counter()->isVisibleTo(card));
    EXPECT_EQ(view->counter()->text(), "Clip 1 of 2");
}

// The staged clip carries the presenter's laser: drawn on while paused, into the state the
// audience display draws, above the picture and beneath the read-only drawings; playing wipes it.
TEST_F(PlaylistScreen, AStagedClipIsDrawnOnWithTheLaserWhilePausedAndPlayingWipesIt) {
    const Playlist drills = created("Drills");
    manager().addMomentEntries({moment("a", 1000, 2000), moment("b", 3000, 4000)}, drills.id, projectId, false);
    for (const Playlist& p : manager().loadPlaylists(projectId))
        if (p.id == drills.id) view->selectPlaylist(p);
    auto& players = context->playerManager();
    ASSERT_TRUE(test::waitVideo([&] { return players.loadedGameId() == gameId && !players.isSettingUp(); }));
    ASSERT_EQ(view->stageShown(), screenRules::Stage::clip);
    auto* laser = view->findChild<LaserPointerOverlayView*>("playlistClipLaser");
    ASSERT_TRUE(laser);
    ASSERT_TRUE(laser->isVisible());
    // Compares addresses, not contents: the overlay must draw into the session's own state, since
    // a copy would leave the audience display without the stroke.
    EXPECT_EQ(&laser->state(), &view->session().laserState);
    ASSERT_TRUE(laser->isVideoPaused());
    QWidget* host = laser->parentWidget();
    // childAt passes over widgets that are transparent to the mouse, so finding the tracker in the
    // middle proves the point with the drawing layer on top.
    EXPECT_EQ(host->childAt(host->rect().center()), laser->tracker()) << "the drawings above let the pointer through";

    const QPoint from = laser->tracker()->rect().center();
    QTest::mousePress(laser->tracker(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 3; ++step) {
        const QPoint at = from + QPoint(20 * step, 0);
        // Built by hand as a drag: a move event names no changed button, while the held buttons
        // say that the left one is down. The three steps go 20, 40 and 60 pixels to the right.
        QMouseEvent move(QEvent::MouseMove, at, laser->tracker()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(laser->tracker(), &move);
    }
    ASSERT_TRUE(view->session().laserState.activeStroke.get());
    EXPECT_GE(view->session().laserState.activeStroke.get()->points.size(), 2u);
    QTest::mouseRelease(laser->tracker(), Qt::LeftButton, {}, from + QPoint(60, 0));
    // Releasing turns the active stroke into a fading one. It has to be read soon, as fading
    // strokes are on their way out.
    EXPECT_EQ(view->session().laserState.fadingStrokes->size(), 1u);

    // Starts the second clip. Both the fading strokes and the active one must be gone, since they
    // were drawn on a picture that no longer stands still.
    view->showRow(1, true);
    ASSERT_TRUE(test::waitVideo([&] { return players.isPlaying(); }));
    EXPECT_FALSE(laser->isVideoPaused());
    EXPECT_TRUE(view->session().laserState.fadingStrokes->empty());
    EXPECT_FALSE(view->session().laserState.activeStroke.get());
}

// "Add Video" from the item list's menu: with or without a file the video joins the playlist and
// its row shows at once, also after the staged clip's footage has arrived.
TEST_F(PlaylistScreen, AVideoAddedFromTheSheetShowsInTheListWithOrWithoutAFile) {
    const Playlist drills = created("Drills");
    manager().addMomentEntries({moment("a", 1000, 2000)}, drills.id, projectId, false);
    for (const Playlist& p : manager().loadPlaylists(projectId))
        if (p.id == drills.id) view->selectPlaylist(p);
    auto& players = context->playerManager();
    ASSERT_TRUE(test::waitVideo([&] { return players.loadedGameId() == gameId && !players.isSettingUp(); }));
    // A click on the clip's row reads the rows between two refreshes.
    QWidget* clipRow = view->itemList()->indexWidget(view->itemList()->model()->index(0, 0));
    // The row widget may be replaced by a refresh, so the pointer is used right away and not kept
    // for later.
    ASSERT_TRUE(clipRow);
    QTest::mouseClick(clipRow, Qt::LeftButton, {}, QPoint(40, clipRow->height() / 2));
    QApplication::processEvents();
    // Takes the path a user would: open the sheet, give a file if there is one, set the title,
    // save. The events processed in between let the sheet appear and the list catch up.
    const auto add = [&](const std::string& title, std::optional<fs::path> file) {
        view->showNewItemSheet(PlaylistItemType::video);
        QApplication::processEvents();
        auto* sheet = view->window()->findChild<NewCustomItemSheet*>();
        ASSERT_TRUE(sheet);
        if (file) {
            sheet->setMediaPath(file->string());
            // The chosen file is examined in the background; saving before that ends would not
            // test a sheet that knows its file.
            ASSERT_TRUE(test::waitVideo([&] { return !sheet->mediaPipeline()->isResolving(); }));
        }
        // Set after the file, so the title checked is the one given here, whatever the sheet may
        // have filled in meanwhile.
        sheet->titleField()->setText(QString::fromStdString(title));
        sheet->save();
        QApplication::processEvents();
    };
    add("Baseline", test::videoClip("sheet_added.mp4", 2));
    add("To link later", std::nullopt);
    ASSERT_EQ(manager().customItems->size(), 2u);
    EXPECT_FALSE(manager().customItems->back().mediaPath) << "no file: no media path";
    // One clip and two videos make three rows, read from the list's model without another
    // selection of the playlist.
    EXPECT_EQ(view->itemList()->model()->rowCount(), 3);
    EXPECT_EQ(manager().loadPlaylists(projectId).size(), 1u);
}

TEST_F(PlaylistScreen, AnotherAnalysisOpenedInTheWindowReloadsTheLibrary) {
    created("Drills");
    // Empties the manager's list in memory; the row in the database is untouched, so a reload is
    // what can bring it back.
    manager().playlists = std::vector<Playlist>{};
    const auto opened = navigation->currentProject();
    ASSERT_TRUE(opened.has_value());
    // Setting the same project again is enough to stand for opening another one: the reload hangs
    // on the assignment, not on a difference in the project.
    navigation->setCurrentProject(opened);
    ASSERT_EQ(manager().playlists->size(), 1u);
    EXPECT_EQ(manager().playlists->front().name, "Drills");
}

TEST_F(PlaylistScreen, RenamingIsUndoneAndRedoneOnTheWindowsStack) {
    const Playlist drills = created("Drills");
    view->playlistLibrary().renamePlaylist(drills, "Press Break");
    EXPECT_EQ(manager().currentPlaylist.get()->name, "Press Break");
    // The window owns this stack and the screen only registers its steps there, which is why the
    // test fetches it through the services.
    WindowUndoStack& undo = WindowState::of(context->services())->undoStack();
    ASSERT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(manager().currentPlaylist.get()->name, "Drills");
    undo.redo();
    EXPECT_EQ(manager().currentPlaylist.get()->name, "Press Break");

    // A rename the database refuses registers no step.
    const auto steps = undo.manager().count();
    // The trigger aborts any update of the table from now on, so the rename fails inside the
    // database. An empty string from executeRawSql means the statement itself went through.
    ASSERT_EQ(test::executeRawSql(bundle / "project.db",
                                  "CREATE TRIGGER refuse BEFORE UPDATE ON playlists BEGIN SELECT RAISE(ABORT, 'no'); END;"),
              "");
    view->playlistLibrary().renamePlaylist(*manager().currentPlaylist.get(), "Refused");
    EXPECT_EQ(manager().currentPlaylist.get()->name, "Press Break");
    // A step for a rename that did not happen would let undo write an old name over the stored
    // one.
    EXPECT_EQ(undo.manager().count(), steps);
}

TEST_F(PlaylistScreen, TheLibraryBuildsItsRowsAgainOnlyWhenWhatTheyShowChanged) {
    // The project's first load of its playlists is assigned a moment later: answered after the
    // playlist below is made, it must not empty the library for a turn and rebuild its row.
    created("Drills");
    // Tracks the smallest list seen at any change signal. A late first load would show as 0 even
    // if the list had filled up again by the time the test looked.
    size_t fewest = manager().playlists->size();
    {
        // Serves as the connection's context: when it is destroyed at the end of the block the
        // connection goes with it, so later changes are not counted.
        QObject watching;
        QObject::connect(&manager(), &SessionObject::changed, &watching,
                         [&] { fewest = std::min(fewest, manager().playlists->size()); });
        QTest::qWait(100); // past the delay before the first load's answer is assigned
    }
    EXPECT_EQ(fewest, 1u);
    // The first item shows the item list, which narrows the library: rows in sight are laid out
    // again at their new width.
    ASSERT_TRUE(manager().addSlide("Intro", std::nullopt));
    view->selectPlaylist(*manager().currentPlaylist.get());
    QApplication::processEvents();
    // A QPointer turns null when its widget is deleted, which lets the test tell a kept row from
    // one built anew without touching freed memory.
    const QPointer<QWidget> row = view->library()->itemWidget(view->library()->item(0));
    ASSERT_TRUE(row);
    // A slide changes the items, not the library row (its count is of clips).
    ASSERT_TRUE(manager().addSlide("Outro", std::nullopt));
    view->selectPlaylist(*manager().currentPlaylist.get());
    QApplication::processEvents();
    // The same address as before means the row was left in place.
    EXPECT_EQ(view->library()->itemWidget(view->library()->item(0)), row.data());
    view->playlistLibrary().renamePlaylist(*manager().currentPlaylist.get(), "Press Break");
    QApplication::processEvents();
    // Widgets given to deleteLater are not deleted by processEvents here; their deletion has to be
    // sent explicitly before the pointer can turn null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(row.isNull()) << "the renamed playlist's row was built again";
    ASSERT_EQ(view->library()->count(), 1);
    EXPECT_TRUE(view->library()->item(0)->text().startsWith("Press Break"));
}

TEST_F(PlaylistScreen, DroppedFilesBecomeSlidesAndVideosInOrderAndAnUnsupportedOneIsTold) {
    created("Drills");
    const fs::path board = picture("board.png");
    const fs::path video = test::videoClip("playlist_item_video.mp4", 2);
    std::ofstream(root / "notes.txt") << "text";
    // Four files go in, with the text file between the two good kinds and the picture given twice.
    // The bad one must neither stop the rest nor shift their order.
    ASSERT_TRUE(imported({board, root / "notes.txt", video, board}));
    // Refers to the manager's own list and not to a copy; it is read here while nothing else is
    // imported.
    const auto& items = manager().customItems.get();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].itemType, PlaylistItemType::slide);
    EXPECT_EQ(items[1].itemType, PlaylistItemType::video);
    EXPECT_EQ(items[1].title, "playlist_item_video");
    // The length is measured from the file, and an encoded clip need not be exactly two seconds
    // long.
    EXPECT_NEAR(items[1].durationSeconds, 2.0, 0.1);
    EXPECT_EQ(items[2].itemType, PlaylistItemType::slide);
    ASSERT_TRUE(items[0].mediaPath && items[2].mediaPath);
    EXPECT_NE(*items[0].mediaPath, *items[2].mediaPath); // the same picture twice: two copies
    ASSERT_TRUE(view->items().mediaImportError());
    EXPECT_EQ(*view->items().mediaImportError(),
              "\".txt\" files aren't supported. Use an image, video, or a PowerPoint/Keynote presentation.");
    // The one unsupported file makes one alert, however many files were dropped with it.
    EXPECT_EQ(alerts.size(), 1u);
    for (const auto& entry : fs::directory_iterator(bundle / "media"))
        EXPECT_EQ(entry.path().extension().string().find("partial"), std::string::npos);

    // Row 1 is the video. Loading takes a while, so the test waits for the imported player to
    // report what it shows before looking into the stage.
    view->showRow(1, true);
    EXPECT_EQ(view->stageShown(), screenRules::Stage::customVideo);
    ASSERT_TRUE(test::waitVideo([&] { return view->importedVideo().shown().has_value(); }));
    // The video plays inside its stage, and the laser there lets clicks through while it plays.
    CustomItemStage* stage = view->stage().shownCustomStage();
    ASSERT_TRUE(stage);
    // Through a reader of the stage, so the picture follows the video's loads and landings.
    auto* reader = qobject_cast<video::StageReaderView*>(stage->picture()->content());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->content()->objectName(), "playlistCustomVideoArea");
    EXPECT_TRUE(reader->content()->findChild<QWidget*>("playlistCustomVideoPicture"));
    EXPECT_EQ(stage->findChild<QLabel*>("customItemBadgeText")->text(), "VIDEO");
    ASSERT_TRUE(test::waitVideo([&] { return view->importedVideo().isPlaying(); }));
    EXPECT_FALSE(stage->laser()->isVideoPaused());
    // The laser reads the stage itself: a pause counts at once.
    view->importedVideo().currentPlayer()->pause();
    EXPECT_TRUE(test::waitVideo([&] { return stage->laser()->isVideoPaused(); }));
    // Going from a playing video to a slide must swap the stage for one of the other kind.
    view->showRow(0, false);
    ASSERT_TRUE(view->stage().shownCustomStage());
    EXPECT_EQ(view->stage().shownCustomStage()->kind(), PlaylistItemType::slide);
}

TEST(CustomItemStage, BadgeChipAndWhenNotesShow) {
    QWidget host;
    const std::pair<PlaylistItemType, const char*> badges[] = {{PlaylistItemType::slide, "SLIDE"},
                                                               {PlaylistItemType::video, "VIDEO"}};
    for (const auto& [kind, word] : badges) {
        // The host widget is the parent and so deletes the badge; the same holds for the chips
        // below.
        QWidget* badge = CustomItemStage::badge(kind, &host);
        EXPECT_EQ(badge->findChild<QLabel*>("customItemBadgeText")->text(), word);
    }
    // Seconds are cut to whole ones and padded to two digits, while minutes are not padded: 125 is
    // 2:05 and 59.9 stays 0:59.
    const std::pair<double, const char*> durations[] = {{125, "2:05"}, {3, "0:03"}, {59.9, "0:59"}, {600, "10:00"}};
    for (const auto& [seconds, text] : durations) {
        PlaylistCustomItem item;
        item.durationSeconds = seconds;
        QWidget* chip = CustomItemStage::durationChip(item, &host);
        EXPECT_EQ(chip->findChild<QLabel*>("customItemDurationText")->text(), text) << seconds;
    }
    OverlayConfig withNotes, without;
    // The item's notes hang on the field "notes"; "playerNotes" is a different field and does not
    // bring them up.
    withNotes.fields = {"notes", "playerNotes"};
    without.fields = {"playerNotes"};
    struct Case {
        std::optional<std::string> notes;
        // A reference into the locals above, so both configurations have to live as long as the
        // table does.
        const OverlayConfig& config;
        bool shows;
    };
    // Notes of two spaces still show, since they are not trimmed before the check; an empty string
    // and a missing value do not. The last case has text but lacks the field.
    const Case cases[] = {{"Box out", withNotes, true}, {"  ", withNotes, true},  {"", withNotes, false},
                          {std::nullopt, withNotes, false}, {"Box out", without, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CustomItemNotesOverlay::shows(c.notes, c.config), c.shows) << c.notes.value_or("<none>");
}

TEST_F(PlaylistScreen, TheOverlayButtonLooksActiveExactlyWhileTheOverlayShowsAField) {
    const Playlist drills = created("Drills");
    manager().addMomentEntries({moment("a", 1000, 2000)}, drills.id, projectId, false);
    view->selectPlaylist(*storedPlaylistNamed("Drills"));
    auto* button = view->findChild<ToolbarActionButton*>(QStringLiteral("overlayConfigButton"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible());
    // Goes from none to one, to two and back to none, so the button has to switch off again as
    // well as on.
    for (const std::set<std::string>& fields : {std::set<std::string>{}, {"playerNotes"}, {"playerNotes", "category"}, {}}) {
        SCOPED_TRACE(fields.size());
        // Edits a copy and assigns it back whole. The assignment is what the button's state is
        // expected to follow, with no events processed in between.
        OverlayConfig config = view->session().overlayConfig.get();
        config.fields = fields;
        view->session().overlayConfig = config;
        EXPECT_EQ(button->isActive(), !fields.empty());
    }
}

TEST_F(PlaylistScreen, ASlideStagesItsPictureAndHeaderAndItsNotesOnlyWhileTheOverlayShowsThem) {
    created("Drills");
    ASSERT_TRUE(imported({picture("board.png")}));
    const std::string id = manager().customItems->front().id;
    // An empty title makes the stage fall back to "Untitled Slide", and 125 seconds gives the chip
    // its 2:05.
    manager().updateCustomItem(id, std::string(), std::string("Box out on the shot"), 125.0);
    OverlayConfig plain;
    plain.fields = {"playerNotes"};
    // The overlay starts without "notes", so the slide has a note stored that the stage must not
    // show yet.
    view->session().overlayConfig = plain;
    view->showRow(0, false);
    QApplication::processEvents();
    CustomItemStage* stage = view->stage().shownCustomStage();
    ASSERT_TRUE(stage);
    EXPECT_FALSE(stage->picture()->image().isNull());
    EXPECT_FALSE(stage->notes());
    EXPECT_EQ(stage->findChild<QLabel*>("customItemTitle")->text(), "Untitled Slide");
    EXPECT_EQ(stage->findChild<QLabel*>("customItemBadgeText")->text(), "SLIDE");
    EXPECT_EQ(stage->findChild<QLabel*>("customItemDurationText")->text(), "2:05");
    // The laser over a slide always draws, into the state the audience display draws too.
    EXPECT_TRUE(stage->laser()->isVideoPaused());
    EXPECT_EQ(&stage->laser()->state(), &view->session().laserState);

    OverlayConfig notes = plain;
    notes.fields.insert("notes");
    view->session().overlayConfig = notes;
    QApplication::processEvents();
    // Fetched again instead of reusing the earlier pointer, because a change of the overlay may
    // build the stage anew.
    stage = view->stage().shownCustomStage();
    ASSERT_TRUE(stage && stage->notes());
    EXPECT_EQ(stage->notes()->bubble()->text(), "Box out on the shot");
    view->session().overlayConfig = plain;
    QApplication::processEvents();
    ASSERT_TRUE(view->stage().shownCustomStage());
    EXPECT_FALSE(view->stage().shownCustomStage()->notes());
}

TEST_F(PlaylistScreen, AnImportedPdfIsASlideOfItsFirstPageNamedAfterTheDocument) {
    created("Drills");
    const fs::path pdf = root / "Zone Press.pdf";
    {
        // Closed off in a block: the painter is destroyed before the writer, and both are finished
        // before the import opens the file.
        QPdfWriter writer(QString::fromStdString(pdf.string()));
        writer.setPageSize(QPageSize(QSizeF(400, 300), QPageSize::Point));
        QPainter painter(&writer);
        painter.fillRect(painter.viewport(), Qt::darkGreen);
    }
    ASSERT_TRUE(imported({pdf}));
    ASSERT_EQ(manager().customItems->size(), 1u);
    const PlaylistCustomItem& slide = manager().customItems->front();
    EXPECT_EQ(slide.itemType, PlaylistItemType::slide);
    EXPECT_EQ(slide.title, "Zone Press");
    ASSERT_TRUE(slide.mediaPath);
    // The item points at a picture inside the bundle and not at the document, so it stays valid if
    // the document is moved. The next check confirms that the picture can be decoded.
    EXPECT_EQ(fs::path(*slide.mediaPath).parent_path(), bundle / "media");
    EXPECT_FALSE(QImage(QString::fromStdString(*slide.mediaPath)).isNull());
    EXPECT_FALSE(view->items().mediaImportError());
}

TEST_F(PlaylistScreen, AVideoWhoseFileWentOffersItsEditorAndIsNotSelectedFromAnotherRow) {
    created("Drills");
    const fs::path video = test::videoClip("playlist_gone_video.mp4", 2);
    ASSERT_TRUE(imported({video}));
    ASSERT_TRUE(manager().addSlide("Intro", std::nullopt));
    ASSERT_EQ(manager().orderedItems().size(), 2u);
    // A copy, so the path is still at hand when the file is removed and the list changes.
    const PlaylistCustomItem film = manager().customItems.get()[0];

    // Selected while its file is there, then the file goes: the stage says so and offers the editor.
    view->showRow(0, false);
    fs::remove(*film.mediaPath);
    // Deleting a file tells the screen nothing, so the stage is asked to look again.
    view->stage().refresh();
    EXPECT_EQ(view->stage().stageMessage()->text(), "No video file linked");
    auto* symbol = view->findChild<QLabel*>("playlistStageSymbol");
    ASSERT_TRUE(symbol);
    EXPECT_FALSE(symbol->pixmap().isNull()) << "the video.slash symbol over the message";
    auto* link = view->findChild<QPushButton*>("playlistStageAction");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), "Add Video File");
    link->click();
    EXPECT_TRUE(view->isCustomItemEditorOpen());

    // Shown from another row while its file is gone: the selection stays where it was.
    view->showRow(1, false);
    view->showRow(0, false);
    ASSERT_TRUE(manager().selectedCustomItem.get());
    EXPECT_EQ(manager().selectedCustomItem.get()->title, "Intro");
    EXPECT_EQ(manager().presentationMode->currentClipIndex, 0);
}

TEST_F(PlaylistScreen, ReorderingStoresTheOrderAndAMovedClipBecomesTheSelection) {
    const Playlist drills = created("Drills");
    const Moment a = moment("a", 1000, 2000), b = moment("b", 3000, 4000);
    manager().addMomentEntries({a, b}, drills.id, projectId, false);
    ASSERT_TRUE(manager().addSlide("Outro", std::nullopt));
    const auto rows = manager().orderedItems();
    ASSERT_EQ(rows.size(), 3u);
    // Dragging the first row down onto the last puts it after that one: rows 0 1 2 become 1 2 0.
    view->items().reorderItem(rows[0].id(), rows[2].id());
    const auto now = manager().orderedItems();
    EXPECT_THAT((std::vector<std::string>{now[0].id(), now[1].id(), now[2].id()}),
                ElementsAre(rows[1].id(), rows[2].id(), rows[0].id()));
    // The selection follows the moved clip to its new index; it does not stay on the old position.
    EXPECT_EQ(manager().selectedClipIndex.get(), 2);
    // The stored order comes back on a reload.
    manager().loadPlaylist(*manager().currentPlaylist.get());
    // Reads the order back through a load, which would bring the former one if the move had
    // changed the manager's memory alone.
    EXPECT_EQ(manager().orderedItems()[2].id(), rows[0].id());
    EXPECT_EQ(view->itemModel()->rowCount(), 3);

    // Selecting another row repaints the list without resetting it (a reset drops the press of a
    // double-click).
    QSignalSpy resets(view->itemModel(), &QAbstractItemModel::modelReset);
    // The spy above is made after the reorder, so a reset during the move does not count.
    view->showRow(1, false);
    QApplication::processEvents();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_TRUE(view->itemModel()->index(1).data(PlaylistItemListModel::selectedRole).toBool());
}

// A trigger that makes the database refuse every write of `action` ("INSERT", "UPDATE") to `table`.
std::string refuseWrites(const fs::path& database, const std::string& table, const std::string& action) {
    // The trigger's name is put together from table and action, so several can stand side by side
    // and one can be dropped by name, such as refuse_playlist_custom_items_UPDATE. Returns what
    // executeRawSql gives, which the callers expect to be empty. The refusal lasts until the
    // trigger is dropped or the test's database goes.
    return test::executeRawSql(database, "CREATE TRIGGER refuse_" + table + "_" + action + " BEFORE " + action +
                                             " ON " + table + " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
}

TEST_F(PlaylistScreen, TheMenusTrimCommandsStoreUndoablyAndARefusedTrimIsToldAndLeavesNothingToUndo) {
    const Playlist drills = created("Drills");
    manager().addMomentEntries({moment("a", 1000, 2000)}, drills.id, projectId, false);
    // Selects the stored version, which has the clip; the first clip is then staged and can be the
    // menu's target.
    view->selectPlaylist(*storedPlaylistNamed("Drills"));
    WindowState& window = *WindowState::of(context->services());
    const auto target = window.activeTrimTarget();
    ASSERT_TRUE(target && target->owner == "playlist");
    ASSERT_TRUE(target->canTrim());
    // Moves the clip's end one second later, from 2000 to 3000 ms. The moment keeps its own times;
    // the effective end is what includes the trim.
    target->run(TrimShortcut::extendEnd);
    ASSERT_EQ(manager().enrichedClips->size(), 1u);
    EXPECT_EQ(manager().enrichedClips.get()[0].effectiveEndMs(), 3000);
    // The time bar under the stage spans the trimmed clip.
    ASSERT_TRUE(view->timeBar()->isVisible());
    // From 1000 to 3000 ms is two seconds.
    EXPECT_EQ(view->timeBar()->spanText(), "0:02");
    WindowUndoStack& undo = window.undoStack();
    EXPECT_EQ(undo.undoTitle(), QString("Trim"));
    undo.undo();
    EXPECT_EQ(manager().enrichedClips.get()[0].effectiveEndMs(), 2000);
    undo.redo();
    EXPECT_EQ(manager().enrichedClips.get()[0].effectiveEndMs(), 3000);
    // After the trim settles the player stands paused at the clip's new start.
    QTest::qWait(120); // nothing starts it playing meanwhile
    EXPECT_FALSE(context->playerManager().isPlaying());

    const auto steps = undo.manager().count();
    // Updates and inserts are both refused, so the trim fails whether the clip's override row
    // exists already or would have to be made.
    ASSERT_EQ(refuseWrites(bundle / "project.db", "playlist_clip_overrides", "UPDATE"), "");
    ASSERT_EQ(refuseWrites(bundle / "project.db", "playlist_clip_overrides", "INSERT"), "");
    target->run(TrimShortcut::extendEnd);
    // The value on screen must stay with what is stored. The same count of undo steps below shows
    // that undo still leads back over the one trim that succeeded.
    EXPECT_EQ(manager().enrichedClips.get()[0].effectiveEndMs(), 3000);
    EXPECT_EQ(view->toasts().toastMessage(), "Couldn't save the trim");
    EXPECT_EQ(undo.manager().count(), steps);
    // A trim that changes nothing, or runs backwards, is no write at all.
    EXPECT_FALSE(view->applyClipTrim(manager().enrichedClips.get()[0], 2000, 2000));
    EXPECT_FALSE(view->applyClipTrim(manager().enrichedClips.get()[0], -5, 2000));

    // A compare session covering the playlist hides the clip: the menu's trims do not reach it.
    struct CoveringCompare : CompareHostSession {
        // The session needs nothing of its own here; being open is enough to cover the playlist.
        void tearDown() override {}
    };
    view->session().compare->open(std::make_unique<CoveringCompare>());
    const auto covered = window.activeTrimTarget();
    // Another owner may offer a target meanwhile, so the check is that the target is not the
    // playlist's, not that there is none.
    EXPECT_FALSE(covered && covered->owner == "playlist");
    view->session().compare->close();
    ASSERT_TRUE(window.activeTrimTarget() && window.activeTrimTarget()->owner == "playlist");
}

TEST_F(PlaylistScreen, AVideoItemsTrimRecutsTheShownVideoAndARefusedOneKeepsTheStoredTrim) {
    created("Drills");
    ASSERT_TRUE(imported({test::videoClip("playlist_trim_video.mp4", 3)}));
    view->showRow(0, false);
    ASSERT_TRUE(test::waitVideo([&] { return view->importedVideo().currentPlayer() != nullptr; }));
    // A copy from before any trim. Both trims below are applied from it, so the comparison with
    // the stored state goes to the manager's list.
    const PlaylistCustomItem item = manager().customItems.get()[0];
    ASSERT_TRUE(view->menuTrimSubject());
    // Without a trim the end is the length of the file, three seconds.
    EXPECT_EQ(view->menuTrimSubject()->endMs, 3000);
    ASSERT_TRUE(view->applyCustomItemTrim(item, 500, 1500));
    EXPECT_EQ(manager().customItems.get()[0].trimStartMs, 500);
    ASSERT_TRUE(view->importedVideo().shown());
    // The item stores milliseconds and the player's window is in seconds: 500 to 1500 becomes 0.5
    // to 1.5. The player then moves to the new start, which takes a moment and is waited for.
    EXPECT_DOUBLE_EQ(view->importedVideo().shown()->window.start, 0.5);
    EXPECT_DOUBLE_EQ(view->importedVideo().shown()->window.end, 1.5);
    ASSERT_TRUE(test::waitVideo([&] { return std::abs(view->importedVideo().currentPlayer()->currentTime() - 0.5) < 0.05; }));

    ASSERT_EQ(refuseWrites(bundle / "project.db", "playlist_custom_items", "UPDATE"), "");
    EXPECT_FALSE(view->applyCustomItemTrim(item, 1000, 2000));
    EXPECT_EQ(view->toasts().toastMessage(), "Couldn't save the trim");
    // Neither the item nor the window shown may take up 1000 to 2000 once the write is refused.
    EXPECT_EQ(manager().customItems.get()[0].trimStartMs, 500);
    EXPECT_DOUBLE_EQ(view->importedVideo().shown()->window.start, 0.5);
}

TEST_F(PlaylistScreen, RefusedStarNotesAndOverlayWritesKeepWhatIsStoredAndSaySo) {
    const Playlist drills = created("Drills");
    manager().addMomentEntries({moment("a", 1000, 2000)}, drills.id, projectId, false);
    view->selectPlaylist(*storedPlaylistNamed("Drills"));
    // Copied out, because the enriched clips are read again after each write.
    const std::string clipId = manager().enrichedClips.get()[0].clip.id;
    ASSERT_TRUE(view->items().toggleStar(clipId));
    EXPECT_TRUE(manager().enrichedClips.get()[0].clip.isStarred);

    view->items().editNotes(manager().enrichedClips.get()[0]);
    auto* notesSheet = qobject_cast<ClipNotesEditorSheet*>(view->clipSheetContent());
    ASSERT_NE(notesSheet, nullptr);
    EXPECT_TRUE(notesSheet->placeholderShown());
    EXPECT_EQ(notesSheet->findChild<QLabel*>("clipTitle")->text(), QString::fromStdString(manager().enrichedClips.get()[0].clip.title));
    // Saving stores the text for the clip being edited, so the editor has to be open first.
    // Success ends the editing and closes the sheet; the refused save further down does neither.
    ASSERT_TRUE(view->items().saveClipNotes("Watch the weak side"));
    EXPECT_FALSE(view->items().editingClipForNotes());
    EXPECT_FALSE(view->isClipSheetOpen());
    EXPECT_EQ(manager().enrichedClips.get()[0].resolvedNotes(), "Watch the weak side");

    OverlayConfig overlay;
    overlay.position = OverlayConfig::OverlayPosition::top;
    // Assigning the session's configuration also stores it with the current playlist, as the next
    // line reads it back from there.
    view->session().overlayConfig = overlay;
    EXPECT_EQ(storedPlaylistNamed("Drills")->overlayConfig, overlay);

    // With these three triggers in place the star, the notes and the overlay can no longer be
    // stored, while reading goes on as before.
    ASSERT_EQ(refuseWrites(bundle / "project.db", "clips", "UPDATE"), "");
    ASSERT_EQ(refuseWrites(bundle / "project.db", "playlist_clip_overrides", "UPDATE"), "");
    ASSERT_EQ(refuseWrites(bundle / "project.db", "playlists", "UPDATE"), "");
    EXPECT_FALSE(view->items().toggleStar(clipId));
    EXPECT_TRUE(manager().enrichedClips.get()[0].clip.isStarred);
    EXPECT_THAT(view->toasts().toastMessage().toStdString(), ::testing::StartsWith("Couldn't save the star"));

    // The editor stays open with what was typed, and says why.
    view->items().editNotes(manager().enrichedClips.get()[0]);
    EXPECT_FALSE(view->items().saveClipNotes("Deny the middle"));
    ASSERT_TRUE(view->items().editingClipForNotes());
    EXPECT_EQ(view->session().editingPlaylistNotes.get(), "Deny the middle");
    EXPECT_EQ(view->items().clipNotesError(), QString("Couldn't save the note. Your text is kept; try again."));
    ASSERT_TRUE(view->isClipSheetOpen());
    auto* refusedSheet = qobject_cast<ClipNotesEditorSheet*>(view->clipSheetContent());
    ASSERT_NE(refusedSheet, nullptr);
    EXPECT_EQ(refusedSheet->shownError(), view->items().clipNotesError());
    EXPECT_EQ(manager().enrichedClips.get()[0].resolvedNotes(), "Watch the weak side");
    // Closing the sheet gives up the edit together with the kept text, once the events have been
    // handled.
    view->closeClipSheet();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->items().editingClipForNotes());

    OverlayConfig refused;
    refused.showCategories = true;
    // The assignment takes place, the write is refused, and the session is set back to the stored
    // configuration, so screen and database agree again.
    view->session().overlayConfig = refused;
    EXPECT_EQ(view->session().overlayConfig.get(), overlay);
    EXPECT_EQ(storedPlaylistNamed("Drills")->overlayConfig, overlay);
    EXPECT_THAT(view->toasts().toastMessage().toStdString(), ::testing::StartsWith("Couldn't save the overlay"));
}

TEST_F(PlaylistScreen, RefusedSlideAndVideoWritesAreToldAndLeaveNoHalfMadeItem) {
    created("Drills");
    const fs::path board = picture("board.png");
    const fs::path db = bundle / "project.db";
    // Counts the copies in the media folder. The folder need not exist before the first copy, and
    // a missing one counts as 0.
    const auto mediaFiles = [&] {
        size_t n = 0;
        if (fs::exists(bundle / "media"))
            for ([[maybe_unused]] const auto& entry : fs::directory_iterator(bundle / "media")) ++n;
        return n;
    };

    // A slide whose picture is refused goes again, with its copy; the sheet's other items likewise.
    ASSERT_EQ(refuseWrites(db, "playlist_custom_items", "UPDATE"), "");
    struct Case {
        PlaylistItemType type;
        std::optional<std::string> media;
        const char* told;
    };
    const Case refusedUpdate{PlaylistItemType::slide, board.string(), "Couldn't add the slide to the playlist."};
    NewCustomItemSheet::Result result{refusedUpdate.type, "Press", "", 3, refusedUpdate.media};
    view->items().addNewCustomItem(result);
    EXPECT_TRUE(manager().customItems->empty());
    EXPECT_EQ(view->toasts().toastMessage(), refusedUpdate.told);
    EXPECT_EQ(mediaFiles(), 0u);
    // The import takes another way to the same failure and reports it by its own error naming the
    // file, where the sheet used a toast.
    ASSERT_TRUE(imported({board}));
    EXPECT_TRUE(manager().customItems->empty());
    ASSERT_TRUE(view->items().mediaImportError());
    EXPECT_EQ(*view->items().mediaImportError(), "Couldn't add board.png to the playlist.");
    EXPECT_EQ(mediaFiles(), 0u);

    ASSERT_EQ(refuseWrites(db, "playlist_custom_items", "INSERT"), "");
    // Without media there is no second step, so here the insert itself has to be refused to bring
    // about the failure. The wording depends on the type.
    for (const Case& c : {Case{PlaylistItemType::slide, std::nullopt, "Couldn't add the slide to the playlist."},
                          Case{PlaylistItemType::video, std::nullopt, "Couldn't add the video to the playlist."}}) {
        SCOPED_TRACE(c.told);
        view->items().addNewCustomItem({c.type, "Press", "", 3, c.media});
        EXPECT_TRUE(manager().customItems->empty());
        EXPECT_EQ(view->toasts().toastMessage(), c.told);
    }

    // An edit the database refuses keeps the editor open with what was typed, and says so.
    ASSERT_EQ(test::executeRawSql(db, "DROP TRIGGER refuse_playlist_custom_items_INSERT; "
                                      "DROP TRIGGER refuse_playlist_custom_items_UPDATE;"),
              "");
    // Added while no trigger stands, so that there is a stored title for the refused edit to leave
    // alone.
    const auto slide = manager().addSlide("Press", std::nullopt);
    ASSERT_TRUE(slide);
    ASSERT_EQ(refuseWrites(db, "playlist_custom_items", "UPDATE"), "");
    view->editCustomItem(*slide);
    auto* editor = view->findChild<CustomItemEditorSheet*>();
    ASSERT_NE(editor, nullptr);
    editor->titleField()->setText("Zone Press");
    editor->save();
    // Lets a close that was merely posted take effect, as otherwise the editor could still count
    // as open just because it had not gone yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->isCustomItemEditorOpen());
    EXPECT_EQ(editor->errorText(), "Couldn't save the changes. Try again.");
    EXPECT_EQ(editor->titleField()->text(), "Zone Press");
    EXPECT_EQ(manager().customItems->front().title, "Press");
    // Read from the database, past the manager, to show that both hold the old title.
    EXPECT_EQ(context->database().getPlaylistCustomItems(manager().currentPlaylist.get()->id).front().title, "Press");
}

TEST_F(PlaylistScreen, TheMenusCopyCutAndPasteMoveClipsBetweenPlaylists) {
    const Playlist from = created("From");
    manager().addMomentEntries({moment("a", 1000, 2000), moment("b", 3000, 4000)}, from.id, projectId, false);
    const Playlist into = created("Into");
    // Creating "Into" made it the current playlist, so "From" has to be selected again, in its
    // stored version with both clips.
    view->selectPlaylist(*storedPlaylistNamed("From"));
    // Before any pick the list marks the staged first clip: the menu offers it too.
    manager().selectedClipIndex = std::nullopt;
    auto menu = WindowState::of(context->services())->currentPlaylistMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->hasSelection);
    EXPECT_EQ(menu->selectedCount, 1);
    // Copied before the cut, since the clip leaves this list.
    const std::string first = manager().enrichedClips.get()[0].clip.id;
    menu->cut();
    ASSERT_TRUE(PlaylistClipboardPayload::pasteboardHasClips());
    view->selectPlaylist(*storedPlaylistNamed("Into"));
    // Fetched again: the earlier menu was made for "From" and before the clipboard held anything.
    menu = WindowState::of(context->services())->currentPlaylistMenu();
    ASSERT_TRUE(menu && menu->hasClipboardContent);
    menu->paste();
    EXPECT_THAT(manager().clipIds(into.id), ElementsAre(first));
    // Two clips less the one moved leaves one, so the cut did not end as a copy.
    EXPECT_EQ(manager().clipIds(from.id).size(), 1u);
    EXPECT_FALSE(PlaylistClipboardPayload::pasteboardHasClips()); // a cut pastes once

    // Hidden, the screen offers the menu nothing.
    view->hide();
    EXPECT_FALSE(WindowState::of(context->services())->currentPlaylistMenu());
}

TEST_F(PlaylistScreen, CopyFromPlaylistAddsThePickedClipsWithTheSourcesSettingsInTheSourcesTint) {
    const Playlist from = created("From");
    manager().addMomentEntries({moment("a", 1000, 2000), moment("b", 3000, 4000)}, from.id, projectId, false);
    const std::string first = manager().enrichedClips.get()[0].clip.id;
    // Given to the clip in "From" alone, so that finding the title in "Into" later shows that the
    // settings came along with the clip.
    manager().setCustomTitle("Early drive", {first}, from.id);
    const Playlist into = created("Into");
    // Runs the picker once: choose the source, wait for its clips, tick one, add. It is run twice,
    // and nothing from the first run may be needed by the second.
    const auto pick = [&] {
        view->showClipPicker();
        auto* picker = qobject_cast<ClipPickerView*>(view->clipSheetContent());
        ASSERT_NE(picker, nullptr);
        picker->selectSource(from.id);
        // Handles events in steps of 5 ms for at most about five seconds; the check after it turns
        // a load that does not end into a failure.
        for (int i = 0; i < 1000 && picker->isLoading(); ++i) QTest::qWait(5);
        ASSERT_FALSE(picker->isLoading());
        picker->toggleSelection(first);
        picker->addSelectedClips();
    };
    pick();
    EXPECT_FALSE(view->isClipSheetOpen());
    ASSERT_EQ(manager().currentPlaylist.get()->id, into.id);
    ASSERT_EQ(manager().enrichedClips.get().size(), 1u);
    const PlaylistClipWithMetadata added = manager().enrichedClips.get()[0];
    EXPECT_EQ(added.clip.id, first);
    ASSERT_TRUE(added.override);
    EXPECT_EQ(added.displayTitle(), "Early drive");
    // The tint is worked out from the source playlist's id, so clips picked from one source share
    // it.
    EXPECT_EQ(added.override->rowColorHex, PlaylistItemSelection::pickedClipTint(from.id));

    // Picked again, it is already there: the screen asks, and Cancel adds nothing.
    pick();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], QStringLiteral("This clip is already in \"Into\". Add it again as an independent copy?"));
    // The recorded alert was answered with 0, so the count stays at one.
    EXPECT_EQ(manager().clipIds(into.id).size(), 1u);
}

TEST_F(PlaylistScreen, APlaybookAddSaysAddedOnlyOnceTheCopyIsWholeAndNeedsAnAnalysis) {
    const Playlist drills = created("Drills");
    manager().addMomentEntries({moment("a", 1000, 2000)}, drills.id, projectId, false);
    view->selectPlaylist(*storedPlaylistNamed("Drills"));
    const PlaylistClipWithMetadata entry = manager().enrichedClips.get()[0];
    // Settings go to a file in the temporary folder, which keeps the test from reading or changing
    // those of the person running it.
    auto defaults = std::make_shared<QSettings>(QString::fromStdString((root / "defaults.ini").string()), QSettings::IniFormat);
    PlaybookManager playbooks(PlaybookStorage::inFolder(root / "container", defaults));
    ASSERT_TRUE(playbooks.saving().createDefaultPlaybook("Fill"));
    playbooks.createEmptyPlaylist("Set Plays", "Teaching");
    // The view asks this function for its playbook manager, so replacing it makes the view work on
    // the local one.
    view->playbooks = [&]() -> PlaybookManager& { return playbooks; };
    const PlaybookPlaylistEntry target = playbooks.playlists->front();

    // True means that the add has been started. The copy runs on in the background, so the toast
    // first says "Adding" and changes once the clip is whole.
    ASSERT_TRUE(view->addClipToPlaybook(entry, target));
    EXPECT_EQ(view->toasts().toastMessage(), QString::fromStdString("Adding to “" + target.name + "”…"));
    const QString added = QString::fromStdString("Added “" + entry.displayTitle() + "” to “" + target.name + "”");
    EXPECT_TRUE(test::waitVideo([&] { return view->toasts().toastMessage() == added; }));
    EXPECT_EQ(playbooks.items().loadItems(target.id)->clips.size(), 1u);

    // A playlist the playbook does not hold takes nothing: no "Added".
    PlaybookPlaylistEntry gone = target;
    // The entry is the old one with an id the playbook does not know. The call still returns true,
    // because the failure comes out later than the start.
    gone.id = "gone";
    gone.name = "Gone";
    ASSERT_TRUE(view->addClipToPlaybook(entry, gone));
    // Any copy it started has ended and its answer been handled.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10'000));
    for (int round = 0; round < 2; ++round) QCoreApplication::sendPostedEvents();
    // rfind with position 0 tests for a prefix. "Adding" does not begin with "Added", so the
    // notice of the start may remain while a report of success may not.
    EXPECT_NE(view->toasts().toastMessage().toStdString().rfind("Added", 0), 0u);

    const auto project = navigation->currentProject();
    // Without a current project the add is turned down at the start. The project is put back so
    // that the screen is taken down in its usual state.
    navigation->setCurrentProject(std::nullopt);
    EXPECT_FALSE(view->addClipToPlaybook(entry, target));
    navigation->setCurrentProject(project);
}

// A recent playbook already open in a window of its own takes a clip and a playlist there: no
// second manager opens the folder, so what that window saves afterwards loses neither.
TEST_F(PlaylistScreen, ARecentPlaybookOpenInItsWindowTakesWhatIsAddedThere) {
    const Playlist drills = created("Drills");
    manager().addMomentEntries({moment("a", 1000, 2000)}, drills.id, projectId, false);
    view->selectPlaylist(*storedPlaylistNamed("Drills"));
    const PlaylistClipWithMetadata entry = manager().enrichedClips.get()[0];
    auto defaults = std::make_shared<QSettings>(QString::fromStdString((root / "defaults.ini").string()), QSettings::IniFormat);
    // Each call makes a new storage over the same folder and settings, so separate managers see
    // the same playbooks, as they would in one application.
    const auto storage = [&] { return PlaybookStorage::inFolder(root / "container", defaults); };
    PlaybookManager shared(storage());
    PlaybookController controller;
    controller.sharedManager = [&]() -> PlaybookManager& { return shared; };
    controller.makeManager = [&] { return std::make_unique<PlaybookManager>(storage()); };
    // Replaces the opening of a real window with nothing; the controller's entries are what the
    // test works on.
    controller.installSceneOpener([](const QUuid&) {});
    // "Set Plays" stays open in a second window after the primary window closed.
    controller.showPrimaryWindow();
    auto made = controller.makeManager();
    const auto url = made->saving().createPlaybook("Set Plays", root / "Set Plays");
    ASSERT_TRUE(url);
    made->createEmptyPlaylist("Sideline", "Teaching");
    // Refers to a manager the controller now owns, since the pointer was moved into the entry.
    PlaybookManager& window = controller.registerEntry(std::move(made)).manager();
    controller.windowDidClose(controller.primaryEntry()->id);
    // The shared manager must hold no playbook before the add, or the later check that it was not
    // opened there would prove nothing.
    ASSERT_FALSE(shared.currentPlaybook.get());
    view->playbooks = [&]() -> PlaybookManager& { return shared; };
    view->openPlaybook = [&](const fs::path& at) { return controller.openedPlaybook(at); };
    const std::string sideline = window.playlists->front().id;

    // The same folder with a superfluous "." in its path. A comparison of the raw text would miss
    // the open window, so the path has to be brought into one form first.
    view->addClipToRecentPlaybook(entry, url->parent_path() / "." / url->filename());
    view->addPlaylistToRecentPlaybook(*storedPlaylistNamed("Drills"), *url);
    EXPECT_EQ(controller.openWindows().size(), 1u);
    EXPECT_FALSE(shared.currentPlaybook.get()); // not opened a second time
    // Both adds finish in the background, and both must arrive in the open window's manager, not
    // merely on disk.
    EXPECT_TRUE(test::waitVideo([&] { return window.items().loadItems(sideline)->clips.size() == 1u; }));
    EXPECT_TRUE(test::waitVideo([&] { return window.playlists->size() == 2u; }));

    // Saves from what the window's manager holds in memory. Had the adds gone to the folder past
    // it, this save would write them away.
    window.createEmptyPlaylist("Late Game", "Teaching"); // the window's own next save
    // A fresh manager has nothing in memory, so what it lists comes from the files. The order of
    // the names is not part of the rule.
    PlaybookManager reader(storage());
    ASSERT_TRUE(reader.saving().openPlaybook(*url));
    std::vector<std::string> names;
    for (const auto& each : reader.playlists.get()) names.push_back(each.name);
    EXPECT_THAT(names, testing::UnorderedElementsAre("Sideline", "Drills", "Late Game"));
    EXPECT_EQ(reader.items().loadItems(sideline)->clips.size(), 1u);
}

// Not a test: makes an analysis with a game, its video and a few moments where VANTOREL_DEMO_DIR
// says, for walking the screen in the running application
// (--gtest_also_run_disabled_tests --gtest_filter=PlaylistScreenWalk.*).
TEST(PlaylistScreenWalk, DISABLED_MakesADemoAnalysis) {
    // Without the variable the test is skipped, not failed, even when disabled tests are asked
    // for.
    const QByteArray dir = qgetenv("VANTOREL_DEMO_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "VANTOREL_DEMO_DIR names where the analysis goes";
    const fs::path root(dir.toStdString());
    ProjectManager projects(root / "Support", root / "Support" / "Vantorel");
    const auto bundle = projects.createProject("Playlist Walk", "Basketball", std::nullopt, std::nullopt, root).value();
    DatabaseManager database(bundle.databasePath.string());
    const std::string game = database.createGame(bundle.projectId, "Game 1", 0, Date::now(), GameVideoMode::angles).value();
    const fs::path video = test::TestMedia::make(
        "playlist_walk.mp4", "-f lavfi -i testsrc2=size=640x360:rate=25:duration=60 -f lavfi -i "
                             "sine=frequency=440:sample_rate=48000:duration=60 -c:v libx264 -preset veryfast -g 25 "
                             "-pix_fmt yuv420p -c:a aac -shortest");
    fs::create_directories(bundle.videosPath);
    // The database below refers to the video by a path relative to the bundle, so the copy's name
    // and the stored one have to match.
    fs::copy_file(video, bundle.videosPath / "V1-game.mp4", fs::copy_options::overwrite_existing);
    ASSERT_TRUE(database.saveVideo(game, "videos/V1-game.mp4", "baseline", 60000, 25, 640, 360, "h264", std::nullopt,
                                   std::nullopt));
    const std::pair<const char*, int64_t> moments[] = {{"Offense", 2000}, {"Defense", 12000}, {"Offense", 25000},
                                                       {"Transition", 40000}};
    // Numbers the ids from walk-1 to walk-4. Each moment lasts 6000 ms; the last runs from 40,000
    // to 46,000 and ends well within the 60 seconds of video.
    int n = 0;
    for (const auto& [category, start] : moments)
        ASSERT_TRUE(database.createTag("walk-" + std::to_string(++n), game, category, start, start + 6000, std::nullopt,
                                       std::nullopt));
    // Prints where the bundle went, as its path is chosen by the project manager and is needed to
    // open it in the application.
    std::cout << bundle.bundlePath.string() << std::endl;
    // Closes the connections the project manager opened, on the database queue where such work is
    // done, so that the files are released before the application opens them.
    for (const auto& path : projects.registeredDatabasePaths())
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(path.string()); });
}

} // namespace
} // namespace vantorel
