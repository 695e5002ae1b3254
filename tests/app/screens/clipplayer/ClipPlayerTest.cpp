/*
 * Drives the clip player against a database on disk and footage whose frames carry their index.
 * ClipPlayerManager, shared by the process, turns moment ids or clips into one window with a
 * navigation state, a footage loader and a popup. A selection changes the navigation state at once
 * while the footage follows later, so tests call shown() before they read the player. Edits, notes
 * and stars go through the popup and are checked in the database as well as on screen. Static
 * hooks stand in for screens, players and the playlist dialog; those that capture a test's locals
 * are put back before it ends.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "database/DatabaseManager.h"
#include "keys/KeyDispatcher.h"
#include "platform/media/MediaPlayer.h"
#include "screens/playback/PlaybackController.h"
#include "screens/playback/PlaybackView.h"
#include "state/FloatingPanelBridge.h"
#include "state/MomentsTableData.h"
#include "state/PlaybackSelection.h"
#include "state/PlaybackSession.h"
#include "services/WindowUndoStack.h"
#include "window/ProjectContext.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "records/ClipPlayerClips.h"
#include "screens/clipplayer/ClipNavigationState.h"
#include "screens/clipplayer/ClipPlayerClipList.h"
#include "screens/clipplayer/ClipPlayerCompanionControls.h"
#include "screens/clipplayer/ClipPlayerFootage.h"
#include "screens/clipplayer/ClipPlayerManager.h"
#include "screens/clipplayer/ClipPlayerPopup.h"
#include "services/AppLanguage.h"
#include "screens/video/PlayerPicture.h"
#include "screens/video/UnifiedVideoPlayer.h"
#include "screens/video/VideoPlayerState.h"
#include "screens/video/VideoPlayerView.h"
#include "../video/VideoTestSupport.h"
#include "services/NotificationCenter.h"
#include "state/NavigationState.h"
#include "testing/AnalysisDatabase.h"
#include "testing/RenderedFrame.h"
#include "testing/TempDir.h"
#include "testing/WindowContext.h"

namespace vantorel {
namespace {

using test::waitVideo;

// The frame index of 320x180 footage drawn aspect-fit into a picture of any size.
int frameIndexShown(const QImage& picture) {
    if (picture.isNull()) return -1;
    // The smaller ratio wins so that the whole video fits. A 640x480 picture gives min(2, 2.67) =
    // 2, so the video is 640x360 with bars of 60 above and below.
    const double scale = std::min(picture.width() / 320.0, picture.height() / 180.0);
    const QSize video(qRound(320 * scale), qRound(180 * scale));
    // Cuts off the bars around the centred video, since the index is looked for in the footage's
    // own area.
    const QRect shown(QPoint((picture.width() - video.width()) / 2, (picture.height() - video.height()) / 2), video);
    return test::frameIndexOf(picture.copy(shown), 640);
}

// One analysis on disk with one game, its footage (6 s, 25 fps, frame index stamped), three
// finished moments and a running one, opened in a window's context.
struct ClipPlayerRig : ::testing::Test {
    test::TempDir root;
    std::filesystem::path bundle = root / "Clips.vantorel";
    std::string projectId, gameId;
    NavigationState* navigation = nullptr;
    std::unique_ptr<ProjectContext> context;
    std::string shot, rebound, turnover, running;
    std::vector<QString> posted;
    QMetaObject::Connection listening;

    void SetUp() override {
        std::filesystem::create_directories(bundle);
        const auto dbPath = bundle / "project.db";
        {
            // The block ends the life of this setup object before the window context opens the
            // same bundle.
            auto made = test::makeAnalysisGame(dbPath, "Clips", "Basketball");
            DatabaseManager& db = made.database;
            projectId = made.projectId;
            gameId = made.gameId;
            ASSERT_TRUE(db.saveVideo(gameId, test::videoClip("clip_player_game.mp4", 6).string(), "baseline", 6000, 25,
                                     320, 180, "h264", std::nullopt, std::nullopt));
            // The fixed ids and times make results exact. All moments lie within the 6 s of
            // footage, where at 25 fps frame n stands at n x 40 ms.
            shot = db.createTag(newId(1), gameId, "Shot", 1000, 2000, std::nullopt, std::nullopt)->id;
            rebound = db.createTag(newId(2), gameId, "Rebound", 2500, 3500, std::nullopt, std::nullopt)->id;
            turnover = db.createTag(newId(3), gameId, "Turnover", 4000, 5000, std::nullopt, std::nullopt)->id;
            // Starts inside Turnover and has no end, so it cannot become a clip; tests mix it into
            // their ids to see it left out.
            running = db.startMoment(gameId, "Press", std::nullopt, 4500, std::nullopt)->id;
        }
        context = test::openedWindowContext(projectId, "Clips", bundle);
        navigation = NavigationState::of(context->navigationState());
        // The frames must be rendered because a test reads the picture back from the view. The
        // factory captures nothing, so it stays valid after this rig is gone.
        ClipPlayerFootage::makePlayer = [](QObject* owner) {
            return new MediaPlayer({MediaPlayer::VideoOutput::render, QStringLiteral("null")}, owner);
        };
        listening = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                     [this](const QString& name, const QVariantMap&) { posted.push_back(name); });
    }

    void TearDown() override {
        // The handler writes to this rig's posted list, and the notification centre outlives the
        // rig, so it is cut off before anything else is taken down.
        QObject::disconnect(listening);
        ClipPlayerManager::shared().closeClipPlayer();
        // The condition never comes true, so this simply turns the event loop for about 50 ms. The
        // window's deferred closing gets its turn while the context still exists.
        waitVideo([] { return false; }, 50);
        context.reset();
        // Passing an empty job through the database queue lets work queued ahead of it finish
        // before the rig's folder goes.
        DatabaseManager::queue().sync([] {});
    }

    // Pads the number to twelve digits: 2 gives 00000000-0000-4000-8000-000000000002.
    static std::string newId(int n) { return fmt::format("00000000-0000-4000-8000-{:012d}", n); }
    DatabaseManager& db() const { return context->database(); }
    ClipPlayerManager& manager() const { return ClipPlayerManager::shared(); }
    // This and the next two accessors dereference what the manager holds now, so they need an open
    // window. A reference kept from them belongs to the old window after another open.
    ClipPlayerPopup& popup() const { return *manager().currentPopup(); }
    ClipNavigationState& clipNav() const { return *manager().currentNavigationState(); }
    ClipPlayerFootage& footage() const { return *manager().currentFootage(); }

    void open(const std::vector<std::string>& ids, const std::string& start) {
        manager().openClipsForMoments(ids, start, *navigation);
        ASSERT_NE(manager().currentWindow(), nullptr);
    }
    // Waits until the current clip's footage is on screen.
    bool shown() {
        // The current index is read anew at each poll, so the wait follows a selection that
        // changes meanwhile.
        return waitVideo([&] { return footage().isShowing(clipNav().currentIndex()) && popup().player(); });
    }
    // Reads the row from the database each time, so a check sees what was written and not what the
    // popup holds. The moment must exist.
    Moment stored(const std::string& id) const { return *db().getMoment(id); }
};

// Unknown ids and running moments are dropped before the start is looked up: {turnover, gone,
// running, shot} starting at shot leaves two clips and index 1, not 3. A single clip gets the
// narrower window without a list.
TEST_F(ClipPlayerRig, OpensOnFinishedMomentsSizedAndTitledByTheList) {
    struct Case {
        std::vector<std::string> ids;
        std::string start;
        size_t clips;
        int index;
        QSize size;
        QString title;
    } cases[] = {
        {{shot}, shot, 1, 0, {720, 550}, QStringLiteral("Clip Player \u2014 Shot")},
        {{turnover, "gone", running, shot}, shot, 2, 1, {950, 550}, QStringLiteral("Clip Player \u2014 Shot")},
        // The start falls on a running moment: the first clip.
        {{rebound, running, turnover}, running, 2, 0, {950, 550}, QStringLiteral("Clip Player \u2014 Rebound")},
    };
    for (const auto& c : cases) {
        open(c.ids, c.start);
        ASSERT_EQ(clipNav().clips().size(), c.clips);
        EXPECT_EQ(clipNav().currentIndex(), c.index);
        // Inside the screen's usable area, never below what the content needs.
        QWidget* window = manager().currentWindow();
        const QSize available = window->screen()->availableGeometry().size();
        // The order matters on a small screen: the size is first cut to the free area and then
        // raised to the minimum, so the minimum wins.
        EXPECT_EQ(window->size(), c.size.boundedTo(available).expandedTo(window->minimumSizeHint()));
        EXPECT_EQ(manager().currentWindow()->windowTitle(), c.title);
        EXPECT_EQ(popup().clipList() != nullptr, c.clips > 1);
    }
    // The window of the last case is still open, so its first clip is the rebound with that
    // moment's times and category.
    const Clip& first = clipNav().clips()[0];
    EXPECT_EQ(first.startTimeMs, 2500);
    EXPECT_EQ(first.endTimeMs, 3500);
    EXPECT_EQ(first.tags, std::vector<std::string>{"Rebound"});

    // Nothing to play, or no analysis behind the asking window: the open window stays as it is.
    QWidget* before = manager().currentWindow();
    manager().openClipsForMoments({running, "gone"}, running, *navigation);
    // Names the right project but belongs to no window context, so the project id alone must not
    // be enough to open clips.
    NavigationState stranger;
    stranger.setCurrentProject(OpenedProject{projectId, "Clips", "Basketball", std::nullopt, {}});
    manager().openClipPlayer({clipNav().clips()[0]}, 0, stranger);
    EXPECT_EQ(manager().currentWindow(), before);
}

TEST_F(ClipPlayerRig, AnotherOpenReplacesTheWindowAndStopsTheOldPlayer) {
    open({shot, rebound}, shot);
    // A QPointer turns null when its object is destroyed, so the test can see the old window go
    // without owning it.
    QPointer<QWidget> oldWindow = manager().currentWindow();
    QPointer<VideoPlayerState> oldState = manager().currentPlayerState();
    oldState->setPlaying(true);
    open({turnover}, turnover);
    // Checked before the event loop turns: the old player is stopped by the open itself, not by
    // the later destruction of its window.
    EXPECT_FALSE(oldState->isPlaying());
    EXPECT_TRUE(oldState->requestStop());
    // The old window's closing runs later and leaves the new player alone.
    EXPECT_TRUE(waitVideo([&] { return oldWindow.isNull(); }));
    // The old window is destroyed by now, and its end must not have cleared what the manager holds
    // for the new one.
    ASSERT_NE(manager().currentWindow(), nullptr);
    EXPECT_EQ(clipNav().currentClip().id, turnover);
    manager().closeClipPlayer();
    // The manager lets go of its state within the call, even if the window itself is destroyed
    // later.
    EXPECT_EQ(manager().currentNavigationState(), nullptr);
}

TEST_F(ClipPlayerRig, PlaysEachClipFromItsStartAndGoesRoundAtTheEnd) {
    open({shot, rebound, turnover}, turnover);
    // Has to be set before the footage arrives, because the flag decides then whether the clip
    // starts to play.
    clipNav().setLastAutoPlay(false); // stays on each clip's first frame
    ASSERT_TRUE(shown());
    MediaPlayer* player = footage().shown()->player;
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->currentTime(), 4.0, 0.05);
    // The picture on screen is the clip's first frame.
    EXPECT_TRUE(waitVideo([&] {
        // Turnover starts at 4.0 s, and 4.0 x 25 fps is frame 100. Polled, because the picture can
        // reach the view after the player has reported its time.
        const QImage frame = popup().player()->view()->picture().image();
        return frameIndexShown(frame) == 100;
    }));

    // Called directly instead of playing the clip out. From index 2 of 3 the next clip is index 0,
    // and the true in the event marks that it went round.
    popup().handleClipEnd();
    EXPECT_EQ(clipNav().currentIndex(), 0);
    EXPECT_EQ(clipNav().lastEvent(), ClipNavigationEvent::next(true));
    EXPECT_TRUE(clipNav().lastAutoPlay());
    // The clip's end switched automatic play on again. Turned off before the new footage arrives,
    // so the time read below stays at the clip's start.
    clipNav().setLastAutoPlay(false);
    EXPECT_EQ(popup().toasts().toastMessage(), QStringLiteral("Clip 1/3"));
    EXPECT_EQ(popup().toasts().toastIcon(), QStringLiteral("arrow.counterclockwise"));
    // The end of a clip still loading selects nothing.
    popup().handleClipEnd();
    // The first clip was still loading at the second end, so the selection must not have moved on
    // to index 1.
    EXPECT_EQ(clipNav().currentIndex(), 0);
    ASSERT_TRUE(shown());
    EXPECT_NEAR(footage().shown()->player->currentTime(), 1.0, 0.05);

    // The argument true means backwards: from the first clip it goes round to the last, and the
    // toast's arrow turns the other way.
    popup().stepClip(true);
    EXPECT_EQ(clipNav().currentIndex(), 2);
    EXPECT_EQ(popup().toasts().toastMessage(), QStringLiteral("Clip 3/3"));
    EXPECT_EQ(popup().toasts().toastIcon(), QStringLiteral("arrow.clockwise"));
    // A marker text: if it is still there after the jump, no toast was shown for it.
    popup().toasts().display(QStringLiteral("-"), QStringLiteral("x"), Qt::white);
    clipNav().selectClip(1, true, ClipNavigationEvent::jump());
    EXPECT_EQ(popup().toasts().toastMessage(), QStringLiteral("-")); // a pick in the list shows no toast
}

TEST_F(ClipPlayerRig, TheNewestLoadWinsAndTheTransportFollowsTheLoadingClip) {
    open({shot, rebound, turnover}, shot);
    ASSERT_TRUE(shown());
    auto& state = *manager().currentPlayerState();
    clipNav().selectClip(1, false, ClipNavigationEvent::next(false));
    // Picked before the first load could arrive, with automatic play on. The footage for clip 1
    // must not replace that of clip 2, whichever is ready first.
    clipNav().selectClip(2, true, ClipNavigationEvent::next(false));
    EXPECT_FALSE(footage().isShowing(0)); // loading: nothing counts as shown
    // While the clip loads, play/pause decides whether it starts when it arrives.
    EXPECT_TRUE(ClipPlayerFootage::isPlaying(footage(), clipNav(), state));
    // Nothing is loaded yet, so the toggle flips the automatic play flag from true to false
    // instead of touching the player.
    ClipPlayerFootage::togglePlayPause(footage(), clipNav(), state);
    EXPECT_FALSE(clipNav().lastAutoPlay());
    ASSERT_TRUE(shown());
    EXPECT_EQ(footage().shown()->index, 2);
    // Three picks in all: the one made by opening and the two selections above.
    EXPECT_EQ(footage().latestPick(), 3u);
    EXPECT_NEAR(footage().shown()->player->currentTime(), 4.0, 0.05);
    // A known starting point: with the footage on screen the toggle now acts on the player state,
    // so false must become true.
    state.setPlaying(false);
    ClipPlayerFootage::togglePlayPause(footage(), clipNav(), state);
    EXPECT_TRUE(state.isPlaying());
}

TEST_F(ClipPlayerRig, KeysStepSeekAndEscapeLayerByLayer) {
    // Key handling is installed on the application, so the keys sent to the window below can reach
    // the clip player.
    KeyDispatcher::install(*qApp);
    open({shot, rebound, turnover}, turnover);
    clipNav().setLastAutoPlay(false);
    ASSERT_TRUE(shown());
    QWidget* window = manager().currentWindow();
    window->activateWindow();
    // Opened on the last clip, so one step forward goes round to the first.
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_EQ(clipNav().currentIndex(), 0);
    EXPECT_EQ(clipNav().lastEvent(), ClipNavigationEvent::next(true));
    // Qt reports Shift+Tab as Key_Backtab and not as Tab with a modifier, so the test sends that
    // key.
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(clipNav().currentIndex(), 2);
    // The step back started a new load, and the seeks below need the player of that clip.
    ASSERT_TRUE(shown());

    // Seeks and steps never leave the clip (4 s … 5 s).
    auto& state = *manager().currentPlayerState();
    MediaPlayer* player = footage().shown()->player;
    state.setCurrentTime(4.5);
    // 4.5 - 5 would be -0.5 s; it is held at the clip's start, 4.0.
    popup().seekBy(-5);
    EXPECT_NEAR(player->currentTime(), 4.0, 1e-6);
    state.setCurrentTime(4.99);
    // One frame at 25 fps is 0.04 s, and 4.99 + 0.04 = 5.03 is held at the clip's end, 5.0.
    popup().stepByTime(0.04);
    EXPECT_NEAR(player->currentTime(), 5.0, 1e-6);

    popup().openQuickNote();
    ASSERT_TRUE(popup().showQuickNote());
    // A plain letter must land in the field as text while the note is open, not be taken as a key
    // of the player.
    QTest::keyClicks(popup().quickNoteField(), "m");
    EXPECT_EQ(popup().quickNoteText(), QStringLiteral("m"));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(popup().showQuickNote());
    EXPECT_NE(manager().currentWindow(), nullptr);
    // The first Escape closed the note alone; with nothing left on top, this one closes the
    // window.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(manager().currentWindow(), nullptr);
}

// The quick note's hint is read whole in every language, beside the title in a 400-point panel.
TEST_F(ClipPlayerRig, TheQuickNoteHintShowsWholeInFrench) {
    QSettings settings;
    const QVariant before = settings.value(AppLanguage::kSettingKey);
    // Written before the window opens, so its texts are made in French. The setting is stored
    // outside the test, which is why the old value is kept.
    settings.setValue(AppLanguage::kSettingKey, "french");
    open({shot, rebound}, shot);
    ASSERT_TRUE(shown());
    popup().openQuickNote();
    QCoreApplication::processEvents();
    auto* hint = popup().findChild<QLabel*>(QStringLiteral("quickNoteHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), AppLanguage::string("Enter to save, Esc to cancel"));
    // Guards the check above, which would also pass if no translation were found and the key
    // itself came back.
    EXPECT_NE(hint->text(), QStringLiteral("Enter to save, Esc to cancel")) << "the French text";
    // Measures the wrapped text at the label's real width with ample height. Extra lines then show
    // as a height above the label's own, and a word too long to wrap as a width above it.
    const QRect needed = hint->fontMetrics().boundingRect(QRect(0, 0, hint->width(), 1000),
                                                          int(hint->alignment()) | Qt::TextWordWrap, hint->text());
    EXPECT_LE(needed.width(), hint->width());
    EXPECT_LE(needed.height(), hint->height()) << "cut: " << hint->text().toStdString();
    // An invalid value means that the setting was absent, so it is removed again and not stored
    // empty.
    if (before.isValid()) settings.setValue(AppLanguage::kSettingKey, before);
    else settings.remove(AppLanguage::kSettingKey);
}

TEST_F(ClipPlayerRig, RangeEditsMoveTheMomentAndTellEveryList) {
    open({shot, rebound}, shot);
    ASSERT_TRUE(shown());
    // Drops whatever opening the window posted, so the list compared below holds the edit's
    // notifications alone.
    posted.clear();
    popup().handleClipAdjusted(1000, 2600); // the out point only: same player
    EXPECT_EQ(popup().inPointEdits(), 0);
    EXPECT_EQ(clipNav().currentClip().endTimeMs, 2600);
    EXPECT_EQ(stored(shot).endTimestampMs, std::optional<int64_t>(2600));
    // The duration is stored along with the end: 2600 - 1000 = 1600.
    EXPECT_EQ(stored(shot).durationMs, std::optional<int64_t>(1600));
    EXPECT_EQ(popup().toasts().toastMessage(), QStringLiteral("Clip adjusted"));
    // Compares the whole list, so each notification must come once and in this order.
    EXPECT_EQ(posted, (std::vector<QString>{QStringLiteral("ClipUpdated"), QStringLiteral("TagCreated")}));

    popup().handleClipAdjusted(1200, 2600);
    // Counts moves of the in point: the first edit kept 1000 and left it at 0, while this one
    // moved it to 1200.
    EXPECT_EQ(popup().inPointEdits(), 1);
    EXPECT_EQ(stored(shot).startTimestampMs, 1200);
}

TEST_F(ClipPlayerRig, QuickNotesGoWhereTheClipBelongs) {
    open({shot, rebound}, shot);
    ASSERT_TRUE(shown());
    auto save = [&](const QString& text) {
        popup().openQuickNote();
        popup().setQuickNoteText(text);
        popup().saveQuickNote();
        EXPECT_FALSE(popup().showQuickNote());
    };
    // A note of nothing but white space closes the panel like any other but writes no row.
    save(QStringLiteral("  \n "));
    EXPECT_TRUE(db().getNotes(shot, gameId).empty());
    posted.clear();
    save(QStringLiteral("Box out"));
    // The text is kept twice: on the moment itself and as a row among the notes.
    EXPECT_EQ(stored(shot).notes, std::optional<std::string>("Box out"));
    ASSERT_EQ(db().getNotes(shot, gameId).size(), 1u);
    EXPECT_EQ(popup().toasts().toastMessage(), QStringLiteral("Note added to Shot"));
    EXPECT_EQ(posted, (std::vector<QString>{QStringLiteral("NoteCreated"), QStringLiteral("TagCreated")}));
    popup().openQuickNote();
    // The panel opens with the moment's present note, so saving again edits that text and does not
    // start from nothing.
    EXPECT_EQ(popup().quickNoteText(), QStringLiteral("Box out"));
    popup().closeQuickNote();

    // A moment deleted meanwhile: nothing written.
    ASSERT_TRUE(db().deleteMoment(rebound));
    // False steps forward, here from index 0 to 1. The clip stays in the open list and its footage
    // still plays although its moment has been deleted.
    popup().stepClip(false);
    ASSERT_TRUE(shown());
    save(QStringLiteral("Late"));
    EXPECT_EQ(popup().toasts().toastMessage(), QStringLiteral("No moment found for this clip"));
    EXPECT_TRUE(db().getNotes(rebound, gameId).empty());
}

TEST_F(ClipPlayerRig, QuickClipsAndPlayerClipsKeepTheirOwnNotes) {
    // A clip row of its own with no moment behind it, so its notes cannot be kept on a moment.
    const Clip quick = *db().createClip(gameId, 500, 1500, "Quick Clip at 0:00", "", {kQuickClipTag});
    manager().openClipPlayer({quick}, 0, *navigation);
    ASSERT_TRUE(shown());
    // Saved twice with the same text: each save of a standalone note adds a row, so two are
    // expected below.
    for (int i = 0; i < 2; ++i) {
        popup().openQuickNote();
        popup().setQuickNoteText(QStringLiteral("Closeout"));
        popup().saveQuickNote();
        EXPECT_EQ(popup().toasts().toastMessage(), QStringLiteral("Note added to Quick Clip"));
    }
    const auto all = db().getAllNotes(gameId);
    EXPECT_EQ(std::ranges::count(all, std::string("Closeout"), &Note::content), 2);
    popup().openQuickNote(); // standalone notes belong to no moment
    EXPECT_TRUE(popup().quickNoteText().isEmpty());
    popup().closeQuickNote();

    // The clips of one player: notes are that player's, the overlay shows only theirs.
    const std::string player = "AAAAAAAA-0000-4000-8000-000000000001";
    // Linking may be refused for this made-up player id, so the outcome is kept, and the number of
    // overlay notes expected below depends on it.
    const bool linked = db().addPlayerToMoment(shot, player).has_value();
    // The player id and name turn the window into that player's clips, which changes its title,
    // its notes and the overlay button.
    manager().openClipPlayer({*clipFromMoment(stored(shot))}, 0, *navigation, player, std::string("Ana"));
    ASSERT_TRUE(shown());
    EXPECT_EQ(manager().currentWindow()->windowTitle(), QStringLiteral("Ana \u2014 Player Clips"));
    EXPECT_EQ(popup().overlayButton(), nullptr);
    for (int i = 0; i < 2; ++i) {
        popup().openQuickNote();
        popup().setQuickNoteText(QStringLiteral("Closeout"));
        popup().saveQuickNote();
        EXPECT_EQ(popup().toasts().toastMessage(), QStringLiteral("Player note saved"));
    }
    const auto notes = db().getNotes(shot, gameId);
    ASSERT_EQ(notes.size(), 1u); // the same text twice writes once
    EXPECT_TRUE(notes[0].isAttached(player));
    EXPECT_EQ(popup().clipNotes().size(), linked ? 1u : 0u);
    ASSERT_TRUE(popup().clipMoment().has_value());
    // The moment handed to the overlay has no note text of its own here; the player's notes come
    // through clipNotes.
    EXPECT_FALSE(popup().clipMoment()->notes.has_value());
}

TEST_F(ClipPlayerRig, StarsTicksAndTheListFollowTheOwner) {
    ASSERT_TRUE(db().setMomentStarred(rebound, true));
    open({shot, rebound, turnover}, shot);
    ClipPlayerClipList& list = *popup().clipList();
    EXPECT_EQ(list.badgeText(), QStringLiteral("1/3"));
    EXPECT_EQ(list.lengthText(), QStringLiteral("0:01"));
    // The rebound runs from 2500 to 3500 ms, and both ends are cut down to whole seconds, not
    // rounded.
    EXPECT_EQ(list.spanText(1), QStringLiteral("0:02 - 0:03"));
    // A fixed size gives the rows a known geometry for the click positions below.
    list.resize(200, 500);
    // A star click stars without selecting.
    const QRect row = list.rowRect(2);
    // 14 pixels in from the right edge hits the star; the later click, 80 pixels from the left,
    // hits the body of the row and selects it.
    QTest::mouseClick(list.rows(), Qt::LeftButton, {}, QPoint(row.right() - 14, row.center().y()));
    EXPECT_EQ(clipNav().currentIndex(), 0);
    EXPECT_TRUE(popup().starredIds().contains(turnover));
    EXPECT_TRUE(stored(turnover).isStarred);
    QTest::mouseClick(list.rows(), Qt::LeftButton, {}, QPoint(row.left() + 80, row.center().y()));
    EXPECT_EQ(clipNav().currentIndex(), 2);
    EXPECT_EQ(clipNav().lastEvent(), ClipNavigationEvent::jump());

    // Ticks may name ids that are not in the open list; of these two just shot counts, so the
    // button says 1.
    popup().setTickedIds({shot, "elsewhere"});
    EXPECT_EQ(popup().addToPlaylistButton()->text(), QStringLiteral("Add 1 to Playlist"));
    std::vector<std::string> handed;
    const auto saved = ClipPlayerPopup::addToPlaylist;
    // Takes the place of the playlist dialog and answers at once, first with the success and then
    // with its closing. It captures a local by reference, so the saved hook goes back right after
    // the call.
    ClipPlayerPopup::addToPlaylist = [&](QWidget*, const std::vector<Clip>& clips, const std::string&,
                                         const std::optional<std::string>&, ClipPlayerPopup::PlaylistAdded added,
                                         std::function<void()> closed) {
        for (const Clip& c : clips) handed.push_back(c.id);
        added(ToastText::key("Added 1 clip to %@", {std::string("Defence")}), DiagnosticSeverity::success, "added");
        closed();
    };
    popup().openAddToPlaylist();
    ClipPlayerPopup::addToPlaylist = saved;
    EXPECT_EQ(handed, std::vector<std::string>{shot});
    // A successful add clears the ticks, and the button goes back to its plain text.
    EXPECT_TRUE(popup().tickedIds().empty());
    EXPECT_EQ(popup().addToPlaylistButton()->text(), QStringLiteral("Add to Playlist"));
}

TEST_F(ClipPlayerRig, OverlaySettingsStayWithTheAnalysis) {
    // The settings are stored under a key made from the project id; removing it lets the first
    // open show the defaults.
    QSettings().remove(QString::fromStdString(clipPlayerOverlayKey(projectId)));
    open({shot}, shot);
    EXPECT_EQ(popup().overlayConfig().fields, (std::set<std::string>{"moment", "notes"}));
    OverlayConfig changed = popup().overlayConfig();
    changed.fields = {"notes"};
    changed.position = OverlayConfig::OverlayPosition::bottom;
    popup().setOverlayConfig(changed);
    open({rebound}, rebound);
    ASSERT_TRUE(shown());
    // Another moment in a new window of the same analysis gets the changed settings back, so they
    // belong to the project and not to the clip.
    EXPECT_EQ(popup().overlayConfig(), changed);
    ASSERT_TRUE(popup().clipMoment().has_value());
    EXPECT_EQ(popup().clipMoment()->momentCategory, "Rebound");

    // Stored settings that cannot be parsed are passed over, and the defaults come back.
    QSettings().setValue(QString::fromStdString(clipPlayerOverlayKey(projectId)), QByteArray("{not json"));
    open({shot}, shot);
    EXPECT_EQ(popup().overlayConfig().fields, (std::set<std::string>{"moment", "notes"}));
}

TEST_F(ClipPlayerRig, TheRoomPresentationPutsACompanionOnTheCoachsScreen) {
    const auto savedScreen = ClipPlayerManager::audienceScreen;
    const auto savedConnected = ClipPlayerManager::isConnected;
    bool connected = true;
    // The primary screen plays the audience display, so the test also runs on a machine with one
    // screen.
    ClipPlayerManager::audienceScreen = [](QScreen*) { return QGuiApplication::primaryScreen(); };
    // Reads the local flag on each call, so the test can unplug the display later just by changing
    // it. It must not stay installed after the flag has gone.
    ClipPlayerManager::isConnected = [&](const QString&) { return connected; };
    open({shot, rebound}, shot);
    manager().toggleRoomFullScreen();
    QWidget* companion = manager().companionWindow();
    ASSERT_NE(companion, nullptr);
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(companion->size(), QSize(300, 76));
    // QRect::bottom is one less than the true lower edge, so both sides add 1. With a free area
    // ending at 1080, the companion ends at 1056, 24 above it.
    EXPECT_EQ(companion->geometry().bottom() + 1, visible.bottom() + 1 - 24);
    auto* controls = static_cast<ClipPlayerCompanionControls*>(companion);
    controls->moveForward();
    EXPECT_EQ(clipNav().currentIndex(), 1);
    // Both clips have now been stepped through, so this goes round from index 1 to 0.
    controls->moveForward();
    EXPECT_EQ(clipNav().currentIndex(), 0);
    EXPECT_EQ(clipNav().lastEvent(), ClipNavigationEvent::next(true));
    EXPECT_EQ(controls->position()->text(), QStringLiteral("1/2"));

    connected = false; // the audience display is unplugged
    // Called by hand in place of the system's screen change. The companion goes with the audience
    // display, while the clip window stays open.
    manager().handleScreenParametersChanged();
    EXPECT_EQ(manager().companionWindow(), nullptr);
    EXPECT_NE(manager().currentWindow(), nullptr);
    ClipPlayerManager::audienceScreen = savedScreen;
    ClipPlayerManager::isConnected = savedConnected;
}

TEST_F(ClipPlayerRig, ThePlaybackTableOpensItsSelectionInTableOrder) {
    // These objects are handed to the screen as plain pointers, so they are declared outside the
    // inner block and outlive it.
    PlaybackSession session;
    PlaybackSelection selection;
    MomentsTableData table;
    WindowUndoStack undo;
    PlaybackController::Environment env;
    env.moments = &context->momentStore();
    env.notes = &context->noteStore();
    env.games = &context->gameStore();
    env.playlists = &context->playlistStore();
    env.session = &session;
    env.selection = &selection;
    env.tableData = &table;
    env.undoStack = &undo;
    env.currentGameId = [this] { return std::optional(gameId); };
    env.currentProjectId = [this] { return std::optional(projectId); };
    env.bundlePath = [this] { return std::optional(bundle); };
    env.isShown = [] { return true; };
    env.confirmBeforeDelete = [] { return false; };
    env.navigation = navigation;
    {
        PlaybackView screen(std::move(env), navigation);
        // Set before the data loads, so the screen's own player shows no video; the clip player
        // still renders through the rig's factory.
        screen.controller().makePlayer = [](const std::string&, QObject* owner) {
            return new MediaPlayer({MediaPlayer::VideoOutput::discard, QStringLiteral("null")}, owner);
        };
        screen.resize(1200, 800);
        screen.show();
        screen.controller().reloadData();
        // Four rows: the three finished moments and the running one, which the table lists
        // although it cannot be played as a clip.
        ASSERT_TRUE(waitVideo([&] { return table.tableRows->size() == 4; }));
        const Moment clicked = stored(rebound);
        auto& bridge = screen.panelBridge();
        // The clicked rebound is not part of the selection, so the selection is what opens,
        // starting at its first clip.
        selection.selectedMomentIds = std::set<std::string>{turnover, shot};
        bridge.openClipPlayer(clicked);
        ASSERT_EQ(clipNav().clips().size(), 2u);
        EXPECT_EQ(clipNav().clips()[0].id, shot);
        EXPECT_EQ(clipNav().clips()[1].id, turnover);
        EXPECT_EQ(clipNav().currentClip().id, shot);
        // With nothing selected, the clicked moment itself is opened.
        selection.selectedMomentIds = std::set<std::string>{};
        bridge.openClipPlayer(clicked);
        EXPECT_EQ(clipNav().currentClip().id, rebound);
        // Lets the footage finish loading before the block ends and the screen is destroyed.
        ASSERT_TRUE(shown());
    }
    // Runs after the screen has gone, so nothing of it still uses the session's playback.
    session.tearDownPlayback();
}

} // namespace
} // namespace vantorel
