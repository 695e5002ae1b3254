/*
 * Runs the playbook manager against real folders under a test root: playbooks are created, opened,
 * imported into, saved and closed. Results are then checked from outside the manager, by reading
 * the files back, parsing their JSON and querying playbook.db over a separate SQLite connection.
 * The manager, its saving and import helpers and its index share one open playbook, so most tests
 * first create one and then look at what a later step changed or left alone. Questions and file
 * panels are answered through variables set beforehand, and a second manager stands in for another
 * window or a later start.
 */
#include <fstream>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "app/engines/playbook/PlaybookFixture.h"
#include "testing/AnsweredFilePanels.h"
#include "ui/Alerts.h"
#include "database/Connection.h"
#include "database/Statement.h"
#include "engines/playbook/PlaybookDatabase.h"
#include "engines/playbook/PlaybookSound.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Reads the first column of a query as text, which is why the queries below join several fields
// with '|' into one string. A connection that won't open records a failure and gives an empty
// list; EXPECT is used because ASSERT can't return from a function with a result. A statement that
// fails also ends the loop, so it looks like a query without rows.
std::vector<std::string> column(const fs::path& db, const std::string& sql) {
    auto connection = Connection::open(db.string(), Connection::Mode::existing);
    EXPECT_TRUE(connection);
    std::vector<std::string> values;
    if (!connection) return values;
    Statement statement(connection->handle(), sql);
    while (statement.step() == SQLITE_ROW) values.push_back(statement.text(0));
    return values;
}

// Opens in binary mode so that two files can be compared byte for byte. A file that can't be
// opened reads as an empty string.
std::string readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

using PlaybookManagerTest = PlaybookFixture;

// Constructing a manager prepares the Playbooks directory but opens nothing. It takes
// openLastOrCreateDefault to bring a playbook into being, and the second manager shows that this
// call creates one at most once while the first can still be found.
TEST_F(PlaybookManagerTest, FirstStartCreatesMyPlaybookWithItsIndexAndRemembersIt) {
    auto manager = makeManager();
    EXPECT_FALSE(manager->currentPlaybook.get());
    EXPECT_TRUE(fs::is_directory(container / "Playbooks"));
    EXPECT_TRUE(manager->recentPlaybooks->empty());

    manager->saving().openLastOrCreateDefault();
    ASSERT_TRUE(manager->manifest());
    EXPECT_EQ(manager->manifest()->name, "My Playbook");
    const auto folder = *manager->currentPlaybookURL.get();
    EXPECT_EQ(folder.parent_path(), container / "Playbooks");
    // The folder name carries the first eight characters of the id, so an id starting with
    // 1234ABCD gives "My Playbook_1234ABCD.vantorel-playbook". Two playbooks with the same name
    // thereby get different folders unless those eight characters agree.
    EXPECT_EQ(folder.filename().string(), "My Playbook_" + manager->manifest()->id.substr(0, 8) + ".vantorel-playbook");
    EXPECT_EQ(defaults->value("lastOpenedPlaybookPath").toString().toStdString(), folder.string());
    EXPECT_THAT(manager->recentPlaybooks.get(), ElementsAre(RecentPlaybook{"My Playbook", folder}));
    // A default playbook has no place that the user chose, so this stays empty after creation. The
    // closing question depends on that difference.
    EXPECT_FALSE(manager->savedExternalURL.get());
    // The filter hides the objects that SQLite makes for itself, such as automatic indexes. What
    // is left must be exactly these tables and indexes, sorted by name.
    EXPECT_THAT(column(folder / "playbook.db", "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"),
                ElementsAre("clips", "idx_clips_order", "idx_clips_playlist", "idx_notes_playlist", "notes",
                            "playlists"));

    // A second window's manager reopens the same playbook instead of making another.
    auto next = makeManager();
    next->saving().openLastOrCreateDefault();
    ASSERT_TRUE(next->manifest());
    EXPECT_EQ(next->manifest()->id, manager->manifest()->id);
    // Reopening sets the external place to the folder itself, whereas creating the default
    // playbook left it empty.
    EXPECT_EQ(next->savedExternalURL.get(), folder);
}

// Imports one playlist as a bundle folder and one as a bare JSON file, because the two are stored
// differently: the bundle brings media and index rows, the bare file just its manifest. The
// playbook is then reopened by a new manager, so nothing can come from the first one's memory.
TEST_F(PlaybookManagerTest, ImportsAreReopenedInDisplayOrderWithTheirIndexRows) {
    auto manager = makeManager();
    const auto folder = manager->saving().createPlaybook("Team", root / "chosen" / "Team");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->filename(), "Team.vantorel-playbook");
    // A playbook created at a chosen path counts as saved there from the start.
    EXPECT_EQ(manager->savedExternalURL.get(), folder);

    // The local variable hides the fixture's function of the same name, already inside its own
    // initializer, so the call needs this->.
    const auto bundle = this->bundle("Set Plays.vantorel-playlist", playlistFile("Set/Plays?", 3));
    manager->playlistImport().importPlaylistAt(bundle);
    EXPECT_THAT(lastLog(), HasSubstr("standalone playlist imported"));
    const auto reference = root / "incoming" / "drills.json";
    playlistFile("Drills", 2).write(reference);
    manager->playlistImport().importPlaylistAt(reference);
    ASSERT_EQ(manager->playlists->size(), 2u);
    EXPECT_TRUE(manager->hasUnsavedChanges);

    const auto& imported = manager->playlists->at(0);
    // The slash and the question mark each become a hyphen, so "Set/Plays?" turns into
    // "Set-Plays-" and can't add a directory level. An underscore and a further part follow, which
    // the test leaves open.
    EXPECT_THAT(imported.bundleDirectoryName, testing::StartsWith("Set-Plays-_"));
    EXPECT_EQ(imported.clipCount, 3);
    const auto copied = *folder / imported.bundleDirectoryName;
    EXPECT_EQ(readWhole(copied / "clips" / "clip_0.mov"), "movie");
    const auto drawings = nlohmann::json::parse(readWhole(copied / "annotations.json"));
    // The copied bundle ends up with a drawings file that is marked as carried over even though
    // its list of annotations is empty.
    EXPECT_EQ(drawings["carriedOver"], true);
    EXPECT_TRUE(drawings["annotations"].empty());
    // The reference file is kept byte for byte and adds nothing to the index.
    EXPECT_EQ(readWhole(*folder / manager->playlists->at(1).bundleDirectoryName / "manifest.json"), readWhole(reference));

    const auto db = *folder / "playbook.db";
    // The index keeps the playlist's name as written, with the slash and question mark; the folder
    // name alone is altered. A single row for two playlists shows that the bare file wasn't
    // indexed.
    EXPECT_THAT(column(db, "SELECT name || '|' || bundle_dir || '|' || clip_count FROM playlists"),
                ElementsAre("Set/Plays?|" + imported.bundleDirectoryName + "|3"));
    // Clips in display order (stored 3, 2, 1), numbered 0, 1, 2, with fresh row ids.
    EXPECT_THAT(column(db, "SELECT title || '|' || display_order || '|' || tags FROM clips ORDER BY display_order"),
                ElementsAre("Clip 2|0|Transition,Press", "Clip 1|1|Transition,Press", "Clip 0|2|Transition,Press"));
    EXPECT_EQ(column(db, "SELECT DISTINCT clip_id FROM clips").size(), 3u);

    // Display orders 1, 0 in the file are listed 0, 1 on reopening.
    auto manifest = *PlaybookManifest::read(*folder);
    std::swap(manifest.playlists[0].displayOrder, manifest.playlists[1].displayOrder);
    // write gives back something that tests true on failure, so false means that the manifest was
    // written.
    ASSERT_FALSE(manifest.write(*folder));
    auto reopened = makeManager();
    ASSERT_TRUE(reopened->saving().openPlaybook(*folder));
    EXPECT_EQ(reopened->playlists->at(0).name, "Drills");
    // Opening takes the two playlists already there as the starting count, and doesn't mark the
    // playbook as changed.
    EXPECT_EQ(reopened->initialPlaylistCount(), 2);
    EXPECT_FALSE(reopened->hasUnsavedChanges);
    EXPECT_EQ(reopened->savedExternalURL.get(), folder);
}

// Each failed attempt must report its own reason and leave the manager's folder, manifest,
// selection, index and recent list alone. The state is captured once at the top and compared after
// all the failures, so damage done by any one of them shows up at the end.
TEST_F(PlaybookManagerTest, FailuresAreLoggedAndLeaveTheOpenPlaybookAsItWas) {
    auto manager = makeManager();
    const auto folder = manager->saving().createDefaultPlaybook("Kept");
    ASSERT_TRUE(folder);
    manager->setSelectedPlaylistId("P1");
    // The raw pointer is kept for comparing identity: a failed open that closed the index and
    // opened it again would still give a working database, but a different object.
    auto* database = manager->database();

    fs::create_directories(root / "empty.vantorel-playbook");
    EXPECT_FALSE(manager->saving().openPlaybook(root / "empty.vantorel-playbook"));
    // The log describes the selected item by its extension and leaves out its path.
    EXPECT_THAT(lastLog(), HasSubstr("No playbook.json found in the selected <.vantorel-playbook file>"));

    fs::create_directories(root / "broken.vantorel-playbook");
    // The closing brace is missing, so the manifest is found but can't be parsed, which is a
    // different failure from the absent file above. The temporary stream is destroyed at the end
    // of the statement, so the text is on disk before openPlaybook reads it.
    std::ofstream(root / "broken.vantorel-playbook" / "playbook.json") << "{\"id\": \"x\"";
    EXPECT_FALSE(manager->saving().openPlaybook(root / "broken.vantorel-playbook"));
    EXPECT_THAT(lastLog(), HasSubstr("Failed to open Playbook: "));

    // A file where the folder should go: creating fails even for root.
    std::ofstream(root / "file") << "x";
    EXPECT_FALSE(manager->saving().createPlaybook("Nope", root / "file" / "Nope"));
    EXPECT_THAT(lastLog(), HasSubstr("Failed to create Playbook: "));

    // A new playbook over a folder that holds one would orphan its playlists.
    const auto other = makeManager();
    const auto taken = *other->saving().createPlaybook("Taken", root / "Taken");
    // Taken before the refused attempt, so the comparison afterwards would reveal a manifest
    // rewritten with a new name or id.
    const auto before = readWhole(taken / "playbook.json");
    EXPECT_FALSE(manager->saving().createPlaybook("Again", taken));
    EXPECT_THAT(lastLog(), HasSubstr("Failed to create Playbook: the folder already holds a playbook"));
    EXPECT_EQ(readWhole(taken / "playbook.json"), before);

    EXPECT_EQ(manager->currentPlaybookURL.get(), folder);
    EXPECT_EQ(manager->manifest()->name, "Kept");
    EXPECT_EQ(manager->selectedPlaylistId(), "P1");
    EXPECT_EQ(manager->database(), database);
    // Still one entry: neither the failed attempts nor the playbook that the other manager created
    // show up in this manager's list.
    EXPECT_EQ(manager->recentPlaybooks->size(), 1u);

    // An index that is not a database costs log lines, not the playbook.
    manager->saving().closePlaybook();
    // The playbook is closed first, so the file is replaced while the manager no longer has it
    // open. Truncating leaves plain text where SQLite expects its header.
    std::ofstream(*folder / "playbook.db", std::ios::trunc) << "this is not sqlite, just text of some length....";
    EXPECT_TRUE(manager->saving().openPlaybook(*folder));
    // The index object must exist even when its file is unusable, since the pointer is
    // dereferenced here without a check. Both calls have to come back without ending the test.
    manager->database()->updateClipCount("none", 1);
    manager->database()->deletePlaylist("none");
}

// Covers the list in memory and its file together. Eleven creations leave P10 down to P1, with P0
// pushed out by the limit of ten; opening P5 again moves it to the front without lengthening the
// list, so P1 remains the last.
TEST_F(PlaybookManagerTest, RecentPlaybooksAreMostRecentFirstTenAtMostAndOnlyExistingOnes) {
    auto manager = makeManager();
    std::vector<fs::path> made;
    for (int i = 0; i < 11; ++i) made.push_back(*manager->saving().createDefaultPlaybook("P" + std::to_string(i)));
    manager->saving().openPlaybook(made[5]); // again: one pair, at the front
    ASSERT_EQ(manager->recentPlaybooks->size(), 10u);
    EXPECT_EQ(manager->recentPlaybooks->front(), (RecentPlaybook{"P5", made[5]}));
    EXPECT_EQ(std::count_if(manager->recentPlaybooks->begin(), manager->recentPlaybooks->end(),
                            [&](const auto& pair) { return pair.url == made[5]; }),
              1);
    EXPECT_EQ(manager->recentPlaybooks->back().url, made[1]) << "the oldest fell out";
    EXPECT_EQ(nlohmann::json::parse(readWhole(container / "recent_playbooks.json")).size(), 10u);

    fs::remove_all(made[10]);
    auto list = nlohmann::json::parse(readWhole(container / "recent_playbooks.json"));
    // This entry points to a folder that does exist, so the lack of a name is the one reason to
    // skip it. The file now has eleven entries; taking away deleted P10 and this one leaves nine.
    list.push_back({{"path", made[0].string()}}); // no name
    std::ofstream(container / "recent_playbooks.json", std::ios::trunc) << list.dump();
    auto next = makeManager();
    EXPECT_EQ(next->recentPlaybooks->size(), 9u); // P10 is gone, the nameless one skipped
    EXPECT_EQ(next->recentPlaybooks->front().name, "P5");

    // Valid JSON of the wrong shape: parsing succeeds, so the check that it is a list has to catch
    // it. The manager then starts with an empty list instead of failing.
    std::ofstream(container / "recent_playbooks.json", std::ios::trunc) << "{\"not\": \"a list\"}";
    // The list is replaced whole, never rewritten in place: a second name of the old file keeps it.
    fs::create_hard_link(container / "recent_playbooks.json", root / "old-recent.json");
    auto third = makeManager();
    EXPECT_TRUE(third->recentPlaybooks->empty());
    third->saving().openPlaybook(made[3]);
    // Comparing parsed values ignores spacing and key order, which the file is free to choose.
    EXPECT_EQ(nlohmann::json::parse(readWhole(container / "recent_playbooks.json")),
              nlohmann::json::parse("[{\"name\": \"P3\", \"path\": \"" + made[3].string() + "\"}]"));
    // Both names referred to the same file on disk. Writing in place would have changed the text
    // seen here too; the old text survives because the new list came in as a separate file under
    // the first name.
    EXPECT_EQ(readWhole(root / "old-recent.json"), "{\"not\": \"a list\"}");
}

// The question appears when two things hold together: there are unsaved changes, and the playbook
// has no chosen place that already contains them. The table goes through the answers, and the
// blocks after it cover the cases without a question and the cancelled panel.
TEST_F(PlaybookManagerTest, ClosingAsksOnlyWhenChangesLiveWhereNoSaveHasGone) {
    // The answer is the index of the pressed button: 0 saves, 1 discards, 2 cancels, and -1 means
    // that the question was closed without a button, which must act like cancelling. The text is
    // also used in the playbook's name, so each case works in its own folder.
    struct Case {
        const char* what;
        int answer;
        bool mayClose;
        bool copied;
    };
    for (const auto& c : std::vector<Case>{{"Save Playbook", 0, true, true},
                                           {"Don't Save", 1, true, false},
                                           {"Cancel", 2, false, false},
                                           {"closed another way", -1, false, false}}) {
        SCOPED_TRACE(c.what);
        // These records belong to the fixture and would otherwise pile up over the cases, spoiling
        // the counts below.
        alerts.clear();
        panelsAsked.clear();
        auto manager = makeManager();
        manager->saving().createDefaultPlaybook(std::string("Team ") + c.what);
        manager->hasUnsavedChanges = true;
        answer = c.answer;
        // A panel answer is ready in every case, so whether a copy appears depends on the button
        // alone. It has no extension; withPlaybookExtension below gives the path where the copy is
        // expected.
        panelAnswer = root / (std::string("saved ") + c.what);
        EXPECT_EQ(manager->saving().confirmSaveBeforeClosing(), c.mayClose);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title.toStdString(), "Save Playbook?");
        EXPECT_EQ(alerts[0].text.toStdString(), std::string("Do you want to save changes to “Team ") + c.what + "”?");
        EXPECT_EQ(alerts[0].buttons.size(), 3);
        const auto saved = withPlaybookExtension(*panelAnswer);
        EXPECT_EQ(fs::exists(saved / "playbook.json"), c.copied);
        // Discarding lets the window close but leaves the flag set; a completed save is what
        // clears it.
        EXPECT_EQ(manager->hasUnsavedChanges.get(), !c.copied);
        if (c.copied) {
            EXPECT_EQ(manager->savedExternalURL.get(), saved);
            EXPECT_EQ(manager->recentPlaybooks->front().url, saved);
            // Changed again after the save: Save copies to the same place without a panel.
            manager->hasUnsavedChanges = true;
            EXPECT_TRUE(manager->saving().confirmSaveBeforeClosing());
            // The single entry is the panel from the first save. A second one would mean that the
            // place saved to had been forgotten.
            EXPECT_EQ(panelsAsked.size(), 1u);
        }
    }

    // No question: nothing changed, or the changes are already where the playbook lives.
    alerts.clear();
    auto manager = makeManager();
    // This playbook lives at the place the user chose, so even with the flag set its changes are
    // already there and closing needs no question.
    manager->saving().createPlaybook("Chosen", root / "Chosen");
    EXPECT_TRUE(manager->saving().confirmSaveBeforeClosing());
    manager->hasUnsavedChanges = true;
    EXPECT_TRUE(manager->saving().confirmSaveBeforeClosing());
    EXPECT_TRUE(alerts.empty());

    // A cancelled panel keeps the window open.
    auto fresh = makeManager();
    fresh->saving().createDefaultPlaybook("Panel");
    fresh->hasUnsavedChanges = true;
    answer = 0;
    panelAnswer = std::nullopt;
    // Save was pressed, yet no destination was chosen, so nothing has been written and closing
    // would leave the changes unsaved.
    EXPECT_FALSE(fresh->saving().confirmSaveBeforeClosing());
}

// A playbook made just to show a playlist file shouldn't bother the user on closing. The playlist
// count is compared with the count at the start: one against one asks nothing, while two against
// one brings up the question with its own wording.
TEST_F(PlaybookManagerTest, APlaybookMadeFromAPlaylistFileAsksToSaveOnlyAfterMorePlaylists) {
    auto manager = makeManager();
    // The third argument gives the manifest a foreign format. A bundle is still accepted with it,
    // whereas the bare JSON file further down is refused for the same reason.
    manager->saving().openPlaylistFile(bundle("Drills.vantorel-playlist", playlistFile("Drills", 1, "something-else")));
    ASSERT_TRUE(manager->manifest());
    EXPECT_EQ(manager->manifest()->name, "Drills") << "named by the bundle when its format is foreign";
    EXPECT_TRUE(manager->isAutoCreatedFromPlaylist);
    EXPECT_EQ(manager->initialPlaylistCount(), 1);
    // The playbook has no chosen place, so it is the unchanged count that keeps the question away,
    // not a known save location.
    EXPECT_FALSE(manager->savedExternalURL.get());
    EXPECT_TRUE(manager->saving().confirmSaveBeforeClosing());
    EXPECT_TRUE(alerts.empty());

    const auto more = root / "incoming" / "more.json";
    playlistFile("More", 0).write(more);
    manager->playlistImport().importPlaylistAt(more);
    // Button 2 cancels, so the result is false, and the recorded question can be checked without a
    // save taking place.
    answer = 2;
    EXPECT_FALSE(manager->saving().confirmSaveBeforeClosing());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].text.toStdString(),
              "Playlists were imported into this playbook. Would you like to save it as a new file?");

    // Files that are not playlists make no playbook.
    auto other = makeManager();
    const auto foreign = root / "incoming" / "drills.json";
    playlistFile("Drills", 1, "other").write(foreign);
    other->saving().openPlaylistFile(foreign);
    EXPECT_THAT(lastLog(), HasSubstr("Not a valid Vantorel playlist file"));
    std::ofstream(root / "notes.txt") << "x";
    other->saving().openPlaylistFile(root / "notes.txt");
    EXPECT_THAT(lastLog(), HasSubstr("Unsupported file: <.txt file>"));
    // Neither refused file leaves an open playbook behind, although a playlist bundle would have
    // created one.
    EXPECT_FALSE(other->manifest());
}

// Six clips and one slide go in. Clips 1 to 4 and the slide are dropped, which gives the five in
// the log line, and clips 0 and 5 remain. The same filtered list must reach the copied manifest
// and the index.
TEST_F(PlaybookManagerTest, ABundlesClipsWithoutLengthOrWithMediaOutsideItAreDroppedAndCounted) {
    auto manager = makeManager();
    ASSERT_TRUE(manager->saving().createDefaultPlaybook("Team"));
    auto file = playlistFile("Incoming", 6);
    file.clips[1].endTimeMs = file.clips[1].startTimeMs;      // no length
    file.clips[2].endTimeMs = file.clips[2].startTimeMs - 10; // ends before it starts
    file.clips[3].mediaFilename = "../../outside/secret.txt";
    // This name has no slash, so looking for separators alone would let it through, yet it refers
    // to the parent directory.
    file.clips[4].mediaFilename = "..";
    PlaylistFileManifest::CustomItemInfo slide;
    slide.itemType = "slide";
    slide.title = "Away";
    // Joining an absolute path to a folder with std::filesystem discards the folder, so such a
    // name would point straight at the outside file.
    slide.mediaFilename = "/etc/passwd";
    file.customItems.push_back(slide);
    manager->playlistImport().importPlaylistAt(bundle("Incoming.vantorel-playlist", file));
    ASSERT_EQ(manager->playlists->size(), 1u);
    // The whole log is searched because other lines may follow this one during the import.
    const auto logged = Breadcrumbs::shared().snapshot();
    EXPECT_THAT(logged, testing::Contains(HasSubstr("dropped 5 clips or items without length or with media outside the bundle")));
    const auto folder = *manager->playlistFolderURL(manager->playlists->at(0));
    const auto kept = PlaylistFileManifest::read(folder / PlaylistFileManifest::kManifestName);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->clips.size(), 2u);
    EXPECT_EQ(kept->clips[0].title, "Clip 0");
    EXPECT_EQ(kept->clips[1].title, "Clip 5");
    EXPECT_TRUE(kept->customItems.empty());
    EXPECT_THAT(column(*manager->currentPlaybookURL.get() / "playbook.db", "SELECT title FROM clips ORDER BY title"),
                ElementsAre("Clip 0", "Clip 5"));
}

// A playbook folder may contain links that lead elsewhere. Saving must not copy what they point
// to, must not recreate the links, and must report how many entries it skipped.
TEST_F(PlaybookManagerTest, SavingCopiesRegularFilesOnlyAndSaysWhatItLeftBehind) {
    auto manager = makeManager();
    const auto folder = *manager->saving().createDefaultPlaybook("Team");
    fs::create_directories(root / "outside/deep");
    std::ofstream(root / "outside/secret.txt") << "secret";
    std::ofstream(root / "outside/deep/more.txt") << "more";
    fs::create_symlink(root / "outside/secret.txt", folder / "linked-file.txt");
    fs::create_symlink(root / "outside", folder / "linked-folder");
    fs::create_directories(folder / "media");
    std::ofstream(folder / "media/own.png") << "png";
    const auto destination = root / "Saved.vantorel-playbook";
    // Gives the destination something from before, to tell replacing the folder from merging into
    // it.
    fs::create_directories(destination / "earlier");

    EXPECT_EQ(manager->saving().savePlaybookTo(destination), PlaybookManager::SaveOutcome::saved(destination));
    EXPECT_EQ(readWhole(destination / "media/own.png"), "png");
    // symlink_status looks at the entry itself. A plain exists would follow a link and miss one
    // whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "linked-file.txt")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "linked-folder")));
    EXPECT_FALSE(fs::exists(destination / "earlier")) << "the earlier save is replaced whole";
    // The linked folder counts as one entry, however much lies behind it, so two links give two.
    EXPECT_THAT(lastLog(), HasSubstr("left behind 2 links or special files"));
    // Looks for siblings whose name continues after the destination's full name and a dot, which
    // is what a leftover working copy from the replacement would look like.
    for (const auto& entry : fs::directory_iterator(root.path()))
        EXPECT_THAT(entry.path().filename().string(), testing::Not(HasSubstr("Saved.vantorel-playbook.")));
    EXPECT_EQ(readWhole(root / "outside/secret.txt"), "secret");
}

// Goes through the special destinations in turn: a path without the extension, the playbook's own
// folder, a path inside that folder, and finally a save with nothing open.
TEST_F(PlaybookManagerTest, SavingReplacesTheDestinationAndNeverCopiesIntoItself) {
    auto manager = makeManager();
    const auto folder = *manager->saving().createDefaultPlaybook("Team");
    const auto destination = root / "Saved.vantorel-playbook";
    fs::create_directories(destination / "old");
    EXPECT_EQ(manager->saving().savePlaybookTo(root / "Saved"), PlaybookManager::SaveOutcome::saved(destination));
    EXPECT_FALSE(fs::exists(destination / "old"));
    EXPECT_EQ(readWhole(destination / "playbook.json"), readWhole(folder / "playbook.json"));
    EXPECT_EQ(manager->currentPlaybookURL.get(), folder) << "work goes on in the same folder";

    manager->hasUnsavedChanges = true;
    // Saving onto the folder being worked in counts as a success and clears the flag. Replacing
    // the destination as usual would here remove the source.
    EXPECT_EQ(manager->saving().savePlaybookTo(folder).kind, PlaybookManager::SaveOutcome::Kind::saved);
    EXPECT_FALSE(manager->hasUnsavedChanges);

    // A destination inside the source would make the copy part of what is being copied. It is
    // refused before the nested folder appears.
    const auto inside = manager->saving().savePlaybookTo(folder / "Nested");
    EXPECT_EQ(inside.kind, PlaybookManager::SaveOutcome::Kind::failed);
    EXPECT_FALSE(inside.message.empty());
    EXPECT_THAT(lastLog(), HasSubstr("Failed to save Playbook: "));
    EXPECT_FALSE(fs::exists(folder / "Nested.vantorel-playbook"));

    manager->saving().closePlaybook();
    EXPECT_EQ(manager->saving().savePlaybookTo(root / "X").message, "There is no open playbook to save.");
    // Closing lets go of the index but keeps the remembered path.
    EXPECT_EQ(manager->lastOpenedPlaybookPath(), folder.string());
    EXPECT_FALSE(manager->database());
}

// The playlist entries are set directly, as if read from a manifest that someone had edited. Both
// parts of a media path are tested separately: the playlist's folder name first, then the item's
// file name.
TEST_F(PlaybookManagerTest, NamesReadFromAManifestBuildPathsOnlyWhenPlain) {
    auto manager = makeManager();
    const auto folder = *manager->saving().createDefaultPlaybook("Team");
    manager->playlists = {PlaybookPlaylistEntry{"P", "P", "Teaching", "../outside", 0, Date(), 0},
                          PlaybookPlaylistEntry{"Q", "Q", "Teaching", "Q_1", 1, Date(), 0}};
    PlaylistFileManifest::CustomItemInfo item;
    item.mediaFilename = "slide.png";
    manager->setSelectedPlaylistId("P");
    // The file name is harmless here, so the refusal comes from the folder "../outside".
    EXPECT_FALSE(manager->mediaURL(item));
    manager->setSelectedPlaylistId("Q");
    // Neither the folder Q_1 nor the picture exists; the path is put together from the names
    // without looking at the disk.
    EXPECT_EQ(manager->mediaURL(item), folder / "Q_1" / "media" / "slide.png");
    for (const char* unsafe : {"../../x.png", ".hidden", "a/b.png"}) {
        item.mediaFilename = unsafe;
        EXPECT_FALSE(manager->mediaURL(item)) << unsafe;
    }
    item.mediaFilename = std::nullopt;
    EXPECT_FALSE(manager->mediaURL(item));
}

// Follows the registered file work and its progress entries through two kinds of cancelling, then
// checks how items are merged and numbered, and finally what resetting the selection empties.
TEST_F(PlaybookManagerTest, FileWorkAndTheSelectionResetAreCancelledAndEmptiedAsTheyShould) {
    auto manager = makeManager();
    std::vector<std::string> cancelled;
    // The flag marks work that writes, and the function is run when that work is cancelled. The
    // returned value identifies this one registration for endFileWork.
    const auto writer = manager->beginFileWork("A", {true, [&] { cancelled.push_back("writer"); }});
    manager->beginFileWork("A", {false, [&] { cancelled.push_back("reader"); }});
    manager->beginFileWork("B", {false, [&] { cancelled.push_back("B reader"); }});
    manager->incomingPlaylists = {{"N", "New"}};
    manager->extractionProgress = {{"A", {1, 3, {}, false}}};
    manager->copyProgress = {{"A", {0, 2, {}, false}}};
    // Cancels the writer and leaves both readers registered, but clears the incoming playlists and
    // both progress lists completely.
    manager->cancelWritingFileWork();
    EXPECT_THAT(cancelled, ElementsAre("writer"));
    EXPECT_EQ(manager->fileWork().at("A").size(), 1u);
    EXPECT_TRUE(manager->incomingPlaylists->empty());
    EXPECT_TRUE(manager->extractionProgress->empty());
    EXPECT_TRUE(manager->copyProgress->empty());
    manager->extractionProgress = {{"A", {1, 3, {}, false}}, {"B", {0, 1, {}, false}}};
    manager->copyProgress = {{"A", {0, 2, {}, false}}};
    // Ending work that a cancel has already removed must not take away the reader still registered
    // under the same playlist, so A and B both remain.
    manager->endFileWork(writer, "A"); // no longer registered: nothing changes
    EXPECT_EQ(manager->fileWork().size(), 2u);
    manager->cancelFileWork("A");
    EXPECT_THAT(cancelled, ElementsAre("writer", "reader"));
    EXPECT_FALSE(manager->fileWork().contains("A"));
    EXPECT_TRUE(manager->fileWork().contains("B"));
    EXPECT_FALSE(manager->extractionProgress->contains("A"));
    EXPECT_TRUE(manager->extractionProgress->contains("B")); // another playlist's progress stays
    EXPECT_TRUE(manager->copyProgress->empty());

    // Orders 0 and 2 for clips and 1 for a slide merge as clip, slide, clip.
    PlaylistFileManifest::ClipInfo clip;
    PlaylistFileManifest::CustomItemInfo slide;
    slide.displayOrder = 1;
    slide.id = "S";
    clip.displayOrder = 2;
    auto second = clip;
    clip.displayOrder = 0;
    // Stored with order 2 first and order 0 second, so the merge has to sort. The keys give the
    // position in this list, not the display order, which is why the clip shown first is
    // "position-1".
    manager->currentClips = {second, clip};
    manager->currentCustomItems = {slide};
    std::vector<std::string> keys;
    for (const auto& item : manager->mergedItems()) keys.push_back(item.id());
    EXPECT_THAT(keys, ElementsAre("clip:position-1", "custom:S", "clip:position-0"));

    const auto appended = PlaybookManager::appendingClips({clip, clip}, playlistFile("X", 2));
    EXPECT_EQ(appended.clips[2].displayOrder, 3); // the file's largest order is 2
    // Without any existing item, numbering starts at 0 rather than one past a largest order.
    EXPECT_EQ(PlaybookManager::appendingClips({clip}, PlaylistFileManifest{}).clips[0].displayOrder, 0);

    // Fills the row identities from the current items, so the last check can show that the reset
    // empties them.
    manager->refreshRowIdentities();
    manager->setSelectedPlaylistId("A");
    manager->resetPlaylistSelection();
    EXPECT_FALSE(manager->selectedPlaylistId());
    EXPECT_TRUE(manager->currentClips->empty());
    EXPECT_TRUE(manager->currentCustomItems->empty());
    EXPECT_EQ(manager->currentOverlayConfig.get(), OverlayConfig{});
    EXPECT_TRUE(manager->rowIdentities().clipIds.empty());
}

// Works on the index object directly, with two imported playlists so that an update or delete
// reaching too far would show in the other one's rows.
TEST_F(PlaybookManagerTest, TheIndexKeepsCountsAndForgetsARemovedPlaylistOnly) {
    auto manager = makeManager();
    const auto folder = *manager->saving().createDefaultPlaybook("Team");
    manager->playlistImport().importPlaylistAt(bundle("One.vantorel-playlist", playlistFile("One", 2)));
    manager->playlistImport().importPlaylistAt(bundle("Two.vantorel-playlist", playlistFile("Two", 1)));
    ASSERT_EQ(manager->playlists->size(), 2u);
    const auto one = manager->playlists->at(0).id;
    auto& index = *manager->database();
    index.createTables(); // again: nothing changes
    // The stored count is set to 7 although two clip rows exist. It is a value of its own, not
    // computed from the rows, and the odd number tells it from the imported 2.
    index.updateClipCount(one, 7);
    index.updateClipCount("unknown", 1);
    index.deletePlaylist(manager->playlists->at(1).id);
    const auto db = folder / "playbook.db";
    EXPECT_THAT(column(db, "SELECT name || '|' || clip_count FROM playlists"), ElementsAre("One|7"));
    EXPECT_THAT(column(db, "SELECT COUNT(*) FROM clips WHERE playlist_id = '" + one + "'"), ElementsAre("2"));
    // Two rows in all, the same two that belong to the first playlist, so the deleted playlist's
    // clip row went with it.
    EXPECT_THAT(column(db, "SELECT COUNT(*) FROM clips"), ElementsAre("2"));

    // This object is constructed but never opened. Its calls must do nothing, and above all must
    // not create the database file as a side effect.
    PlaybookDatabase closed((folder / "other.db").string());
    closed.updateClipCount(one, 1);
    closed.deletePlaylist(one);
    EXPECT_FALSE(fs::exists(folder / "other.db"));
}

// The bundle contains links to a file and to a folder outside it. The import must keep its real
// files, drop every link, and not write through one of them.
TEST_F(PlaybookManagerTest, LinksInAnImportedBundleAreLeftBehindAndNothingOutsideIsWritten) {
    auto manager = makeManager();
    const auto folder = *manager->saving().createDefaultPlaybook("Team");
    const auto victim = root / "victim.txt";
    std::ofstream(victim) << "precious";
    const auto bundle = this->bundle("Linked.vantorel-playlist", playlistFile("Linked", 1));
    // Had this link come along and a write used that name in the copy, the text would have landed
    // in victim.txt.
    fs::create_symlink(victim, bundle / "annotations.json.partial");
    fs::create_symlink(victim, bundle / "clips" / "clip_1.mov");
    // Following this link would pull the whole test root into the playbook, victim.txt included.
    fs::create_directory_symlink(root.path(), bundle / "up");
    manager->playlistImport().importPlaylistAt(bundle);
    ASSERT_EQ(manager->playlists->size(), 1u);

    EXPECT_EQ(slurp(victim), "precious");
    const auto copied = folder / manager->playlists->at(0).bundleDirectoryName;
    EXPECT_EQ(slurp(copied / "clips" / "clip_0.mov"), "movie");
    // The iterator lists a linked directory without entering it, and is_symlink looks at the entry
    // itself, so a link at any depth is noticed.
    for (const auto& entry : fs::recursive_directory_iterator(copied))
        EXPECT_FALSE(entry.is_symlink()) << entry.path();
    EXPECT_FALSE(fs::is_symlink(copied / "annotations.json"));
    EXPECT_EQ(nlohmann::json::parse(slurp(copied / "annotations.json"))["carriedOver"], true);
}

// A database with foreign tables sits where the index belongs. The playbook must open and accept
// imports without an index, and the file must keep every byte.
TEST_F(PlaybookManagerTest, AnotherProgramsDatabaseUnderTheIndexNameIsLeftUnchanged) {
    auto manager = makeManager();
    const auto folder = *manager->saving().createDefaultPlaybook("Team");
    manager->saving().closePlaybook();
    const auto db = folder / "playbook.db";
    fs::remove(db);
    {
        // The inner scope closes this connection before the bytes are recorded, so they are the
        // finished file.
        auto other = Connection::open(db.string(), Connection::Mode::create);
        ASSERT_TRUE(other);
        ASSERT_TRUE(Connection::execute(other->handle(), "CREATE TABLE accounts (id INTEGER, owner TEXT);"
                                                         "INSERT INTO accounts VALUES (1, 'someone')"));
    }
    const auto before = slurp(db);
    EXPECT_TRUE(manager->saving().openPlaybook(folder));
    EXPECT_THAT(Breadcrumbs::shared().snapshot(), testing::Contains(HasSubstr("playbook.db is not a playbook index")));
    manager->playlistImport().importPlaylistAt(bundle("One.vantorel-playlist", playlistFile("One", 2)));
    EXPECT_EQ(manager->playlists->size(), 1u);
    manager->saving().closePlaybook();
    // Compared after closing, when any pending write from the manager would have reached the file.
    EXPECT_EQ(slurp(db), before);
    EXPECT_FALSE(fs::exists(folder / "playbook.db-wal"));
    EXPECT_THAT(column(db, "SELECT name FROM sqlite_master WHERE type = 'table'"), ElementsAre("accounts"));
    // SQLite stores write-ahead logging in the database file, so switching it on would outlast the
    // connection. "delete" is SQLite's default mode and shows that it wasn't switched.
    EXPECT_THAT(column(db, "PRAGMA journal_mode"), ElementsAre("delete"));
}

// The settings object is shared by the whole process, so the old values are kept and put back at
// the end. The EXPECT checks don't leave the test early, which means the restoring lines are
// reached even after a mismatch.
TEST_F(PlaybookManagerTest, AWindowsSoundFollowsTheAudioSettings) {
    auto& settings = SettingsManager::shared();
    const bool enabled = settings.audioEnabled();
    const double volume = settings.audioVolume();
    settings.setAudioVolume(0.4);
    settings.setAudioEnabled(true);
    EXPECT_FLOAT_EQ(PlaybookSound(settings).volume.get(), 0.4f);
    EXPECT_FLOAT_EQ(PlaybookSound(settings).rate.get(), 1.0f);
    settings.setAudioEnabled(false);
    // The volume setting is still 0.4 here; turning audio off gives zero without changing it.
    EXPECT_FLOAT_EQ(PlaybookSound(settings).volume.get(), 0.0f);
    settings.setAudioEnabled(enabled);
    settings.setAudioVolume(volume);
}

// Calls the real panel code with a prepared answer and inspects the request it made. Texts are
// compared through AppLanguage, so the result doesn't depend on the language in use.
TEST_F(PlaybookManagerTest, TheSavePanelProposesThePlaybooksNameUnderAPlaybookNameLabel) {
    AnsweredFilePanels panels;
    panels.answer = root / "Team";
    EXPECT_EQ(previousChooser("Film Room"), root / "Team"); // the application's own panel
    ASSERT_EQ(panels.asked.size(), 1u);
    const auto& asked = panels.asked.front();
    EXPECT_TRUE(asked.saving);
    EXPECT_EQ(asked.proposedName, QStringLiteral("Film Room"));
    EXPECT_EQ(asked.nameFieldLabel, AppLanguage::string("Playbook Name:"));
    EXPECT_EQ(asked.prompt, AppLanguage::string("Save Playbook"));
    EXPECT_EQ(asked.message, AppLanguage::string("Choose a location to save your Playbook"));
}

TEST_F(PlaybookManagerTest, ChoosingABundlesManifestInTheImportPanelImportsTheWholeBundle) {
    auto manager = makeManager();
    ASSERT_TRUE(manager->saving().createDefaultPlaybook("Panel"));
    const auto folder = bundle("Drills.vantorel-playlist", playlistFile("Drills", 1));
    // The presenting function is shared, so it is kept here and put back right after the import.
    // That happens before the ASSERT below, which could otherwise leave the test with a lambda
    // that refers to dead local variables.
    const auto present = FilePanels::present;
    FilePanel asked;
    FilePanels::present = [&](const FilePanel& panel, std::function<void(std::optional<fs::path>)> done) {
        asked = panel;
        // Answers at once with the manifest inside the bundle, so the import is asked for a file
        // and has to work out that the surrounding folder is meant.
        done(folder / "manifest.json");
    };
    manager->playlistImport().importPlaylistWithPanel();
    FilePanels::present = present;
    EXPECT_EQ(asked.title, QStringLiteral("Import Playlist into Playbook"));
    EXPECT_EQ(asked.message, QStringLiteral("Select a .vantorel-playlist file"));
    EXPECT_FALSE(asked.choosesDirectories);
    ASSERT_EQ(manager->playlists->size(), 1u);
    EXPECT_TRUE(fs::exists(*manager->playlistFolderURL(manager->playlists->front()) / "clips" / "clip_0.mov"))
        << "the clips came too, not the manifest alone";
}
