// The playlist screen's extensions: their rules as tables, then the screen over a real analysis
// with a real 20 s video (picks, ends, presenting, multi-selection, removal, restore, clipboard,
// compare).
#include <gmock/gmock.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QDropEvent>
#include <QDragEnterEvent>
#include <QSettings>
#include <QLineEdit>
#include <QLabel>
#include <QInputDialog>
#include <QGraphicsOpacityEffect>
#include <QListWidget>
#include <QScrollBar>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <fstream>
#include <set>

#include "database/DatabaseManager.h"
#include "database/PlaylistClipOverrideStore.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "log/Breadcrumbs.h"
#include "screens/voice/VoiceNoteButton.h"
#include "screens/voice/VoiceNoteTakeView.h"
#include "screens/video/VideoPlayerView.h"
#include "screens/annotation/MagnifierFrameSampler.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/WindowAnnotationManager.h"
#include "screens/annotation/toolbars/AnnotationToolbarPanel.h"
#include "screens/annotation/toolbars/VelViewAnnotationToolsPanel.h"
#include "screens/laser/DragTrackingView.h"
#include "screens/laser/LaserPointerOverlayView.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/playbook/PlaybookStorage.h"
#include "engines/playbook/PlaybookManager.h"
#include "screens/playlists/ItemBulkActionBar.h"
#include "screens/playlists/PlaylistAudienceCard.h"
#include "screens/playlists/PlaylistClipTiming.h"
#include "screens/playlists/PlaylistItemSelection.h"
#include "screens/playlists/PlaylistView.h"
#include "screens/playlists/RemovedClipsSheet.h"
#include "screens/playlists/ClipDetailsCard.h"
#include "screens/playlists/PlaylistTransport.h"
#include "state/AnnotationHoldRuntime.h"
#include "screens/playlists/ClipItemRow.h"
#include "screens/playlists/CustomItemStage.h"
#include "screens/playlists/RowMenus.h"
#include "screens/playlists/TransportCard.h"
#include "screens/timeline/CustomVideoTimeBar.h"
#include "screens/playlists/PlaylistCustomItemRow.h"
#include "screens/playlists/PlaylistItemList.h"
#include "screens/playlists/PlaylistItemsHeader.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "screens/playlists/PlaylistSheets.h"
#include "screens/playlists/PlaylistLibrarySidebar.h"
#include "screens/playlists/PlaylistHeader.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/presentation/PresentationStatusBanner.h"
#include "screens/shell/PoppedOutPanelWrapper.h"
#include "ui/DockButton.h"
#include "services/SettingsManager.h"
#include "services/WindowUndoStack.h"
#include "state/NavigationState.h"
#include "state/PlaylistClipboard.h"
#include "state/PlaylistSession.h"
#include "state/ScreenCompanions.h"
#include "state/WindowState.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "testing/AnalysisDatabase.h"
#include "testing/RenderedFrame.h"
#include "testing/TempDir.h"
#include "testing/WindowContext.h"
#include "ui/Alerts.h"
#include "ui/PresentToggleButton.h"
#include "ui/ThemeColors.h"
#include "keys/WindowKeyRouter.h"
#include "ui/ToastManager.h"
#include "window/AnnotationWindowServices.h"
#include "window/PlaylistWindowServices.h"
#include "../video/VideoTestSupport.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
namespace timing = PlaylistClipTiming;
using Mode = PlaylistItemSelection::ClickMode;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Each group calls a rule with plain numbers, without a view, a player or a database. A failure
// here therefore lies in the arithmetic or the queue, while the fixture tests further down show
// the same rules at work on real footage.
TEST(PlaylistClipTiming, PicksEndsAndTurnsAsTheirRulesSay) {
    // The queue holds at most one running load and one waiting pick. arrive() returns true when
    // the caller should load at once; landed() takes the id whose load ended and returns the id to
    // load next, if one waits.
    timing::PickQueue picks;
    EXPECT_TRUE(picks.arrive(1));  // nothing loads: at once
    EXPECT_FALSE(picks.arrive(2)); // a burst waits for the running load
    EXPECT_FALSE(picks.arrive(3)); // and the newest replaces the one waiting
    // A report for an id that is not loading must leave the queue untouched. If it cleared the
    // running load or the waiting pick, the next line could not hand out 3.
    EXPECT_EQ(picks.landed(2), std::nullopt); // not the one loading
    EXPECT_EQ(picks.landed(1), 3u);           // the newest loads next; 2 never does
    // By now 3 is the running load, so a second report for 1 is stale. Treating it as the end of 3
    // would let another pick start while 3 still loads.
    EXPECT_EQ(picks.landed(1), std::nullopt); // told twice
    EXPECT_EQ(picks.loading(), 3u);
    EXPECT_EQ(picks.landed(3), std::nullopt); // nothing waits: the queue is idle
    EXPECT_EQ(picks.loading(), std::nullopt);
    // The last landing left nothing running, so a new pick loads at once again, as the very first
    // one did.
    EXPECT_TRUE(picks.arrive(4));

    // Times are in seconds. An empty expected value means that the entry has no playable part in
    // the footage, which callers must keep apart from an end that was merely shortened.
    struct End {
        double start, end, duration;
        std::optional<double> expected;
    };
    // With 20 s of footage the latest end is 20 - 0.1 = 19.9. An entry 18-25 is cut to 19.9, but
    // 19.95-19.99 keeps its end, because 19.9 would come before its start and leave a negative
    // length. A length of 0 or NaN counts as unknown and limits nothing.
    const End ends[] = {
        {5, 8, 20, 8},                   // inside the footage
        {18, 19.95, 20, 19.9},           // within 0.1 s of the footage's end
        {18, 25, 20, 19.9},              // past it
        {20, 21, 20, std::nullopt},      // starts at the end: outside the footage
        {25, 26, 20, std::nullopt},      // starts past it
        {19.95, 19.99, 20, 19.99},       // the margin would fall before the start: the end stays
        {5, 8, 0, 8},                    // unknown length: unchanged
        {5, 8, std::nan(""), 8},
    };
    // The comparison is exact, not within a tolerance, so the computed limit has to equal the
    // literal 19.9. The start and end go into the message because the loop gives a failing row no
    // other name.
    for (const End& e : ends) EXPECT_EQ(timing::clampedEnd(e.start, e.end, e.duration), e.expected) << e.start << "-" << e.end;

    // A position may lie a little before the start and still count as landed: 0.4 s early passes,
    // 0.6 s early does not. Near the end the rule is stricter, since 7.96 is refused although it
    // lies inside 5-8.
    EXPECT_TRUE(timing::landsInClip(4.6, 5, 8));
    EXPECT_FALSE(timing::landsInClip(4.4, 5, 8));
    EXPECT_FALSE(timing::landsInClip(7.96, 5, 8)); // the previous clip's position past this end never lands
    EXPECT_FALSE(timing::landsInClip(12, 5, 8));

    // Play 150 ms before the end replays, 250 ms before resumes; before the start replays too.
    EXPECT_FALSE(timing::resumesInPlace(7850, 5000, 8000, 20));
    // The first three arguments are milliseconds and the last, the footage's length, is seconds.
    // Mixing them up would still compile, so check the units when adding a row.
    EXPECT_TRUE(timing::resumesInPlace(7750, 5000, 8000, 20));
    EXPECT_FALSE(timing::resumesInPlace(4000, 5000, 8000, 20));
    // The entry asks for 18000-25000, but its end is limited to 19900. From 19850 only 50 ms are
    // left, which is too near the end to resume; measured against 25000 it would wrongly resume.
    EXPECT_FALSE(timing::resumesInPlace(19850, 18000, 25000, 20)); // the end limited to the footage

    // The arguments are the current index, the number of items and the direction. Neither end
    // wraps round: index 4 of 5 has nothing after it and index 0 nothing before it. Without a
    // direction there is no neighbour at all.
    EXPECT_EQ(timing::neighbourIndex(2, 5, PresentationStep::forward), 3);
    EXPECT_EQ(timing::neighbourIndex(4, 5, PresentationStep::forward), std::nullopt);
    EXPECT_EQ(timing::neighbourIndex(2, 5, PresentationStep::backward), 1);
    EXPECT_EQ(timing::neighbourIndex(0, 5, PresentationStep::backward), std::nullopt);
    EXPECT_EQ(timing::neighbourIndex(2, 5, std::nullopt), std::nullopt);
}

// afterClick() is a pure function: from the click mode, the row keys in display order, the clicked
// row, the state before and the singly selected row it computes the state after. The table can
// therefore cover combinations that would take many clicks on a real list.
TEST(PlaylistItemSelection, ClickModesGatherRowsAsATable) {
    // A custom item stands among the clips on purpose. Ranges run over displayed rows, so a range
    // from row 1 to row 3 has to gather "custom-s" together with the two clips after it.
    const std::vector<std::string> keys{"clip-a", "custom-s", "clip-b", "clip-c", "clip-d"};
    using Keys = std::set<std::string>;
    // A state is the set of gathered keys and the anchor row from which a range starts. The
    // selected row is passed separately and is absent from the result, so a click mode can read
    // the single selection but not change it here.
    struct Case {
        const char* what;
        Mode mode;
        int64_t clicked;
        PlaylistItemSelection::State before;
        std::optional<int64_t> selected;
        PlaylistItemSelection::State after;
    };
    // In the second row nothing is gathered yet and row 0 is selected, so Ctrl on row 2 gathers
    // both and makes 2 the anchor. With anchor 3 and "clip-a", "clip-c" gathered, Shift on row 4
    // adds rows 3 to 4 and gives a, c, d. Shift leaves the anchor as it was, even when it was
    // empty and the range started from the selected row.
    const Case cases[] = {
        {"plain starts over", Mode::plain, 3, {Keys{"clip-a", "clip-b"}, 0}, 0, {Keys{}, 3}},
        {"ctrl takes the selected row along", Mode::toggle, 2, {Keys{}, std::nullopt}, 0, {Keys{"clip-a", "clip-b"}, 2}},
        {"ctrl on a gathered row drops it", Mode::toggle, 2, {Keys{"clip-a", "clip-b"}, 2}, 0, {Keys{"clip-a"}, 2}},
        {"ctrl on the last gathered row empties", Mode::toggle, 0, {Keys{"clip-a"}, 2}, 0, {Keys{}, 0}},
        {"ctrl on the selected row alone leaves none", Mode::toggle, 0, {Keys{}, std::nullopt}, 0, {Keys{}, 0}},
        {"shift without anchor or selection: the row", Mode::range, 3, {Keys{}, std::nullopt}, std::nullopt, {Keys{"clip-c"}, std::nullopt}},
        {"shift from the selected row", Mode::range, 3, {Keys{}, std::nullopt}, 1, {Keys{"custom-s", "clip-b", "clip-c"}, std::nullopt}},
        {"shift from the anchor keeps earlier rows", Mode::range, 4, {Keys{"clip-a", "clip-c"}, 3}, 0,
         {Keys{"clip-a", "clip-c", "clip-d"}, 3}},
        {"shift upwards", Mode::range, 1, {Keys{}, 3}, 0, {Keys{"custom-s", "clip-b", "clip-c"}, 3}},
    };
    // The case's description is printed on failure, since the states alone would not tell which
    // row of the table went wrong.
    for (const Case& c : cases)
        EXPECT_EQ(PlaylistItemSelection::afterClick(c.mode, keys, c.clicked, c.before, c.selected), c.after) << c.what;
}

TEST(PlaylistItemSelection, APickedClipsTintStaysThePlaylistsAcrossLaunches) {
    // FNV-1a of the id, so the tint is the same in every run: these are fixed values.
    EXPECT_EQ(PlaylistItemSelection::pickedClipTint(""), "9c27b0");
    // The same id has to give the same tint on a second call. A seed or counter that changed
    // between calls would show here at once.
    const std::string tint = PlaylistItemSelection::pickedClipTint("8E1B6F4A-2C1D-4E55-9A7B-0F3D2C1B0A99");
    EXPECT_EQ(PlaylistItemSelection::pickedClipTint("8E1B6F4A-2C1D-4E55-9A7B-0F3D2C1B0A99"), tint);
    std::set<std::string> tints;
    // The set drops repeated colours, so 64 ids collapse to the distinct tints. Exactly eight must
    // remain; a palette with another number of colours needs another number here.
    for (int i = 0; i < 64; ++i) tints.insert(PlaylistItemSelection::pickedClipTint("playlist-" + std::to_string(i)));
    EXPECT_EQ(tints.size(), 8u); // every palette colour is reached
}

// Card::of() returns the title and message to show in place of an item, or nothing when the item's
// own media can be shown. Its second argument says whether a video is loaded to play; the slide
// cases pass false throughout and still show their picture.
TEST(PlaylistAudienceCard, MediaThatCannotShowBecomesACard) {
    test::TempDir dir;
    const fs::path picture = dir / "p.png";
    // The pixels are left unset, because the test needs only a file that decodes as an image.
    QImage(16, 9, QImage::Format_RGB32).save(QString::fromStdString(picture.string()));
    // This file exists but does not decode, which keeps "couldn't be read" apart from "couldn't be
    // found". The block below closes the stream before the file is looked at, so its text is on
    // disk by then.
    const fs::path broken = dir / "broken.png";
    { std::ofstream(broken) << "not a picture"; }
    const fs::path video = test::videoClip("audience_card.mp4", 1);
    // Each item carries the same notes. They may appear on the card of a slide without media, but
    // must not leak into the messages about missing files, so the expected texts below tell both
    // apart.
    const auto item = [](PlaylistItemType type, std::string title, std::optional<std::string> media) {
        PlaylistCustomItem i;
        i.itemType = type;
        i.title = std::move(title);
        i.notes = "Press break";
        i.mediaPath = std::move(media);
        return i;
    };
    using Card = PlaylistAudienceCard;
    const auto video_ = PlaylistItemType::video;
    const auto slide = PlaylistItemType::slide;
    // The flag says that something is loaded, yet the missing file decides. The file check has to
    // come before the player check, or a video whose file was removed would count as showable.
    EXPECT_EQ(Card::of(item(video_, "Film", (dir / "gone.mp4").string()), true),
              (Card{"Film", "Video unavailable — the file couldn't be found."}));
    EXPECT_EQ(Card::of(item(video_, "", std::nullopt), false),
              (Card{"Untitled Video", "Video unavailable — no file has been chosen yet."}));
    // The file is there, so the reason moves on to the player: false gives this message, and the
    // same item with true gives no card at all.
    EXPECT_EQ(Card::of(item(video_, "Film", video.string()), false),
              (Card{"Film", "Video unavailable — nothing is loaded to play."}));
    EXPECT_EQ(Card::of(item(video_, "Film", video.string()), true), std::nullopt);
    // A slide without a picture is a card by nature, not an error: it shows its own title and
    // notes. Its empty title stays empty, unlike the video's above, which becomes "Untitled
    // Video".
    EXPECT_EQ(Card::of(item(slide, "", std::nullopt), false), (Card{"", "Press break"}));
    EXPECT_EQ(Card::of(item(slide, "Intro", (dir / "gone.png").string()), false),
              (Card{"Intro", "Image unavailable — the file couldn't be found."}));
    EXPECT_EQ(Card::of(item(slide, "Intro", broken.string()), false),
              (Card{"Intro", "Image unavailable — the file couldn't be read."}));
    EXPECT_EQ(Card::of(item(slide, "Intro", picture.string()), false), std::nullopt);
}

// Each test gets a project of its own in a temporary folder, with one game whose footage is 20 s
// long, and a shown PlaylistView over it. The view works on real stores and players, so results
// that depend on loading are waited for. Alerts, the delete confirmation, the clipboard and the
// external display are shared by the whole process, and TearDown resets them.
struct PlaylistExtensions : ::testing::Test {
    // root has to come before bundle, whose initializer uses it. As the first member it is also
    // destroyed last, after the view and the context that work inside the folder.
    test::TempDir root;
    fs::path bundle = root / "Ext.vantorel";
    std::string projectId, gameId;
    // Taken from the context and not owned here, so it is not to be used once the context is
    // reset.
    NavigationState* navigation = nullptr;
    // Declared before view because the view is built on references to the context. Members are
    // destroyed in reverse order, so the view goes first even when TearDown did not get that far.
    std::unique_ptr<ProjectContext> context;
    std::unique_ptr<PlaylistView> view;
    std::function<int(const Alert&)> savedPresent;
    // The titles of the alerts raised so far, in order. Tests clear it between steps to see which
    // step asked. A test that installs its own Alerts::present fills this list only if its handler
    // does so.
    std::vector<QString> asked;
    // The button index given back for each alert. It starts at 0, and a test that wants another
    // button sets it before the step that asks.
    int answer = 0;

    // The order matters: the project file is written first, then the context opens it, then the
    // shared hooks are replaced, and the view comes last. A failed ASSERT here makes the test
    // framework skip the test's body, so the tests need no null checks for the view or the
    // context.
    void SetUp() override {
        fs::create_directories(bundle);
        {
            // The block ends the life of "made", and of its database handle, before the context
            // opens the same file below.
            auto made = test::makeAnalysisGame(bundle / "project.db", "Ext", "Basketball");
            projectId = made.projectId;
            gameId = made.gameId;
            const auto clip = test::videoClip("playlist_extensions.mp4", 20);
            // The length is in milliseconds and the rate is 25 frames per second, so a frame lasts
            // 40 ms. Tests that count frames or land on 3.24 s rest on this rate, and those with
            // clips past 20 s rest on the length.
            ASSERT_TRUE(made.database.saveVideo(gameId, clip.string(), "baseline", 20000, 25, 320, 180, "h264",
                                                std::nullopt, std::nullopt));
        }
        // windowServices() is virtual and SetUp runs after construction, so a derived fixture's
        // choice is used here. Called from a constructor, it would reach the base version.
        context = test::openedWindowContext(projectId, "Ext", bundle, windowServices());
        navigation = NavigationState::of(context->navigationState());
        context->services().loadProject(projectId);
        navigation->navigate(AppScreen::playlist);
        // The handler is a process-wide hook. The old one is kept so that TearDown can put it
        // back.
        savedPresent = Alerts::present;
        // The replacement notes the title and answers at once, so no test stops at a question
        // waiting for a person. It captures the fixture and must be removed before the fixture is
        // destroyed.
        Alerts::present = [this](const Alert& alert) {
            asked.push_back(alert.title);
            return answer;
        };
        // Removals and deletions then happen at once. Tests about the question itself turn this
        // back on, and TearDown sets it to true for whatever runs next in the process.
        SettingsManager::shared().setConfirmBeforeDelete(false);
        view = std::make_unique<PlaylistView>(*context, *navigation);
        view->resize(1400, 900);
        view->show();
        // Many checks use isVisible(), which holds only when the widget and its ancestors are
        // shown. Clicks and layout also need a window that is really up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // The display goes first, while the view and context it takes its picture from still exist.
    // The view is destroyed before the context it refers to, and the alert handler is restored
    // while the fixture it captured is alive.
    void TearDown() override {
        if (ExternalDisplayController::shared().isActive()) ExternalDisplayController::shared().stopPresenting();
        SettingsManager::shared().setConfirmBeforeDelete(true);
        QGuiApplication::clipboard()->clear();
        view.reset();
        Alerts::present = savedPresent;
        context.reset();
        // An empty job run synchronously is a barrier: it returns once the queue has got through
        // the work handed to it before. Without it a late write could still be running when the
        // temporary folder is removed.
        DatabaseManager::queue().sync([] {});
    }
    // A derived fixture overrides this to run the same screen in a window with other services,
    // without repeating SetUp.
    virtual std::unique_ptr<WindowServices> windowServices() { return std::make_unique<PlaylistWindowServices>(); }
    PlaylistManager& manager() { return view->manager(); }
    PlaylistSession& session() { return view->session(); }
    SyncedVideoPlayerManager& players() { return context->playerManager(); }
    WindowUndoStack& undo() { return WindowState::of(context->services())->undoStack(); }
    // Times are in milliseconds and the moment belongs to the fixture's own game. Tests that need
    // a moment of another game call createTag() themselves.
    Moment moment(const std::string& id, int64_t start, int64_t end) {
        return context->database().createTag(id, gameId, "Offense", start, end, std::nullopt, std::nullopt).value();
    }
    // A playlist of clips, one per range, opened.
    Playlist playlistOf(const std::string& name, const std::vector<std::pair<int64_t, int64_t>>& ranges) {
        // Creating a playlist also makes it the current one, which the next line relies on to
        // learn its id.
        view->playlistLibrary().createPlaylist(name, PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt);
        const Playlist made = *manager().currentPlaylist.get();
        std::vector<Moment> moments;
        // The number is read before the moment is appended, so a playlist "Drills" gets the
        // moments Drills0, Drills1 and so on. Two playlists made by this helper in one test need
        // different names, or their moments would share ids.
        for (const auto& [start, end] : ranges)
            moments.push_back(moment(name + std::to_string(moments.size()), start, end));
        manager().addMomentEntries(moments, made.id, projectId, false);
        // The entries were added through the manager, so the playlist is loaded again and
        // selected. The returned value then holds the stored entries, which the copy taken right
        // after creation does not.
        return reopened(made.id);
    }
    // Loads the playlists afresh and selects the one with this id in the view, which is how tests
    // bring changes written straight to the store onto the screen. An unknown id records a failure
    // but does not stop the test; the caller gets an empty playlist.
    Playlist reopened(const std::string& id) {
        for (const Playlist& p : manager().loadPlaylists(projectId))
            if (p.id == id) {
                view->selectPlaylist(p);
                return p;
            }
        ADD_FAILURE() << "no playlist " << id;
        return {};
    }
    // Ids of the open playlist's clips in their present order; slides and videos are left out. The
    // result follows later reorders and removals, so tests keep a copy when they need the original
    // order.
    std::vector<std::string> clipIds() {
        std::vector<std::string> ids;
        for (const auto& c : manager().enrichedClips.get()) ids.push_back(c.clip.id);
        return ids;
    }
    // Reads the database instead of the open playlist, for playlists that are not on screen. An
    // unknown id gives the same empty list as a playlist without clips.
    std::vector<std::string> storedClipIds(const std::string& playlistId) {
        for (const Playlist& p : context->database().getPlaylists(projectId))
            if (p.id == playlistId) return p.clipIds;
        return {};
    }
    // The row counts every item, slides and videos included, so it may differ from the index among
    // the clips. The row must be a clip, since its clip data is read without a check.
    std::string clipAt(int64_t row) { return manager().orderedItems()[static_cast<size_t>(row)].clipRow()->clip.id; }
    // Waits until the fixture's game is the loaded one and its setup has ended. The id alone is
    // not enough, as it may already be set while the players are being built.
    bool gameReady() {
        return test::waitVideo([&] { return players().loadedGameId() == gameId && !players().isSettingUp(); });
    }
};

TEST_F(PlaylistExtensions, OfPicksInABurstOnlyTheLastIsWatchedAndAClipStopsAtItsEnd) {
    playlistOf("Drills", {{1000, 2000}, {3000, 4000}, {5000, 6000}});
    ASSERT_TRUE(gameReady());
    // The pick that opening the playlist made has landed: its clip is staged and its seek done.
    ASSERT_TRUE(test::waitVideo([&] { return view->clipPlayback().watchedClipId() && !players().pendingSeek(); }));
    // Opening the playlist has already loaded a clip, so the counter is not zero. The test
    // compares the difference, which the number of earlier loads cannot disturb.
    const int before = view->clipPlayback().clipLoadCount();
    // One pick right after another, as fast clicks come: no wait between them that a loaded
    // machine could stretch past the debounce.
    view->loadClip(0, false);
    view->loadClip(1, false);
    view->loadClip(2, true);
    ASSERT_TRUE(test::waitVideo([&] { return view->clipPlayback().watchedClipId() == clipIds()[2]; }));
    // The first pick of the burst waited for nothing; the middle one was replaced while it waited.
    EXPECT_EQ(view->clipPlayback().clipLoadCount() - before, 2);
    // The watched end is in seconds, while the ranges given to playlistOf() are in milliseconds:
    // 6000 becomes 6.0.
    EXPECT_EQ(view->clipPlayback().watchedClipEnd(), 6.0);
    ASSERT_TRUE(test::waitVideo([&] { return players().isPlaying(); }));
    // Stopped and near the end must both hold: a pause somewhere inside the clip would satisfy the
    // first half alone. The next line bounds the overshoot, because playback that ran on would
    // also have passed 5.9.
    ASSERT_TRUE(test::waitVideo([&] { return !players().isPlaying() && players().currentTime() >= 5.9; }));
    EXPECT_LT(players().currentTime(), 6.2);
    EXPECT_FALSE(manager().presentationMode->isEnabled); // no advance outside a presentation
}

TEST_F(PlaylistExtensions, AClipDraggedToANewPlaceIsWhatThePictureShows) {
    playlistOf("Moves", {{1000, 2000}, {5000, 6000}, {9000, 10000}});
    ASSERT_TRUE(gameReady());
    // Taken before the drags, because clipIds() follows the current order and could not name the
    // original clips afterwards.
    const auto ids = clipIds();
    view->showRow(0, false);
    ASSERT_TRUE(test::waitVideo([&] { return view->clipPlayback().watchedClipId() == ids[0]; }));

    // The last clip dragged to the top: selected there, and staged with its picture.
    view->items().reorderItem("clip-" + ids[2], "clip-" + ids[0]);
    // The order is now third, first, second. The selection has followed the dragged clip to row 0,
    // so the picture must move from the first clip to the one that starts at 9 s.
    EXPECT_EQ(manager().selectedClipIndex.get(), 0);
    EXPECT_EQ(clipAt(0), ids[2]);
    ASSERT_TRUE(test::waitVideo([&] { return view->clipPlayback().watchedClipId() == ids[2]; }));
    EXPECT_TRUE(test::waitVideo([&] { return std::abs(players().currentTime() - 9.0) < 0.2; })) << players().currentTime();
    EXPECT_FALSE(players().isPlaying());

    // The staged clip dragged on: it stays on the picture, not loaded again.
    const int loads = view->clipPlayback().clipLoadCount();
    // Dropped on the second clip, which stands in the last row, the dragged clip takes that last
    // place. The order becomes first, second, third again, and the staged clip sits in row 2.
    view->items().reorderItem("clip-" + ids[2], "clip-" + ids[1]);
    EXPECT_EQ(clipAt(2), ids[2]);
    EXPECT_EQ(manager().selectedClipIndex.get(), 2);
    // Proving that nothing loads needs some time in which a load could start. Without this wait
    // the counter would be compared before a delayed load had its chance.
    QTest::qWait(300);
    EXPECT_EQ(view->clipPlayback().clipLoadCount(), loads);
    EXPECT_EQ(view->clipPlayback().watchedClipId(), ids[2]);
}

// The danger is a slow load that ends after a newer pick was made. The test therefore checks each
// layer in turn: the watched clip, the loaded game, the file in the player, its position, the
// player behind the picture and finally the frame that is painted.
TEST_F(PlaylistExtensions, AnOlderPickStillLoadingItsGameNeverReplacesTheNewestPick) {
    const std::string other =
        context->database().createGame(projectId, "Other", 1, Date::now(), GameVideoMode::angles).value();
    // The other game uses another test pattern, so its file is a different one, and a picture left
    // over from the first game cannot pass for it.
    const fs::path otherFile = test::videoClip("playlist_extensions_other.mp4", 20, "smptebars");
    ASSERT_TRUE(context->database().saveVideo(other, otherFile.string(), "baseline", 20000, 25, 320, 180, "h264",
                                              std::nullopt, std::nullopt));
    view->playlistLibrary().createPlaylist("Two games", PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt);
    const Playlist made = *manager().currentPlaylist.get();
    const Moment first = moment("first", 1000, 2000);
    // The start at 6000 ms is what the checks below lead to: the player rests at 6.0 s, and at 25
    // frames per second that is frame 150.
    const Moment newest = context->database().createTag("newest", other, "Offense", 6000, 8000, std::nullopt, std::nullopt).value();
    manager().addMomentEntries({first, newest}, made.id, projectId, false);
    reopened(made.id);
    ASSERT_TRUE(gameReady());
    // Finds the rows by their game, so the test does not depend on the order in which the two
    // entries were added. It gives -1 when no row belongs to the game, which the assertions below
    // catch.
    const auto rowOf = [&](const std::string& game) {
        const auto rows = manager().orderedItems();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].clipRow() && rows[i].clipRow()->clip.gameId == game) return static_cast<int64_t>(i);
        return int64_t{-1};
    };
    ASSERT_GE(rowOf(gameId), 0);
    ASSERT_GE(rowOf(other), 0);
    // Every opening of a file by the window's players, by file.
    std::map<std::string, int> opens;
    // The hook sees each player as it is prepared and counts its changes to the loading state by
    // file. Counting openings, not just checking the final file, also reveals a file that was
    // opened twice on the way to the right result.
    players().preparePlayer = [&](int, AnglePlayer* player) {
        MediaPlayer* media = &static_cast<MpvAnglePlayer*>(player)->media();
        QObject::connect(media, &MediaPlayer::statusChanged, view.get(), [&opens, media](MediaPlayer::Status status) {
            if (status == MediaPlayer::Status::loading) ++opens[media->loadedUrl().toStdString()];
        });
    };
    players().releasePlayers(); // cold: the first pick loads its game at once
    players().forgetBuiltFootage();
    QTest::qWait(300);
    view->showRow(rowOf(gameId), false);
    view->showRow(rowOf(other), false); // waits out the debounce while the first still loads
    const std::string newestClip = clipAt(rowOf(other));
    ASSERT_TRUE(test::waitVideo([&] { return view->clipPlayback().watchedClipId() == newestClip; }));
    // Past the retry of a failed opening and the picture's swap fallback, nothing moves it on.
    QTest::qWait(2000);
    EXPECT_EQ(view->clipPlayback().watchedClipId(), newestClip);
    // The watched clip could be right while the players still hold the older game, so the loaded
    // game is checked on its own.
    EXPECT_EQ(players().loadedGameId(), other);
    auto* active = qobject_cast<MpvAnglePlayer*>(players().player(players().activePlayerIndex()));
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->media().loadedUrl().toStdString(), fs::absolute(otherFile).string());
    EXPECT_NEAR(active->media().currentTime(), 6.0, 0.05) << "the player rests on the newest pick's start";
    // A second opening of the same file would end in the same picture, so only the counter can
    // show it.
    EXPECT_EQ(opens[fs::absolute(otherFile).string()], 1) << "the newest pick's file opened more than once";
    auto* picture = view->findChild<VideoPlayerView*>(QStringLiteral("playlistClipPicture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->picture().currentPlayer(), &active->media());
    const auto shownFrame = [&] {
        // The shown image may have bars around the footage. It is cut to the picture's own area
        // first, and the frame index is then read from the pixels.
        return test::frameIndexOf(pictureInside(picture->picture().image(), active->media().displaySize()), 640);
    };
    // 6.0 s times 25 frames is 150. The frame is waited for because the player may report its new
    // position before the picture is painted.
    EXPECT_TRUE(test::waitVideo([&] { return shownFrame() == 150; }, 5000)) << "shows frame " << shownFrame();
    // The hook captures this test's local variables and must not be called once they are gone.
    players().preparePlayer = nullptr;
}

TEST_F(PlaylistExtensions, AnEntryTrimmedAtItsEndAndOneRunningPastTheFootageEndInside) {
    const Playlist drills = playlistOf("Drills", {{2000, 6000}, {18000, 25000}});
    // Of the optional fields only the trimmed end is given, 4500 ms; the start stays the moment's
    // own. The row is written straight to the database, so the open playlist does not know about
    // it until it is reopened.
    ASSERT_TRUE(context->database().upsertPlaylistClipOverride(drills.id, clipIds()[0], 0, std::nullopt, std::nullopt,
                                                               std::nullopt, std::nullopt, 4500, std::nullopt,
                                                               std::nullopt, false));
    reopened(drills.id);
    ASSERT_TRUE(gameReady());
    view->loadClip(0, false);
    ASSERT_TRUE(test::waitVideo([&] { return view->clipPlayback().watchedClipEnd().has_value(); }));
    EXPECT_EQ(view->clipPlayback().watchedClipEnd(), 4.5);
    // The untouched start still leads to 2.0 s. Waiting for it also makes sure the first load has
    // finished its seek before the next pick begins.
    ASSERT_TRUE(test::waitVideo([&] { return std::abs(players().currentTime() - 2.0) < 0.05 && !players().pendingSeek(); }));
    view->loadClip(1, false);
    ASSERT_TRUE(test::waitVideo([&] { return view->clipPlayback().watchedClipId() == clipIds()[1]; }));
    // The entry asks for an end at 25 s in footage of 20 s, so it stops 0.1 s before the footage
    // does. The player's own length is used because an encoded file can differ a little from the
    // nominal 20 s.
    EXPECT_NEAR(*view->clipPlayback().watchedClipEnd(), players().duration() - 0.1, 1e-6);
}

TEST_F(PlaylistExtensions, PlayNearTheEndReplaysAndFurtherBackResumes) {
    playlistOf("Drills", {{2000, 4000}});
    ASSERT_TRUE(gameReady());
    view->loadClip(0, false);
    ASSERT_TRUE(test::waitVideo([&] { return view->clipPlayback().watchedClipEnd().has_value(); }));
    const auto entry = manager().enrichedClips.get()[0];
    bool seeked = false;
    // 3.85 s is 150 ms before the end at 4.0 s, too near to be worth resuming. The seek's callback
    // sets the flag, so the toggle is not pressed while the player is still on its way.
    players().seek(3.85, true, [&](bool) { seeked = true; });
    ASSERT_TRUE(test::waitVideo([&] { return seeked; }));
    view->clipPlayback().toggleClipPlayback(entry);
    ASSERT_TRUE(test::waitVideo([&] { return players().isPlaying(); }));
    // The bound lies well below 3.85: playback resumed there could not be under 3.5, whereas a
    // replay has only just left 2.0 s.
    EXPECT_LT(players().currentTime(), 3.5); // replayed from the start
    players().pause();
    // The flag is still true from the first seek. Unless it is cleared, the wait below would end
    // before the second seek has landed.
    seeked = false;
    // Now 250 ms are left, 100 ms more than before, and that is enough to go on from the same
    // place.
    players().seek(3.75, true, [&](bool) { seeked = true; });
    ASSERT_TRUE(test::waitVideo([&] { return seeked; }));
    view->clipPlayback().toggleClipPlayback(entry);
    EXPECT_TRUE(players().isPlaying() || test::waitVideo([&] { return players().isPlaying(); }));
    EXPECT_GE(players().currentTime(), 3.7); // resumed in place
    players().pause();
}

TEST_F(PlaylistExtensions, FrameStepsMoveByTheFootagesFramesAndNeverLeaveTheSelectedClip) {
    playlistOf("Drills", {{2000, 4000}, {8000, 9000}});
    ASSERT_TRUE(gameReady());
    view->loadClip(0, false);
    ASSERT_TRUE(test::waitVideo([&] { return view->clipPlayback().watchedClipEnd().has_value(); }));
    // The load's own seek must be over before the first case seeks, or it could arrive later and
    // pull the player back to 2.0 s.
    ASSERT_TRUE(test::waitVideo([&] { return std::abs(players().currentTime() - 2.0) < 0.05; }));
    EXPECT_FALSE(view->transport().transportIsPlaying());
    // Each case gives the position to start from, the requested step and the position where the
    // player must rest, all in seconds.
    struct Case {
        double from, seconds, lands;
    };
    // A step is turned into whole frames of 40 ms: 0.25 s is 6.25 frames, so 6 are taken and 3.0
    // becomes 3.24. A step of -0.025 s is less than one frame but still moves one, to 2.96. The
    // last two cases would leave the entry 2.0-4.0 and are held at its edges.
    const Case cases[] = {
        {3.0, 0.25, 3.24},  // 0.25 s of 25 fps footage: 6 frames
        {3.0, -0.025, 2.96}, // the smallest step is one frame
        {2.04, -0.25, 2.0},  // before the entry: back on its start
        {3.96, 0.25, 4.0},   // past its end: back on its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from + c.seconds);
        bool seeked = false;
        players().seek(c.from, true, [&](bool) { seeked = true; });
        ASSERT_TRUE(test::waitVideo([&] { return seeked; }));
        view->transport().stepFramesBySeconds(c.seconds);
        // The tolerance of 5 ms is an eighth of a frame, so landing one frame off fails.
        EXPECT_TRUE(test::waitVideo([&] { return std::abs(players().currentTime() - c.lands) < 0.005; }))
            << players().currentTime();
    }
    // Tab from the first row shows the second; at the last row it stays.
    view->transport().stepToNextItem();
    EXPECT_EQ(manager().selectedRowIndex(), 1);
    view->transport().stepToNextItem();
    EXPECT_EQ(manager().selectedRowIndex(), 1);
    // With false, browsing goes up the list. The second call at row 0 shows that the top does not
    // wrap to the last row.
    view->transport().browseItems(false);
    EXPECT_EQ(manager().selectedRowIndex(), 0);
    view->transport().browseItems(false);
    EXPECT_EQ(manager().selectedRowIndex(), 0);
}

TEST_F(PlaylistExtensions, APresentationRestsHalfASecondAdvancesAndEndsWithItsProjection) {
    // Refused with nothing to present: the mode would have nothing to turn it off.
    view->playlistLibrary().createPlaylist("Empty", PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt);
    // The open playlist has no items, so the press has to leave the mode off.
    view->presentation().togglePresentation();
    EXPECT_FALSE(manager().presentationMode->isEnabled);

    const Playlist talk = playlistOf("Talk", {{1000, 1500}});
    const auto slide = manager().addSlide("Intro", std::nullopt);
    ASSERT_TRUE(slide);
    // The slide is given 0.3 s, which is under the least showing time, so the test can see the
    // shorter value being raised.
    manager().updateCustomItem(slide->id, std::nullopt, std::nullopt, 0.3);
    // The slide was added through the manager. Reopening brings the playlist back from the store,
    // with the slide as row 1 after the clip.
    reopened(talk.id);
    ASSERT_EQ(manager().orderedItems().size(), 2u);
    ASSERT_TRUE(manager().orderedItems()[1].isCustom());
    ASSERT_TRUE(gameReady());
    view->presentation().loadItem(0, false, std::nullopt);
    ASSERT_TRUE(test::waitVideo(
        [&] { return view->clipPlayback().watchedClipEnd() && std::abs(players().currentTime() - 1.0) < 0.05; }));
    view->presentation().togglePresentation();
    ASSERT_TRUE(manager().presentationMode->isEnabled);
    ASSERT_TRUE(ExternalDisplayController::shared().isPresenting(session().owner));
    EXPECT_FALSE(players().isPlaying()); // the clip on show stays as it was
    // The clip was on show and paused when the presentation began, so this press starts it; from
    // here the advance to the slide has to come by itself.
    view->presentation().togglePresentedPlayback();
    // The clip plays to its end, rests half a second, then the slide shows.
    ASSERT_TRUE(test::waitVideo([&] { return manager().presentationMode->currentClipIndex == 1; }));
    EXPECT_TRUE(session().slideTimer.isRunning.get());
    // The 0.3 s slide runs its 0.5 s least and stays: it is the last item, no wrap.
    ASSERT_TRUE(test::waitVideo([&] { return !session().slideTimer.isRunning.get(); }));
    // Work posted when the timer ended is delivered now. A wrong step past the last item would
    // otherwise come after the check and stay unseen.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(manager().presentationMode->currentClipIndex, 1);

    // Play during the rest after a clip keeps the clip on show.
    view->presentation().jumpToPresentedItem(0);
    // First playing, then stopped: the second wait ends just as the rest begins, and that is the
    // short time in which the next press has to arrive.
    ASSERT_TRUE(test::waitVideo([&] { return players().isPlaying(); }));
    ASSERT_TRUE(test::waitVideo([&] { return !players().isPlaying(); }));
    view->presentation().togglePresentedPlayback(); // replays the ended clip during the rest
    // The rest lasts 500 ms. If the press had not cancelled the advance, the slide would be on
    // show by now and the index would be 1.
    QTest::qWait(700); // past the rest, after which the presentation would go on
    EXPECT_EQ(manager().presentationMode->currentClipIndex, 0);

    // Stopping from the audience display's side ends presentation mode.
    ExternalDisplayController::shared().stopPresenting();
    // Stopping the display reaches the mode and the slide timer within the call, as no event is
    // processed between the call and these checks.
    EXPECT_FALSE(manager().presentationMode->isEnabled);
    EXPECT_FALSE(session().slideTimer.isRunning.get());
}

TEST_F(PlaylistExtensions, APresentationSkipsAClipPastItsFootageInItsDirection) {
    // The second clip starts at 25 s in footage of 20 s, so there is nothing of it to show. The
    // clips on either side lie inside, and one of them must be reached.
    playlistOf("Drills", {{1000, 1400}, {25000, 26000}, {3000, 3400}});
    ASSERT_TRUE(gameReady());
    view->presentation().loadItem(0, false, std::nullopt);
    view->presentation().togglePresentation();
    ASSERT_TRUE(manager().presentationMode->isEnabled);
    // The step goes forward to the unusable row 1 and has to carry on in the same direction to row
    // 2. Falling back to row 0 would trap the presenter before the gap.
    view->presentation().presentNextItem();
    ASSERT_TRUE(test::waitVideo([&] { return manager().presentationMode->currentClipIndex == 2; }));
    ASSERT_TRUE(test::waitVideo([&] { return view->clipPlayback().watchedClipId() == clipIds()[2]; }));
    view->presentation().togglePresentation();
    EXPECT_FALSE(manager().presentationMode->isEnabled);
}

TEST_F(PlaylistExtensions, CtrlAndShiftGatherRowsAndBulkRemovalIsOneUndoStep) {
    const Playlist drills = playlistOf("Drills", {{1000, 2000}, {3000, 4000}, {5000, 6000}, {7000, 8000}});
    const auto ids = clipIds();
    // The plain click sets the single selection to row 3 and gathers nothing; it is the starting
    // point for the Ctrl and Shift clicks that follow.
    view->items().handleItemClick(3, Mode::plain);
    EXPECT_EQ(manager().selectedClipIndex.get(), 3);
    // Ctrl takes the singly selected row 3 along with the clicked row 0, so two rows are gathered
    // after one Ctrl click.
    view->items().handleItemClick(0, Mode::toggle);
    EXPECT_THAT(session().multiSelectedItemIds.get(), UnorderedElementsAre("clip-" + ids[3], "clip-" + ids[0]));
    // The anchor is row 0 from the last Ctrl click. The range adds rows 0 and 1 to the gathered 3
    // and 0, which makes three different rows.
    view->items().handleItemClick(1, Mode::range);
    EXPECT_EQ(session().multiSelectedItemIds->size(), 3u);
    EXPECT_EQ(manager().selectedClipIndex.get(), 3); // Ctrl and Shift leave the single selection

    view->items().handleItemClick(3, Mode::plain);
    view->items().handleItemClick(0, Mode::toggle);
    // Gathered are rows 3 and 0. This click drops 3, and the next one adds 1, leaving rows 0 and 1
    // while the single selection stays on 3. The bulk removal then takes only rows the selection
    // is not on.
    view->items().handleItemClick(3, Mode::toggle); // the selected row out again
    view->items().handleItemClick(1, Mode::toggle);
    ASSERT_EQ(view->items().multiSelectedClips().size(), 2u);
    // The bulk bar shows for the multi-selection and offers compare for its two clips.
    QApplication::processEvents();
    ASSERT_TRUE(view->bulkBar()->isVisible());
    EXPECT_EQ(view->items().bulkActionBar().count, 2);
    EXPECT_TRUE(view->items().bulkActionBar().hasClips);
    EXPECT_TRUE(view->items().bulkActionBar().copyTargets.empty()); // no other playlist
    // The confirmation is off in this fixture, so the request removes both clips straight away.
    view->items().requestBulkRemoval();
    EXPECT_THAT(clipIds(), ElementsAre(ids[2], ids[3]));
    EXPECT_TRUE(session().multiSelectedItemIds->empty());
    QApplication::processEvents();
    EXPECT_FALSE(view->bulkBar()->isVisible());
    // The selected clip stood at row 3 with both removed rows above it, so it is found at 3 - 2 =
    // 1. Keeping the old number would point past the end of the two remaining rows.
    EXPECT_EQ(manager().selectedClipIndex.get(), 1); // the selected clip, at its new row
    EXPECT_EQ(undo().undoTitle(), "Remove Clips");
    // A single undo must bring both clips back at their old places. One step per clip would leave
    // a playlist of three here.
    undo().undo();
    EXPECT_THAT(clipIds(), ElementsAre(ids[0], ids[1], ids[2], ids[3]));
    undo().redo();
    EXPECT_THAT(clipIds(), ElementsAre(ids[2], ids[3]));
}

TEST_F(PlaylistExtensions, RemovingARowAboveTheSelectionKeepsTheSelectedClip) {
    playlistOf("Drills", {{1000, 2000}, {3000, 4000}, {5000, 6000}});
    const auto ids = clipIds();
    view->items().handleItemClick(2, Mode::plain);
    // The selected clip stands at row 2 and a row above it goes, so its index has to drop to 1 for
    // the selection to stay on the same clip.
    view->items().removeClip(ids[0]);
    EXPECT_EQ(manager().selectedClipIndex.get(), 1);
    EXPECT_EQ(clipAt(1), ids[2]);
    EXPECT_EQ(undo().undoTitle(), "Remove Clip");
    // Removing the selected row at 0 keeps row 0 selected, now the next clip.
    view->items().handleItemClick(0, Mode::plain);
    // After the first removal the order is second, third, and the second clip is both at row 0 and
    // selected. Its neighbour moves up into the row, so the index stays 0 while the clip behind it
    // changes.
    view->items().removeClip(ids[1]);
    EXPECT_EQ(manager().selectedClipIndex.get(), 0);
    const int steps = 2;
    // The two removals were separate actions and registered a step each. Undoing both, latest
    // first, restores the order the test began with.
    for (int i = 0; i < steps; ++i) undo().undo();
    EXPECT_EQ(clipIds(), ids);
    // An id the playlist does not hold must leave it alone, without removing some other row by a
    // wrong index.
    view->items().removeClip("not-in-the-playlist");
    EXPECT_EQ(clipIds(), ids);
}

TEST_F(PlaylistExtensions, RemovedClipsComeBackWithAToastAndADeletedSlideWithUndo) {
    const Playlist drills = playlistOf("Drills", {{1000, 2000}, {3000, 4000}, {5000, 6000}});
    const auto ids = clipIds();
    // Two separate removals, from both ends of the list. The sheet has to gather them all the
    // same.
    view->items().removeClip(ids[0]);
    view->items().removeClip(ids[2]);
    view->items().showRemovedClips(drills);
    ASSERT_TRUE(view->isClipSheetOpen());
    // The sheet lists both; picking them and pressing Restore brings them back.
    auto* sheet = qobject_cast<RemovedClipsSheet*>(view->clipSheetContent());
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->rows().size(), 2u);
    // toggleAll() switches between all and none, so it is pressed only when not all rows are
    // picked. Pressing it blindly could clear the choice.
    if (!sheet->allPicked()) sheet->toggleAll();
    sheet->restorePicked();
    EXPECT_FALSE(view->isClipSheetOpen());
    // Restoring both clips is one action: the sheet closes, one toast names the count and the
    // playlist, and one undo step is registered.
    EXPECT_EQ(clipIds().size(), 3u);
    EXPECT_EQ(view->toasts().toastMessage(), "Restored 2 clips to Drills");
    EXPECT_EQ(undo().undoTitle(), "Restore Removed Clips");

    const auto slide = manager().addSlide("Intro", std::nullopt);
    ASSERT_TRUE(slide);
    view->items().requestCustomItemRemoval(*slide); // confirmation off: at once
    EXPECT_TRUE(manager().customItems->empty());
    EXPECT_EQ(undo().undoTitle(), "Delete Slide");
    undo().undo();
    ASSERT_EQ(manager().customItems->size(), 1u);
    // The undo must bring back the same slide. A new one with the same title but another id would
    // pass the count above.
    EXPECT_EQ(manager().customItems.get()[0].id, slide->id);
}

TEST_F(PlaylistExtensions, CutFromOnePlaylistPastesIntoAnotherOnce) {
    const Playlist a = playlistOf("A", {{1000, 2000}, {3000, 4000}});
    const auto ids = clipIds();
    view->items().handleItemClick(0, Mode::plain);
    view->items().handleItemClick(1, Mode::toggle);
    // The ids come in playlist order. Row 0 is the single selection and row 1 was added with Ctrl,
    // and both have to be part of the copy.
    EXPECT_EQ(view->clipIdsForCopy(), ids);
    view->copySelection(true);
    ASSERT_TRUE(PlaylistClipboardPayload::pasteboardHasClips());
    // Creating "B" makes it the current playlist, so the paste goes there and not back into "A".
    view->playlistLibrary().createPlaylist("B", PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt);
    const std::string b = manager().currentPlaylist.get()->id;
    view->pasteClips();
    EXPECT_EQ(clipIds(), ids);
    // The clips moved and were not copied: they keep their ids in "B" and are gone from the stored
    // "A". The clipboard is emptied too, so the next paste finds nothing to add.
    EXPECT_TRUE(storedClipIds(a.id).empty());
    EXPECT_FALSE(PlaylistClipboardPayload::pasteboardHasClips());
    view->pasteClips(); // a cut pastes once
    EXPECT_EQ(clipIds(), ids);

    // A copy pasted twice asks whether to add the clips again.
    view->items().handleItemClick(0, Mode::plain);
    view->copySelection(false);
    // "B" already holds this clip, so the paste asks. The fixture answers with button 0.
    view->pasteClips();
    EXPECT_THAT(asked, ElementsAre("Already in Playlist"));
    EXPECT_EQ(manager().currentPlaylist.get()->id, b);

    // Copying to a playlist that holds one of the clips adds the other and asks about that one.
    const Playlist c = playlistOf("C", {{9000, 10000}});
    const std::string own = clipIds()[0];
    reopened(b);
    view->items().handleItemClick(0, Mode::plain);
    view->items().handleItemClick(1, Mode::toggle);
    asked.clear();
    // "C" holds neither of the two clips yet, so both are added behind its own without a question.
    // The second call with the same clips finds them there and asks.
    view->items().copySelectedClips(c.id);
    EXPECT_TRUE(asked.empty());
    EXPECT_THAT(storedClipIds(c.id), ElementsAre(own, ids[0], ids[1]));
    view->items().copySelectedClips(c.id);
    EXPECT_THAT(asked, ElementsAre("Already in Playlist"));
}

TEST_F(PlaylistExtensions, AddingAClipAgainCopiesItsWholeEntryAndTheQuestionCountsTheClips) {
    const Playlist a = playlistOf("A", {{1000, 5000}, {6000, 8000}});
    const std::string first = clipIds()[0];
    // The title, the notes, the trim and the voice note are all set on the first entry, one after
    // another, so that the copy made later can be compared field by field.
    manager().setCustomTitle(std::string("Lead"), {first}, a.id);
    manager().setNotes({{first, "Watch the screen"}}, a.id);
    const PlaylistClipOverrideStore store{&context->database()};
    // The trim 1500-4000 lies inside the moment 1000-5000. It is stored through the override
    // store, past the manager, and is one reason for reopening the playlist below.
    ASSERT_TRUE(store.set(PlaylistClipOverrideField::trim(1500, 4000), a.id, first, storedClipIds(a.id)));
    // The recording only has to exist as a file to be taken over; its content is plain text. The
    // note starts at 1500 ms, and the copy is checked for that value.
    const fs::path staged = root / "take" / "voice.m4a";
    fs::create_directories(staged.parent_path());
    std::ofstream(staged) << "a recorded voice";
    ASSERT_TRUE(manager().saveVoiceNote({staged, {{500, 250}}, 1500}, first, a.id));
    reopened(a.id);
    const auto original = manager().enrichedClips.get().front().override;
    ASSERT_TRUE(original && original->voiceNote);
    std::vector<QString> questions;
    // This handler keeps the alert's text instead of its title, because the wording with its count
    // is what differs between the two questions. The answer 1 accepts, where the fixture's default
    // is 0.
    Alerts::present = [&](const Alert& alert) {
        questions.push_back(alert.text);
        return 1; // "Add Again"
    };

    view->items().handleItemClick(0, Mode::plain);
    view->copySelection(false);
    view->pasteClips();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], QStringLiteral("This clip is already in \"A\". Add it again as an independent copy?"));
    ASSERT_EQ(manager().enrichedClips->size(), 3u);
    // The copy is held by value, since the second paste below changes the list and a reference
    // into it could dangle.
    const PlaylistClipWithMetadata copy = manager().enrichedClips->back();
    EXPECT_NE(copy.clip.id, first);
    ASSERT_TRUE(copy.override);
    EXPECT_EQ(copy.override->customTitle, std::optional<std::string>("Lead"));
    EXPECT_EQ(copy.resolvedNotes(), "Watch the screen");
    EXPECT_EQ(copy.override->trimStartMs, std::optional<int64_t>(1500));
    EXPECT_EQ(copy.override->trimEndMs, std::optional<int64_t>(4000));
    ASSERT_TRUE(copy.override->voiceNote);
    EXPECT_EQ(copy.override->voiceNote->fromMs, 1500);
    // Both entries need a recording of their own. With one shared file, deleting the note of one
    // entry could take the other's sound away.
    EXPECT_NE(copy.override->voiceNote->path, original->voiceNote->path) << "the copy has a recording of its own";

    // Several clips: the question says how many.
    view->items().handleItemClick(0, Mode::plain);
    view->items().handleItemClick(1, Mode::toggle);
    view->copySelection(false);
    view->pasteClips();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1], QStringLiteral("2 clips are already in \"A\". Add them again as independent copies?"));
    // Three entries stand before the second paste and two are added again, which makes five.
    EXPECT_EQ(manager().enrichedClips->size(), 5u);
}

TEST_F(PlaylistExtensions, CompareIsOfferedForTwoEntriesOfMoreThanFiftyMillisecondsEach) {
    playlistOf("Drills", {{1000, 2000}, {3000, 4000}, {5000, 5040}, {7000, 8000}});
    // A reference to the manager's list, which is enough here because nothing in this test changes
    // the playlist.
    const auto& all = manager().enrichedClips.get();
    EXPECT_TRUE(view->compareSources({all[0], all[1]}));
    // The third entry runs from 5000 to 5040, so it has 40 ms, under the limit. One such entry is
    // enough to refuse the pair, however long the other is.
    EXPECT_FALSE(view->compareSources({all[0], all[2]})); // 40 ms
    EXPECT_FALSE(view->compareSources({all[0], all[1], all[3]}));
    EXPECT_FALSE(view->compareSources({all[0]}));
    // The call is made with three clips although compare would not be offered for them.
    // openCompare() has to check for itself and open nothing.
    view->openCompare({all[0], all[1], all[3]});
    EXPECT_FALSE(session().compare->hasSession());
    view->openCompare({all[0], all[1]});
    EXPECT_TRUE(session().compare->hasSession());
    session().compare->close();
}

TEST_F(PlaylistExtensions, AnEntryAlreadyShowingItsMomentsNoteIsToldSo) {
    playlistOf("Drills", {{1000, 2000}});
    // The entry was made without notes of its own, so it shows the moment's note already. The
    // answer is a toast instead of a change.
    view->items().useMomentNote(manager().enrichedClips.get()[0]);
    EXPECT_EQ(view->toasts().toastMessage(), "Already the moment's note.");
    // Making the playlist may have left steps on the stack, so an empty stack cannot be demanded.
    // It is enough that the top step is not this action.
    EXPECT_FALSE(undo().canUndo() && undo().undoTitle() == "Use Moment's Note");
}

TEST_F(PlaylistExtensions, AnEmptyPlaylistsStageOffersWaysToAddAndBringsRemovedClipsBack) {
    const Playlist drills = playlistOf("Drills", {{1000, 2000}});
    // The only clip is removed, not merely left out: the playlist is then empty but has something
    // to restore, and that is what brings up the restore button.
    view->items().removeClip(clipIds()[0]);
    ASSERT_EQ(view->stageShown(), PlaylistScreenRules::Stage::emptyPlaylist);
    auto* placeholder = view->findChild<EmptyPlaylistPlaceholder*>("emptyPlaylistPlaceholder");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->findChild<QLabel*>("emptyPlaylistTitle")->text(), "No clips yet");
    EXPECT_EQ(placeholder->findChild<QLabel*>("emptyPlaylistHint")->text(),
              "Tap Browse Clips to pull in clips from any game, or Copy from Playlist to combine clips from another "
              "playlist");
    EXPECT_EQ(placeholder->restoreButton()->text(), "Restore Removed Clips…");
    // The reduced header: the title without figures, and no export, overlay or present.
    EXPECT_THAT(view->stage().headerTitle()->badgeLineTexts(), ElementsAre("Reference"));
    // The widget must exist under this name, as the result is used without a check. isVisible()
    // also takes hidden parents into account, so a button in a hidden header counts as not shown.
    const auto shown = [&](const char* name) { return view->findChild<QWidget*>(name)->isVisible(); };
    EXPECT_FALSE(shown("exportPlaylistButton"));
    EXPECT_FALSE(shown("overlayConfigButton"));
    EXPECT_FALSE(shown("presentPlaylistButton"));
    EXPECT_TRUE(shown("emptyHeaderBrowse"));
    EXPECT_FALSE(shown("browseClipsButton"));
    EXPECT_FALSE(shown("emptyHeaderCopy")) << "nothing to copy from with one playlist";

    // The button opens the same sheet as showRemovedClips(), and it lists the one clip removed
    // above.
    placeholder->restoreButton()->click();
    ASSERT_TRUE(view->isClipSheetOpen());
    auto* sheet = qobject_cast<RemovedClipsSheet*>(view->clipSheetContent());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->rows().size(), 1u);
    view->closeClipSheet();

    // With another playlist to copy from, the header offers it.
    view->playlistLibrary().createPlaylist("Empty", PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt);
    EXPECT_EQ(view->stageShown(), PlaylistScreenRules::Stage::emptyPlaylist);
    EXPECT_TRUE(shown("emptyHeaderCopy"));
    // A playlist with clips has its whole toolbar back.
    manager().addMomentEntries({moment("b", 3000, 4000)}, drills.id, projectId, false);
    reopened(drills.id);
    EXPECT_EQ(view->stageShown(), PlaylistScreenRules::Stage::clip);
    EXPECT_TRUE(shown("exportPlaylistButton"));
    EXPECT_TRUE(shown("presentPlaylistButton"));
    EXPECT_TRUE(shown("browseClipsButton"));
    EXPECT_FALSE(shown("emptyHeaderBrowse"));
    EXPECT_FALSE(placeholder->isVisible());
}

TEST_F(PlaylistExtensions, ChangingAPlaylistsTypeAsksFirstAndCancelKeepsTheType) {
    const Playlist drills = playlistOf("Drills", {{1000, 2000}});
    // Looks the type up in freshly loaded playlists, so it shows what was stored and not what the
    // view may hold for the moment.
    const auto storedType = [&] {
        for (const Playlist& p : manager().loadPlaylists(projectId))
            if (p.id == drills.id) return p.playlistType;
        return PlaylistType::reference;
    };
    std::vector<QString> messages;
    Alerts::present = [&](const Alert& alert) {
        asked.push_back(alert.title);
        messages.push_back(alert.text);
        // The button is found by its label, so the test goes on working if the order of the
        // buttons changes. A label that is not there would give -1.
        return alert.buttons.indexOf("Cancel");
    };
    view->playlistLibrary().askToConvertPlaylist(drills, PlaylistType::standalone);
    ASSERT_THAT(asked, ElementsAre("Convert Playlist Type"));
    // Only the beginning of the text is compared, so the rest of the explanation may be reworded
    // freely.
    EXPECT_TRUE(messages[0].startsWith("Standalone embeds every clip's video into this playlist")) << messages[0].toStdString();
    EXPECT_EQ(storedType(), PlaylistType::reference);
    // The type it already has asks nothing.
    view->playlistLibrary().askToConvertPlaylist(drills, PlaylistType::reference);
    EXPECT_EQ(asked.size(), 1u);
    Alerts::present = [&](const Alert& alert) {
        messages.push_back(alert.text);
        return alert.buttons.indexOf("Convert");
    };
    // Only this local copy is marked standalone; the stored playlist is still a reference one.
    // That is enough to make the question for the opposite direction appear with its own text.
    Playlist standalone = drills;
    standalone.playlistType = PlaylistType::standalone;
    view->playlistLibrary().askToConvertPlaylist(standalone, PlaylistType::reference);
    EXPECT_TRUE(messages.back().startsWith("Reference switches clips back to linking their original source files"));

    // The rename question names the playlist and hints at the field.
    view->playlistLibrary().askToRenamePlaylist(drills);
    // The call has returned while the dialog is still open, so the test can find it among the
    // view's children and fill it in.
    auto* dialog = view->findChild<QInputDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->labelText(), "Enter a new name for \"Drills\"");
    EXPECT_EQ(dialog->findChild<QLineEdit*>()->placeholderText(), "Playlist name");
    // Spaces and the line break around the name are there to be trimmed: the stored name below has
    // neither.
    dialog->setTextValue(" Press Break \n");
    dialog->accept();
    EXPECT_EQ(manager().currentPlaylist.get()->name, "Press Break");
}

TEST_F(PlaylistExtensions, AddToPlaybookNamesTheOpenPlaybooksPlaylistsElseRecentOnesElseOpensTheWindow) {
    playlistOf("Drills", {{1000, 2000}});
    // The settings go to a file in the test's own folder, so no recent playbooks from the user's
    // settings can appear in the menu, and none are left behind.
    auto defaults = std::make_shared<QSettings>(QString::fromStdString((root / "defaults.ini").string()), QSettings::IniFormat);
    PlaybookManager playbooks(PlaybookStorage::inFolder(root / "container", defaults));
    // The view asks for the playbooks through this function each time. Pointing it at a local
    // manager keeps the test independent of the rest of the application.
    view->playbooks = [&]() -> PlaybookManager& { return playbooks; };
    int windowsShown = 0;
    view->showPlaybookWindow = [&] { ++windowsShown; };
    // Fills the given menu as for the clip in row 0 and returns the playbook entry. The action is
    // part of that menu, so the menu has to live as long as the action is used; each block below
    // therefore makes its own.
    const auto item = [&](QMenu& menu) -> QAction* {
        view->fillClipMenu(menu, 0);
        for (QAction* action : menu.actions())
            if (action->text().startsWith("Add to Playbook")) return action;
        return nullptr;
    };
    const auto texts = [](QMenu* menu) {
        QStringList out;
        for (QAction* action : menu->actions()) out << (action->isSeparator() ? QStringLiteral("—") : action->text());
        return out;
    };
    {
        // Nothing open and nothing recent: one item that opens the playbook window.
        QMenu menu;
        QAction* add = item(menu);
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->text(), "Add to Playbook…");
        // The entry has no submenu in this state, so triggering it acts directly. In the later
        // states the entry carries a submenu instead.
        EXPECT_EQ(add->menu(), nullptr);
        add->trigger();
        EXPECT_EQ(windowsShown, 1);
    }
    ASSERT_TRUE(playbooks.saving().createDefaultPlaybook("Fall"));
    {
        // Open, but without playlists: it says so.
        QMenu menu;
        QAction* add = item(menu);
        ASSERT_TRUE(add && add->menu());
        EXPECT_THAT(texts(add->menu()), ElementsAre("No Playlists in Playbook"));
        // The line is a message and not a choice, so it has to be disabled.
        EXPECT_FALSE(add->menu()->actions()[0]->isEnabled());
    }
    playbooks.createEmptyPlaylist("Set Plays", "Teaching");
    {
        QMenu menu;
        EXPECT_THAT(texts(item(menu)->menu()), ElementsAre("Set Plays"));
    }
    // The address is copied before the playbook is closed, since it is read from the manager's
    // current playbook.
    const auto url = *playbooks.currentPlaybookURL.get();
    playbooks.saving().closePlaybook();
    playbooks.recentPlaybooks = std::vector<RecentPlaybook>{{"Fall", url}};
    {
        // Closed with a recent one: the recent playbooks, then browsing.
        QMenu menu;
        QAction* add = item(menu);
        ASSERT_TRUE(add && add->menu());
        EXPECT_EQ(add->text(), "Add to Playbook");
        EXPECT_THAT(texts(add->menu()), ElementsAre("Fall", "—", "Browse for Playbook…"));
        // Choosing a recent playbook does three things in a row: it opens the playbook, begins
        // adding the clip to its playlist "Set Plays", and shows the window. The counter goes from
        // 1 to 2.
        add->menu()->actions()[0]->trigger();
        EXPECT_TRUE(playbooks.currentPlaybook.get().has_value());
        EXPECT_EQ(view->toasts().toastMessage(), "Adding to “Set Plays”…");
        EXPECT_EQ(windowsShown, 2);
    }
}

TEST_F(PlaylistExtensions, AVoiceNoteTakeCoversTheClipsPictureAndHoldsTheRestDimmed) {
    playlistOf("Talk", {{1000, 2000}, {3000, 4000}});
    auto* videoArea = view->findChild<QWidget*>("playlistClipVideoArea");
    ASSERT_NE(videoArea, nullptr);
    // The stage's magnifier samples the picture the clip plays in.
    auto* sampler = view->findChild<AnnotationCanvas*>("playlistCanvas")->findChild<MagnifierFrameSampler*>();
    ASSERT_NE(sampler, nullptr);
    ASSERT_TRUE(test::waitVideo([&] { return players().loadedGameId() == gameId && !players().isSettingUp(); }));
    EXPECT_NE(sampler->player(), nullptr);
    EXPECT_EQ(sampler->player(), view->findChild<VideoPlayerView*>("playlistClipPicture")->player());

    // A widget without the effect counts as fully opaque, so the check works whether the dimming
    // is taken off or merely set back to 1.
    const auto opacity = [](QWidget* w) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    QWidget* library = view->library()->parentWidget();
    QWidget* exporting = view->findChild<QWidget*>("exportPlaylistButton");
    // Recording over another row from its menu stages that row under the cover.
    {
        // The recording is started through the real menu entry of row 1 while another row is on
        // the stage. This way the test covers the staging of the clip too.
        QMenu menu;
        view->fillClipMenu(menu, 1);
        for (QAction* action : menu.actions())
            if (action->text() == "Record Voice Note…") action->trigger();
    }
    ASSERT_NE(session().voiceTake.get(), nullptr);
    EXPECT_EQ(manager().selectedRowIndex(), 1);
    auto* cover = view->findChild<VoiceNoteTakeView*>();
    ASSERT_NE(cover, nullptr);
    // The cover has to be a child of the video area and fill all of it. A smaller one would leave
    // part of the picture open to clicks during the take.
    EXPECT_EQ(cover->parentWidget(), videoArea);
    EXPECT_EQ(cover->geometry(), videoArea->rect());
    // The parts of the screen that could change the clip, the list or the position during a take.
    // Each must be disabled now and usable again afterwards.
    const std::vector<QWidget*> held{view->library(), view->itemList(), exporting, view->stage().clipCard(), view->timeBar()};
    for (QWidget* w : held) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Being disabled and being dimmed are set separately, so both are checked here and once more
    // after the take ends.
    EXPECT_DOUBLE_EQ(opacity(view->stage().clipCard()), 0.45);
    EXPECT_TRUE(videoArea->isEnabled());
    EXPECT_TRUE(cover->isEnabled());

    view->voiceNotes().discardTake();
    EXPECT_EQ(session().voiceTake.get(), nullptr);
    for (QWidget* w : held) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_DOUBLE_EQ(opacity(view->stage().clipCard()), 1.0);
    EXPECT_DOUBLE_EQ(opacity(library), 1.0);
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// A voice note over an entry of the playlist screen, end to end: a real take over the game
// footage, a real-time test tone standing in for the microphone.
TEST_F(PlaylistExtensions, AVoiceNoteRecordedOverAnEntryIsStoredOnItAndCanBeDeleted) {
    // Both values are static and shared by the process. They are saved here and put back at the
    // end of the test.
    const auto previousSources = AudioCapture::sources;
    const double previousStep = VoiceNoteTake::countdownStepSeconds;
    // An FFmpeg source makes the tone, and its "arealtime" filter slows it to real time. The
    // recording's length then grows as it would with a microphone; without the filter the sound
    // would arrive as fast as it can be made.
    AudioCapture::sources = [] { return std::vector<AudioCapture::Source>{{"lavfi", "sine=frequency=440:sample_rate=48000,arealtime"}}; };
    // A short step keeps the countdown from adding seconds to the test while it still passes
    // through its stages.
    VoiceNoteTake::countdownStepSeconds = 0.05;
    playlistOf("Talk", {{12000, 14500}, {3000, 4000}});
    const auto entry = manager().enrichedClips.get()[0];

    view->voiceNotes().startTake(entry);
    auto take = session().voiceTake.get();
    ASSERT_NE(take, nullptr);
    // The target keeps the entry's times in milliseconds, while the source's range is in seconds:
    // 12000-14500 becomes 12.0-14.5.
    EXPECT_EQ(take->target().startMs, 12000);
    EXPECT_EQ(take->target().endMs, 14500);
    EXPECT_EQ(take->source().range, (StretchPlayer::Range{12.0, 14.5}));
    // A take is open already. The second start must leave it alone; replacing it would throw away
    // what the first one holds.
    view->voiceNotes().startTake(manager().enrichedClips.get()[1]);
    EXPECT_EQ(session().voiceTake.get(), take) << "one take at a time, nothing said";
    ASSERT_TRUE(test::waitVideo([&] { return take->phase().is(VoiceNoteTake::Stage::ready); }));
    take->startCountdown();
    ASSERT_TRUE(test::waitVideo([&] { return take->phase().is(VoiceNoteTake::Stage::recording); }));
    // The take needs some recorded sound before it is kept. The recorder's own clock is asked, so
    // a slow start of the capture does not matter.
    ASSERT_TRUE(test::waitVideo([&] { return take->recorder().elapsed() > 0.4; }));
    view->voiceNotes().keepTake();
    EXPECT_EQ(session().voiceTake.get(), nullptr);
    EXPECT_TRUE(view->toasts().toastMessage().startsWith(QStringLiteral("Voice note saved"))) << view->toasts().toastMessage().toStdString();
    // Looks the entry up by its clip id at each call, so it sees the list as it is after saving
    // and after deleting. An entry without an override has no voice note.
    const auto stored = [&] {
        for (const auto& e : manager().enrichedClips.get())
            if (e.clip.id == entry.clip.id) return e.override ? e.override->voiceNote : std::nullopt;
        return std::optional<VoiceNote>();
    };
    ASSERT_TRUE(stored().has_value());
    // The note begins where the entry begins, in milliseconds of the footage and not of the
    // recording.
    EXPECT_EQ(stored()->fromMs, 12000);

    view->voiceNotes().deleteNote(entry.clip.id);
    EXPECT_EQ(view->toasts().toastMessage(), QStringLiteral("Voice note deleted"));
    EXPECT_FALSE(stored().has_value());

    // Leaving the screen before recording throws the take away silently.
    view->voiceNotes().startTake(entry);
    ASSERT_NE(session().voiceTake.get(), nullptr);
    // Hiding the view is how leaving the screen reaches it. The take is dropped within the call,
    // and nothing is stored on the entry.
    view->hide();
    EXPECT_EQ(session().voiceTake.get(), nullptr);
    EXPECT_FALSE(stored().has_value());
    // Both values go back to what they were, so later tests in the process record from their usual
    // sources with the usual countdown.
    AudioCapture::sources = previousSources;
    VoiceNoteTake::countdownStepSeconds = previousStep;
}


TEST_F(PlaylistExtensions, TheListsRowsAreLiveWidgetsThatSelectAndEditThroughTheScreen) {
    playlistOf("Drills", {{1000, 2000}, {3000, 4000}});
    const auto slide = manager().addSlide("Intro", std::string("Old notes"));
    ASSERT_TRUE(slide);
    // The slide was added through the manager, behind the view's back. The reload and the event
    // pass bring it into the list's model.
    view->playlistLibrary().reloadPlaylists();
    QCoreApplication::processEvents();
    PlaylistItemListView* list = view->itemList();
    // Row widgets are brought in line with the model here, so the lookups below find a widget for
    // each row asked for.
    list->syncRowWidgets();
    const auto rowAt = [&](int row) { return list->indexWidget(view->itemModel()->index(row)); };
    ASSERT_NE(rowAt(0), nullptr);
    auto* second = rowAt(1)->findChild<ClipItemRow*>();
    ASSERT_NE(second, nullptr);
    // The row's shown number counts from 1, so the widget in model row 1 carries 2.
    EXPECT_EQ(second->model().index, 2);
    EXPECT_EQ(rowAt(2)->findChild<CustomItemRow*>()->model().title, "Intro");
    // Each row is exactly as tall as its widget wants.
    EXPECT_GE(list->visualRect(view->itemModel()->index(0)).height(), rowAt(0)->minimumSizeHint().height());

    second->click(ClipItemRow::ClickTarget::row, 100, false);
    EXPECT_EQ(manager().selectedClipIndex.get(), 1);
    QCoreApplication::processEvents();
    // After a selection the widgets are synchronised again, and the checks look the rows up anew
    // instead of reusing "second", which may stand for an older state.
    list->syncRowWidgets();
    EXPECT_TRUE(rowAt(1)->findChild<ClipItemRow*>()->model().isSelected);
    EXPECT_FALSE(rowAt(0)->findChild<ClipItemRow*>()->model().isSelected);

    // The library lists the playlist as a row of its own that selects on a tap.
    auto* shell = view->library()->itemWidget(view->library()->item(0));
    ASSERT_NE(qobject_cast<PlaylistRowShell*>(shell), nullptr);

    // The slide's editor: a cleared notes field clears the notes; the title is kept as typed.
    view->editCustomItem(*slide);
    ASSERT_TRUE(view->isCustomItemEditorOpen());
    auto* editor = view->findChild<CustomItemEditorSheet*>();
    ASSERT_NE(editor, nullptr);
    // The space at the end is typed on purpose. The editor keeps it, whereas the sheet for a new
    // item trims its title.
    editor->titleField()->setText(QStringLiteral("Intro "));
    editor->notesField()->setPlainText({});
    editor->save();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->isCustomItemEditorOpen());
    ASSERT_EQ(manager().customItems->size(), 1u);
    EXPECT_EQ(manager().customItems->front().title, "Intro ");
    // Cleared notes may be stored as no value or as empty text; both pass. What must not remain is
    // "Old notes".
    EXPECT_FALSE(manager().customItems->front().notes.has_value() && !manager().customItems->front().notes->empty());
}

TEST_F(PlaylistExtensions, TheSelectedRowIsScrolledClearOfTheListsEdgesOnlyWhenItIsNotInView) {
    std::vector<std::pair<int64_t, int64_t>> ranges;
    // Thirty entries of half a second, one each second, the last starting at 29 s. The test is
    // about the length of the list, so it does not matter that the later ones lie past the
    // footage.
    for (int64_t i = 0; i < 30; ++i) ranges.emplace_back(i * 1000, i * 1000 + 500);
    playlistOf("Long", ranges);
    QCoreApplication::processEvents();
    PlaylistItemListView* list = view->itemList();
    const int height = list->viewport()->height();
    // The rectangle is in the viewport's coordinates, so it moves as the list scrolls. A bottom
    // beyond the viewport's height means that the row is cut off or out of sight.
    const auto frameOf = [&](int row) { return list->visualRect(view->itemModel()->index(row)); };
    ASSERT_GT(frameOf(20).top(), height); // row 21 starts out of sight

    // Down to row 21: it comes up to stand clear of the bottom edge, not flush with it.
    view->items().handleItemClick(20, PlaylistItemSelection::ClickMode::plain);
    QCoreApplication::processEvents();
    // Together with the next line this puts the row's lower edge at least 16 and less than 40
    // pixels above the viewport's bottom. The first bound rules out a row flush with the edge, the
    // second a list that scrolled too far.
    EXPECT_LE(frameOf(20).top() + frameOf(20).height(), height - 16);
    EXPECT_GT(frameOf(20).top() + frameOf(20).height(), height - 40);

    // A row already in view keeps the list where it is.
    const int kept = list->verticalScrollBar()->value();
    // Row 18 stands two rows above the one just scrolled in and is in view already. Centring it or
    // moving it to an edge would make the list jump under the pointer.
    view->items().handleItemClick(18, PlaylistItemSelection::ClickMode::plain);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->verticalScrollBar()->value(), kept);

    // Back to the first row, out of sight above: the list goes back to its top.
    view->items().handleItemClick(0, PlaylistItemSelection::ClickMode::plain);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
}

TEST_F(PlaylistExtensions, AVideosNewFileBringsItsOwnLengthAndAFailedCopyKeepsTheEditorOpen) {
    playlistOf("Drills", {{1000, 2000}});
    const auto first = test::videoClip("editor_first.mp4", 2);
    // The video is stored with the length 2, the first file's. The last check needs this to differ
    // from the second file's length.
    const auto video = manager().addVideo("Film", std::nullopt, first.string(), 2);
    ASSERT_TRUE(video);
    view->editCustomItem(*video);
    auto* editor = view->findChild<CustomItemEditorSheet*>();
    ASSERT_NE(editor, nullptr);
    // A file that cannot be copied: nothing is saved and the sheet says so.
    editor->pickMedia((root / "gone.mp4").string());
    editor->save();
    EXPECT_EQ(editor->errorText(), "Couldn't copy that file into the project");
    EXPECT_TRUE(view->isCustomItemEditorOpen());
    // The failed save must not have touched the item: it still points to the first file, and the
    // sheet stays open for another try.
    EXPECT_EQ(manager().customItems->front().mediaPath, first.string());

    editor->pickMedia(test::videoClip("editor_second.mp4", 5).string());
    editor->save();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->isCustomItemEditorOpen());
    const PlaylistCustomItem& stored = manager().customItems->front();
    ASSERT_TRUE(stored.mediaPath);
    EXPECT_NE(*stored.mediaPath, first.string()); // the copy in the project
    // The length must come from the new file, about 5 s, not from the 2 s stored before. An
    // encoded file may be a little longer or shorter, hence the tolerance.
    EXPECT_NEAR(stored.durationSeconds, 5, 0.2);
}


TEST_F(PlaylistExtensions, GeneratingFromFiltersIsOneUndoStepAndNothingNewRegistersNone) {
    playlistOf("Drills", {{1000, 2000}}); // one moment, already in the playlist
    // These two moments belong to the game but to no playlist, so generating can find them. With
    // the one that is already an entry there are three matches.
    moment("extra-a", 5000, 6000);
    moment("extra-b", 8000, 9000);
    // Filters without a single condition let every moment through. Only the two that are not in
    // the playlist yet are added: 1 + 2 = 3.
    view->generateClips(PlaylistFilters{});
    EXPECT_EQ(clipIds().size(), 3u);
    EXPECT_EQ(undo().undoTitle(), "Generate from Filters");
    undo().undo();
    EXPECT_EQ(clipIds().size(), 1u);
    undo().redo();
    EXPECT_EQ(clipIds().size(), 3u);

    // The steps are counted, because the title of the top step would be the same whether or not a
    // second one was registered.
    const int steps = undo().manager().count();
    view->generateClips(PlaylistFilters{}); // every match is there already
    EXPECT_EQ(clipIds().size(), 3u);
    EXPECT_EQ(undo().manager().count(), steps);
}


TEST_F(PlaylistExtensions, GeneratingFromFiltersMakesAnEntryPerChosenPlayerAndSaysWhenNothingMatched) {
    // The playlist starts empty, so each entry counted below was made by the filters.
    playlistOf("Drills", {});
    const std::string guard = "3F2504E0-4F89-11D3-9A0C-0305E82C3301", wing = "6BA7B810-9DAD-11D1-80B4-00C04FD430C8";
    const Moment both = moment("both", 5000, 6000);
    const Moment alone = moment("alone", 8000, 9000);
    moment("nobody", 11000, 12000);
    // One moment has both players, one has only the second, and one has none. These three cases
    // decide how many entries each filter has to make.
    ASSERT_TRUE(context->database().addPlayerToMoment(both.id, guard));
    ASSERT_TRUE(context->database().addPlayerToMoment(both.id, wing));
    ASSERT_TRUE(context->database().addPlayerToMoment(alone.id, wing));

    PlaylistFilters twoPlayers;
    // The first id is given in lower case although it was stored in upper case. It must match all
    // the same, and the entry must carry the stored spelling, as the comparison below shows.
    twoPlayers.playerIds = std::vector<std::string>{QString::fromStdString(guard).toLower().toStdString(), wing};
    view->generateClips(twoPlayers);
    // A multiset keeps duplicates, so an entry made twice for the same player would change the
    // result. Each element is the start time and the player, with empty text for an entry without
    // one.
    std::multiset<std::pair<int64_t, std::string>> entries;
    for (const auto& entry : manager().enrichedClips.get())
        entries.emplace(entry.clip.startTimeMs, entry.override ? entry.override->playerId.value_or("") : "");
    // The moment at 5000 gives one entry for each of its two players and the one at 8000 gives
    // one, so three in all. The moment without players is not matched.
    EXPECT_EQ(entries, (std::multiset<std::pair<int64_t, std::string>>{{5000, guard}, {5000, wing}, {8000, wing}}));
    EXPECT_EQ(view->toasts().toastMessage(), "Added 3 clips to Drills");

    // Without players: one entry without a player, only for the moment no entry holds yet.
    view->generateClips(PlaylistFilters{});
    // Two of the three moments have entries already, so only the one at 11000 is added: 3 + 1 = 4.
    EXPECT_EQ(manager().enrichedClips->size(), 4u);

    const int steps = undo().manager().count();
    PlaylistFilters nothing;
    // None of the moments made here was given a quarter, so this filter matches nothing.
    nothing.quarters = std::vector<int64_t>{4};
    view->generateClips(nothing);
    EXPECT_EQ(view->toasts().toastMessage(), "No moments match those filters");
    const auto after = Breadcrumbs::shared().snapshot();
    EXPECT_TRUE(std::ranges::any_of(after, [](const std::string& line) {
        return line.find("generate from filters: nothing matched") != std::string::npos;
    }));
    // A run without matches tells the user and leaves a breadcrumb, but it must not register an
    // undo step that would undo nothing.
    EXPECT_EQ(undo().manager().count(), steps);
    EXPECT_EQ(manager().enrichedClips->size(), 4u);
}

TEST_F(PlaylistExtensions, DeletingAPlaylistAsksOnlyWhileConfirmationIsOn) {
    const Playlist drills = playlistOf("Drills", {{1000, 2000}});
    SettingsManager::shared().setConfirmBeforeDelete(true);
    // In this alert the button at index 1 cancels. The fixture's default of 0 would carry out the
    // deletion.
    answer = 1; // Cancel
    view->playlistLibrary().deletePlaylist(drills);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), "Delete Playlist");
    EXPECT_EQ(manager().loadPlaylists(projectId).size(), 1u);

    SettingsManager::shared().setConfirmBeforeDelete(false);
    asked.clear();
    view->playlistLibrary().deletePlaylist(drills);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(manager().loadPlaylists(projectId).empty());
    // Deleting the open playlist has to clear both the current playlist and the selected row, or
    // the screen would go on pointing at something that no longer exists.
    EXPECT_FALSE(manager().currentPlaylist.get().has_value());
    EXPECT_EQ(manager().selectedClipIndex.get(), std::nullopt);
}


TEST_F(PlaylistExtensions, AClipRowDroppedOnAnotherPlaylistsRowIsAddedThere) {
    // "Zone" is made first, so that "Drills" is the open playlist and "Zone" is another one to
    // drop on.
    view->playlistLibrary().createPlaylist("Zone", PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt);
    const std::string zoneId = manager().currentPlaylist.get()->id;
    playlistOf("Drills", {{1000, 2000}});
    const std::string clipId = clipIds().front();
    QCoreApplication::processEvents();
    QListWidget* library = view->library();
    // The library is searched for the row by the playlist id it keeps as user data, so the order
    // of the rows does not matter.
    QListWidgetItem* zone = nullptr;
    for (int i = 0; i < library->count(); ++i)
        if (library->item(i)->data(Qt::UserRole).toString().toStdString() == zoneId) zone = library->item(i);
    ASSERT_NE(zone, nullptr);
    // The point is in the viewport's coordinates, the ones the drag events need, as they are sent
    // to the viewport and not to the list itself.
    const QPoint at = library->visualItemRect(zone).center();

    // Rows are dragged as text whose prefix tells the kind. A custom item cannot be added to
    // another playlist this way, so it must not mark a drop target.
    QMimeData custom;
    custom.setText(QStringLiteral("custom-slide"));
    QDragEnterEvent refused(at, Qt::CopyAction, &custom, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(library->viewport(), &refused);
    EXPECT_EQ(view->libraryDropTargetId(), std::nullopt);

    QMimeData row;
    row.setText(QString::fromStdString("clip-" + clipId));
    QDragEnterEvent enter(at, Qt::CopyAction, &row, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(library->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(view->libraryDropTargetId(), zoneId);
    // Only the targeted row carries the marker line; the tip goes on the first other playlist.
    for (int i = 0; i < library->count(); ++i) {
        const bool targeted = library->item(i)->data(Qt::UserRole).toString().toStdString() == zoneId;
        // The marker is looked up inside each row's widget, and its presence has to match the
        // target exactly. A marker left on another row fails as well as a missing one.
        EXPECT_EQ(library->itemWidget(library->item(i))->findChild<QWidget*>("playlistDropMarker") != nullptr, targeted);
    }
    EXPECT_EQ(view->dragTipPlaylistId(), zoneId);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &row, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(library->viewport(), &drop);
    // The pass lets any work the drop has put off run before the result is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->libraryDropTargetId(), std::nullopt);
    // Read from the store after the drop, the other playlist holds exactly the dragged clip, once.
    for (const Playlist& p : manager().loadPlaylists(projectId))
        if (p.id == zoneId) EXPECT_THAT(p.clipIds, ElementsAre(clipId));
}

TEST_F(PlaylistExtensions, EachSideColumnPopsOutIntoItsWindowAndComesBackByDockOrClose) {
    playlistOf("Drills", {{1000, 2000}, {3000, 4000}});
    using Side = PlaylistView::SidePanel;
    struct Case {
        Side side;
        QString title;
        // The widget inside the column. The test follows it from the screen into the panel's
        // window and back, which shows that the same widget moves and is not built a second time.
        QWidget* column;
        bool dockByButton; // else by closing the window
    };
    const Case cases[] = {
        {Side::library, "Playlists", view->library(), true},
        {Side::items, "Playlist Clips", view->itemList(), false},
    };
    // The flags live in the session, apart from the view's windows, and both must agree after each
    // step.
    const auto poppedOut = [&](Side side) {
        return side == Side::library ? session().isLeftSidebarPoppedOut.get() : session().isRightSidebarPoppedOut.get();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        view->dockButton(c.side)->click();
        QCoreApplication::processEvents();
        // A guarded pointer, because docking may delete the window; it then becomes null instead
        // of dangling.
        QPointer<QWidget> window = view->panelWindow(c.side);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(poppedOut(c.side));
        EXPECT_TRUE(view->dockButton(c.side)->isPoppedOut());
        EXPECT_EQ(window->windowTitle(), c.title);
        // window() gives the top-level widget that holds the column, so this tells where the
        // column is now. After docking the same call has to give the view again.
        EXPECT_EQ(c.column->window(), window.data());
        EXPECT_TRUE(c.column->isVisible());
        if (c.dockByButton) window->findChild<PoppedOutPanelWrapper*>()->dockInButton()->click();
        else window->close();
        QCoreApplication::processEvents();
        EXPECT_FALSE(poppedOut(c.side));
        EXPECT_EQ(view->panelWindow(c.side), nullptr);
        EXPECT_FALSE(view->dockButton(c.side)->isPoppedOut());
        EXPECT_EQ(c.column->window(), view.get());
        EXPECT_TRUE(c.column->isVisible());
    }

    // The list in its window keeps the clip menu but without the clipboard entries.
    const auto menuTexts = [&] {
        QMenu menu;
        view->fillClipMenu(menu, 0);
        QStringList texts;
        for (QAction* action : menu.actions()) texts << action->text();
        return texts;
    };
    EXPECT_TRUE(menuTexts().contains("Copy"));
    view->popOut(Side::items);
    EXPECT_FALSE(menuTexts().contains("Copy"));
    EXPECT_TRUE(menuTexts().contains("Play"));
    // The voice-note items sit with the entry's own edits, before the star and the moves.
    {
        const QStringList texts = menuTexts();
        // A label that is missing gives -1. In the chain below it would then fail as the later
        // item of a pair, so the checks also prove that the labels exist.
        const auto at = [&](const char* text) { return texts.indexOf(QString::fromUtf8(text)); };
        EXPECT_LT(at("Play"), at("Rename…"));
        EXPECT_LT(at("Rename…"), at("Edit Notes…"));
        EXPECT_LT(at("Edit Notes…"), at("Record Voice Note…"));
        EXPECT_LT(at("Record Voice Note…"), at("Star"));
        EXPECT_LT(at("Star"), at("Move Up"));
        EXPECT_LT(at("Move Up"), at("Move Down"));
        EXPECT_EQ(texts.back(), "Remove");
        // The symbols are drawn in the menu's text colour (the icon theme's dark ink would vanish
        // on a dark menu); the removal keeps its red.
        QMenu menu;
        view->fillClipMenu(menu, 0);
        // Finds the action by its text and returns the colour its icon is drawn in. The actions
        // belong to the menu above, which stays alive through both checks.
        const auto inkOf = [&](const QString& text) {
            for (QAction* action : menu.actions())
                if (action->text() == text) {
                    // The most opaque pixel: edges keep the colour only up to rounding.
                    const QImage image = action->icon().pixmap(32, 32).toImage();
                    // Starting from a fully transparent colour, any drawn pixel replaces it. An
                    // icon without a drawn pixel would give transparent black and fail both
                    // comparisons.
                    QColor most(Qt::transparent);
                    for (int y = 0; y < image.height(); ++y)
                        for (int x = 0; x < image.width(); ++x)
                            if (image.pixelColor(x, y).alpha() > most.alpha()) most = image.pixelColor(x, y);
                    return most.rgb();
                }
            return QColor(Qt::transparent).rgb();
        };
        EXPECT_EQ(inkOf("Play"), ThemeColors::current().primaryText.rgb());
        EXPECT_EQ(inkOf("Remove"), QColor(QStringLiteral("#ff5252")).rgb());
    }

    // An empty playlist keeps its list window, which says it has no items.
    auto* empty = view->panelWindow(Side::items)->findChild<QWidget*>("playlistItemsEmpty");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isVisible());
    // The new playlist becomes the current one while the list is still popped out. The window must
    // stay open and switch to its message.
    view->playlistLibrary().createPlaylist("Empty", PlaylistPurpose::teaching, PlaylistType::reference, std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_TRUE(empty->isVisible());
    EXPECT_TRUE(view->panelWindow(Side::items)->isVisible());

    // A screen taken down with a panel out takes the panel window with it.
    QPointer<QWidget> window = view->panelWindow(Side::items);
    ASSERT_NE(window, nullptr);
    view.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(window, nullptr);
    // The session belongs to the window and outlives the view. Its flag has to be cleared, or a
    // screen opened later would take the list to be still in a window of its own.
    EXPECT_FALSE(WindowState::of(context->services())->screens().playlist().isRightSidebarPoppedOut.get());
}

TEST_F(PlaylistExtensions, ThePresentedPlaylistShowsItsBannerAndANarrowStageDropsTheToolbarTexts) {
    const Playlist talk = playlistOf("Talk", {{1000, 1500}, {2000, 2500}});
    ASSERT_TRUE(gameReady());
    view->presentation().loadItem(0, false, std::nullopt);
    auto* banner = view->findChild<PresentationStatusBanner*>();
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible());
    view->presentation().togglePresentation();
    ASSERT_TRUE(manager().presentationMode->isEnabled);
    QCoreApplication::processEvents();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->statusText(), "Presenting (single display)");
    EXPECT_EQ(banner->counterText(), "1/2");
    // A click on the second bar moves the presentation there.
    QTest::mouseClick(banner->timeline(), Qt::LeftButton, {}, banner->timeline()->segmentRect(1).center().toPoint());
    QCoreApplication::processEvents();
    EXPECT_EQ(manager().presentationMode->currentClipIndex, 1);
    EXPECT_EQ(banner->counterText(), "2/2");
    view->presentation().togglePresentation();
    QCoreApplication::processEvents();
    EXPECT_FALSE(banner->isVisible());

    // Counts how many of the two named buttons show their text, adding each bool as 0 or 1. The
    // result is 2 with room, 0 without, and 1 when they disagree.
    const auto labelled = [&] {
        int shown = 0;
        for (auto* button : view->findChildren<ToolbarActionButton*>())
            if (button->text() == "Browse Clips" || button->text() == "Export") shown += button->showsLabel();
        return shown;
    };
    EXPECT_EQ(labelled(), 2);
    // The columns take 480 + 480 = 960 of a window 1000 wide, which leaves the stage hardly any
    // room. Later 200 + 200 of 1600 gives it plenty, so the texts must come back.
    session().leftSidebarWidth = 480;
    session().rightSidebarWidth = 480;
    view->resize(1000, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(labelled(), 0);
    session().leftSidebarWidth = 200;
    session().rightSidebarWidth = 200;
    view->resize(1600, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(labelled(), 2);
}

// What the audience's overlay host paints now, at its own size.
QImage audienceOverlay() {
    // There is no host while nothing is presented. The image is then a single transparent pixel,
    // and a count of painted pixels gives 0 instead of failing.
    AudienceOverlayHost* host = ExternalDisplayController::shared().momentOverlayHostingView();
    QImage image(host ? host->size() : QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only the children are drawn, without the widget's own background. Any pixel with some
    // opacity therefore belongs to the overlay.
    if (host) host->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Counts the pixels in the area whose alpha is above 100 of 255, so faint shadows and soft edges
// are left out. The loops are held inside the image, so an area that reaches past its edge is
// allowed; QRect's bottom and right belong to the area.
int paintedPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
            if (qAlpha(image.pixel(x, y)) > 100) ++count;
    return count;
}

TEST_F(PlaylistExtensions, TheAudienceSeesAClipsOverlayASlidesNotesAndTheVideoOnceItLands) {
    const Playlist talk = playlistOf("Talk", {{1000, 3000}});
    const auto slide = manager().addSlide("Press", std::string("Trap the ball handler"));
    ASSERT_TRUE(slide);
    // Thirty seconds keep the slide from running out while the test looks at it.
    manager().updateCustomItem(slide->id, std::nullopt, std::nullopt, 30.0);
    ASSERT_TRUE(manager().addVideo("Film", std::nullopt, test::videoClip("audience_film.mp4", 3).string(), 3));
    reopened(talk.id);
    ASSERT_EQ(manager().orderedItems().size(), 3u);
    // The moment's title and the notes are shown, with the bar at the top. The checks below look
    // for paint at the top and for none at the bottom, so the position matters.
    OverlayConfig overlay;
    overlay.fields = {"moment", "notes"};
    overlay.position = OverlayConfig::OverlayPosition::top;
    session().overlayConfig = overlay;
    ASSERT_TRUE(gameReady());
    view->presentation().loadItem(0, false, std::nullopt);
    ASSERT_TRUE(test::waitVideo([&] { return view->clipPlayback().watchedClipEnd().has_value(); }));
    // The screen lays the same overlay over its own picture of the clip.
    auto* own = view->findChild<AudienceOverlayHost*>("playlistClipOverlay");
    ASSERT_TRUE(own && own->hasRoot());
    QImage screen(own->size(), QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::transparent);
    own->render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);
    // The upper third must be painted and the lower third must be empty. One check alone would
    // also pass with the overlay in the wrong place or spread over the whole picture.
    EXPECT_GT(paintedPixels(screen, QRect(0, 0, own->width(), own->height() / 3)), 1000);
    EXPECT_EQ(paintedPixels(screen, QRect(0, own->height() * 2 / 3, own->width(), own->height() / 3)), 0);

    view->presentation().togglePresentation();
    ASSERT_TRUE(ExternalDisplayController::shared().isPresenting(session().owner));
    QApplication::processEvents(); // the projector's first push
    AudienceOverlayHost* host = ExternalDisplayController::shared().momentOverlayHostingView();
    ASSERT_TRUE(host && host->hasRoot());
    // The bar is looked for in the upper quarter and the notes bubble in the lower left one. The
    // two areas do not meet, so each shows one kind of overlay on its own.
    const QRect top(0, 0, host->width(), host->height() / 4);
    const QRect bottomLeft(0, host->height() * 3 / 4, host->width() / 2, host->height() / 4);
    EXPECT_GT(paintedPixels(audienceOverlay(), top), 1000); // the moment's bar at the top
    EXPECT_EQ(view->presentation().clipOverlay(manager().enrichedClips->front()).mainTexts(), std::vector<std::string>{"Offense"});

    // The slide: its notes in the bubble, pushed with the move.
    view->presentation().jumpToPresentedItem(1);
    QApplication::processEvents();
    ASSERT_TRUE(host->hasRoot());
    QImage painted = audienceOverlay();
    EXPECT_GT(paintedPixels(painted, bottomLeft), 1000);
    // The clip's bar has to be gone once the slide is shown; a root left over from the last item
    // would still be painted here.
    EXPECT_EQ(paintedPixels(painted, top), 0);
    EXPECT_EQ(ExternalDisplayController::shared().position()->index, 1);

    // Fields without notes: the next push takes the bubble away; with them again it is back.
    overlay.fields = {"moment"};
    session().overlayConfig = overlay;
    QApplication::processEvents();
    EXPECT_FALSE(host->hasRoot());
    overlay.fields = {"moment", "notes"};
    session().overlayConfig = overlay;
    QApplication::processEvents();
    EXPECT_TRUE(host->hasRoot());

    // Back at the clip, the audience picture is the game's player again.
    view->presentation().jumpToPresentedItem(0);
    // The active index is held at 0 or above, so that a negative one is not used to look up a
    // player.
    auto* angle = qobject_cast<MpvAnglePlayer*>(players().player(std::max(0, players().activePlayerIndex())));
    ASSERT_TRUE(angle);
    EXPECT_TRUE(test::waitVideo([&] { return ExternalDisplayController::shared().currentMediaPlayer() == &angle->media(); }));
    QApplication::processEvents(); // the push of the move
    EXPECT_TRUE(host->hasRoot());

    // The video reaches the audience when it lands, with its playing window as the bounds.
    view->presentation().jumpToPresentedItem(2);
    // A video is opened on its own and arrives later, so the audience can be compared with its
    // player only after it has one.
    ASSERT_TRUE(test::waitVideo([&] { return view->importedVideo().currentPlayer() != nullptr; }));
    QApplication::processEvents();
    EXPECT_EQ(ExternalDisplayController::shared().currentMediaPlayer(), view->importedVideo().currentPlayer());
    ASSERT_TRUE(ExternalDisplayController::shared().clipBoundsSeconds());
    // The video has no trim, so its playing window ends with the file, at about 3 s.
    EXPECT_NEAR(ExternalDisplayController::shared().clipBoundsSeconds()->second, 3, 0.2);
    EXPECT_FALSE(host->hasRoot()); // a video without notes

    view->presentation().togglePresentation();
    EXPECT_FALSE(manager().presentationMode->isEnabled);
    // Back on the screen the selected video is on its stage again, paused.
    ASSERT_TRUE(test::waitVideo([&] { return view->importedVideo().currentPlayer() != nullptr; }));
    EXPECT_FALSE(view->importedVideo().isPlaying());
}

TEST_F(PlaylistExtensions, ARowClickedDuringAPresentationReachesTheAudienceAndAVideoWithoutItsFileChangesNothing) {
    const Playlist talk = playlistOf("Talk", {{1000, 3000}});
    const auto slide = manager().addSlide("Press", std::string("Trap the ball handler"));
    ASSERT_TRUE(slide);
    manager().updateCustomItem(slide->id, std::nullopt, std::nullopt, 30.0);
    const fs::path film = test::videoClip("clicked_film.mp4", 3);
    ASSERT_TRUE(manager().addVideo("Film", std::nullopt, film.string(), 3));
    // A copy of its own in the test's folder, because the file is deleted later and the shared
    // clip must remain for other tests. It is added while it still exists, so the item itself is a
    // normal one.
    const fs::path gone = root / "gone.mp4";
    fs::copy_file(film, gone);
    ASSERT_TRUE(manager().addVideo("Gone", std::nullopt, gone.string(), 3));
    reopened(talk.id);
    ASSERT_EQ(manager().orderedItems().size(), 4u);
    ASSERT_TRUE(gameReady());
    view->presentation().loadItem(0, false, std::nullopt);
    view->presentation().togglePresentation();
    ExternalDisplayController& audience = ExternalDisplayController::shared();
    ASSERT_TRUE(audience.isPresenting(session().owner));

    // The slide reaches the audience, its timer set to its length and waiting (a click never plays).
    view->items().handleItemClick(1, Mode::plain);
    QApplication::processEvents();
    ASSERT_TRUE(manager().selectedCustomItem.get());
    EXPECT_EQ(manager().selectedCustomItem.get()->id, slide->id);
    // The slide's 30 s are set on the timer without starting it. The presenter decides when it
    // runs, since the click came with no wish to play.
    EXPECT_DOUBLE_EQ(session().slideTimer.duration.get(), 30.0);
    EXPECT_FALSE(session().slideTimer.isRunning.get());
    ASSERT_TRUE(audience.position());
    EXPECT_EQ(audience.position()->index, 1);
    // The audience must let go of the clip's player when the slide comes. A player still attached
    // would go on showing footage in place of the card.
    EXPECT_EQ(audience.currentMediaPlayer(), nullptr);
    ASSERT_TRUE(audience.videoView());
    EXPECT_FALSE(audience.videoView()->image().isNull()) << "the slide's card is the audience's picture";

    // The video goes on its stage and, once it lands, in front of the audience.
    view->items().handleItemClick(2, Mode::plain);
    ASSERT_TRUE(test::waitVideo([&] { return view->importedVideo().currentPlayer() != nullptr; }));
    QApplication::processEvents();
    EXPECT_EQ(audience.currentMediaPlayer(), view->importedVideo().currentPlayer());
    EXPECT_EQ(audience.position()->index, 2);

    // Without a presentation a video whose file is gone moves only the presented index.
    view->presentation().togglePresentation();
    ASSERT_FALSE(manager().presentationMode->isEnabled);
    ASSERT_TRUE(test::waitVideo([&] { return view->importedVideo().currentPlayer() != nullptr; }));
    // The player on the stage is remembered before the click, to show afterwards that it was
    // neither replaced nor released.
    MediaPlayer* shown = view->importedVideo().currentPlayer();
    fs::remove(gone);
    view->items().handleItemClick(3, Mode::plain);
    // The index moves to row 3, but the selection and the picture stay with "Film". The test pins
    // down this difference, so a change to either half shows up.
    EXPECT_EQ(manager().presentationMode->currentClipIndex, 3);
    ASSERT_TRUE(manager().selectedCustomItem.get());
    EXPECT_EQ(manager().selectedCustomItem.get()->title, "Film");
    EXPECT_EQ(view->importedVideo().currentPlayer(), shown);
}

TEST_F(PlaylistExtensions, LeavingTheScreenKeepsAVideoTheAudienceWatchesAndLetsGoOfItOtherwise) {
    const Playlist reel = playlistOf("Reel", {{1000, 2000}, {3000, 4000}});
    ASSERT_TRUE(manager().addVideo("Film", std::nullopt, test::videoClip("leaving_film.mp4", 4).string(), 4));
    reopened(reel.id);
    ASSERT_TRUE(gameReady());
    const auto videoShown = [&] { return test::waitVideo([&] { return view->importedVideo().currentPlayer() != nullptr; }); };

    // Presented: the audience keeps watching and hearing it while the presenter is elsewhere.
    view->showRow(2, false);
    ASSERT_TRUE(videoShown());
    view->presentation().togglePresentation();
    ASSERT_TRUE(ExternalDisplayController::shared().isPresenting(session().owner));
    // The presentation loads the video afresh; the audience takes the new player once it lands.
    ASSERT_TRUE(test::waitVideo([&] {
        MediaPlayer* shown = view->importedVideo().currentPlayer();
        return shown && ExternalDisplayController::shared().currentMediaPlayer() == shown;
    }));
    // Kept as a plain pointer to compare later: the same player has to survive the screen being
    // hidden, not one that merely plays the same file.
    MediaPlayer* player = view->importedVideo().currentPlayer();
    player->play();
    ASSERT_TRUE(test::waitVideo([&] { return !player->isPaused(); }));
    view->hide();
    // The session knows that the screen is gone, yet the player is still there, playing and
    // audible. Releasing it or muting it on hide would cut the audience off.
    EXPECT_FALSE(session().isScreenShowing);
    EXPECT_EQ(view->importedVideo().currentPlayer(), player);
    EXPECT_FALSE(player->isPaused());
    EXPECT_FALSE(player->isMuted());
    view->show();
    view->presentation().togglePresentation();
    ASSERT_FALSE(manager().presentationMode->isEnabled);

    // Not presented: leaving lets go of the video, and coming back puts it on its stage, paused.
    ASSERT_TRUE(videoShown());
    // The same step as before, now without a presentation. This time nobody else watches the
    // video, so it must be let go.
    view->hide();
    EXPECT_FALSE(view->importedVideo().isBusy());
    view->show();
    ASSERT_TRUE(videoShown());
    EXPECT_FALSE(view->importedVideo().isPlaying());
    EXPECT_EQ(manager().selectedCustomItem.get()->title, "Film");

    // An open comparison closes with the screen.
    const auto& all = manager().enrichedClips.get();
    view->openCompare({all[0], all[1]});
    ASSERT_TRUE(session().compare->hasSession());
    view->hide();
    EXPECT_FALSE(session().compare->hasSession());
    view->show();
}

TEST_F(PlaylistExtensions, MutingByKeySilencesTheImportedVideoToo) {
    const Playlist reel = playlistOf("Reel", {{1000, 2000}});
    ASSERT_TRUE(manager().addVideo("Film", std::nullopt, test::videoClip("muted_film.mp4", 3).string(), 3));
    reopened(reel.id);
    // The mute state may come from an earlier run of the players, so the test starts from whatever
    // it is and does not assume that sound is on.
    const bool wasMuted = players().isMuted();
    view->showRow(1, false);
    ASSERT_TRUE(test::waitVideo([&] { return view->importedVideo().currentPlayer() != nullptr; }));
    MediaPlayer* player = view->importedVideo().currentPlayer();
    RoutedKey m;
    m.chord = KeyChord::character("M");
    // Two presses: the first flips the state and the second brings it back, so the test checks
    // both directions and leaves the sound as it found it.
    for (const bool muted : {!wasMuted, wasMuted}) {
        // route() returns true when the key was taken. Both players are then compared, as the
        // game's angles and the imported video are muted separately.
        EXPECT_TRUE(WindowState::of(context->services())->keyRouter().route(m, AppScreen::playlist));
        EXPECT_EQ(players().isMuted(), muted);
        EXPECT_EQ(player->isMuted(), muted);
    }
}

TEST_F(PlaylistExtensions, ASlidesMenuPreviewsAVideosPlaysAndBothEditAndRemove) {
    const Playlist reel = playlistOf("Reel", {{1000, 2000}});
    ASSERT_TRUE(manager().addSlide("Press", std::nullopt));
    ASSERT_TRUE(manager().addVideo("Film", std::nullopt, test::videoClip("menu_film.mp4", 3).string(), 3));
    reopened(reel.id);
    // Turns the menu into plain texts, with "-" for a separator and " (off)" behind a disabled
    // entry. One comparison then covers the order, the groups and what is enabled.
    const auto labels = [&](int64_t row) {
        QMenu menu;
        view->fillCustomItemMenu(menu, row);
        std::vector<std::string> texts;
        for (QAction* action : menu.actions())
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
        return texts;
    };
    EXPECT_EQ(labels(1), (std::vector<std::string>{"Preview", "Edit…", "-", "Move Up", "Move Down", "-", "Remove"}));
    // The video is the last of three rows, so it cannot move down. The slide in the middle can go
    // both ways.
    EXPECT_EQ(labels(2), (std::vector<std::string>{"Play", "Edit…", "-", "Move Up", "Move Down (off)", "-", "Remove"}));

    // "Preview" shows the slide; "Play" plays the video.
    const auto choose = [&](int64_t row, const char* label) {
        QMenu menu;
        view->fillCustomItemMenu(menu, row);
        for (QAction* action : menu.actions())
            if (action->text() == QString::fromUtf8(label)) action->trigger();
    };
    choose(1, "Preview");
    EXPECT_EQ(manager().selectedCustomItem.get()->title, "Press");
    choose(2, "Play");
    ASSERT_TRUE(test::waitVideo([&] { return view->importedVideo().isPlaying(); }));
}

TEST_F(PlaylistExtensions, ADropOfNeitherAFileNorAPictureSaysSoAndAddsNothing) {
    const Playlist reel = playlistOf("Reel", {{1000, 2000}});
    auto* list = view->findChild<PlaylistItemListView*>();
    ASSERT_TRUE(list);
    // The title and the text are both kept, since the test is about what the user is told. The
    // handler replaces the fixture's, so "asked" stays empty here.
    std::vector<std::pair<QString, QString>> told;
    Alerts::present = [&](const Alert& alert) {
        told.emplace_back(alert.title, alert.text);
        return 0;
    };
    // Plain text with no row prefix, no file and no picture, as when a selection is dragged in
    // from another program.
    QMimeData snippet;
    snippet.setText(QStringLiteral("Box and one, then trap"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &snippet, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &enter);
    // The drag is accepted although nothing can be made of it. Refusing it would keep the drop
    // from arriving, and the user would get no message.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &snippet, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drop);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, QStringLiteral("Can't Import File"));
    EXPECT_EQ(told[0].second, QStringLiteral("Couldn't read what was dropped. Try dragging a file instead."));
    // The one item is the clip the playlist began with.
    EXPECT_EQ(manager().orderedItems().size(), 1u);
}

TEST_F(PlaylistExtensions, AVideoIsProjectedFromItsTransportOutsideAPresentationAndEachItemOpensItsEditor) {
    const Playlist reel = playlistOf("Reel", {{1000, 2000}});
    ASSERT_TRUE(manager().addSlide("Press", std::nullopt));
    ASSERT_TRUE(manager().addVideo("Film", std::nullopt, test::videoClip("projected_film.mp4", 3).string(), 3));
    reopened(reel.id);
    ExternalDisplayController& audience = ExternalDisplayController::shared();
    const auto editButton = [](CustomItemStage* stage) {
        return stage->findChild<QAbstractButton*>(QStringLiteral("customItemEdit"));
    };
    auto* project = view->findChild<TransportFullscreenButton*>(QStringLiteral("playlistProjectButton"));
    auto* row = view->findChild<QWidget*>(QStringLiteral("playlistTransport"));
    auto* pill = view->findChild<TransportVideoPill*>(QStringLiteral("playlistVideoPill"));
    auto* trimIn = view->findChild<QPushButton*>(QStringLiteral("playlistTrimIn"));
    // All four belong to the transport and exist from the start; which of them show depends on the
    // item on the stage.
    ASSERT_TRUE(project && row && pill && trimIn);

    view->showRow(2, false);
    ASSERT_TRUE(test::waitVideo([&] { return view->importedVideo().currentPlayer() != nullptr; }));
    CustomItemStage* stage = view->stage().shownCustomStage();
    ASSERT_TRUE(stage);
    // The header names the video in its badge.
    auto* videoBadge = view->stage().headerTitle()->findChild<HeaderVideoBadge*>();
    ASSERT_TRUE(videoBadge);
    EXPECT_EQ(videoBadge->shownText(), QStringLiteral("Film"));
    // The video is named on its card, which holds its Edit; its bar over the picture stays hidden.
    EXPECT_TRUE(stage->findChild<QWidget*>("customItemBar")->isHidden());
    EXPECT_EQ(editButton(stage), nullptr);
    EXPECT_FALSE(project->isHidden());
    // Its trim buttons are labelled beside the VIDEO pill where the row has room, bare otherwise.
    for (const auto& [width, labelled] : {std::pair{4000, true}, std::pair{200, false}, std::pair{4000, true}}) {
        SCOPED_TRACE(width);
        row->resize(width, row->height());
        EXPECT_EQ(trimIn->text(), labelled ? QStringLiteral("Trim In") : QString());
        EXPECT_EQ(pill->isHidden(), !labelled);
    }
    project->button()->click();
    ASSERT_TRUE(audience.isPresenting(session().owner));
    // The display is active while presentation mode stays off. Both use the same display
    // controller, so the two have to be told apart.
    EXPECT_FALSE(manager().presentationMode->isEnabled) << "a projection, not a presentation";
    EXPECT_EQ(audience.currentMediaPlayer(), view->importedVideo().currentPlayer());
    // The same button ends the projection it started.
    project->button()->click();
    EXPECT_FALSE(audience.isActive());
    auto* videoEdit = view->findChild<ClipDetailsCard*>("playlistCustomVideoInfo")->findChild<QAbstractButton*>(QStringLiteral("customVideoEdit"));
    ASSERT_TRUE(videoEdit);
    EXPECT_EQ(videoEdit->text(), QStringLiteral("Edit"));
    videoEdit->click();
    ASSERT_TRUE(view->isCustomItemEditorOpen());
    auto* editor = view->findChild<CustomItemEditorSheet*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->titleField()->text(), QStringLiteral("Film")) << "the editor of that very video";
    editor->save();
    // Saving closes the editor by way of the event loop, so the events are processed before the
    // check.
    QCoreApplication::processEvents();
    ASSERT_FALSE(view->isCustomItemEditorOpen());

    // Another row ends the projection; the slide's bar opens its editor and has no trim group.
    ASSERT_TRUE(test::waitVideo([&] { return view->importedVideo().currentPlayer() != nullptr; }));
    project->button()->click();
    ASSERT_TRUE(audience.isPresenting(session().owner));
    view->showRow(1, false);
    // A projection belongs to the video it was started from. Moving to another row has to end it,
    // or the audience would go on seeing an item the presenter has left.
    EXPECT_FALSE(audience.isActive());
    EXPECT_TRUE(project->isHidden());
    EXPECT_TRUE(pill->isHidden());
    EXPECT_FALSE(view->stage().headerTitle()->findChild<HeaderVideoBadge*>()) << "a slide adds no video badge";
    EXPECT_EQ(trimIn->text(), QString()) << "a clip's trim buttons are bare";
    EXPECT_TRUE(view->findChild<ClipDetailsCard*>("playlistCustomVideoInfo")->isHidden());
    // The stage is fetched again because the shown stage is now the slide's; the earlier pointer
    // stands for the video's.
    stage = view->stage().shownCustomStage();
    ASSERT_TRUE(stage && editButton(stage));
    EXPECT_FALSE(stage->findChild<QWidget*>("customItemBar")->isHidden());
    EXPECT_EQ(editButton(stage)->text(), QStringLiteral("Edit Slide"));
    editButton(stage)->click();
    EXPECT_TRUE(view->isCustomItemEditorOpen());
}

TEST_F(PlaylistExtensions, AVideoNeverGivenAFileShowsItsCardWithTheItemBarNotAMessage) {
    const Playlist reel = playlistOf("Reel", {{1000, 2000}});
    ASSERT_TRUE(manager().addVideo("Film", std::nullopt, std::string(), 0));
    reopened(reel.id);
    view->showRow(1, false);
    // The row still gets the custom-item stage, with its kind and its edit button. The user can
    // then choose a file from there, as the last steps show.
    ASSERT_EQ(view->stageShown(), PlaylistScreenRules::Stage::customItem);
    CustomItemStage* stage = view->stage().shownCustomStage();
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->kind(), PlaylistItemType::video);
    auto* edit = stage->findChild<QAbstractButton*>(QStringLiteral("customItemEdit"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("Edit Video"));
    edit->click();
    EXPECT_TRUE(view->isCustomItemEditorOpen());
}

TEST_F(PlaylistExtensions, TheSideColumnsHeaderInsetsGrowWithTheirWidth) {
    // The widths and both insets are in pixels. At 250, halfway between 220 and 280, the library's
    // inset is halfway from 6 to 12, which is 9, and the items' halfway from 8 to 12, which is 10.
    // The items' inset goes on growing to 16 at 340, while the library's stays at 12.
    struct Case {
        double width, library, items;
    };
    for (const Case& c : {Case{200, 6, 8}, Case{220, 6, 8}, Case{250, 9, 10}, Case{280, 12, 12}, Case{340, 12, 16},
                          Case{400, 12, 16}}) {
        SCOPED_TRACE(c.width);
        EXPECT_DOUBLE_EQ(PlaylistScreenRules::libraryHeaderPadding(c.width), c.library);
        EXPECT_DOUBLE_EQ(PlaylistScreenRules::itemsHeaderPadding(c.width), c.items);
    }
    // The headers follow their column as it is laid out.
    playlistOf("Reel", {{1000, 2000}});
    auto* library = view->findChild<PlaylistLibraryHeader*>();
    auto* items = view->findChild<PlaylistItemsHeader*>();
    ASSERT_TRUE(library && items);
    for (PlaylistLibraryHeader* header : {library}) {
        // The header is resized by itself, so the padding has to come from its own new width and
        // not from the screen's.
        header->resize(250, header->height());
        EXPECT_EQ(header->horizontalPadding(), 9);
    }
    items->resize(280, items->height());
    EXPECT_EQ(items->horizontalPadding(), 12);
}

// A drag over a widget through its own mouse events, as the pointer makes it.
void dragAcross(QWidget* widget, QPoint from, QPoint to) {
    // The drag ends with the button still down, so a caller can look at the unfinished stroke or
    // drawing and then send the release itself.
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 6; ++step) {
        const QPoint at = from + (to - from) * step / 6;
        // A move event names no button that caused it but lists the left one as held. Without the
        // held button a widget would take it for plain hovering.
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &move);
    }
}

// Draws the widget's children on a transparent image, without its own background, so that the
// painted pixels can be counted. The widget's size sets the image's, so positions in the widget
// can be used unchanged.
QImage renderedAlone(QWidget* widget) {
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The screen in a window that draws: its drawings are the window's and go to its analysis.
struct PlaylistDrawing : PlaylistExtensions {
    std::unique_ptr<WindowServices> windowServices() override {
        // The annotation services wrap the playlist's own, so the window keeps what the base
        // fixture has and can draw as well.
        return std::make_unique<AnnotationWindowServices>(std::make_unique<PlaylistWindowServices>());
    }
};

TEST_F(PlaylistDrawing, DrawingInPlaceSavesAnArrowOnTheStagedClipAndTheFullEditorOpensOnIt) {
    playlistOf("Film", {{2000, 5000}, {8000, 9000}});
    ASSERT_TRUE(gameReady());
    // The clip is started first, so the test can see that drawing stops it and takes it back to
    // its start.
    view->showRow(0, true);
    ASSERT_TRUE(test::waitVideo([&] { return players().isPlaying(); }));
    PlaylistStage& stage = view->stage();
    auto* canvas = view->findChild<AnnotationCanvas*>("playlistCanvas");
    QWidget* host = stage.pictureHost();
    auto* toolbar = host->findChild<AnnotationToolbarPanel*>();
    auto* toggle = stage.clipCard()->findChild<AnnotateToggleButton*>();
    auto* laser = view->findChild<LaserPointerOverlayView*>("playlistClipLaser");
    ASSERT_TRUE(canvas && toolbar && toggle && laser);
    AnnotationManager& drawings = windowAnnotationManager(*context);
    // Another tool is picked beforehand. Otherwise the arrow found after the toggle could simply
    // have been the tool in use all along.
    drawings.setCurrentTool(AnnotationToolType::select);
    EXPECT_FALSE(canvas->isInteractive());
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_EQ(toggle->text(), "Annotate");

    // On: the clip waits paused at its start, the canvas has the pointer, the arrow is picked.
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(stage.isAnnotatingClip());
    EXPECT_EQ(toggle->text(), "Done");
    EXPECT_TRUE(canvas->isInteractive());
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(drawings.currentTool(), AnnotationToolType::arrow);
    EXPECT_FALSE(laser->isVideoPaused()) << "the laser waits while drawing";
    auto* voice = view->findChild<VoiceNoteButton*>();
    ASSERT_TRUE(voice);
    EXPECT_FALSE(voice->isEnabled()) << "no voice note is recorded while drawing";
    ASSERT_TRUE(test::waitVideo([&] { return !players().isPlaying() && std::abs(players().currentTime() - 2.0) < 0.05; }));
    QCoreApplication::processEvents();
    const QRect bar = toolbar->geometry();
    // The toolbar stands 12 pixels from the right edge of the picture. QRect's right() is the last
    // pixel inside it, hence the further 1.
    EXPECT_EQ(host->width() - bar.right() - 1, 12);
    EXPECT_NEAR(bar.center().y(), host->height() / 2, 1);
    const QPoint middle = canvas->rect().center();
    // Asks which widget really lies at the middle of the picture, as the pointer would find it.
    // Another layer above the canvas, such as the laser's, would be returned here instead.
    QWidget* under = host->childAt(canvas->mapTo(host, middle));
    EXPECT_TRUE(under == canvas || canvas->isAncestorOf(under)) << "the canvas takes the pointer";
    // Return with no multi-click drawing waiting goes on to the transport's keys.
    EXPECT_FALSE(stage.finishPendingDrawing(true));

    // A drag of 120 pixels across the middle. The release is sent separately and completes the
    // arrow.
    dragAcross(canvas, middle - QPoint(60, 0), middle + QPoint(60, 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, middle + QPoint(60, 0));
    ASSERT_EQ(drawings.annotations().size(), 1u);
    const AnnotationPtr arrow = drawings.annotations()[0];
    EXPECT_EQ(arrow->kind(), AnnotationKind::arrow);
    EXPECT_EQ(arrow->angleId, "angle_0");
    EXPECT_EQ(arrow->gameId, std::optional(gameId));
    // The arrow starts at a time inside the staged clip, 2000-5000 ms, counted in the game's
    // footage and not from the clip's own start.
    EXPECT_GE(arrow->startTimeMs, 2000);
    EXPECT_LT(arrow->startTimeMs, 5000);

    // Return finishes a player link placed click by click on the clip, before the transport sees it.
    drawings.setCurrentTool(AnnotationToolType::playerLink);
    const DrawingPlace place{DrawingHost::playlist, canvas->surface()};
    // Three clicks leave the link open, as a further one could still follow. It is waiting for
    // Return, and that is the state the key has to end.
    for (QPointF node : {QPointF(100, 100), QPointF(400, 100), QPointF(700, 100)}) drawings.addLinkNode(node, place);
    ASSERT_TRUE(drawings.hasPendingClicks(DrawingHost::playlist));
    RoutedKey returnKey;
    returnKey.chord = KeyChord::named(NamedKey::returnKey);
    // The key is taken by the drawing: the link is complete, which makes two drawings, and
    // playback has not started. If the transport had seen the key too, the clip would be playing.
    EXPECT_TRUE(WindowState::of(context->services())->keyRouter().route(returnKey, AppScreen::playlist));
    EXPECT_FALSE(drawings.hasPendingClicks(DrawingHost::playlist));
    EXPECT_EQ(drawings.annotations().size(), 2u);
    EXPECT_FALSE(players().isPlaying());

    // Done from the toolbar: stored, and the stage is read only again.
    QTest::mouseClick(toolbar->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(stage.isAnnotatingClip());
    EXPECT_FALSE(canvas->isInteractive());
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_TRUE(voice->isEnabled());
    // Waits for the queue, so the drawings handed to it are written before they are read back.
    DatabaseManager::queue().sync([] {});
    bool stored = false;
    // Looks for the arrow by its id together with its angle. The id alone would also match a
    // drawing stored under the wrong angle.
    for (const auto& row : context->database().loadAnnotations(projectId))
        stored |= row.value("id", std::string()) == arrow->id() && row.value("angleId", std::string()) == "angle_0";
    EXPECT_TRUE(stored);

    // The full editor: drawing here ends, the Annotation screen opens on the clip, placed in its playlist.
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(stage.isAnnotatingClip());
    auto* fullEditor = toolbar->findChild<QToolButton*>("panelFullSuite");
    ASSERT_TRUE(fullEditor);
    QTest::mouseClick(fullEditor, Qt::LeftButton);
    EXPECT_FALSE(stage.isAnnotatingClip());
    // The change of screen is waited for, because it does not have to happen within the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation->currentScreen() == AppScreen::annotation; }, 2000));
    const auto& focus = navigation->annotationClip();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->clipId, clipIds()[0]);
    EXPECT_EQ(focus->startMs, 2000);
    ASSERT_TRUE(focus->playlist);
    // The position counts from 1, so the first of the two clips is 1 of 2.
    EXPECT_EQ(focus->playlist->position, 1);
    EXPECT_EQ(focus->playlist->count, 2);
}

TEST_F(PlaylistDrawing, AnImportedVideoIsDrawnOnUnderItsOwnKeyAndItsDrawingsHoldOnItsPlayer) {
    const Playlist reel = playlistOf("Reel", {{1000, 2000}});
    ASSERT_TRUE(manager().addVideo("Film", std::string("Closeout drill"),
                                   test::videoClip("drawn_film.mp4", 4).string(), 4));
    reopened(reel.id);
    const std::string itemId = manager().customItems->at(0).id;
    // The key is built from the item's id, and drawings are kept under it in place of an angle of
    // a game. Two videos in the same playlist therefore keep their drawings apart.
    const std::string key = "item_playlist_" + itemId;
    PlaylistStage& stage = view->stage();
    auto* canvas = view->findChild<AnnotationCanvas*>("playlistCustomVideoCanvas");
    auto* toolbar = view->findChild<AnnotationToolbarPanel*>("playlistCustomVideoToolbar");
    auto* card = view->findChild<ClipDetailsCard*>("playlistCustomVideoInfo");
    auto* toggle = card->findChild<AnnotateToggleButton*>("customVideoAnnotate");
    ASSERT_TRUE(canvas && toolbar && toggle);
    AnnotationManager& drawings = windowAnnotationManager(*context);
    drawings.setCurrentTool(AnnotationToolType::select);

    // Annotate pressed while the video is still on its way waits for it to land.
    view->showRow(1, true);
    ASSERT_TRUE(view->importedVideo().loadingKey());
    // The request comes during the load. It is remembered, and nothing can be drawn yet, since
    // there is no player to take the time from.
    stage.toggleCustomVideoAnnotation(*manager().selectedCustomItem.get());
    EXPECT_FALSE(stage.isAnnotatingClip());
    EXPECT_FALSE(canvas->isInteractive()) << "no drawing on a load that has not landed";
    ASSERT_TRUE(test::waitVideo([&] { return stage.isAnnotatingClip(); }));
    MediaPlayer* player = view->importedVideo().currentPlayer();
    ASSERT_TRUE(player);
    // The video was asked to play, so it has to be stopped at its first frame once drawing begins
    // on it.
    ASSERT_TRUE(test::waitVideo([&] { return player->isPaused() && std::abs(player->currentTime()) < 0.05; }));
    EXPECT_EQ(canvas->surface().angleId, key);
    EXPECT_EQ(canvas->surface().gameId, std::nullopt) << "stored under the item, not a game's angle";
    EXPECT_TRUE(canvas->isInteractive());
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_EQ(drawings.currentTool(), AnnotationToolType::arrow);
    EXPECT_EQ(toggle->text(), "Done");
    EXPECT_FALSE(stage.shownCustomStage()->laser()->isVideoPaused()) << "the laser waits while drawing";
    // The card names the video with its badges and notes.
    EXPECT_EQ(card->titleLabel()->text(), "Film");
    EXPECT_EQ(card->badgeCount(), 2);
    ASSERT_EQ(card->shownDetails().size(), 1u);
    EXPECT_EQ(card->shownDetails()[0].second, "Closeout drill");

    // The canvas takes the pointer over the picture and keeps the arrow under the item's key.
    QCoreApplication::processEvents();
    // From the whole stage, so nothing over the picture (the laser's layer) takes it first.
    QWidget* area = stage.shownCustomStage();
    const QPoint middle = canvas->rect().center();
    QWidget* under = area->childAt(canvas->mapTo(area, middle));
    EXPECT_TRUE(under == canvas || canvas->isAncestorOf(under));
    dragAcross(canvas, middle - QPoint(60, 0), middle + QPoint(60, 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, middle + QPoint(60, 0));
    ASSERT_EQ(drawings.annotations().size(), 1u);
    const AnnotationPtr arrow = drawings.annotations()[0];
    EXPECT_EQ(arrow->angleId, key);
    // The arrow has the item's key and no game. With a game id it would be taken for a drawing on
    // that game's footage.
    EXPECT_EQ(arrow->gameId, std::nullopt);

    // The video's own hold runtime keeps the item's drawings, over the item's player.
    auto* hold = view->findChild<AnnotationHoldRuntime*>("playlistCustomVideoHold");
    ASSERT_TRUE(hold);
    EXPECT_TRUE(hold->isTicking());
    EXPECT_EQ(hold->surface().angleId, key);
    ASSERT_TRUE(hold->transport() && hold->transport()->target);
    // The runtime has to watch the very player on the stage. Bound to the game's players it would
    // hold at times that have nothing to do with this video.
    EXPECT_EQ(hold->transport()->target->player, player);

    // Done: stored, and the picture is read only again.
    QTest::mouseClick(toolbar->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(stage.isAnnotatingClip());
    EXPECT_FALSE(canvas->isInteractive());
    EXPECT_FALSE(toolbar->isVisible());
    DatabaseManager::queue().sync([] {});
    bool stored = false;
    for (const auto& row : context->database().loadAnnotations(projectId))
        stored |= row.value("id", std::string()) == arrow->id() && row.value("angleId", std::string()) == key;
    EXPECT_TRUE(stored);

    // Played from the transport's button as the pointer reaches it, the video holds on its
    // drawing's frame for the hold and then plays on.
    auto* play = view->findChild<TransportPlayButton*>("playlistPlayButton");
    QWidget* top = view->window();
    // The button must be the widget really found at that point, starting from the window's top. A
    // click sent directly to a covered button would work in a test but not for a user.
    EXPECT_TRUE(play->isAncestorOf(top->childAt(play->mapTo(top, play->rect().center()))))
        << "nothing lies over the play button";
    QTest::mouseClick(play->button(), Qt::LeftButton);
    // The drawing is on the first frame, so the video is held there at first. Passing 0.5 s proves
    // that the hold ended and playback went on by itself.
    EXPECT_TRUE(test::waitVideo([&] { return player->currentTime() > 0.5; })) << "at " << player->currentTime();

    // Another row lets the video's hold go.
    view->showRow(0, false);
    // The runtime belongs to the video's stage. If it went on ticking, it could still hold a
    // player after a clip has taken the stage.
    EXPECT_FALSE(hold->isTicking());
    EXPECT_TRUE(card->isHidden());
}

TEST_F(PlaylistExtensions, TheImportedVideosSkipsStayInItsWindowAndWaitForItsPlayer) {
    const Playlist reel = playlistOf("Reel", {{1000, 2000}});
    ASSERT_TRUE(manager().addVideo("Film", std::nullopt, test::videoClip("skipped_film.mp4", 10).string(), 10));
    reopened(reel.id);
    const std::string itemId = manager().customItems->at(0).id;
    // The playing window is 2-8 s within a file of 10 s, so limits taken from the file and limits
    // taken from the window would lead to different results.
    ASSERT_TRUE(context->playlistStore().setCustomItemTrim(itemId, 2000, 8000));
    // The trim was written straight to the store. The manager holds the item without it until it
    // is loaded again.
    manager().reloadCustomItems();
    auto* transport = view->findChild<PlaylistTransport*>();
    ASSERT_TRUE(transport);
    // The skip buttons are found by their tips, which are what the user reads. Null is returned
    // when no button carries the text.
    const auto buttonWithTip = [&](const QString& tip) -> QAbstractButton* {
        for (auto* button : view->findChildren<QAbstractButton*>())
            if (button->toolTip() == tip) return button;
        return nullptr;
    };
    QAbstractButton* back = buttonWithTip("Back 5 seconds");
    QAbstractButton* forward = buttonWithTip("Forward 5 seconds");
    ASSERT_TRUE(back && forward);

    // While it loads: the skips wait, and the play button shows that it will play on arrival.
    view->showRow(1, true);
    ASSERT_TRUE(view->importedVideo().loadingKey());
    // The transport is brought up to date by hand, so the buttons are checked in the loading state
    // and not at some later moment.
    transport->refresh();
    EXPECT_FALSE(back->isEnabled() || forward->isEnabled());
    EXPECT_EQ(view->findChild<TransportPlayButton*>("playlistPlayButton")->button()->symbol(), "pause.fill");
    ASSERT_TRUE(test::waitVideo([&] { return view->importedVideo().currentPlayer() != nullptr; }));
    MediaPlayer* player = view->importedVideo().currentPlayer();
    // The video was asked to play on arrival. It is paused so that the position stays where each
    // case puts it.
    player->pause();
    transport->refresh();
    EXPECT_TRUE(back->isEnabled() && forward->isEnabled());

    struct Case {
        double from, skip, lands;
    };
    // From 3 s, 5 back would be -2 and stops at the window's start, 2. From 6 s, 5 forward would
    // be 11 and stops at 8. The other two stay inside and move by exactly the amount asked for, to
    // 4 and 5.
    for (const Case& c : {Case{3, -5, 2}, Case{5, -1, 4}, Case{6, 5, 8}, Case{2, 3, 5}}) {
        SCOPED_TRACE(c.from);
        player->seek(c.from, MediaPlayer::SeekMode::exact);
        // The exact seek must have landed first, because a skip counts from the player's present
        // position.
        ASSERT_TRUE(test::waitVideo([&] { return std::abs(player->currentTime() - c.from) < 0.05; }));
        transport->skip(c.skip);
        EXPECT_TRUE(test::waitVideo([&] { return std::abs(player->currentTime() - c.lands) < 0.05; }))
            << "at " << player->currentTime();
    }
}

TEST_F(PlaylistExtensions, ThePresentButtonSaysWhatItDoesBeforeDuringAndAfterAPresentation) {
    playlistOf("Talk", {{1000, 1500}, {2000, 2500}});
    ASSERT_TRUE(gameReady());
    view->presentation().loadItem(0, false, std::nullopt);
    auto* button = view->findChild<PresentToggleButton*>("presentPlaylistButton");
    ASSERT_TRUE(button);
    // Lets waiting events run and then compares the text, the symbol and the tip together, so a
    // button that changed only one of them fails.
    const auto shows = [&](const char* text, const char* symbol) {
        QCoreApplication::processEvents();
        EXPECT_EQ(button->text(), text);
        EXPECT_EQ(button->symbolName(), symbol);
        EXPECT_EQ(button->toolTip(), text);
        EXPECT_TRUE(button->showsLabel());
    };
    shows("Present", "tv");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(manager().presentationMode->isEnabled);
    shows("Stop Presenting", "tv.slash");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(manager().presentationMode->isEnabled);
    shows("Present", "tv");
    // Ended from the audience display's side, too.
    QTest::mouseClick(button, Qt::LeftButton);
    shows("Stop Presenting", "tv.slash");
    // The presentation is ended without touching the button, which therefore has to follow the
    // mode and not count its own clicks.
    ExternalDisplayController::shared().stopPresenting();
    shows("Present", "tv");
}

TEST_F(PlaylistExtensions, ADragOverThePausedPresentedClipDrawsTheLaserOnTheStageAndTheAudienceDisplay) {
    playlistOf("Talk", {{1000, 3000}});
    ASSERT_TRUE(gameReady());
    view->presentation().loadItem(0, false, std::nullopt);
    ASSERT_TRUE(test::waitVideo([&] { return view->clipPlayback().watchedClipEnd().has_value(); }));
    view->presentation().togglePresentation();
    ASSERT_TRUE(ExternalDisplayController::shared().isPresenting(session().owner));
    QCoreApplication::processEvents();
    // The laser is for a still picture. A clip that was already playing would let the drag through
    // and draw nothing.
    ASSERT_FALSE(players().isPlaying());
    auto* laser = view->findChild<LaserPointerOverlayView*>("playlistClipLaser");
    ASSERT_TRUE(laser);
    ASSERT_TRUE(laser->isVisible());
    ASSERT_TRUE(laser->isVideoPaused());
    QWidget* host = laser->parentWidget();
    const QPoint middle = laser->rect().center();
    // The tracker is the part of the laser that takes the mouse. It has to be the topmost widget
    // at that point, or the drag below would test something a user could not do.
    ASSERT_EQ(host->childAt(laser->mapTo(host, middle)), laser->tracker()) << "nothing above takes the pointer";

    // The button stays down at the end of this drag, so the stroke is still the active one while
    // both pictures are looked at.
    dragAcross(laser->tracker(), middle - QPoint(80, 0), middle + QPoint(80, 0));
    ASSERT_TRUE(session().laserState.activeStroke.get());
    EXPECT_TRUE(session().laserState.isDrawing.get());
    // The presenter's stage: the stroke along the drag and the dot at its end.
    const QImage stageLaser = renderedAlone(laser);
    // A strip of 120 by 6 pixels along the drag, of which at least 300 must be painted. The next
    // check looks at a square of 12 around the point where the drag ended.
    EXPECT_GT(paintedPixels(stageLaser, QRect(middle - QPoint(60, 3), QSize(120, 6))), 300);
    EXPECT_GT(paintedPixels(stageLaser, QRect(middle + QPoint(74, -6), QSize(12, 12))), 60);
    // The audience picture: the same state, drawn over its own picture.
    AudienceVideoView* audience = ExternalDisplayController::shared().videoView();
    ASSERT_TRUE(audience);
    LaserPointerOverlayView* audienceLaser = audience->laser();
    // The addresses are compared: both layers must share one state. Two states with equal content
    // would drift apart at the next stroke.
    EXPECT_EQ(&audienceLaser->state(), &session().laserState);
    EXPECT_GT(paintedPixels(renderedAlone(audienceLaser), audienceLaser->rect()), 300);
    QTest::mouseRelease(laser->tracker(), Qt::LeftButton, {}, middle + QPoint(80, 0));
    // On release the stroke moves from the active one to the fading ones, which is where the wipe
    // at the start of playback has to find it.
    EXPECT_EQ(session().laserState.fadingStrokes->size(), 1u);

    // Playing lets clicks through and wipes the laser on both.
    view->presentation().togglePresentedPlayback();
    ASSERT_TRUE(test::waitVideo([&] { return players().isPlaying(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(laser->isVideoPaused());
    EXPECT_TRUE(session().laserState.fadingStrokes->empty());
}

TEST(NewCustomItemSheet, SavesATrimmedOrUntitledTitleAndTheShowingTime) {
    // Each case gives the item's type, the text as typed and the title that has to be saved.
    struct Case {
        PlaylistItemType type;
        QString typed;
        std::string title;
    };
    // A title of nothing but blanks counts as empty and gets the name for its type. Otherwise only
    // the outer blanks go, and the one between the words stays.
    const Case cases[] = {
        {PlaylistItemType::slide, "   \t", "Untitled Slide"},
        {PlaylistItemType::video, "", "Untitled Video"},
        {PlaylistItemType::slide, "\t Press break  ", "Press break"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::optional<NewCustomItemSheet::Result> saved;
        // The first callback receives the result and the second is for closing without saving,
        // which does nothing here. The optional shows whether save() called back at all.
        NewCustomItemSheet sheet(c.type, [&](const NewCustomItemSheet::Result& r) { saved = r; }, [] {});
        sheet.titleField()->setText(c.typed);
        sheet.notesField()->setPlainText(" keep ");
        sheet.save();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->title, c.title);
        // Notes are kept exactly as typed, with their outer blanks, unlike the title.
        EXPECT_EQ(saved->notes, " keep ");
        // No showing time was chosen, so the default of 3 s is handed over, for a video as well as
        // for a slide.
        EXPECT_EQ(saved->durationSeconds, 3);
        EXPECT_EQ(saved->mediaPath, std::nullopt);
        // Only a slide has a showing time to choose.
        EXPECT_EQ(sheet.findChild<QWidget*>("slideDurationSlider") != nullptr, c.type == PlaylistItemType::slide);
    }
}

} // namespace
} // namespace vantorel
