#include <atomic>
#include <thread>

#include <QApplication>
#include <QTimer>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "app/engines/VideoImportFixture.h"
#include "engines/export/ExportManager.h"
#include "ui/Alerts.h"

using namespace vantorel;
namespace fs = std::filesystem;

namespace {

// 60 s at 30 fps: long enough that its export is still being written when the quit comes.
fs::path longGame() {
    return test::TestMedia::make("quit-export-320x180-30fps-60s.mp4",
                                 "-f lavfi -i testsrc2=size=320x180:rate=30:duration=60 "
                                 "-c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p");
}

// A real analysis whose game has a video, the process's export manager writing the whole game
// into the user's folder, and the quit questions answered from a list.
struct QuitWhileExporting : test::VideoImportFixture {
    std::string game;
    fs::path out = root / "Out";
    std::vector<std::string> alerts;
    std::vector<int> answers;
    std::function<int(const Alert&)> previousAlerts = Alerts::present;

    void SetUp() override {
        VideoImportFixture::SetUp();
        game = gameId("Finals");
        fs::copy_file(longGame(), bundle.videosPath / "finals.mp4");
        ASSERT_TRUE(database->saveVideo(game, "videos/finals.mp4", "Main", 60000, 30, 320, 180, "h264", std::nullopt,
                                        std::nullopt));
        fs::create_directories(out);
        ExportManager::savePresenter = [this](const ExportSaveRequest&, auto reply) { reply(out / "fullgame.mp4"); };
        Alerts::present = [this](const Alert& alert) {
            alerts.push_back(alert.title.toStdString());
            if (answers.empty()) return 0;
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
    }
    void TearDown() override {
        ExportManager::shared().cancel();
        ExportManager::shared().waitForIdle(60000);
        ExportManager::savePresenter = nullptr;
        Alerts::present = previousAlerts;
        VideoImportFixture::TearDown();
    }

    // Starts the whole game's export and returns once it is writing the movie.
    void startExport() {
        ExportManager& exports = ExportManager::shared();
        exports.begin([this, &exports] {
            ExportOptions options;
            options.videoQuality = VideoQuality::high;
            Clip clip;
            clip.id = "whole";
            clip.gameId = game;
            clip.endTimeMs = 60000;
            exports.runExport(options, {clip}, {}, game, bundle.projectId, {database.get(), bundle, std::nullopt});
        });
        ASSERT_TRUE(waitUntil([&] { return exports.isExporting() && !fs::is_empty(out); }));
    }
    std::vector<std::string> leftInOut() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(QuitWhileExporting, TheQuitAsksWaitKeepsTheExportAndStopEndsItLeavingNothing) {
    startExport();
    // One temporary file, hidden beside the chosen one.
    EXPECT_EQ(leftInOut(), std::vector<std::string>{".fullgame.mp4.partial"});

    answers = {0}; // Wait
    EXPECT_FALSE(AppDelegate::shouldTerminate());
    EXPECT_EQ(alerts, std::vector<std::string>{"An export is still running"});
    EXPECT_TRUE(ExportManager::shared().isExporting());

    answers = {1}; // Stop and Quit
    EXPECT_TRUE(AppDelegate::shouldTerminate());
    EXPECT_FALSE(ExportManager::shared().isExporting());
    EXPECT_TRUE(leftInOut().empty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(AppDelegate::hasRunningJobs());

    // Nothing runs: the quit asks nothing.
    alerts.clear();
    EXPECT_TRUE(AppDelegate::shouldTerminate());
    EXPECT_TRUE(alerts.empty());
}

// The export ends while the question is up (its sheet turns to "Export Complete"): the question
// goes by itself, answered by the state, and the quit goes on. The shell's own alert box.
TEST_F(QuitWhileExporting, AnExportEndingWhileTheQuitAsksAnswersTheQuestion) {
    std::atomic<bool> release = false;
    ExportManager::shared().begin([&release] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    ASSERT_TRUE(waitUntil([] { return ExportManager::shared().isExporting(); }));
    Alerts::present = [&](const Alert& alert) {
        alerts.push_back(alert.title.toStdString());
        release = true;
        // Should the box stay up, close it so that the test fails instead of waiting.
        QTimer::singleShot(10000, [] {
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        return previousAlerts(alert);
    };
    EXPECT_TRUE(AppDelegate::shouldTerminate());
    EXPECT_EQ(alerts, std::vector<std::string>{"An export is still running"});
    EXPECT_FALSE(ExportManager::shared().isExporting());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QuitWhileExporting, TheDesktopsLogoutAsksWhenItMayAndOtherwiseStopsTheExport) {
    struct Case {
        bool interacts;
        std::vector<int> answers;
        bool ends;
        bool stillExporting;
    };
    const Case cases[] = {
        {true, {0}, false, true}, // Wait keeps the session
        {true, {1}, true, false},
        {false, {}, true, false}, // nobody to ask
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interacts << " " << c.answers.size());
        if (!ExportManager::shared().isExporting()) startExport();
        alerts.clear();
        answers = c.answers;
        EXPECT_EQ(AppDelegate::mayEndSession(c.interacts), c.ends);
        EXPECT_EQ(alerts.size(), c.interacts ? 1u : 0u);
        EXPECT_EQ(ExportManager::shared().isExporting(), c.stillExporting);
        if (!c.stillExporting) EXPECT_TRUE(leftInOut().empty());
    }
}

} // namespace
