/*
 * Checks live tagging during a recording, from the press of a button or hotkey through to the
 * moments and clips in the database, together with the live capture screen built around it. The
 * fixture joins a recorder, a moment engine, a blueprint and a session database, then drives a
 * LiveTagging with a clock and recorder state that are plain variables; timers run on a
 * hand-advanced scheduler. The screen tests build real widgets, click or route keys, and read the
 * outcome from the shared LiveCaptureSession. Device lists, the takes folder and the language
 * setting outlive a single test, so tests that change them put them back.
 */
#include <fstream>

#include <QKeyEvent>
#include <QTest>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engines/blueprints/BlueprintStore.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "engines/live/LiveRecordingManager.h"
#include "engines/live/StandaloneSessionDatabase.h"
#include "engines/tagging/MomentBehaviorEngine.h"
#include "platform/capture/CaptureDevices.h"
#include "screens/livecapture/LiveCaptureView.h"
#include "screens/livecapture/LiveTimelineCard.h"
#include "services/AppLanguage.h"
#include "keys/WindowKeyRouter.h"
#include "screens/livecapture/LiveTagging.h"
#include "screens/livecapture/LiveReviewPane.h"
#include "screens/blueprints/ButtonEditorSheets.h"
#include "screens/video/UnifiedVideoPlayer.h"
#include "screens/video/VideoPlayerState.h"
#include "testing/TestMedia.h"
#include <QElapsedTimer>
#include "screens/shell/PoppedOutPanelWrapper.h"
#include "ui/DockButton.h"
#include "state/NavigationState.h"
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QEvent>
#include <QAbstractButton>
#include <QPushButton>
#include "screens/livecapture/LiveTimelineGeometry.h"
#include "state/LiveCaptureSession.h"
#include "testing/AnalysisDatabase.h"
#include "testing/ManualScheduler.h"
#include "testing/RawSql.h"
#include "testing/TempDir.h"
#include "window/ProjectContext.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// A clip as stored, with both times in milliseconds, so that widening by lead and lag can be
// compared exactly.
struct ClipRow {
    int64_t start = 0, end = 0;
    std::string title;
};

// Reads the clips over a second, read-only connection, so a test sees what has reached the file
// rather than what the session holds in memory. A failed open or prepare gives an empty list,
// which the callers' size check then catches. Rows come in order of start time.
std::vector<ClipRow> clipsOf(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::vector<ClipRow> rows;
    if (sqlite3_prepare_v2(db, "SELECT start_time_ms, end_time_ms, title FROM clips ORDER BY start_time_ms", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1),
                            reinterpret_cast<const char*>(sqlite3_column_text(st, 2))});
    // The statement has to be finalized before the close: SQLite refuses to close a connection
    // that still has one. Finalizing a null statement after a failed prepare does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Builds a button that one press opens and the next press closes. The category is "Play" for every
// button, yet the tests look moments up by the button's name: a moment's momentCategory is "Shot",
// not "Play". Tests change the duration type, lead, lag or links on the returned copy.
MomentButton button(const std::string& id, const std::string& name, std::optional<std::string> hotkey = std::nullopt) {
    MomentButton b;
    b.id = id;
    b.name = name;
    b.category = "Play";
    b.color = "ff0000";
    b.hotkey = std::move(hotkey);
    b.durationType = MomentDurationType::eventBased;
    return b;
}

// Builds a key press as the router would hand it over, with the same text as chord key and as
// typed character. The text is not adjusted to the modifiers, so a test for Shift passes the
// capital letter itself.
RoutedKey keyOf(const char* text, int64_t modifiers = 0) {
    RoutedKey key;
    key.chord.key = KeyChord::Character{text};
    key.chord.modifiers.rawValue = modifiers;
    key.typedCharacter = text;
    return key;
}

// Live tagging in studio mode on a real session database, with the recorder's clock and state in
// the test's hands and the engine's timers on a manual scheduler.
class LiveTaggingTest : public ::testing::Test {
protected:
    // The order follows the references: the blueprint is given the engine, and the tagging is
    // given the session, recorder, engine and blueprint, plus a bare pointer to the database in
    // its environment. Those must exist before the tagging is built and outlive it.
    void SetUp() override {
        // An empty list takes the place of the machine's cameras, so the outcome does not depend
        // on the hardware. It is set before the recorder is made.
        CaptureDevices::override = [] { return std::vector<CaptureDeviceInfo>{}; };
        recorder = std::make_unique<LiveRecordingManager>();
        engine = std::make_unique<MomentBehaviorEngine>(scheduler);
        blueprint = std::make_unique<ProjectBlueprint>(ProjectBlueprintChoices(), engine.get(),
                                                       BlueprintStore::standard(ProjectContext::sharedLobby()));
        database = std::make_unique<StandaloneSessionDatabase>("T", dir / "sessions");
        LiveTaggingEnvironment env;
        env.studio = database.get();
        // The lambdas read the fixture's fields at each call, so a test moves the clock or pauses
        // the recorder by plain assignment, with no call into the recorder.
        env.clock = [this] { return now; };
        env.recorderState = [this] { return state; };
        env.confirm = [this](const QString&, const QString&, const QString&) { return confirmAnswer; };
        env.confirmBeforeDelete = [] { return true; };
        tagging = std::make_unique<LiveTagging>(session, *recorder, *engine, *blueprint, std::move(env));
        // The tagging needs a game to write to, and no take is started here, so the game is made
        // directly and put into the session. A test for the missing game clears liveGameId again.
        game = *database->createGame("Live Recording");
        session.liveGameId = game;
    }
    // The override is static and outlasts the fixture; left in place, it would feed the empty list
    // to later tests.
    void TearDown() override { CaptureDevices::override = nullptr; }

    // Puts the buttons in force the way a user would, by importing a blueprint file, because both
    // the window's blueprint and the engine's must change together. A failed assertion in here
    // returns from this helper only; the calling test goes on with the old blueprint.
    void useButtons(std::vector<MomentButton> moments, std::vector<LayerButton> layers = {}) {
        Blueprint b;
        b.id = "BP";
        b.name = "Live";
        b.moments = std::move(moments);
        b.layers = std::move(layers);
        // Imported, it is the window's blueprint and the engine's.
        const fs::path file = dir / ("blueprint" + std::to_string(++imports) + ".json");
        // The stream is a temporary and closes at the end of the statement, so the JSON is
        // completely on disk before the import reads it. The counter gives each import a file name
        // of its own, starting with blueprint1.json.
        std::ofstream(file) << nlohmann::json(b).dump();
        ASSERT_TRUE(blueprint->importBlueprint(file));
        ASSERT_TRUE(engine->currentBlueprint());
    }
    // Returns the first moment of that category, or null. The pointer leads into the session's
    // list, so look the moment up again after a press that may change the list instead of keeping
    // it.
    const Moment* momentNamed(const std::string& category) {
        for (const auto& m : session.allLiveMoments.get())
            if (m.momentCategory == category) return &m;
        return nullptr;
    }

    // Declaration order matters, since members are destroyed in reverse: the tagging goes first,
    // then the session, database, blueprint and engine it refers to, and the folder holding the
    // database files goes last.
    test::TempDir dir;
    std::shared_ptr<test::ManualScheduler> scheduler = std::make_shared<test::ManualScheduler>();
    std::unique_ptr<LiveRecordingManager> recorder;
    std::unique_ptr<MomentBehaviorEngine> engine;
    std::unique_ptr<ProjectBlueprint> blueprint;
    std::unique_ptr<StandaloneSessionDatabase> database;
    LiveCaptureSession session;
    std::unique_ptr<LiveTagging> tagging;
    std::string game;
    int64_t now = 0;
    // Recording is the starting state, so presses count without further setup; the hotkey test
    // switches it to paused.
    RecordingState state = RecordingState::of(RecordingState::Kind::recording);
    bool confirmAnswer = true;
    int imports = 0;
};

// In an analysis window the presses go through the window's stores into the analysis; once the
// window shows no analysis (its stores unbound) a press writes nothing.
TEST_F(LiveTaggingTest, InAnAnalysisWindowPressesWriteThroughTheWindowsStores) {
    auto analysis = test::makeAnalysisGame(dir / "project.db");
    // Both lambdas below look at this flag whenever they are asked, so flipping it imitates an
    // analysis being closed while the tagging lives on.
    bool open = true;
    LiveTaggingEnvironment env;
    env.stores = [&] {
        if (!open) return LiveProjectStores{};
        return LiveProjectStores{MomentStore(&analysis.database), GameStore(&analysis.database),
                                 RecordingStore(&analysis.database)};
    };
    env.projectId = [&] { return open ? std::optional(analysis.projectId) : std::nullopt; };
    env.clock = [this] { return now; };
    env.recorderState = [this] { return state; };
    LiveCaptureSession window;
    // A second tagging with its own session, beside the fixture's one, sharing its recorder,
    // engine and blueprint. Its environment sets stores and a project id but no studio database,
    // which is what makes it write to the analysis.
    LiveTagging project(window, *recorder, *engine, *blueprint, std::move(env));
    useButtons({button("S", "Shot")});
    window.liveGameId = analysis.gameId;

    now = 4'000;
    project.toggleLiveTag("Shot");
    now = 6'500;
    project.toggleLiveTag("Shot");
    // Read from the database and not from the session, to prove the write: opened at 4'000, closed
    // at 6'500, one moment with one clip.
    const auto moments = analysis.database.getMoments(analysis.gameId);
    ASSERT_EQ(moments.size(), 1u);
    EXPECT_EQ(moments[0].startTimestampMs, 4'000);
    EXPECT_EQ(moments[0].endTimestampMs, 6'500);
    EXPECT_EQ(analysis.database.getClips(analysis.gameId).size(), 1u);
    EXPECT_EQ(window.allLiveMoments->size(), 1u);

    open = false;
    now = 8'000;
    project.toggleLiveTag("Shot");
    EXPECT_EQ(analysis.database.getMoments(analysis.gameId).size(), 1u);
    // The refused press must not leave the category marked as running either, or the button would
    // look active with no moment behind it.
    EXPECT_FALSE(window.activeMomentCategories->contains("Shot"));
}

// A take whose game cannot be made in an open analysis loses no moment: moment buttons tag the
// window's game (and the take's end closes them there); layer buttons still want the take's game.
TEST_F(LiveTaggingTest, ATakeWithoutItsGameTagsTheWindowsGame) {
    const fs::path file = dir / "refusing.db";
    auto analysis = test::makeAnalysisGame(file);
    // The trigger makes any later insert into games fail, which forces the error path without a
    // fake store. It has to come after makeAnalysisGame, which needs to insert its own game first.
    ASSERT_EQ(test::executeRawSql(file, "CREATE TRIGGER refuse BEFORE INSERT ON games BEGIN SELECT RAISE(ABORT, 'refused'); END;"), "");
    LiveTaggingEnvironment env;
    env.stores = [&] {
        return LiveProjectStores{MomentStore(&analysis.database), GameStore(&analysis.database),
                                 RecordingStore(&analysis.database)};
    };
    env.projectId = [&] { return std::optional(analysis.projectId); };
    // The game shown in the window, used for moments when the take has none of its own.
    env.currentGameId = [&] { return std::optional(analysis.gameId); };
    env.clock = [this] { return now; };
    env.recorderState = [this] { return state; };
    LiveCaptureSession window;
    LiveTagging project(window, *recorder, *engine, *blueprint, std::move(env));
    LayerButton made;
    made.id = "L";
    made.category = "Result";
    made.layerType = "Made";
    useButtons({button("S", "Shot"), button("P", "Press")}, {made});

    project.startLiveTake();
    // The take goes on without a game: the session's id stays empty and the user is told, but the
    // presses that follow still find the window's game.
    EXPECT_FALSE(window.liveGameId.get());
    EXPECT_EQ(window.toastManager.toastMessage(), QStringLiteral("The game for this recording could not be created"));

    now = 2'000;
    project.toggleLiveTag("Shot");
    EXPECT_EQ(window.toastManager.toastMessage(), QStringLiteral("Shot started"));
    now = 3'000;
    project.toggleLiveTag("Shot");
    // Press is opened at 3'000 and deliberately left open, so that the end of the take at 9'000
    // has something to close. Shot, already closed at 3'000, must keep its end.
    project.toggleLiveTag("Press");
    // The layer is refused although Press is running, because the window's game does not stand in
    // for the take's game here; the empty layer list below confirms that nothing was attached.
    project.applyLiveLayer(made);
    EXPECT_EQ(window.toastManager.toastMessage(), QStringLiteral("No game — start recording first"));
    project.endActiveLiveMoments(9'000);

    const auto moments = analysis.database.getMoments(analysis.gameId);
    ASSERT_EQ(moments.size(), 2u);
    EXPECT_EQ(moments[0].endTimestampMs, 3'000);
    EXPECT_EQ(moments[1].momentCategory, "Press");
    EXPECT_EQ(moments[1].endTimestampMs, 9'000) << "the take's end closes what it started";
    EXPECT_TRUE(moments[1].layers.empty());
    EXPECT_EQ(analysis.database.getClips(analysis.gameId).size(), 2u);
}

// The moment keeps the exact instants of the two presses, 12'340 and 15'500. The clip starts 2 s
// earlier, 12'340 - 2'000 = 10'340, and ends 3 s later, 15'500 + 3'000 = 18'500. Its title carries
// the moment's own start in whole seconds, 00:12, not the widened one.
TEST_F(LiveTaggingTest, APressIsStampedWithTheClockAtTheInstantAndItsClipIsWidenedOnly) {
    auto shot = button("S", "Shot");
    shot.leadTimeSeconds = 2;
    shot.lagTimeSeconds = 3;
    useButtons({shot});
    now = 12'340;
    tagging->toggleLiveTag("Shot");
    ASSERT_TRUE(momentNamed("Shot"));
    EXPECT_EQ(momentNamed("Shot")->startTimestampMs, 12'340);
    EXPECT_TRUE(session.activeMomentCategories->contains("Shot"));
    now = 15'500;
    tagging->toggleLiveTag("Shot");
    EXPECT_EQ(momentNamed("Shot")->endTimestampMs, 15'500);
    EXPECT_TRUE(session.activeMomentCategories->empty());
    const auto clips = clipsOf(database->dbPath());
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].title, "Shot - 00:12");
    EXPECT_EQ(clips[0].start, 10'340) << "lead and lag widen the clip, not the moment";
    EXPECT_EQ(clips[0].end, 18'500);
    EXPECT_EQ(momentNamed("Shot")->color, "ff0000");
}

TEST_F(LiveTaggingTest, AnAutomaticEndCountsOnTheRecordingClockAndALinkedRunningCategoryStartsNothing) {
    auto press = button("P", "Press");
    press.durationType = MomentDurationType::autoDuration;
    press.autoDurationSeconds = 8;
    auto trap = button("T", "Trap");
    trap.activationLinks = std::vector<std::string>{"P"};
    useButtons({press, trap});
    now = 20'000;
    tagging->toggleLiveTag("Press");
    now = 23'000; // a pause meanwhile does not move the automatic end
    // The scheduler passes the 8 s timer while the recording clock shows only 23'000. The end is
    // still the start plus the duration, 20'000 + 8'000 = 28'000, and not the clock's value when
    // the timer fires.
    scheduler->advance(8.1);
    ASSERT_TRUE(momentNamed("Press"));
    EXPECT_EQ(momentNamed("Press")->endTimestampMs, 28'000);

    now = 30'000;
    tagging->toggleLiveTag("Press");
    tagging->toggleLiveTag("Trap");
    scheduler->advance(0.1);
    int presses = 0;
    // Adds 1 for a Press that is still open. The first Press was closed at 28'000 and does not
    // count, so a result of 2 would mean the link had opened another one.
    for (const auto& m : session.allLiveMoments.get()) presses += m.momentCategory == "Press" && m.isOpen();
    EXPECT_EQ(presses, 1) << "the link finds Press running and opens no second moment";
}

// The hotkey is stored with blanks around it and in lower case, yet a capital S with Shift
// matches, so blanks and case are ignored. Command and Option leave the key unhandled, and so does
// a paused recorder: the false return lets another handler have it.
TEST_F(LiveTaggingTest, HotkeysMatchOneLetterWithShiftButNotCommandOrOptionAndNeverWhilePaused) {
    useButtons({button("S", "Shot", " s ")});
    // The key handler reads the window's blueprint: make it the one in force.
    session.isCaptureMode = true;
    EXPECT_FALSE(tagging->handleLiveCaptureKey(keyOf("S", KeyModifiers::command)));
    EXPECT_FALSE(tagging->handleLiveCaptureKey(keyOf("s", KeyModifiers::option)));
    EXPECT_TRUE(session.allLiveMoments->empty());
    EXPECT_TRUE(tagging->handleLiveCaptureKey(keyOf("S", KeyModifiers::shift)));
    EXPECT_TRUE(session.activeMomentCategories->contains("Shot"));
    state = RecordingState::of(RecordingState::Kind::paused);
    EXPECT_FALSE(tagging->handleLiveCaptureKey(keyOf("s")));
    // The paused press would have closed the running Shot; that it is still active shows that the
    // key had no effect at all.
    EXPECT_TRUE(session.activeMomentCategories->contains("Shot"));
}

// Matching ignores case and looks inside the name: "SH" finds Shot and Push. A plain "s" adds
// Rebound through its hotkey, while Block has no s in its name, category or hotkey. An empty
// search lets all four through.
TEST_F(LiveTaggingTest, TheSearchMatchesNamesCategoriesAndHotkeysInBlueprintOrder) {
    useButtons({button("1", "Shot"), button("2", "Rebound", "s"), button("3", "Push"), button("4", "Block")});
    session.liveCodingSearchText = std::string("SH");
    std::vector<std::string> names;
    for (const auto& b : tagging->filteredMomentButtons()) names.push_back(b.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Shot", "Push"}));
    session.liveCodingSearchText = std::string("s");
    EXPECT_EQ(tagging->filteredMomentButtons().size(), 3u) << "Rebound passes through its hotkey alone";
    session.liveCodingSearchText = std::string();
    EXPECT_EQ(tagging->filteredMomentButtons().size(), 4u);
}

TEST_F(LiveTaggingTest, WithoutAGameNothingIsTaggedAndClearAllAsksAndReportsHonestly) {
    // With no game the press is refused before any button matters, which is why no blueprint has
    // been loaded yet.
    session.liveGameId = std::nullopt;
    tagging->toggleLiveTag("Shot");
    EXPECT_TRUE(session.allLiveMoments->empty());
    EXPECT_EQ(session.toastManager.toastMessage(), QStringLiteral("No game — start recording first"));
    tagging->clearAllLiveTags();
    EXPECT_EQ(session.toastManager.toastMessage(), QStringLiteral("No live session to clear"));

    session.liveGameId = game;
    useButtons({button("S", "Shot")});
    tagging->toggleLiveTag("Shot");
    confirmAnswer = false;
    tagging->clearAllLiveTags();
    EXPECT_EQ(session.allLiveMoments->size(), 1u) << "a refused question deletes nothing";
    confirmAnswer = true;
    // Closing the database beneath the tagging makes the deletion fail, so the toast must report
    // the failure even though the user agreed.
    database->close();
    tagging->clearAllLiveTags();
    EXPECT_EQ(session.toastManager.toastMessage(), QStringLiteral("Failed to clear tags"));
}

// Pure arithmetic, with no widget. The tiny moment of 40 ms on a 3600 s span 1000 wide would be
// about 0.01 wide and is raised to the minimum. The running one has no end and is drawn up to the
// current time: 5 s of a 10 s span 1000 wide gives 500.
TEST(LiveTimelineGeometry, BarsTicksAndRows) {
    Moment tiny;
    tiny.startTimestampMs = 1000;
    tiny.endTimestampMs = 1040;
    EXPECT_EQ(LiveTimelineGeometry::bar(tiny, 0, 3600, 1000).width, LiveTimelineGeometry::kMinBarWidth);
    Moment running;
    running.startTimestampMs = 5000;
    EXPECT_DOUBLE_EQ(LiveTimelineGeometry::bar(running, 10'000, 10, 1000).width, 500);
    EXPECT_EQ(LiveTimelineGeometry::tickInterval(600), 60);
    EXPECT_EQ(LiveTimelineGeometry::tickInterval(60), 10);
    const auto zoomed = LiveTimelineGeometry::ticks(600, 10'000, 1000, 10'000);
    // The second tick lies at 10 s, although an unzoomed span of 600 s gets one every 60 s: the
    // spacing follows the part in view, not the whole span.
    EXPECT_EQ(zoomed[1].ms, 10'000);
    std::vector<Moment> moments(3);
    moments[0].momentCategory = "Zone";
    moments[1].momentCategory = "attack";
    moments[2].momentCategory = "Defense";
    // Rows are sorted by plain character order, so capitals come before small letters and "attack"
    // lands after "Zone".
    const auto rows = LiveTimelineGeometry::rows(moments);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].first, "Defense");
    EXPECT_EQ(rows[1].first, "Zone");
    EXPECT_EQ(rows[2].first, "attack");
    // Day, month and year come in that order, and the time is written with a dot instead of a
    // colon.
    EXPECT_EQ(LiveTagging::liveGameName(QDateTime(QDate(2026, 3, 7), QTime(18, 45))), "Live Recording 07-03-2026 18.45");
}

} // namespace
} // namespace vantorel

namespace vantorel {
namespace {

// The recording settings in project mode pop out into a window of their own and come back, by the
// dock button, the window's Dock In or its closing; the studio has no pop-out.
// Beside its dock and collapse buttons, in the narrowest column, the settings title is read whole
// in French.
TEST(LiveCaptureSettingsPopOut, TheTitleBesideItsButtonsShowsWholeInFrench) {
    CaptureDevices::override = [] { return std::vector<CaptureDeviceInfo>{}; };
    QSettings settings;
    // An invalid value means the setting was absent. The end of the test then removes the key
    // instead of writing one, so the stored settings are left as they were found.
    const QVariant before = settings.value(AppLanguage::kSettingKey);
    settings.setValue(AppLanguage::kSettingKey, "french");
    auto scheduler = std::make_shared<test::ManualScheduler>();
    MomentBehaviorEngine engine(scheduler);
    ProjectBlueprint blueprint(ProjectBlueprintChoices(), &engine, BlueprintStore::standard(ProjectContext::sharedLobby()));
    NavigationState navigation;
    LiveCaptureSession session;
    session.leftSidebarWidth = 280;
    {
        LiveCaptureView view({session, engine, blueprint, &navigation, {}, {}}, LiveTaggingEnvironment());
        view.resize(1400, 800);
        view.show();
        QCoreApplication::processEvents();
        auto* title = view.findChild<QLabel*>(QStringLiteral("liveSettingsTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), AppLanguage::string("Recording Settings"));
        // The style sheet's padding: the inset at each side, 24 above and 10 below.
        const int inset = static_cast<int>(LiveCaptureView::settingsTitleInset(title->parentWidget()->width()));
        const QRect room = title->rect().adjusted(inset, 24, -inset, -10);
        // The height of 1000 gives the wrapped text all the lines it wants, so the result is the
        // space it truly needs. Too many lines then show up in the height, and a single word too
        // long to wrap in the width.
        const QRect needed = title->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1000),
                                                               int(title->alignment()) | Qt::TextWordWrap, title->text());
        EXPECT_LE(needed.width(), room.width()) << title->text().toStdString();
        EXPECT_LE(needed.height(), room.height()) << "cut: " << title->text().toStdString();
    }
    if (before.isValid()) settings.setValue(AppLanguage::kSettingKey, before);
    else settings.remove(AppLanguage::kSettingKey);
    CaptureDevices::override = nullptr;
}

TEST(LiveCaptureSettingsPopOut, ThePanelMovesToItsWindowAndBack) {
    CaptureDevices::override = [] { return std::vector<CaptureDeviceInfo>{}; };
    auto scheduler = std::make_shared<test::ManualScheduler>();
    MomentBehaviorEngine engine(scheduler);
    ProjectBlueprint blueprint(ProjectBlueprintChoices(), &engine, BlueprintStore::standard(ProjectContext::sharedLobby()));
    NavigationState navigation;
    LiveCaptureSession session;
    {
        // Without a navigation state the view is the studio's and offers no dock button at all.
        // The inner block destroys it before the project view uses the same session.
        LiveCaptureView studio({session, engine, blueprint, nullptr, {}, {}}, LiveTaggingEnvironment());
        EXPECT_EQ(studio.dockButton(), nullptr);
    }
    auto view = std::make_unique<LiveCaptureView>(LiveCaptureView::Parts{session, engine, blueprint, &navigation, {}, {}},
                                                  LiveTaggingEnvironment());
    view->resize(1400, 800);
    view->show();
    ASSERT_NE(view->dockButton(), nullptr);
    EXPECT_EQ(view->settingsPanel()->window(), view.get());

    // The same button works both ways: the first click moves the panel into its own window, the
    // second brings it back. The session holds both the flag and the window, so they have to
    // change together, and the panel's window() tells where it really sits.
    view->dockButton()->click();
    ASSERT_TRUE(session.isLeftSidebarPoppedOut.get());
    ASSERT_NE(session.leftSidebarWindow.data(), nullptr);
    EXPECT_EQ(view->settingsPanel()->window(), session.leftSidebarWindow.data());
    EXPECT_EQ(session.leftSidebarWindow->windowTitle(), QStringLiteral("Recording Settings"));
    EXPECT_TRUE(view->dockButton()->isPoppedOut());
    view->dockButton()->click();
    EXPECT_FALSE(session.isLeftSidebarPoppedOut.get());
    EXPECT_EQ(session.leftSidebarWindow.data(), nullptr);
    EXPECT_EQ(view->settingsPanel()->window(), view.get());

    view->popOutSettings();
    auto* wrapper = session.leftSidebarWindow->findChild<PoppedOutPanelWrapper*>();
    ASSERT_NE(wrapper, nullptr);
    wrapper->dockInButton()->click();
    EXPECT_FALSE(session.isLeftSidebarPoppedOut.get());
    // isVisibleTo asks whether the panel would show inside the view, so a panel that came back but
    // stayed hidden would fail here.
    EXPECT_TRUE(view->settingsPanel()->isVisibleTo(view.get()));

    view->popOutSettings();
    session.leftSidebarWindow->close(); // its close button
    EXPECT_FALSE(session.isLeftSidebarPoppedOut.get());
    EXPECT_EQ(view->settingsPanel()->window(), view.get());

    auto* collapseLeft = view->findChild<QAbstractButton*>(QStringLiteral("collapseSettings"));
    auto* collapseRight = view->findChild<QAbstractButton*>(QStringLiteral("collapseMoments"));
    ASSERT_TRUE(collapseLeft && collapseRight);
    collapseLeft->click();
    collapseRight->click();
    EXPECT_TRUE(session.isLeftSidebarCollapsed.get());
    EXPECT_TRUE(session.isRightSidebarCollapsed.get());
    EXPECT_FALSE(view->settingsPanel()->isVisibleTo(view.get()));
    // Changed in the session and not through the buttons: the view follows the session's flags, so
    // code elsewhere can open a column again by writing them.
    session.isLeftSidebarCollapsed = false;
    session.isRightSidebarCollapsed = false;
    EXPECT_TRUE(view->settingsPanel()->isVisibleTo(view.get()));

    view->popOutSettings();
    view.reset(); // leaving the screen takes the window along; the next view pops out again
    // Objects given to deleteLater are destroyed only when this event is delivered, so it is
    // delivered by hand before the window pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(session.leftSidebarWindow.data(), nullptr);
    // The window is gone but the flag stays set. It is the memory from which the next view, made
    // on the same session, knows to pop the panel out again.
    EXPECT_TRUE(session.isLeftSidebarPoppedOut.get());
    LiveCaptureView again({session, engine, blueprint, &navigation, {}, {}}, LiveTaggingEnvironment());
    QCoreApplication::processEvents();
    EXPECT_TRUE(session.isLeftSidebarPoppedOut.get());
    EXPECT_EQ(again.settingsPanel()->window(), session.leftSidebarWindow.data());
    again.dockSettings();
    CaptureDevices::override = nullptr;
}

// Before a take nothing redraws the timeline on its own: a resize must lay the lanes over the new
// width. The running badge counts in the singular for one category.
TEST_F(LiveTaggingTest, TheTimelineSpansItsViewportAfterEveryResizeAndCountsWhatRuns) {
    LiveTimelineCard card(session, *recorder, *blueprint, {});
    card.resize(400, 200);
    card.show();
    auto* scroll = card.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // Grows from 400 to 900 and shrinks to 650, since lanes that only ever widen would pass the
    // first two widths.
    for (const int width : {400, 900, 650}) {
        card.resize(width, 200);
        QCoreApplication::processEvents();
        EXPECT_EQ(scroll->widget()->width(), scroll->viewport()->width()) << "at zoom 0 the lanes are the viewport, " << width;
        EXPECT_DOUBLE_EQ(session.timelineViewportWidth.get(), scroll->viewport()->width()) << width;
    }
    auto badgeText = [&] {
        QStringList shown;
        // Only labels visible within the card count, so a badge that is merely hidden reads as
        // absent.
        for (auto* label : card.findChildren<QLabel*>())
            if (label->isVisibleTo(&card) && label->text().endsWith(QStringLiteral(" active"))) shown << label->text();
        return shown;
    };
    EXPECT_TRUE(badgeText().isEmpty()) << "no badge while nothing runs";
    // Assigning the set is enough: the badge is read straight afterwards without running the event
    // loop, so the card must update within the assignment.
    session.activeMomentCategories = std::set<std::string>{"Shot"};
    EXPECT_EQ(badgeText(), QStringList{QStringLiteral("1 active")});
    session.activeMomentCategories = std::set<std::string>{"Shot", "Pass"};
    EXPECT_EQ(badgeText(), QStringList{QStringLiteral("2 active")});
}

TEST_F(LiveTaggingTest, EditOnACaptureButtonOpensItsEditorAndAFailedSaveClosesItWithTheError) {
    LiveCaptureView view({session, *engine, *blueprint, nullptr, {}, {}}, LiveTaggingEnvironment());
    view.resize(1400, 800);
    view.show();
    MomentButton shot = button("m1", "Shot");
    // Returns the editor on show, or null. Pending events are handled first, and visibility is
    // checked because a closed editor may remain a child of the view until it is deleted.
    auto editor = [&] {
        QCoreApplication::processEvents();
        for (auto* modal : view.findChildren<MomentConfigModal*>())
            if (modal->isVisibleTo(&view)) return modal;
        return static_cast<MomentConfigModal*>(nullptr);
    };

    // Pass starts Shot; an edit that makes Shot start Pass would loop: the blueprint refuses it,
    // the screen says so and the editor closes, the blueprint unchanged.
    MomentButton pass = button("m2", "Pass"), loopA = shot;
    pass.activationLinks = std::vector<std::string>{"Shot"};
    loopA.activationLinks = std::vector<std::string>{"Pass"};
    useButtons({shot, pass});
    emit view.tagging().editMomentRequested(loopA);
    ASSERT_NE(editor(), nullptr);
    editor()->save();
    EXPECT_EQ(editor(), nullptr) << "the editor closes after a failed save too";
    EXPECT_EQ(view.tagging().toasts().toastMessage(), QStringLiteral("Failed to save blueprint"));
    ASSERT_TRUE(blueprint->blueprint());
    // Shot is the first moment, and its links must equal those it had before the edit, which shows
    // that the refused save left nothing half written.
    EXPECT_EQ(blueprint->blueprint()->moments.front().activationLinks, shot.activationLinks);

    // Cancel closes it without a save, and no field keeps the keyboard (the hotkeys would stop).
    emit view.tagging().editMomentRequested(shot);
    ASSERT_NE(editor(), nullptr);
    view.activateWindow();
    // Qt gives keyboard focus only within the active window, so the view is made active before the
    // field asks for focus.
    QApplication::setActiveWindow(&view);
    auto* nameField = editor()->findChild<QLineEdit*>();
    ASSERT_NE(nameField, nullptr);
    nameField->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), nameField);
    editor()->close();
    EXPECT_EQ(editor(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), nullptr) << "focus left on "
                                                    << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "");

    emit view.tagging().editMomentRequested(shot);
    ASSERT_NE(editor(), nullptr);
    editor()->save();
    EXPECT_EQ(editor(), nullptr);
    ASSERT_TRUE(blueprint->blueprint());
    // Saving an unchanged button succeeds and replaces it in place; a count of 3 would mean it had
    // been appended.
    EXPECT_EQ(blueprint->blueprint()->moments.size(), 2u);
}

// The review pane's player takes the live capture screen's keys during a take, below the tag
// hotkeys: a hotkey that is also a player shortcut tags while the take records, also after the
// screen was left and shown again, and reaches the player once the take is paused.
TEST_F(LiveTaggingTest, TheReviewPlayerTakesTheScreensKeysBelowTheTagHotkeys) {
    // Polls a condition while the event loop keeps running, since recorder and player report
    // through events that a plain sleep would hold up. The condition is asked once more at the
    // end, so success at the very deadline still counts.
    const auto waitFor = [](const std::function<bool()>& done, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    // The folder function is static and shared by all recorders, so it is kept here and put back
    // at the end; meanwhile takes go into the test's temporary folder.
    const auto takes = LiveRecordingManager::takesFolder;
    LiveRecordingManager::takesFolder = [this] {
        fs::create_directories(dir / "takes");
        return dir / "takes";
    };
    // A test pattern generated by FFmpeg at real-time speed plays the camera, so a true recording
    // is made without hardware.
    const CaptureDeviceInfo camera = CaptureDevices::lavfiDevice("review-cam", "Pattern", "testsrc2=size=320x240:rate=30,realtime", {});
    CaptureDevices::override = [camera] { return std::vector<CaptureDeviceInfo>{camera}; };
    WindowKeyRouter router([] { return std::optional(AppScreen::liveCapture); });
    // Clock and recorder state are left unset, so the fixture's now and state have no part in this
    // test; the view's real recorder is what gets paused.
    LiveTaggingEnvironment env;
    env.studio = database.get();
    env.confirmBeforeDelete = [] { return true; };
    auto view = std::make_unique<LiveCaptureView>(
        LiveCaptureView::Parts{session, *engine, *blueprint, nullptr, [&](QWidget*) { return &router; }, {}}, std::move(env));
    view->resize(1400, 900);
    view->show();
    useButtons({button("M", "Shot", "m")}); // M is also the player's Mute; after the first show's default blueprint
    session.isCaptureMode = true;
    // Hides the fixture's recorder of the same name: from here on the name means the one that
    // belongs to the view.
    LiveRecordingManager& recorder = view->recorder();
    recorder.selectDevice(camera);
    ASSERT_TRUE(waitFor([&] { return recorder.state().is(RecordingState::Kind::idle) && recorder.hasPreview(); }, 15'000));
    recorder.startProjectRecording([](const LiveTake&) {});
    ASSERT_TRUE(recorder.state().is(RecordingState::Kind::recording));

    RoutedKey space;
    space.chord = KeyChord::named(NamedKey::space);
    // The false return shows that nobody takes Space before the review pane has a player, which
    // gives the later true its meaning.
    EXPECT_FALSE(router.route(space, AppScreen::liveCapture)) << "no review player yet";
    ASSERT_TRUE(router.route(keyOf("M"), AppScreen::liveCapture));
    QTest::qWait(1200); // the moment's length
    ASSERT_TRUE(router.route(keyOf("M"), AppScreen::liveCapture));
    const Moment* shot = momentNamed("Shot");
    ASSERT_TRUE(shot && !shot->isOpen());

    // A press on the moment's bar opens the take under way at the moment in the review pane.
    auto* lanes = view->findChild<LiveTimelineCard*>()->findChild<QScrollArea*>()->widget();
    // The press position is computed with the same geometry that the test above checks, from the
    // recorder's time and the width of the lanes. It aims at the middle of the bar, in the top
    // row, as Shot is the only category.
    const auto bar = LiveTimelineGeometry::bar(*shot, recorder.recordedMilliseconds(),
                                               LiveTimelineGeometry::span(recorder.recordedSeconds()), lanes->width());
    QTest::mouseClick(lanes, Qt::LeftButton, {}, QPoint(static_cast<int>(bar.x + bar.width / 2), 30));
    auto* pane = view->findChild<LiveReviewPane*>();
    ASSERT_TRUE(pane && pane->shownPlayer());
    VideoPlayerState& player = *pane->playerState();

    EXPECT_TRUE(router.route(space, AppScreen::liveCapture)) << "the review player's Play / Pause";
    view->hide(); // away and back: the player registers again before the screen does
    view->show();
    ASSERT_TRUE(router.route(keyOf("M"), AppScreen::liveCapture));
    EXPECT_TRUE(session.activeMomentCategories->contains("Shot")) << "the hotkey tagged";
    EXPECT_FALSE(player.isMuted());
    // Closes Shot again, so that after the paused press below an active Shot could only come from
    // a wrongly handled hotkey.
    ASSERT_TRUE(router.route(keyOf("M"), AppScreen::liveCapture));

    recorder.togglePause(); // tag hotkeys rest while paused: the key is the player's
    ASSERT_TRUE(router.route(keyOf("M"), AppScreen::liveCapture));
    EXPECT_TRUE(player.isMuted());
    EXPECT_FALSE(session.activeMomentCategories->contains("Shot"));

    recorder.stopRecording();
    // Stopping is not immediate: the recorder returns to idle after finishing the take, so the
    // events are kept running until then.
    EXPECT_TRUE(waitFor([&] { return recorder.state().is(RecordingState::Kind::idle); }, 20'000));
    view.reset();
    recorder.stopSession();
    LiveRecordingManager::takesFolder = takes;
}

TEST(LiveReviewPane, ShowsTheTakeFromAMomentPausedWithFullTransportAndCloseEmptiesIt) {
    // Video output is discarded and the audio goes to a null device, so the pane plays a real file
    // without a screen or sound card.
    LiveReviewPane pane(MediaPlayer::Options{MediaPlayer::VideoOutput::discard, QStringLiteral("null")});
    pane.resize(640, 320);
    EXPECT_FALSE(pane.isVisible());
    EXPECT_FALSE(pane.isBusy());

    const auto config = LiveReviewPane::configuration();
    EXPECT_TRUE(config.showControls && config.showTimeline && config.showSkipButtons && config.showFrameControls);
    EXPECT_FALSE(config.autoPlay || config.loopPlayback || config.respectClipBoundaries || config.showClipAdjustment);
    EXPECT_EQ(config.keyScreen, AppScreen::liveCapture);

    // Closing while the take is still loading empties and hides the pane.
    pane.review(test::TestMedia::standardClip(), 2.0);
    // Visible and busy as soon as review returns, before any event has run, so the close below
    // surely meets a take that is still loading.
    EXPECT_TRUE(pane.isVisible());
    EXPECT_TRUE(pane.isBusy());
    pane.closeButton()->click();
    EXPECT_FALSE(pane.isVisible());
    EXPECT_FALSE(pane.isBusy());
    // The player is removed through a deferred delete; once that is delivered, no player may be
    // left. The second review then shows that a closed pane can be used again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pane.shownPlayer(), nullptr);

    pane.review(test::TestMedia::standardClip(), 2.0);
    ASSERT_NE(pane.shownPlayer(), nullptr);
    EXPECT_EQ(pane.shownPlayer()->playerInUse(), pane.player());
    QElapsedTimer clock;
    clock.start();
    while (!pane.player()->isLoaded() && clock.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(pane.player()->isLoaded());
    // Handles what is still queued after loading, so that the position is read once the jump to
    // 2.0 s has had its turn.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_NEAR(pane.player()->currentTime(), 2.0, 0.1) << "opened at the moment's start";
    EXPECT_TRUE(pane.player()->isPaused()) << "the pane never starts playback itself";
    ASSERT_NE(pane.playerState(), nullptr);
    EXPECT_FALSE(pane.playerState()->isPlaying());
}

} // namespace
} // namespace vantorel
