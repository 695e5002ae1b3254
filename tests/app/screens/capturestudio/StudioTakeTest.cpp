/*
 * Follows a recorded take from the end of recording until it is saved, and checks the live capture
 * view when no camera is there. The fixture builds a session database with two moments and a movie
 * file. Tests then either hand these to a studio window or note the take as unfinished and let
 * UnfinishedTakeOffer raise the same kind of sheet from disk. Saving runs on after the key or
 * close that starts it, so tests wait with studioWaitFor before they count rows in the bundle's
 * project.db. The recorder and the device override are shared by the whole process, so tests put
 * them back.
 */
#include <algorithm>
#include <cmath>
#include <fstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "engines/live/LiveRecordingManager.h"
#include "engines/live/StandaloneSessionDatabase.h"
#include "engines/live/UnfinishedStudioTake.h"
#include "keys/WindowKeyRouter.h"
#include "platform/capture/CaptureDevices.h"
#include "screens/livecapture/LiveCaptureView.h"
#include "screens/livecapture/LiveTagging.h"
#include "ui/ToastManager.h"
#include "screens/capturestudio/LiveCaptureStudioWindow.h"
#include "screens/capturestudio/PostRecordingSheet.h"
#include "screens/capturestudio/StudioTakeSaving.h"
#include "state/AppScreen.h"
#include "testing/TempDir.h"

namespace vantorel {

// Stands in for the recorder's studio take: the bundle a take was recorded for.
struct LiveRecordingManagerAccess {
    // The recorder is shared, so a bundle set here stays for later tests until TearDown passes
    // nullopt.
    static void setStudioBundle(LiveRecordingManager& recorder, std::optional<std::filesystem::path> bundle) {
        recorder.studioOutputBundlePath_ = std::move(bundle);
    }
    // A camera chosen (or none), with no session built for it, and the next refresh not held back.
    static void setDevice(LiveRecordingManager& recorder, std::optional<CaptureDeviceInfo> device) {
        recorder.selectedDevice_ = std::move(device);
        recorder.lastRefreshTime_.reset();
        // Assigning the field tells nobody, so the signal is sent by hand. The camera test reads
        // the record button right after this call, without turning the event loop.
        emit recorder.devicesChanged();
    }
};

namespace {

namespace fs = std::filesystem;

// Polls about every 10 ms and keeps the event loop turning meanwhile, so saves, timers and
// deferred deletes can go on while the test waits.
bool studioWaitFor(const std::function<bool()>& done, int ms = 10'000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QTest::qWait(10);
    // Asked once more after the loop, so a condition that comes true just at the deadline still
    // counts.
    return done();
}

// Runs a counting query on a database file. The result stays -1 when the file cannot be opened,
// the query does not compile or no row comes back, so a missing database cannot pass for a count
// of 0.
int64_t studioCount(const fs::path& db, const char* sql) {
    // The application's own connection to this file is closed first; the count is then read
    // through a separate handle.
    DatabaseManager(std::string()).closeConnection(db.string());
    sqlite3* handle = nullptr;
    int64_t n = -1;
    // Read-only without the create flag: a missing file makes the open fail instead of leaving a
    // new empty database behind.
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        // Must come before the close, because sqlite3_close refuses a handle that still has
        // unfinalised statements. Finalising a null statement does nothing.
        sqlite3_finalize(st);
    }
    sqlite3_close(handle);
    return n;
}

// A studio session with a finished take: two moments in its session database and the movie in the
// bundle's "videos" folder, with no analysis made of it yet.
struct StudioTake : testing::Test {
    // Declared first because root and bundle are built from it. It is also destroyed last, after
    // the session that keeps its files below it.
    test::TempDir dir;
    fs::path root = dir / "sessions";
    fs::path bundle = dir / "Live_2026-12-30_16-05.vantorel";
    fs::path movie = bundle / "videos" / "video.mov";
    std::unique_ptr<StandaloneSessionDatabase> session;
    std::string game;

    void SetUp() override {
        fs::create_directories(movie.parent_path());
        // Five bytes of text, not a playable movie. The temporary stream closes at the end of the
        // statement, so the file is complete before anything looks at it.
        std::ofstream(movie) << "movie";
        session = std::make_unique<StandaloneSessionDatabase>("S1", root);
        game = *session->createGame("Live Recording");
        const auto shot = *session->startMoment(game, "Shot", "ff0000", 1000);
        session->endMoment(shot.id, 3000);
        // Left running on purpose: Shot has an end at 3000 ms, Press has none, so one of the two
        // saved rows must have a null end time.
        session->startMoment(game, "Press", std::nullopt, 4000);
    }
    void TearDown() override {
        // An offer can outlast its test, for example when an ASSERT returns early or the last
        // check raises a new one. Left alone, it would be counted in the next test.
        for (UnfinishedTakeOffer* offer : UnfinishedTakeOffer::offered()) delete offer;
        LiveRecordingManagerAccess::setStudioBundle(LiveRecordingManager::shared(), std::nullopt);
        DatabaseManager(std::string()).closeConnection((bundle / "project.db").string());
    }
    // Reads the moments from the open session, so it must be called before a test resets session.
    PostRecording recording() const {
        PostRecording r;
        r.id = QUuid::createUuid();
        r.videoURL = movie;
        r.moments = session->getMoments(game);
        r.videoIsInFolder = true;
        r.bundle = bundle;
        r.sessionDir = session->sessionDir();
        return r;
    }
    int64_t savedMoments() const { return studioCount(bundle / "project.db", "SELECT COUNT(*) FROM tags"); }
};

TEST_F(StudioTake, EscapeOrClosingTheStudioSavesTheTakeWithItsMoments) {
    WindowKeyRouter router([]() -> std::optional<AppScreen> { return AppScreen::liveCapture; });
    LiveCaptureStudioWindow window(session.get(), router);
    window.show();
    // recordingFinished takes no bundle argument, so the recorder has to know the take's bundle
    // beforehand.
    LiveRecordingManagerAccess::setStudioBundle(LiveRecordingManager::shared(), bundle);
    window.recordingFinished(movie, session->getMoments(game), std::nullopt);
    PostRecordingSheet* sheet = window.sheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_TRUE(UnfinishedStudioTake::isUnfinished(session->sessionDir())) << "noted until it is saved";
    // An analysis is a folder here: the sheet says how it opens again, not to double-click it.
    const auto* footer = sheet->findChild<QLabel*>(QStringLiteral("postRecordingFooter"));
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->text().contains(QStringLiteral("File ▸ Open Analysis…"))) << footer->text().toStdString();
    EXPECT_FALSE(footer->text().contains(QStringLiteral("Double-click")));
    // Its badge and buttons show their symbols; the count of moments stands in its pill.
    const auto* badge = sheet->findChild<QLabel*>(QStringLiteral("postRecordingBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->pixmap().isNull());
    for (const char* label : {"Open Now", "Save Only"}) {
        const auto buttons = sheet->findChildren<QPushButton*>();
        const auto found = std::ranges::find(buttons, QString::fromLatin1(label), &QPushButton::text);
        ASSERT_NE(found, buttons.end()) << label;
        EXPECT_FALSE((*found)->icon().isNull()) << label;
    }
    const auto labels = sheet->findChildren<QLabel*>();
    EXPECT_NE(std::ranges::find(labels, QStringLiteral("2 moments captured"), &QLabel::text), labels.end());

    // The key is handled inside this call while the save ends later, so isSaving can be checked at
    // once and the hidden sheet has to be waited for.
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet->isSaving()) << "Escape means Save Only";
    ASSERT_TRUE(studioWaitFor([&] { return !sheet->isVisible(); }));
    EXPECT_EQ(savedMoments(), 2);
    EXPECT_FALSE(UnfinishedStudioTake::isUnfinished(session->sessionDir()));
    EXPECT_TRUE(window.isVisible()) << "Save Only keeps the studio open";

    // A second take's sheet, then the studio's own close button.
    fs::remove(bundle / "project.db");
    // With both files of the first save gone, the next count of 2 can come only from a second
    // save; without one it would be -1.
    fs::remove(bundle / "metadata.json");
    window.recordingFinished(movie, session->getMoments(game), std::nullopt);
    sheet = window.sheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    // QWidget::close returns false when the window turns the close event down.
    EXPECT_FALSE(window.close()) << "the take is saved first";
    ASSERT_TRUE(studioWaitFor([&] { return !sheet->isVisible(); }));
    EXPECT_EQ(savedMoments(), 2);
}

TEST_F(StudioTake, ATakeLeftUnansweredIsOfferedAtTheNextStartUntilItIsSaved) {
    // Has to run while the session is still open, since recording() reads the moments from it.
    noteUnfinishedTake(recording());
    session->close(); // the application ends with the question open
    session.reset();
    std::ofstream(root / "S1" / "stray.txt") << "x";
    fs::create_directories(root / "S2"); // a session that finished: nothing to offer

    // One offer from two session folders: the stray file in S1 does not hinder its offer, and S2
    // has no noted take.
    ASSERT_EQ(UnfinishedTakeOffer::offerAll(root), 1);
    ASSERT_EQ(UnfinishedTakeOffer::offered().size(), 1u);
    PostRecordingSheet* sheet = UnfinishedTakeOffer::offered().front()->sheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_EQ(sheet->recording().moments.size(), 2u) << "the moments are read back from the session";
    EXPECT_EQ(sheet->recording().bundle, bundle);

    sheet->close();
    // Closing the sheet saves just as Escape does, and the offer leaves the list once that has
    // ended.
    ASSERT_TRUE(studioWaitFor([&] { return UnfinishedTakeOffer::offered().empty(); }));
    EXPECT_EQ(savedMoments(), 2);
    // This is Press, which was still running: its missing end is saved as null and not filled in.
    EXPECT_EQ(studioCount(bundle / "project.db", "SELECT COUNT(*) FROM tags WHERE end_timestamp_ms IS NULL"), 1);
    EXPECT_EQ(UnfinishedTakeOffer::offerAll(root), 0) << "a saved take is not offered again";
}

TEST_F(StudioTake, AFailedSaveKeepsTheSheetAndTheTakeForTheNextStart) {
    // A folder where "metadata.json" must go makes saving fail.
    fs::create_directories(bundle / "metadata.json" / "blocked");
    noteUnfinishedTake(recording());
    ASSERT_EQ(UnfinishedTakeOffer::offerAll(root), 1);
    PostRecordingSheet* sheet = UnfinishedTakeOffer::offered().front()->sheet();
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Waits for the save attempt to end, not for the sheet to hide, because after a failure the
    // sheet stays.
    ASSERT_TRUE(studioWaitFor([&] { return !sheet->isSaving(); }));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->errorLine()->isHidden()) << "the reason shows";
    // After a failed save a second Escape gives up the sheet without saving, and the note in the
    // session folder stays.
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(studioWaitFor([&] { return UnfinishedTakeOffer::offered().empty(); })) << "only now it lets go";
    EXPECT_TRUE(UnfinishedStudioTake::isUnfinished(root / "S1"));
    fs::remove_all(bundle / "metadata.json");
    // With the obstacle gone the take is offered again, which shows that its note outlived the
    // dismissed sheet. TearDown deletes this offer.
    EXPECT_EQ(UnfinishedTakeOffer::offerAll(root), 1);
}

// Without a camera the record button is dimmed, cannot be pressed and says why; a refresh that
// finds none reports the count, 0.
TEST(LiveCaptureWithoutCamera, TheRecordButtonWaitsVisiblyAndRefreshWarns) {
    const auto previous = CaptureDevices::override;
    // Listing devices now gives an empty list, so cameras attached to the test machine do not
    // matter.
    CaptureDevices::override = [] { return std::vector<CaptureDeviceInfo>{}; };
    auto& recorder = LiveRecordingManager::shared();
    // Done before the window exists, so the view is built in its state without a camera.
    LiveRecordingManagerAccess::setDevice(recorder, std::nullopt);
    test::TempDir dir;
    StandaloneSessionDatabase database("camera-less", dir.path());
    WindowKeyRouter router([]() -> std::optional<AppScreen> { return AppScreen::liveCapture; });
    LiveCaptureStudioWindow window(&database, router);
    window.resize(1400, 800);
    window.show();
    LiveCaptureView& view = *window.liveView();
    EXPECT_FALSE(view.recordButton()->isEnabled());
    EXPECT_DOUBLE_EQ(view.recordOpacity(), 0.5);
    EXPECT_TRUE(view.noCameraLabel()->isVisibleTo(&view));
    EXPECT_EQ(view.recordButton()->toolTip(), "No camera selected");

    QPushButton* refresh = nullptr;
    // Matched by the end of the text, so anything in front of the words does not matter.
    for (auto* button : view.findChildren<QPushButton*>())
        if (button->text().endsWith(QStringLiteral("Refresh Devices"))) refresh = button;
    ASSERT_NE(refresh, nullptr);
    refresh->click();
    const ToastManager& toasts = view.tagging().toasts();
    EXPECT_EQ(toasts.toastMessage(), "0 devices found");
    // QColor::name gives the colour with a leading "#", which the style's tint lacks. Finding 0
    // devices still shows in the success colour.
    EXPECT_EQ(toasts.toastTint().name(), QStringLiteral("#") + QString::fromLatin1(ToastStyle::of(DiagnosticSeverity::success).tint));

    // The settings title's inset follows the column's width.
    for (const auto& [width, inset] : std::vector<std::pair<double, double>>{{200, 6}, {280, 6}, {300, 9}, {320, 12}, {400, 12}})
        EXPECT_DOUBLE_EQ(LiveCaptureView::settingsTitleInset(width), inset) << width;
    auto* title = view.findChild<QLabel*>(QStringLiteral("liveSettingsTitle"));
    ASSERT_NE(title, nullptr);
    // Lets pending layout work run, so the widths read below are the final ones.
    QCoreApplication::processEvents();
    // Built from the width the column really got: at 300 the inset is 9, so the style sheet must
    // contain "padding: 24px 9px".
    const QString padding = QStringLiteral("padding: 24px %1px").arg(LiveCaptureView::settingsTitleInset(title->parentWidget()->width()));
    EXPECT_TRUE(title->styleSheet().contains(padding)) << title->styleSheet().toStdString();
    // So does the moments template header's, on its own scale.
    for (const auto& [width, inset] : std::vector<std::pair<double, double>>{{200, 8}, {240, 8}, {270, 12}, {300, 16}, {420, 16}})
        EXPECT_DOUBLE_EQ(LiveCaptureView::momentsHeaderInset(width), inset) << width;
    auto* moments = view.findChild<QWidget*>(QStringLiteral("liveMoments"));
    ASSERT_TRUE(moments && moments->layout() && moments->layout()->itemAt(0)->layout());
    // Layout margins are whole pixels, so the computed inset is rounded before the comparison.
    EXPECT_EQ(moments->layout()->itemAt(0)->layout()->contentsMargins().left(),
              std::lround(LiveCaptureView::momentsHeaderInset(moments->width())));

    LiveRecordingManagerAccess::setDevice(recorder, CaptureDeviceInfo{"cam-1", "Court Camera"});
    EXPECT_TRUE(view.recordButton()->isEnabled());
    EXPECT_DOUBLE_EQ(view.recordOpacity(), 1.0);
    EXPECT_FALSE(view.noCameraLabel()->isVisibleTo(&view));
    // The window is still open here, so its view follows this change too before the device list is
    // put back.
    LiveRecordingManagerAccess::setDevice(recorder, std::nullopt);
    CaptureDevices::override = previous;
}

} // namespace
} // namespace vantorel
