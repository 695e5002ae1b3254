/*
 * Runs the shell menu's playlist export against a real playlist manager and checks both the
 * dialogs it raises and the file it writes. The fixture swaps the functions that present alerts
 * and show a file in its folder for recorders, while the answered panel supplies the path a user
 * would pick. A test sets its answers first, calls exportAndSettle(), then reads the recorded
 * alerts, panel requests and paths. The swapped functions are shared state, so TearDown puts the
 * earlier ones back.
 */
#include <QCoreApplication>

#include <gmock/gmock.h>

#include "app/ShellMenuActions.h"
#include "app/engines/playlist/PlaylistFixture.h"
#include "playlist/PlaylistFileManifest.h"
#include "window/ProjectImportExport.h"
#include "ui/Alerts.h"
#include "services/AppLanguage.h"
#include "testing/AnsweredFilePanels.h"

namespace vantorel::test {
namespace {

namespace fs = std::filesystem;

// The menu's playlist export against a real analysis, its panels and alerts answered by the test.
struct PlaylistExportMenu : PlaylistFixture {
    std::vector<Alert> alerts;
    AnsweredFilePanels panels;
    std::vector<fs::path> revealed;
    int answer = 1; // of the result alert: 0 "Show in Folder", 1 "OK"

    // Member initialisers run at construction, before SetUp installs the recorders, so these hold
    // the functions that were in place until then.
    decltype(Alerts::present) previousAlerts = Alerts::present;
    decltype(ProjectImportExport::showInFolder) previousReveal = ProjectImportExport::showInFolder;

    void SetUp() override {
        PlaylistFixture::SetUp();
        Alerts::present = [this](const Alert& alert) {
            alerts.push_back(alert);
            return answer;
        };
        ProjectImportExport::showInFolder = [this](const fs::path& file) { revealed.push_back(file); };
    }
    void TearDown() override {
        Alerts::present = previousAlerts;
        ProjectImportExport::showInFolder = previousReveal;
        PlaylistFixture::TearDown();
    }
    // The result alert comes from a later turn of the event loop.
    void exportAndSettle(PlaylistManager* target) {
        ShellMenuActions::table().exportCurrentPlaylist(target);
        QCoreApplication::processEvents();
    }
};

TEST_F(PlaylistExportMenu, WithoutAnOpenPlaylistItSaysSoAndAsksNothing) {
    exportAndSettle(nullptr);
    // A null manager and one with nothing open must end the same way, one alert each, which makes
    // the 2 asserted below.
    exportAndSettle(manager.get()); // a manager with nothing open
    ASSERT_EQ(alerts.size(), 2u);
    for (const auto& alert : alerts) {
        EXPECT_EQ(alert.title, AppLanguage::string("No Playlist Active"));
        EXPECT_EQ(alert.text, AppLanguage::string("Please open a playlist first before exporting."));
    }
    EXPECT_TRUE(panels.asked.empty());
}

TEST_F(PlaylistExportMenu, ExportsTheOpenPlaylistWhereTheUserSaysAndOffersToShowIt) {
    const Moment tagged = moment("m", 1000, 2000);
    const Playlist scouting = playlist("Scouting");
    manager->loadPlaylist(scouting);
    manager->addMomentEntries({tagged}, scouting.id, bundle.projectId, false);
    panels.answer = root / "Week 3.vantorel-playlist";
    // The answer is an index into the alert's buttons, so 0 picks "Show in Folder" and one path is
    // recorded.
    answer = 0;

    exportAndSettle(manager.get());
    ASSERT_EQ(panels.asked.size(), 1u);
    EXPECT_TRUE(panels.asked[0].saving);
    EXPECT_EQ(panels.asked[0].proposedName, "Scouting.vantorel-playlist");
    EXPECT_EQ(panels.asked[0].message, AppLanguage::string("Export playlist as Vantorel Playlist file"));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, AppLanguage::string("Playlist Exported"));
    EXPECT_THAT(alerts[0].text.toStdString(), ::testing::HasSubstr("Scouting"));
    EXPECT_EQ(alerts[0].buttons, (QStringList{AppLanguage::string("Show in Folder"), AppLanguage::string("OK")}));
    EXPECT_EQ(alerts[0].defaultButton, 1) << "Return closes the message; the folder opens only when asked";
    EXPECT_EQ(revealed, std::vector<fs::path>{*panels.answer});

    // Reading the file back with the manifest's own reader checks that what export writes can be
    // loaded again. The assert guards the dereferences that follow.
    const auto written = PlaylistFileManifest::read(*panels.answer);
    ASSERT_TRUE(written.has_value()) << written.error().reason;
    EXPECT_EQ(written->type, "reference");
    ASSERT_EQ(written->clips.size(), 1u);
    EXPECT_EQ(written->clips[0].facts->momentNumber, 1);
}

TEST_F(PlaylistExportMenu, CancellingDoesNothingAndAFailedWriteSaysWhy) {
    // The slash would make a path of two parts, so the proposed name replaces it with a hyphen:
    // "Scouting/Week 3" becomes "Scouting-Week 3.vantorel-playlist".
    manager->loadPlaylist(playlist("Scouting/Week 3"));
    // An empty answer stands for a cancelled panel: the panel is still asked once, but no alert
    // follows.
    panels.answer.reset();
    exportAndSettle(manager.get());
    EXPECT_TRUE(alerts.empty());
    ASSERT_EQ(panels.asked.size(), 1u);
    EXPECT_EQ(panels.asked[0].proposedName, "Scouting-Week 3.vantorel-playlist"); // no folder hidden in the name

    // The folder "missing" is never created, so the write can't succeed. The export must report
    // that and not create the folder itself. The cancelled run left no alert behind, so the count
    // of 1 belongs to this failure.
    panels.answer = root / "missing" / "Scouting.vantorel-playlist";
    exportAndSettle(manager.get());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, AppLanguage::string("Export Failed"));
    EXPECT_EQ(alerts[0].style, Alert::Style::warning);
    EXPECT_THAT(alerts[0].text.toStdString(), ::testing::HasSubstr("Scouting.vantorel-playlist"));
    EXPECT_FALSE(fs::exists(root / "missing"));
    EXPECT_TRUE(revealed.empty());
}

} // namespace
} // namespace vantorel::test
