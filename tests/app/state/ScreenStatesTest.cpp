/*
 * Exercises the state a window keeps: the sessions ScreenStates hands out, the lone sessions
 * behind individual screens, and the WindowState and ProjectContext that hold them. A test sets a
 * session's public fields or calls it as a screen would, then reads the fields back or looks at
 * what a fake recorded. Several pieces are shared by the whole process: the audience display, the
 * notification centre, the playback settings hook and the static calls on ProjectContext. A test
 * that changes one of them must put it back, or later tests start from its leftovers. The last
 * test joins everything over database files.
 */
#include <gmock/gmock.h>

#include <QWidget>

#include "testing/AnalysisDatabase.h"
#include "database/Connection.h"
#include "database/DatabaseManager.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/AnnotationSession.h"
#include "state/LiveCaptureSession.h"
#include "state/MomentsSession.h"
#include "state/NavigationState.h"
#include "state/NotesSession.h"
#include "state/PlaybackSession.h"
#include "state/PlaylistSession.h"
#include "state/RosterSession.h"
#include "state/SorterScreenState.h"
#include "state/VelViewSession.h"
#include "state/WindowState.h"
#include "window/ProjectContext.h"
#include "StateTestSupport.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

using test::FakeAudienceDisplay;
using test::TempDir;

// A session comes into being when it is first read. Teardown must look without reading, so screens
// nobody opened still have no playback or playlist afterwards.
TEST(ScreenStates, TearingDownReadsNoSessionAndStopsOnlyThisWindowsPresentation) {
    FakeAudienceDisplay audience;
    {
        ScreenStates untouched;
        untouched.tearDown();
        EXPECT_FALSE(untouched.hasPlayback());
        EXPECT_FALSE(untouched.hasPlaylist());
    }

    ScreenStates mine, theirs;
    // Repeated reads must give the same object, since the rest of the test sets fields through one
    // call and expects them in the next. This read also creates the playback session, which
    // matters for the departure count at the end.
    EXPECT_EQ(&mine.playback(), &mine.playback());
    // The fake presents for one owner id at a time. With the other window's id here, the teardown
    // of mine finds no match and stops nothing.
    audience.presentingFor = theirs.playlist().owner;
    // Creates a playlist with an owner id of its own, so the teardown has something to compare.
    // Without it the check on stops would pass merely because there was no playlist.
    mine.playlist();
    mine.tearDown();
    EXPECT_EQ(audience.stops, 0); // another window's presentation keeps running

    TempDir dir;
    // The test keeps its own shared pointer to the take, so it can still ask whether the take was
    // closed after the session has let go of it.
    auto take = std::make_shared<VoiceNoteTake>(
        VoiceNoteTarget{}, VoiceNotePicture{{0, 1}, VoiceNotePicture::asset(dir.path() / "none.mp4")}, dir.path() / "media",
        nullptr, MediaPlayer::Options{MediaPlayer::VideoOutput::discard, QStringLiteral("null")});
    audience.presentingFor = mine.playlist().owner;
    mine.playlist().voiceTake = take;
    // Qt deletes this window once it is closed, so the test neither deletes it nor uses the
    // pointer after the teardown.
    auto* window = new QWidget();
    window->setAttribute(Qt::WA_DeleteOnClose);
    mine.playback().videoPoppedOutWindow = window;
    mine.playback().isVideoPoppedOut = true;
    // The same screens are torn down a second time, now with a matching presentation, an open take
    // and a popped-out window. Each must be ended and the session's fields reset.
    mine.tearDown();
    EXPECT_EQ(audience.stops, 1);
    EXPECT_TRUE(take->isClosed());
    EXPECT_EQ(mine.playlist().voiceTake.get(), nullptr);
    EXPECT_FALSE(mine.playback().isVideoPoppedOut);
    EXPECT_EQ(mine.playback().videoPoppedOutWindow, nullptr);
    // Playback already existed at the first teardown, so both teardowns count as a departure,
    // which makes 2.
    EXPECT_EQ(mine.playback().departures, 2);
}

TEST(ScreenStates, NewSessionsStartFromTheirDefaultsAndGoStaleOnNewMomentsAndNotes) {
    PlaybackSession::settings = [] { return PlaybackSessionSettings{0.4f, false, true}; };
    ScreenStates screens;
    PlaybackSession& playback = screens.playback(); // sessions read the settings when first read
    // The hook is static, so it goes back to plain defaults before the checks and no later test
    // inherits the special values. The session above has already read its settings and keeps them.
    PlaybackSession::settings = [] { return PlaybackSessionSettings(); };

    EXPECT_EQ(playback.filterCategory.get(), "All");
    EXPECT_EQ(playback.selectedFilterPlayer.get(), "Any player");
    EXPECT_EQ(playback.playbackSpeed, 1.0);
    EXPECT_EQ(playback.selectedRightTab, RightPanelTab::notes);
    EXPECT_EQ(playback.leftSidebarWidth, 280);
    EXPECT_EQ(playback.rightSidebarWidth, 340);
    EXPECT_EQ(playback.momentsTableHeight, 280);
    EXPECT_TRUE(playback.isMuted);
    EXPECT_EQ(playback.previousVolume, 1.0f);
    EXPECT_EQ(playback.clipPlaybackMode, ClipPlaybackMode::loop);
    EXPECT_EQ(screens.moments().selectedAngle.get(), "Angle A");
    EXPECT_EQ(screens.moments().canvasZoom, 0.75);
    EXPECT_TRUE(screens.liveCapture().isCaptureMode);
    EXPECT_EQ(screens.liveCapture().timelineHeight, 160);
    EXPECT_EQ(screens.annotation().rightTab, AnnotationRightTab::tools);
    EXPECT_EQ(screens.roster().editedColorIndicator.get(), "3b82f6");
    EXPECT_EQ(screens.sorter().sortColumn, SorterColumn::startTime);
    EXPECT_TRUE(screens.sorter().sortAscending);
    EXPECT_EQ(screens.momentsTable().sortStack->size(), 1u);

    // This is the first read of the notes session, so it exists and is being watched before
    // anything is posted.
    test::SignalCount notesChanges(&screens.notes(), &SessionObject::changed);
    NotificationCenter::shared().post("TagCreated");
    EXPECT_TRUE(playback.needsRefreshOnActivation);
    EXPECT_TRUE(screens.notes().needsReload);
    EXPECT_TRUE(screens.sorter().needsReload);
    // A new tag does not concern live capture. Its flag rises only with the blueprint change
    // posted below.
    EXPECT_FALSE(screens.liveCapture().needsReload);
    NotificationCenter::shared().post("NoteCreated");
    EXPECT_EQ(notesChanges.count, 2); // announced again though already raised
    NotificationCenter::shared().post("BlueprintChanged");
    EXPECT_TRUE(screens.liveCapture().needsReload);
}

TEST(PlaybackSession, KeptAnglesAndAPauseThatOutrunsAClipLoad) {
    using Set = std::set<std::string>;
    // Angles still on offer are kept: B survives and C is dropped. When none survives, one
    // available angle is chosen, here A, so the result is empty only if nothing is available.
    EXPECT_EQ(PlaybackSession::keptAngles({"B", "C"}, {"A", "B"}), Set{"B"});
    EXPECT_EQ(PlaybackSession::keptAngles({"C"}, {"A", "B"}), Set{"A"});
    EXPECT_EQ(PlaybackSession::keptAngles({"C"}, {}), Set{});

    PlaybackSession session;
    bool cancelled = false;
    // The task is held as a callable that cancels it, so running the callable is what shows up in
    // the flag.
    session.loadClipTask = [&] { cancelled = true; };
    // A load can compare this number before and after its wait. The test likewise looks for a
    // change, not for a particular value.
    const int departuresAtStart = session.departures;
    session.leaveScreen(false, false);
    EXPECT_NE(session.departures, departuresAtStart); // the load sees it and does not start playing
    EXPECT_FALSE(cancelled);
    // Leaving the screen let the load go on. Tearing down runs the cancel callable and then clears
    // it, so it cannot run twice.
    session.tearDownPlayback();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(session.loadClipTask);
    EXPECT_TRUE(session.anglePlayers.empty());
}

TEST(RosterSession, APlayerWithoutADateOfBirthKeepsNoneWhenAnotherFieldIsEdited) {
    RosterSession roster;
    // With no player being edited, the date shown is today's. It is only something to display and
    // must not be taken for a birth date.
    EXPECT_EQ(roster.displayedDateOfBirth(), QDate::currentDate());
    PlayerInfo player;
    player.id = "P";
    player.name = "Sam";
    roster.editPlayer(player);
    roster.editedName = std::string("Samuel");
    // The name was changed but no date was picked, so the text stays empty instead of becoming the
    // displayed date.
    EXPECT_EQ(roster.editedDateOfBirthText(), std::nullopt);

    player.dateOfBirth = "2004-02-29";
    // Loading the player again discards the earlier edits. The stored date comes back unchanged,
    // including a leap day.
    roster.editPlayer(player);
    EXPECT_EQ(roster.editedDateOfBirthText(), "2004-02-29");
    // A picked date takes the place of the stored one and is written as year, month and day with
    // leading zeros.
    roster.editedDateOfBirth = QDate(2005, 1, 2);
    EXPECT_EQ(roster.editedDateOfBirthText(), "2005-01-02");
}

TEST(LaserPreset, UnknownKeysGiveTheDefaultAndIdentityIsTheKey) {
    EXPECT_STREQ(LaserPreset::preset("blueIce").dot, "00BFFF");
    EXPECT_STREQ(LaserPreset::preset("blueIce").glow, "0088FF");
    EXPECT_STREQ(LaserPreset::preset("").key, "classicRed");
    EXPECT_STREQ(LaserPreset::preset("nope").key, "classicRed");
    // Equality looks at the key alone: the dot colour here is 000000 and not 00BFFF, yet the two
    // presets are equal.
    EXPECT_EQ((LaserPreset{"blueIce", "000000", "", "", "Blue"}), LaserPreset::preset("blueIce"));
    EXPECT_EQ(LaserPreset::preset("greenNeon").lookUpName(), "Green");
}

TEST(AnnotationSession, DockingRestoresTheTimelineButClosingAtTeardownDoesNot) {
    AnnotationSession session;
    session.popOutTimeline(nullptr);
    EXPECT_TRUE(session.isTimelineExpanded);
    session.dockTimeline();
    EXPECT_FALSE(session.isTimelineExpanded);
    // The second round takes the other way out. Closing the windows clears the popped-out flag but
    // leaves the timeline expanded, whereas docking collapses it.
    session.popOutTimeline(nullptr);
    session.closePoppedOutWindows();
    EXPECT_TRUE(session.isTimelineExpanded);
    EXPECT_FALSE(session.isTimelinePoppedOut);
}

// Writes down each call as text, in order, so a test can check the sequence as well as the calls.
// Setting a tool and choosing one get different words because the session uses them at different
// moments.
class FakeDrawing : public VelViewDrawing {
public:
    std::vector<std::string> calls;
    void chooseTool(const std::string& tool) override { calls.push_back("choose " + tool); }
    void setCurrentTool(const std::string& tool) override { calls.push_back("tool " + tool); }
    void flushPendingSaves() override { calls.push_back("flush"); }
    void clearSelection() override { calls.push_back("deselect"); }
    void cancelPendingClicksOnVelView() override { calls.push_back("cancel clicks"); }
    void releaseToolLock() override { calls.push_back("unlock"); }
};

TEST(VelViewSession, DrawingAndTheLaserExcludeEachOther) {
    VelViewSession session;
    FakeDrawing drawing;
    SyncedVideoPlayerManager players;
    EXPECT_EQ(session.laser(), VelViewLaser::onPausedFrames);
    session.beginAnnotating("pen", drawing, players);
    EXPECT_TRUE(players.singleAngleMode());
    // Already annotating, so the session asks the drawing to choose the tool. Only the first call
    // set it directly and moved the players to a single angle.
    session.beginAnnotating("circle", drawing, players);
    EXPECT_THAT(drawing.calls, ::testing::ElementsAre("tool pen", "choose circle"));
    // Annotating wins over an armed laser, which reads as off. The flag is lowered again so that
    // the toggle below starts from an unarmed laser.
    session.isLaserArmed = true;
    EXPECT_EQ(session.laser(), VelViewLaser::off);
    session.isLaserArmed = false;

    drawing.calls.clear();
    // Turning the laser on ends the annotating. Pending saves are flushed before the selection and
    // the tool are reset, and the players return to several angles.
    session.toggleLaser(drawing, players);
    EXPECT_THAT(drawing.calls, ::testing::ElementsAre("flush", "deselect", "cancel clicks", "unlock", "tool select"));
    EXPECT_FALSE(players.singleAngleMode());
    EXPECT_FALSE(session.isAnnotating);
    EXPECT_EQ(session.laser(), VelViewLaser::armed);
    // Two equal tool names are not enough: once annotating has ended, no tool counts as active.
    EXPECT_FALSE(session.isToolActive("select", "select"));
}

// Two windows over real analysis databases: one adopting, leaving or closing never touches the
// other's timeline, screens or undo history.
TEST(WindowState, EachWindowResetsOnlyItsOwnState) {
    // Declared first and so destroyed last, which keeps the folder in place until the windows
    // using its databases are gone.
    TempDir root;
    const auto database = [&](const std::string& name) {
        const auto path = (root / (name + ".db")).string();
        test::makeAnalysisDatabase(path);
        return path;
    };
    // Each window begins in the lobby and owns its navigation and window state. The references
    // taken below stay valid only while the two contexts live.
    const auto window = [] {
        return std::make_unique<ProjectContext>(ProjectContext::lobbyId, "", std::make_unique<NavigationState>(),
                                                std::make_unique<WindowState>());
    };
    auto first = window();
    auto second = window();
    WindowState& a = *WindowState::of(first->services());
    WindowState& b = *WindowState::of(second->services());
    ASSERT_NE(NavigationState::of(first->navigationState()), nullptr);
    EXPECT_EQ(NavigationState::of(first->navigationState())->playerManager(), &first->playerManager());

    NavigationState::of(second->navigationState())->setCurrentProject(OpenedProject{"B", "B", "basketball", std::nullopt, {}});
    second->adopt("B", database("B"), std::nullopt);
    // The second window is marked after it adopted its project, so these marks must outlast
    // everything the first window does.
    b.timeline().selectedMomentIds = std::set<std::string>{"kept"};
    b.undoStack().registerUndo("Kept", [] {}, [] {});
    b.screens().playback().searchText = std::string("kept");

    // The first window is marked before it adopts, so here the adoption itself has to clear the
    // selection, the undo history and the screens.
    a.timeline().selectedMomentIds = std::set<std::string>{"old"};
    a.undoStack().registerUndo("Old", [] {}, [] {});
    a.screens().playback().searchText = std::string("old");
    NavigationState::of(first->navigationState())->setCurrentProject(OpenedProject{"A", "A", "basketball", std::nullopt, {}});
    first->adopt("A", database("A"), std::nullopt);

    EXPECT_TRUE(a.timeline().selectedMomentIds->empty());
    EXPECT_FALSE(a.undoStack().canUndo());
    EXPECT_EQ(a.screens().playback().searchText.get(), "");
    EXPECT_EQ(NavigationState::of(first->navigationState())->database(), &first->database());

    EXPECT_EQ(b.timeline().selectedMomentIds.get(), std::set<std::string>{"kept"});
    EXPECT_TRUE(b.undoStack().canUndo());
    EXPECT_EQ(b.screens().playback().searchText.get(), "kept");

    // A take under way keeps the window from being free to close. The flag is lowered again before
    // the project is left.
    b.screens().liveCapture().takeIsUnderWay = true;
    EXPECT_EQ(second->recordingCloseState() == RecordingGuard::free, false);
    b.screens().liveCapture().takeIsUnderWay = false;
    // Leaving clears the window as adopting does, and navigation goes back to the lobby's
    // database.
    second->leaveProject();
    EXPECT_TRUE(b.timeline().selectedMomentIds->empty());
    EXPECT_FALSE(b.undoStack().canUndo());
    EXPECT_EQ(NavigationState::of(second->navigationState())->database(), &second->lobby());
    // The second window has left its project, but the first still has A open. This keeps that id
    // from carrying over into later tests.
    ProjectContext::deregister("A", nullptr);
}

} // namespace
} // namespace vantorel
