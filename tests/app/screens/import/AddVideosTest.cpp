/*
 * Runs the add-videos flow from the file panel to the finished copies, with panels answered from a
 * list and a real project database. The import finishes asynchronously, so tests start it with
 * add(), wait for a visible result and then for the manager's queues to drain before they check
 * rows and files. Success is told by a toast and a callback, failure by a toast or an alert as the
 * caller chooses.
 */
#include <gtest/gtest.h>

#include "../../engines/VideoImportFixture.h"
#include "../../project/ProjectTestSupport.h"
#include "engines/tagging/ImportStore.h"
#include "screens/import/AddVideos.h"
#include "services/NotificationCenter.h"
#include "testing/AnsweredFilePanels.h"
#include "ui/Alerts.h"
#include "ui/GlobalToast.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Videos added to a game of a temporary analysis from answered panels, with the toasts, alerts and
// log lines they leave.
struct AddVideos : test::VideoImportFixture {
    // Its answers are the paths the next panel returns; left empty, the panel counts as cancelled.
    test::AnsweredFilePanels panels;
    test::CapturedLog log;
    std::vector<QString> toasts;
    std::vector<Alert> alerts;
    // Context object of the notification connection. The shared center outlives the fixture, and
    // destroying this object disconnects the lambda that captures it. Declared after toasts, it is
    // destroyed before them.
    QObject receiver;
    decltype(Alerts::present) previousAlerts = Alerts::present;
    int addedCalls = 0;
    std::string game;

    void SetUp() override {
        VideoImportFixture::SetUp();
        // Read after the base SetUp, which prepares the game and the database this refers to.
        game = gameId();
        QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &receiver,
                         [this](const QString& name, const QVariantMap& info) {
            if (name == QLatin1String(kGlobalToastNotification)) toasts.push_back(info["message"].toString());
        });
        Alerts::present = [this](const Alert& alert) {
            alerts.push_back(alert);
            return 0;
        };
    }
    void TearDown() override {
        Alerts::present = previousAlerts;
        VideoImportFixture::TearDown();
    }
    void add(bool failureAsToast) {
        // Passing the fixture's own manager is what lets settled() watch this import.
        chooseAndAdd(game, QStringLiteral("Choose the game's videos"), bundle, ImportStore(&*database), failureAsToast,
                     [this] { ++addedCalls; }, &manager);
    }
    // Both queues must be empty. A toast or alert alone does not prove that the manager has
    // finished.
    bool settled() { return waitUntil([this] { return manager.importTurns.empty() && manager.videoImports.empty(); }); }
};

TEST_F(AddVideos, CancellingOrChoosingNothingImportsLogsAndShowsNothing) {
    // No answers were set, so this is the cancelled case.
    add(true);
    ASSERT_EQ(panels.asked.size(), 1u);
    const FilePanel& panel = panels.asked.front();
    EXPECT_EQ(panel.message, "Choose the game's videos");
    EXPECT_EQ(panel.prompt, "Import");
    EXPECT_TRUE(panel.choosesFiles);
    EXPECT_FALSE(panel.choosesDirectories);
    ASSERT_EQ(panel.nameFilters.size(), 1);
    // One filter entry covers lower-case and upper-case extensions, as matching may depend on
    // case.
    EXPECT_TRUE(panel.nameFilters.front().contains("*.mp4")) << panel.nameFilters.front().toStdString();
    EXPECT_TRUE(panel.nameFilters.front().contains("*.MOV"));
    EXPECT_FALSE(panel.nameFilters.front().contains("*.csv"));
    // There is no event to wait for when nothing should happen, so the loop keeps processing
    // events for 300 ms to give a wrongly started import time to show itself.
    QElapsedTimer waited; // whatever an import would post arrives within this
    waited.start();
    while (waited.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(addedCalls, 0);
    EXPECT_TRUE(database->getVideosForGame(game).value().empty());
}

TEST_F(AddVideos, ChosenFilesAreCopiedIntoTheGameInPanelOrder) {
    const auto second = userFile(clip(2.5), "Second.mp4"), first = userFile(clip(4), "First.mp4");
    // Chosen against alphabetical order, so sorted rows would fail the check below.
    panels.answers = {second, first};
    add(true);
    // Waits for both signals, as the test does not rely on which of them comes first.
    ASSERT_TRUE(waitUntil([this] { return addedCalls > 0 && !toasts.empty(); }));
    ASSERT_TRUE(settled());

    // Called once for the whole batch, not once for each file.
    EXPECT_EQ(addedCalls, 1);
    EXPECT_EQ(toasts, std::vector<QString>{"Added 2 videos"});
    EXPECT_TRUE(log.has("imported 2 video(s) into game " + game));
    const auto rows = database->getVideosForGame(game).value();
    ASSERT_EQ(rows.size(), 2u);
    // The game's id is put before the file's own name, and the stored path is relative to the
    // bundle.
    EXPECT_EQ(rows[0].filePath, "videos/" + game + "-Second.mp4");
    EXPECT_EQ(rows[1].filePath, "videos/" + game + "-First.mp4");
    for (const auto& row : rows) EXPECT_TRUE(fs::exists(bundle.bundlePath / row.filePath));
    EXPECT_TRUE(fs::exists(second) && fs::exists(first)) << "copies: the chosen files stay";
}

TEST_F(AddVideos, AFailureIsAToastOrAWarningAlertAndAddsNothing) {
    for (const bool asToast : {true, false}) {
        SCOPED_TRACE(asToast ? "toast" : "alert");
        toasts.clear();
        alerts.clear();
        log.events.clear();
        // Chosen, then gone before the copy (a disk unplugged, a file deleted meanwhile).
        const auto kept = userFile(clip(2.5), "Kept.mp4");
        // One good file ahead of a missing one: the batch has to fail as a whole, so Kept.mp4 must
        // not be added either.
        panels.answers = {kept, root / "User" / "Gone.mp4"};
        add(asToast);
        ASSERT_TRUE(waitUntil([&] { return !toasts.empty() || !alerts.empty(); }));
        ASSERT_TRUE(settled());

        if (asToast) {
            ASSERT_EQ(toasts.size(), 1u);
            EXPECT_TRUE(toasts[0].startsWith(QString::fromUtf8("Couldn't add the video \u2014 "))) << toasts[0].toStdString();
            // The fixed beginning is 25 characters long, so more than 30 means that an actual
            // reason follows it.
            EXPECT_GT(toasts[0].size(), 30);
            EXPECT_TRUE(alerts.empty());
            EXPECT_TRUE(log.has("importVideos failed for game " + game));
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0].title, "Video Import Failed");
            EXPECT_EQ(alerts[0].style, Alert::Style::warning);
            EXPECT_EQ(alerts[0].buttons, QStringList{"OK"});
            EXPECT_FALSE(alerts[0].text.isEmpty());
            EXPECT_TRUE(toasts.empty());
            // Only the beginning is compared, because the rest depends on the error.
            EXPECT_TRUE(std::ranges::any_of(log.events, [](const DiagnosticEvent& e) {
                return e.message.starts_with("Failed to import videos: ProjectError ");
            }));
        }
        // This counter is not reset between the two rounds, so zero here covers both.
        EXPECT_EQ(addedCalls, 0);
        EXPECT_TRUE(database->getVideosForGame(game).value().empty());
        EXPECT_TRUE(fs::exists(kept));
    }
}

} // namespace
} // namespace vantorel
