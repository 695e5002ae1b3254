/*
 * Runs the menu's playlist file import in a window context and checks what the window ends up
 * showing, its toast and its list of playlists. Tests that import write a file to disk, give its
 * path to the panel as the user's choice and call importChosen(), which returns before the outcome
 * is known. They then wait with toastReads() and windowShows(), which turn the event loop until
 * the expected state appears or ten seconds pass.
 */
#include <fstream>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gmock/gmock.h>

#include "app/ShellMenuActions.h"
#include "app/engines/playlist/PlaylistFixture.h"
#include "engines/playlist/PlaylistFileImporter.h"
#include "window/PlaylistWindowServices.h"
#include "playlist/PlaylistFileManifest.h"
#include "services/AppLanguage.h"
#include "testing/AnsweredFilePanels.h"
#include "testing/WindowContext.h"

namespace vantorel::test {
namespace {

namespace fs = std::filesystem;

// The menu's playlist file import into a window showing a real analysis; its panel answers from
// the test.
struct PlaylistImportMenu : PlaylistFixture {
    std::unique_ptr<ProjectContext> window;
    AnsweredFilePanels panels;

    void SetUp() override {
        PlaylistFixture::SetUp();
        // The base SetUp has to come first, since the window is opened with the project id and
        // path of its bundle. TearDown goes in reverse, closing the window before the fixture
        // beneath it.
        window = openedWindowContext(bundle.projectId, "Playlists", bundle.bundlePath,
                                     std::make_unique<PlaylistWindowServices>());
    }
    void TearDown() override {
        window.reset();
        PlaylistFixture::TearDown();
    }
    void importChosen() { ShellMenuActions::table().importPlaylistFile(window.get()); }
    PlaylistManager& windowPlaylists() { return *window->services().playlistManager(); }
    // The manager publishes a reloaded list on a later turn of the event loop.
    bool windowShows(size_t playlists) {
        QElapsedTimer waited;
        waited.start();
        // The loop ends early on a match. On timeout the final comparison returns false, so the
        // test fails instead of hanging.
        while (windowPlaylists().playlists->size() != playlists && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return windowPlaylists().playlists->size() == playlists;
    }
    // The import runs on a worker; its outcome arrives on a later turn of the event loop.
    bool toastReads(const QString& text) {
        QElapsedTimer waited;
        waited.start();
        // Whole texts are compared, so the earlier "Importing…" toast doesn't end the wait for the
        // outcome.
        while (window->toasts().toastMessage() != text && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return window->toasts().toastMessage() == text;
    }
};

TEST_F(PlaylistImportMenu, AnImportedFileBecomesAPlaylistOfTheWindowAndTheToastSumsItUp) {
    PlaylistFileManifest manifest;
    manifest.playlist = {"Week 3", "Teaching", std::nullopt};
    PlaylistFileManifest::ClipInfo clip;
    clip.gameId = gameId;
    clip.startTimeMs = 1000;
    clip.endTimeMs = 2000;
    clip.title = "Press break";
    manifest.clips = {clip};
    panels.answer = root / "Week 3.vantorel-playlist";
    manifest.write(*panels.answer);

    importChosen();
    ASSERT_EQ(panels.asked.size(), 1u);
    EXPECT_EQ(panels.asked[0].message, AppLanguage::string("Select a .vantorel-playlist file to import"));
    // The window is told at once that the import is under way; the copy runs off the main thread.
    EXPECT_EQ(window->toasts().toastMessage(), AppLanguage::string("Importing…"));
    // Building the expected text through summary() pins the numbers 1, 0 and 0 without repeating
    // the wording.
    ASSERT_TRUE(toastReads(PlaylistImportResult{"Week 3", 1, 0, 0}.summary().displayText()));
    // The toast and the reloaded list arrive separately, so seeing one doesn't mean the other is
    // there yet.
    ASSERT_TRUE(windowShows(1));
    const auto& shown = windowPlaylists().playlists.get();
    EXPECT_EQ(shown[0].name, "Week 3");
}

TEST_F(PlaylistImportMenu, ABundleChosenByItsManifestAndAFailureEachReachTheToast) {
    PlaylistFileManifest manifest;
    manifest.type = PlaylistFileManifest::kStandalone;
    manifest.playlist = {"Film", "Teaching", std::nullopt};
    const fs::path folder = root / "Film.vantorel-playlist";
    fs::create_directories(folder / "clips");
    manifest.write(folder / PlaylistFileManifest::kManifestName);
    // The chosen path is the manifest inside the folder, not the folder itself, and the import
    // must still yield a standalone playlist.
    panels.answer = folder / PlaylistFileManifest::kManifestName;
    importChosen();
    ASSERT_TRUE(windowShows(1));
    EXPECT_EQ(windowPlaylists().playlists.get()[0].playlistType, PlaylistType::standalone);

    const fs::path wrong = root / "wrong.json";
    // This is well-formed JSON with a "format" of "other", so the refusal concerns the format and
    // not a parse error. The temporary stream closes at the end of the statement, so the text is
    // on disk before the import reads it.
    std::ofstream(wrong) << R"({"format":"other","version":"1.0","type":"reference","playlist":{"name":"X","purpose":"Teaching"}})";
    panels.answer = wrong;
    importChosen();
    EXPECT_TRUE(toastReads(
        AppLanguage::string("Import failed: %@", std::nullopt, {AppLanguage::utf8("Invalid file format")})));
    // The one playlist is the earlier "Film" import; the failed file must add none.
    EXPECT_EQ(database->getPlaylists(bundle.projectId).size(), 1u);
}

TEST_F(PlaylistImportMenu, ACancelledPanelChangesNothing) {
    // No answer was set, which the panel treats as cancelling. The empty toast checked below also
    // shows that "Importing…" doesn't appear until a file is chosen.
    importChosen();
    EXPECT_EQ(panels.asked.size(), 1u);
    EXPECT_TRUE(database->getPlaylists(bundle.projectId).empty());
    EXPECT_TRUE(window->toasts().toastMessage().isEmpty());
}

} // namespace
} // namespace vantorel::test
