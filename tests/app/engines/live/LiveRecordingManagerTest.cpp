/*
 * Runs LiveRecordingManager through real takes recorded from lavfi test patterns, then probes the
 * files it leaves. The fixture sets the manager's static hooks (folders, device list, build
 * timeout) before a recorder is constructed, and holds everything in a temporary directory.
 * Previews and finished takes arrive through Qt's event loop, so tests poll with waitFor instead
 * of blocking. Session lists live in QSettings, which outlasts a recorder and is therefore cleared
 * around each fixture test. The kill test starts this program again as a child, lets it die in the
 * middle of a take, and reads the remains from the parent.
 */
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include "engines/live/LiveRecordingManager.h"
#include "engines/live/RecordingRescue.h"
#include "movie/MediaProbe.h"
#include "platform/capture/CaptureDevices.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Keeps the event loop running while it waits, because callbacks delivered there would otherwise
// not arrive. The condition is tested before the clock, so one that already holds returns true at
// once. The limit is checked between rounds, so a false answer can come a round later than ms.
bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(10);
    }
    return true;
}

// Looks for "moof", the box that opens a fragment in a fragmented MP4 or QuickTime file. A movie
// rewritten in one piece has none. A file that cannot be read gives no bytes and so also answers
// false; callers check separately that the file is a movie.
bool holdsFragments(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return bytes.find("moof") != std::string::npos;
}

// videoExtra is glued on right after the rate, so it has to bring its own colon: ":duration=3"
// gives "testsrc2=size=320x240:rate=30:duration=3,realtime". The realtime and arealtime filters
// slow the sources to clock speed, without which recorded time could not be compared with waiting
// time.
CaptureDeviceInfo patternCamera(std::string id, const std::string& videoExtra = {}, std::string audio = "sine=frequency=440:sample_rate=48000,arealtime") {
    return CaptureDevices::lavfiDevice(std::move(id), "Pattern", "testsrc2=size=320x240:rate=30" + videoExtra + ",realtime", std::move(audio));
}

// A recorder over lavfi cameras with its folders in a temporary directory.
class LiveRecorder : public ::testing::Test {
protected:
    // Clears the stored sessions first: they are kept in the settings, not in the temporary
    // directory, so entries of an earlier run would otherwise show up in recentSessions().
    void SetUp() override {
        QSettings().remove(QStringLiteral("LiveRecordingSessions"));
        takes = dir / "takes";
        aside = dir / "aside";
        LiveRecordingManager::takesFolder = [this] {
            fs::create_directories(takes);
            return takes;
        };
        // Hands out the path without creating the folder, unlike the takes folder above.
        LiveRecordingManager::keepAsideFolder = [this] { return aside; };
        // Static, so a value set by one test lasts into the next; setting it here undoes the 1500
        // ms of the timeout test.
        LiveRecordingManager::buildTimeoutMs = 10'000;
    }
    // The recorder goes before the settings are cleared, so a session it may still store on its
    // way out does not survive the test.
    void TearDown() override {
        CaptureDevices::override = nullptr;
        recorder.reset();
        QSettings().remove(QStringLiteral("LiveRecordingSessions"));
    }
    // The device list is replaced before the constructor runs, so the recorder never sees the
    // machine's real cameras.
    void makeRecorder(std::vector<CaptureDeviceInfo> devices) {
        CaptureDevices::override = [devices] { return devices; };
        recorder = std::make_unique<LiveRecordingManager>();
    }
    // Idle alone does not mean ready: a recorder without devices is idle too, but has no preview
    // and refuses to start. Both have to hold before a take can begin.
    bool waitIdleWithPreview(int ms = 15'000) {
        return waitFor([&] { return recorder->state().is(RecordingState::Kind::idle) && recorder->hasPreview(); }, ms);
    }

    // Declared first and so destroyed last: the folders outlive the paths and the recorder that
    // use them.
    test::TempDir dir;
    fs::path takes, aside;
    std::unique_ptr<LiveRecordingManager> recorder;
};

// Two parts of 3.5 s around a pause of 3 s: the take should last about 7 s, while a file that kept
// the gap would last about 10 s and miss the 0.6 s tolerance.
TEST_F(LiveRecorder, APausedTakeIsRewrittenWithoutTheGapAndListedFirst) {
    makeRecorder({patternCamera("cam")});
    ASSERT_TRUE(waitIdleWithPreview());
    EXPECT_FALSE(recorder->soundProblem());
    std::optional<LiveTake> finished;
    recorder->startProjectRecording([&](const LiveTake& take) { finished = take; });
    ASSERT_TRUE(recorder->state().is(RecordingState::Kind::recording));
    // The recorded time is measured here too: a loaded machine overshoots the waits.
    QElapsedTimer segment;
    segment.start();
    QTest::qWait(3500); // the first part's length
    recorder->togglePause();
    // Read after the pause took effect, so that the time spent in the call counts as recorded; the
    // second part is measured the same way around stopRecording().
    qint64 recordedMs = segment.elapsed();
    EXPECT_TRUE(recorder->state().is(RecordingState::Kind::paused));
    const double atPause = recorder->recordedSeconds();
    QTest::qWait(3000); // the pause's length
    EXPECT_NEAR(recorder->recordedSeconds(), atPause, 0.01) << "the clock stands still while paused";
    recorder->togglePause();
    segment.restart();
    QTest::qWait(3500); // the second part's length
    recorder->stopRecording();
    recordedMs += segment.elapsed();
    EXPECT_TRUE(recorder->state().is(RecordingState::Kind::stopping));
    ASSERT_TRUE(waitFor([&] { return finished.has_value(); }, 20'000));
    EXPECT_TRUE(recorder->state().is(RecordingState::Kind::idle));
    EXPECT_FALSE(finished->endedByItself);
    EXPECT_FALSE(finished->keptAside);
    ASSERT_TRUE(finished->file);
    EXPECT_TRUE(fs::path(*finished->file).filename().string().starts_with("vantorel_capture_"));
    EXPECT_NEAR(finished->durationMs, recordedMs, 250);
    // Fragments are what makes an interrupted take readable; a take that ended normally has been
    // rewritten without them.
    EXPECT_FALSE(holdsFragments(*finished->file));
    const auto info = probeMedia(*finished->file);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->hasVideo && info->hasAudio);
    EXPECT_NEAR(info->durationSeconds, recordedMs / 1000.0, 0.6) << "no gap where the take was paused";
    for (const auto& entry : fs::directory_iterator(takes))
        EXPECT_FALSE(entry.path().filename().string().starts_with("temp_defrag_"));
    ASSERT_FALSE(recorder->recentSessions().empty());
    EXPECT_EQ(recorder->recentSessions().front().filePath, *finished->file);
    EXPECT_EQ(recorder->recentSessions().front().sourceDevice, "Pattern");
    // A second manager has nothing but the settings to read from, so finding the same id shows
    // that the session was stored and not just held in memory.
    LiveRecordingManager reread;
    ASSERT_FALSE(reread.recentSessions().empty());
    EXPECT_EQ(reread.recentSessions().front().id, recorder->recentSessions().front().id);
}

// Nobody calls stopRecording() here: the source runs dry after 3 s and the callback has to come
// from that. The upper bound is those 3 s plus a little slack; the lower one shows that a real
// stretch was recorded, since the preview may use up part of the source first.
TEST_F(LiveRecorder, ASourceThatEndsEndsTheTakeByItself) {
    makeRecorder({patternCamera("short", ":duration=3", "")});
    ASSERT_TRUE(waitIdleWithPreview());
    std::optional<LiveTake> finished;
    recorder->startProjectRecording([&](const LiveTake& take) { finished = take; });
    ASSERT_TRUE(waitFor([&] { return finished.has_value(); }, 15'000));
    EXPECT_TRUE(finished->endedByItself);
    ASSERT_TRUE(finished->file);
    const auto info = probeMedia(*finished->file);
    ASSERT_TRUE(info);
    EXPECT_GT(info->durationSeconds, 1.0);
    EXPECT_LE(info->durationSeconds, 3.2);
}

// Without a device the recorder is idle but has no preview, so the start is dropped silently and
// the state stays idle. Setting up the session then turns the state into an error, in which
// togglePause() has no effect on the callback either.
TEST_F(LiveRecorder, AStartThatIsNotIdleIsRefusedAndNeverCallsBack) {
    makeRecorder({});
    bool called = false;
    recorder->startProjectRecording([&](const LiveTake&) { called = true; });
    EXPECT_TRUE(recorder->state().is(RecordingState::Kind::idle));
    recorder->setupCaptureSession();
    EXPECT_EQ(recorder->state(), RecordingState::error("No device selected"));
    recorder->togglePause();
    EXPECT_FALSE(called);
}

// An audio input that never opens: a FIFO nobody writes blocks its reader in open().
class HangingInput {
public:
    explicit HangingInput(fs::path path) : path_(std::move(path)) { ::mkfifo(path_.c_str(), 0600); }
    ~HangingInput() {
        // Lets the hung open return, so its thread can end.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
        // With O_NONBLOCK the open fails when no reader is at the FIFO, which leaves nothing to
        // close. Otherwise the close gives the reader end of file.
        if (fd >= 0) ::close(fd);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST_F(LiveRecorder, ASoundThatNeverStartsIsDroppedAndTwoTimeOutsAskForARetry) {
    // Short enough that two time-outs in a row, 3 s, fit well into the 8 s waits below.
    LiveRecordingManager::buildTimeoutMs = 1500;
    // Locals are destroyed before TearDown() runs, so both hung opens are released before the
    // recorder is reset. As fixture members they would outlast it.
    HangingInput sound(dir / "sound.fifo"), picture(dir / "picture.fifo");
    auto hungSound = patternCamera("mute");
    // A raw sample format makes the input a plain path to open, which blocks on the FIFO; the
    // picture still comes from the pattern.
    hungSound.audioFormat = "s16le";
    hungSound.audioUrl = sound.path().string();
    makeRecorder({hungSound});
    ASSERT_TRUE(waitIdleWithPreview(8000));
    EXPECT_EQ(recorder->soundProblem(), LiveSoundProblem::didNotStart);

    auto hungCamera = CaptureDevices::lavfiDevice("dead", "Dead", {}, {});
    hungCamera.videoFormat = "rawvideo";
    hungCamera.videoUrl = picture.path().string();
    recorder->selectDevice(hungCamera);
    ASSERT_TRUE(waitFor([&] { return recorder->state().is(RecordingState::Kind::error); }, 8000));
    EXPECT_EQ(recorder->state(), RecordingState::error("Camera timed out — tap to retry"));
}

// Two takes in the same minute share one bundle, so the second finds "video.mov" occupied and has
// to become "video 2.mov".
TEST_F(LiveRecorder, AStudioTakeLandsInItsBundleAndAnOccupiedPlaceTakesAFreeName) {
    const QDateTime when(QDate(2026, 3, 7), QTime(19, 5));
    EXPECT_EQ(LiveRecordingManager::studioBundleName("Final", when), "Final_2026-03-07_19-05.vantorel");
    // Each slash becomes a hyphen, giving "..-a-b", and a name with a leading dot gets an
    // underscore in front. A typed name can therefore not lead out of the chosen folder.
    EXPECT_EQ(LiveRecordingManager::studioBundleName("../a/b", when), "_..-a-b_2026-03-07_19-05.vantorel");
    makeRecorder({patternCamera("cam")});
    ASSERT_TRUE(waitIdleWithPreview());
    const fs::path folder = dir / "studio";
    fs::create_directories(folder);
    // Answers within the call, which is why started can be checked right after
    // startStudioRecording() returns.
    LiveRecordingManager::chooseStudioFolder = [&](const QString&, auto answer) { answer(folder); };
    std::vector<LiveTake> takes;
    for (int i = 0; i < 2; ++i) {
        bool started = false;
        recorder->startStudioRecording("Final", [&](const LiveTake& t) { takes.push_back(t); }, [&](bool s) { started = s; });
        ASSERT_TRUE(started);
        QTest::qWait(1500); // the take's length
        recorder->stopRecording();
        ASSERT_TRUE(waitFor([&] { return takes.size() == static_cast<size_t>(i + 1); }, 15'000));
    }
    // A studio bundle is named by the minute its take starts in.
    const auto bundleOf = [](const LiveTake& take) { return fs::path(take.file.value()).parent_path().parent_path(); };
    // Takes in different minutes go to different bundles; no name would be occupied then and there
    // would be nothing to test.
    if (bundleOf(takes[0]) != bundleOf(takes[1])) GTEST_SKIP() << "the minute turned between the takes";
    ASSERT_TRUE(recorder->studioOutputBundlePath());
    const fs::path videos = *recorder->studioOutputBundlePath() / "videos";
    EXPECT_FALSE(takes[0].keptAside);
    EXPECT_EQ(fs::path(*takes[0].file), videos / "video.mov");
    EXPECT_EQ(fs::path(*takes[1].file), videos / "video 2.mov") << "the first take is never replaced";
    EXPECT_EQ(*recorder->lastFinalizedURL(), videos / "video 2.mov");
    EXPECT_TRUE(fs::exists(*recorder->studioOutputBundlePath() / "exports" / "clips"));
}

// Both files are listed alike; what differs is that one lies inside a .vantorel folder. That one
// loses its list entry alone, the loose one its file as well.
TEST_F(LiveRecorder, DeletingARecordingInsideAnAnalysisKeepsTheFile) {
    makeRecorder({});
    fs::create_directories(dir / "Game.vantorel" / "videos");
    std::ofstream(dir / "Game.vantorel" / "videos" / "take.mov") << "x";
    std::ofstream(dir / "loose.mov") << "x";
    RecordingSession inside{"in", Date::now(), std::nullopt, 1, (dir / "Game.vantorel" / "videos" / "take.mov").string(), 1,
                            CaptureQuality::low, CaptureFormat::mov, "Cam"};
    RecordingSession loose = inside;
    loose.id = "loose";
    loose.filePath = (dir / "loose.mov").string();
    // Written straight to the settings, so the recorder, which already exists, has to be told to
    // read them again.
    QSettings().setValue(QStringLiteral("LiveRecordingSessions"),
                         QByteArray::fromStdString(encodeRecordingSessions({inside, loose})));
    recorder->loadSessions();
    EXPECT_EQ(recorder->deleteSession("in"), LiveRecordingManager::DeleteOutcome::listOnly);
    EXPECT_TRUE(fs::exists(dir / "Game.vantorel" / "videos" / "take.mov"));
    EXPECT_EQ(recorder->deleteSession("loose"), LiveRecordingManager::DeleteOutcome::deleted);
    EXPECT_FALSE(fs::exists(dir / "loose.mov"));
    EXPECT_TRUE(recorder->recentSessions().empty());
}

// "clip.mov" and "clip 2.mov" are taken, so the third file gets number 3; counting starts at 2 and
// neither earlier file is touched.
TEST(RecordingRescue, KeepsAsideUnderTheNextFreeName) {
    test::TempDir dir;
    fs::create_directories(dir / "aside");
    std::ofstream(dir / "aside" / "clip.mov") << "1";
    std::ofstream(dir / "aside" / "clip 2.mov") << "2";
    std::ofstream(dir / "clip.mov") << "3";
    const auto kept = RecordingRescue::keep(dir / "clip.mov", dir / "aside");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->filename(), "clip 3.mov");
}

// Run by the test below in a process of its own, which it kills in the middle of a take.
TEST(LiveRecordingKillChild, RecordsUntilKilled) {
    if (!std::getenv("VANTOREL_LIVE_KILL_CHILD")) GTEST_SKIP() << "run by KilledMidTake";
    // The parent searches "takes" below the directory it passes to runThisProgram, so that
    // directory has to be the temporary one here.
    const fs::path folder = fs::temp_directory_path() / "takes";
    LiveRecordingManager::takesFolder = [folder] {
        fs::create_directories(folder);
        return folder;
    };
    CaptureDevices::override = [] { return std::vector{patternCamera("cam")}; };
    LiveRecordingManager recorder;
    ASSERT_TRUE(waitFor([&] { return recorder.hasPreview() && recorder.state().is(RecordingState::Kind::idle); }, 15'000));
    recorder.startProjectRecording([](const LiveTake&) {});
    // A whole fragment on disk: the first ends where the second begins.
    const auto fragmentOnDisk = [&folder] {
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            const auto first = bytes.find("moof");
            if (first != std::string::npos && bytes.find("moof", first + 1) != std::string::npos) return true;
        }
        return false;
    };
    // Killing earlier could leave a file without one complete fragment, which no reader could
    // open.
    ASSERT_TRUE(waitFor(fragmentOnDisk, 30'000));
    // SIGKILL cannot be caught: no destructor and no closing of the file runs, just as in a real
    // crash.
    std::raise(SIGKILL);
}

TEST(LiveRecordingKill, AKilledProcessLeavesAPlayableTake) {
    test::TempDir dir;
    ::setenv("VANTOREL_LIVE_KILL_CHILD", "1", 1);
    // The variable is set just around this call, so the child test skips itself when this process
    // reaches it in a normal run.
    test::runThisProgram("LiveRecordingKillChild.RecordsUntilKilled", dir.path());
    ::unsetenv("VANTOREL_LIVE_KILL_CHILD");
    std::optional<fs::path> take;
    for (const auto& entry : fs::directory_iterator(dir / "takes"))
        if (entry.path().filename().string().starts_with("vantorel_capture_")) take = entry.path();
    ASSERT_TRUE(take);
    const auto info = probeMedia(*take);
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_TRUE(info->hasVideo);
}

} // namespace
} // namespace vantorel
