/*
 * Checks how a playlist's drawings are kept in an "annotations.json" beside its manifest, and how
 * older drawings from project databases are moved onto its clips. The tests build real folders and
 * SQLite files, then drive a PlaybookManager over them: showing a playlist attaches its store,
 * gives its clips ids and starts a search of the listed projects. That search finishes on a pool
 * thread, so a test sets up the files and the project list before showing, then waits for the
 * carriedOver flag or a breadcrumb. The last tests cover removing a playlist and storing its
 * overlay settings.
 */
#include <fstream>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <QTest>
#include <QThreadPool>

#include "app/engines/playbook/PlaybookFixture.h"
#include "database/Connection.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/PlaybookAnnotationStore.h"
#include "engines/annotation/base/Annotation.h"
#include "engines/playbook/PlaybookAnnotationCarryOver.h"
#include "support/Uuid.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::HasSubstr;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Matches the text anywhere inside an entry, so callers can wait for part of a message without
// knowing what surrounds it.
bool breadcrumbHolds(const std::string& text) {
    for (const auto& entry : Breadcrumbs::shared().snapshot())
        if (entry.find(text) != std::string::npos) return true;
    return false;
}

// The false argument turns off parse exceptions: a missing file or text that is not JSON comes
// back as a discarded value, not as a throw.
json drawingsJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
}

// A playbook with one imported playlist of three clips of game "G" (no ids on disk until shown):
// Clip 0 at 0–500, Clip 1 at 1 000–1 500, Clip 2 at 2 000–2 500, by order Clip 2, Clip 1, Clip 0.
struct PlaybookDrawingsTest : PlaybookFixture {
    std::vector<fs::path> projects;
    std::unique_ptr<PlaybookManager> manager;
    fs::path folder;

    void SetUp() override {
        PlaybookFixture::SetUp();
        auto storage = PlaybookStorage::inFolder(container, defaults);
        // Reads the member on each call instead of copying it now, so a test can fill or replace
        // projects after the manager has been built.
        storage.projectDatabases = [this] { return projects; };
        manager = std::make_unique<PlaybookManager>(std::move(storage));
        // The playbook has to exist before the import, since the playlist's folder is created
        // inside it.
        ASSERT_TRUE(manager->saving().createDefaultPlaybook("Drawings"));
        importPlaylist("Drills", playlistFile("Drills", 3));
        folder = *manager->currentPlaybookURL.get() / manager->playlists->front().bundleDirectoryName;
    }

    // Goes through a real file, so the import reads what a user's file would hold. The name also
    // becomes the file name under root, so two imports in one test need different names or the
    // second overwrites the first file.
    void importPlaylist(const std::string& name, const PlaylistFileManifest& file) {
        const auto reference = root / (name + ".json");
        file.write(reference);
        manager->playlistImport().importPlaylistAt(reference);
    }

    // A project database with the games and legacy drawings under "playbook_0".
    fs::path project(const std::string& name, const std::vector<std::string>& games, const std::vector<json>& rows,
                     bool withAnnotations = true) {
        // The SQL is put together from plain text, so ids, angles and data passed in must not
        // contain a single quote. Without the annotations table the rows argument is ignored; that
        // gives a project that has games but nowhere to keep drawings.
        const auto file = root / (name + ".db");
        auto db = *Connection::open(file.string(), Connection::Mode::create);
        std::string sql = "CREATE TABLE games (game_id TEXT);";
        for (const auto& game : games) sql += "INSERT INTO games VALUES ('" + game + "');";
        if (withAnnotations) {
            sql += "CREATE TABLE annotations (annotation_id TEXT, video_id TEXT, angle_id TEXT, annotation_type TEXT, "
                   "annotation_data TEXT, start_time_ms INTEGER, end_time_ms INTEGER, color TEXT, stroke_width REAL, "
                   "opacity REAL, is_visible INTEGER, is_locked INTEGER, created_at TEXT);";
            // Used as created_at, so the rows carry "0", "1", "2" in the order they were passed.
            int n = 0;
            for (const auto& row : rows)
                sql += "INSERT INTO annotations VALUES ('" + row["id"].get<std::string>() + "', NULL, '" +
                       row.value("angle", std::string("playbook_0")) + "', '" + row["type"].get<std::string>() +
                       "', '" + row["data"].get<std::string>() + "', " + std::to_string(row["start"].get<int64_t>()) +
                       ", " + std::to_string(row["end"].get<int64_t>()) + ", '#FF0000', 3, 0.8, 1, 0, '" +
                       std::to_string(n++) + "');";
        }
        // sqlite3_exec runs the statements one after another and stops at the first that fails.
        // EXPECT is used because ASSERT macros return without a value and cannot stand in a
        // function that returns a path.
        EXPECT_EQ(sqlite3_exec(db.handle(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        return file;
    }

    // A legacy arrow from `start` to `end` in game time, with one keyframe at `keyframeMs`.
    json legacyArrow(const std::string& id, int64_t start, int64_t end, double keyframeMs) const {
        auto& drawings = manager->annotationManager();
        drawings.setCurrentTool(AnnotationToolType::arrow);
        auto arrow = drawings.createAnnotation("playbook_0", {10, 10}, {50, 50});
        arrow->keyframes.push_back({"7D6E0E7E-9C55-4B8A-9A51-4E2B2E0C1F11", keyframeMs, {}});
        const auto row = *drawings.encodeAnnotation(*arrow);
        return {{"id", id}, {"type", row["type"]}, {"data", row["data"]}, {"start", start}, {"end", end}};
    }

    void show(size_t index = 0) { manager->loadPlaylistContent(manager->playlists->at(index)); }
    // In a file without the key the lookup gives null, which is not equal to true, so an unmarked
    // file counts as not carried over.
    bool carriedOver() const { return drawingsJson(folder / "annotations.json")["carriedOver"] == true; }
    // Also empties the file, as it writes no rows. It has to run before show(), because the flag
    // decides whether showing the playlist starts a search.
    void markNotCarriedOver() const { PlaybookAnnotationStore(folder / "annotations.json").write({}, false); }
};

} // namespace

TEST_F(PlaybookDrawingsTest, RowsAreWrittenNormalisedAndRetargetedCopiesGetFreshIds) {
    const fs::path file = root / "annotations.json";
    // Each value here is unusable in its own way: color is empty, opacity is text, strokeWidth is
    // absent. All three are replaced by defaults on writing: "#FFFFFF", 1.0 and 2.0.
    const json row = {{"id", "A"}, {"angleId", "item_playbook_x"}, {"color", ""}, {"opacity", "0.5"}, {"startTimeMs", 5}};
    ASSERT_TRUE(PlaybookAnnotationStore(file).write({row, {{"color", 7}, {"strokeWidth", 3.5}, {"opacity", 0}}}, true));
    const auto written = drawingsJson(file);
    EXPECT_EQ(written["annotations"][0]["color"], "#FFFFFF");
    EXPECT_EQ(written["annotations"][0]["strokeWidth"], 2.0);
    EXPECT_EQ(written["annotations"][0]["opacity"], 1.0);
    EXPECT_EQ(written["annotations"][1]["color"], "#FFFFFF");
    EXPECT_EQ(written["annotations"][1]["strokeWidth"], 3.5);
    // Zero is a real number and stays, while the number 7 given as a color does not. Only values
    // of the wrong kind or missing ones are replaced.
    EXPECT_EQ(written["annotations"][1]["opacity"], 0.0);
    EXPECT_EQ(written["carriedOver"], true);

    // Copies the rows of item "x" for item "z": "item_playbook_x" becomes "item_playbook_z", the
    // id is drawn anew so that original and copy can be told apart, and other fields such as
    // startTimeMs stay.
    const auto copies = PlaybookAnnotationStore::rekeyedDrawingRows({row, {{"angleId", "item_playbook_y"}}}, "x", "z");
    ASSERT_EQ(copies.size(), 1u) << "a row of another item gives nothing";
    EXPECT_EQ(copies[0]["angleId"], "item_playbook_z");
    EXPECT_NE(copies[0]["id"], "A");
    EXPECT_EQ(copies[0]["startTimeMs"], 5);
    // The angleId must be text: the number 3 does not count as item "3", and the result is empty.
    EXPECT_FALSE(PlaybookAnnotationStore::retargetedRow({{"angleId", 3}}, "3", "z"));
}

TEST_F(PlaybookDrawingsTest, SelectingAPlaylistAttachesItsStoreAndGivesItsItemsIdsOnDisk) {
    EXPECT_FALSE(manager->annotationManager().annotationStore());
    const auto before = *PlaylistFileManifest::read(folder / "manifest.json");
    EXPECT_FALSE(before.clips[0].id);
    show();
    // The manager hands out its store by base type; the cast proves which kind was attached and
    // gives access to its file path.
    auto* store = dynamic_cast<PlaybookAnnotationStore*>(manager->annotationManager().annotationStore());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->fileURL(), folder / "annotations.json");
    const auto stamped = *PlaylistFileManifest::read(folder / "manifest.json");
    // Ids must be on disk as well as in memory, because drawings name their clip by id: an id held
    // only in memory would leave them without an owner after reopening.
    for (const auto& clip : stamped.clips) EXPECT_TRUE(clip.id && isUuidString(*clip.id));
    for (const auto& clip : manager->currentClips.get()) EXPECT_TRUE(clip.id);

    // Shown again: the same store, and nothing is written when every item has an id.
    const auto text = drawingsJson(folder / "manifest.json");
    show();
    EXPECT_EQ(manager->annotationManager().annotationStore(), store);
    EXPECT_TRUE(manager->drawings().stampItemIds(true));
    EXPECT_EQ(drawingsJson(folder / "manifest.json"), text);

    // An edit marks the playbook changed at once and reaches the file through the quit flush.
    manager->hasUnsavedChanges = false;
    manager->annotationManager().setCurrentTool(AnnotationToolType::arrow);
    auto arrow = manager->annotationManager().createAnnotation(
        "item_playbook_" + *manager->currentClips->front().id, {1, 1}, {9, 9});
    manager->annotationManager().addAnnotation(arrow);
    EXPECT_TRUE(manager->hasUnsavedChanges);
    EXPECT_TRUE(manager->annotationManager().hasPendingStoreSave());
    // This manager has no playlist open, so the flush must pass over it and still reach the second
    // one in the list.
    auto second = std::make_unique<PlaybookManager>(PlaybookStorage::inFolder(root / "other", defaults));
    PlaybookDrawings::flushDrawingsOfOpenPlaybooks({second.get(), manager.get()});
    EXPECT_FALSE(manager->annotationManager().hasPendingStoreSave());
    EXPECT_EQ(drawingsJson(folder / "annotations.json")["annotations"].size(), 1u);

    // Dropping the selection detaches the store and empties the drawings together; otherwise one
    // playlist's drawings could be shown or saved under another.
    manager->resetPlaylistSelection();
    EXPECT_FALSE(manager->annotationManager().annotationStore());
    EXPECT_TRUE(manager->annotationManager().annotations().empty());
}

TEST_F(PlaybookDrawingsTest, OnlyTheClipWithoutIdGainsOne) {
    auto file = playlistFile("Some", 2);
    // Neither "kept" nor "slide" is a UUID, so their survival shows that an existing id is left
    // alone whatever its form.
    file.clips[0].id = "kept";
    file.customItems.push_back({});
    file.customItems[0].id = "slide";
    importPlaylist("Some", file);
    const auto entry = manager->playlists->at(1);
    manager->setSelectedPlaylistId(entry.id); // selected without loading: nothing stamped yet
    // Nothing was loaded, so the clips in memory are set by hand to match the imported file, the
    // first with an id and the second without.
    manager->currentClips = file.clips;
    ASSERT_TRUE(manager->drawings().stampItemIds(false));
    const auto written = *PlaylistFileManifest::read(*manager->playlistFolderURL(entry) / "manifest.json");
    EXPECT_EQ(written.clips[0].id, "kept");
    EXPECT_TRUE(written.clips[1].id && isUuidString(*written.clips[1].id));
    EXPECT_EQ(written.customItems[0].id, "slide");
}

TEST_F(PlaybookDrawingsTest, EarlierDrawingsAreCarriedOntoTheOneClipCoveringThemAndMarkedOnce) {
    auto file = playlistFile("Game", 0);
    const auto clip = [](int64_t start, int64_t end, int64_t order, const std::string& game = "G") {
        PlaylistFileManifest::ClipInfo c;
        c.gameId = game;
        c.startTimeMs = start;
        c.endTimeMs = end;
        c.displayOrder = order;
        return c;
    };
    // 60 000–80 000 and 80 000–90 000 of G, two overlapping clips of H.
    file.clips = {clip(60'000, 80'000, 0), clip(80'000, 90'000, 1), clip(0, 10'000, 2, "H"), clip(5'000, 20'000, 3, "H")};
    importPlaylist("Game", file);
    folder = *manager->playlistFolderURL(manager->playlists->at(1));
    markNotCarriedOver();
    // The rows name no game; the games table says which clips the project can concern. Row 1 falls
    // in the first clip of G, row 2 starts exactly at the second, row 3 fits both clips of H and
    // so belongs to neither, and row 4 fits only the first clip of H.
    projects = {project("one", {"G", "H"},
                        {legacyArrow("1A3C5E7A-0000-4000-8000-000000000001", 65'000, 70'000, 59'000),
                         legacyArrow("1A3C5E7A-0000-4000-8000-000000000002", 80'000, 0, 80'000),
                         legacyArrow("1A3C5E7A-0000-4000-8000-000000000003", 6'000, 7'000, 6'000),
                         legacyArrow("1A3C5E7A-0000-4000-8000-000000000004", 1'000, 2'000, 1'000)})};
    show(1);
    // The macro keeps the event loop running while it waits, so the finished search can deliver
    // its result to this thread.
    QTRY_VERIFY_WITH_TIMEOUT(carriedOver(), 10'000);
    const auto& clips = manager->currentClips.get();
    // Looked up by id, which is taken over from the database row, so the checks don't depend on
    // the order in which drawings were filed.
    std::map<std::string, const Annotation*> byId;
    for (const auto& drawing : manager->annotationManager().annotations()) byId[drawing->id()] = drawing.get();
    ASSERT_EQ(byId.size(), 3u) << "the drawing under two clips of H stays behind";
    const auto* first = byId.at("1A3C5E7A-0000-4000-8000-000000000001");
    EXPECT_EQ(first->angleId, "item_playbook_" + *clips[0].id);
    // Times become relative to the clip: 65 000 - 60 000 = 5 000 and 70 000 - 60 000 = 10 000. The
    // keyframe at 59 000 would land at -1 000 and is held at 0.
    EXPECT_EQ(first->startTimeMs, 5'000);
    EXPECT_EQ(first->endTimeMs, 10'000);
    EXPECT_EQ(first->keyframes.at(0).timestamp, 0);
    const auto* atEnd = byId.at("1A3C5E7A-0000-4000-8000-000000000002");
    EXPECT_EQ(atEnd->angleId, "item_playbook_" + *clips[1].id) << "a clip's end is not its own";
    EXPECT_EQ(atEnd->startTimeMs, 0);
    // An end of 0 is kept as it is; subtracting the clip's start would have given -80 000.
    EXPECT_EQ(atEnd->endTimeMs, 0) << "shown until the item ends";
    EXPECT_EQ(byId.at("1A3C5E7A-0000-4000-8000-000000000004")->angleId, "item_playbook_" + *clips[2].id);
    EXPECT_EQ(drawingsJson(folder / "annotations.json")["annotations"].size(), 3u);
    EXPECT_THAT(lastLog(), testing::Not(HasSubstr("couldn't")));

    // Marked: shown in a fresh window, the playlist is not searched again.
    auto again = std::make_unique<PlaybookManager>(PlaybookStorage::inFolder(container, defaults));
    ASSERT_TRUE(again->saving().openPlaybook(*manager->currentPlaybookURL.get()));
    again->loadPlaylistContent(again->playlists->at(1));
    // Can be checked right after loading, without waiting, because it asks whether a search was
    // started and not whether one has ended.
    EXPECT_TRUE(again->oldDrawingSearchesStarted().empty());
}

TEST_F(PlaybookDrawingsTest, AnUnreadableProjectLeavesTheSearchOpenAndHeldItemsGetNothingMore) {
    using namespace PlaybookAnnotationCarryOver;
    // The second span has no game, so no project can hold drawings for it and it never keeps a
    // search open.
    const std::vector<ClipSpan> spans = {{0, "G", 0, 500}, {1, "", 0, 500}};
    EXPECT_TRUE(search({}, spans).complete);
    EXPECT_TRUE(search({root / "missing.db"}, {{0, "", 0, 500}}).complete) << "nothing wanted";
    const auto noGames = project("nogames", {}, {});
    // A project without the annotations table is still a readable one, with zero rows. That
    // differs from an unreadable file, which may hold drawings nobody has seen.
    const auto noDrawings = project("nodrawings", {"G"}, {}, false);
    EXPECT_TRUE(std::holds_alternative<NoGames>(readProject(noGames)));
    EXPECT_TRUE(std::get<ProjectDrawings>(readProject(noDrawings)).rows.empty());
    EXPECT_TRUE(std::holds_alternative<Unreadable>(readProject(root / "missing.db")));
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line reads it.
    std::ofstream(root / "garbage.db") << "this is not a database file at all, only some words to read";
    EXPECT_TRUE(std::holds_alternative<Unreadable>(readProject(root / "garbage.db")));
    // The readable project lists no games, so G could still be in the garbage file and the search
    // stays open. On the next line a readable project does list G, and the same garbage file no
    // longer matters.
    EXPECT_FALSE(search({noGames, root / "garbage.db"}, spans).complete);
    EXPECT_TRUE(search({noDrawings, root / "garbage.db"}, spans).complete) << "the read ones cover every game";

    // A project that cannot be read, and no other covering the game: looked for again later.
    markNotCarriedOver();
    projects = {root / "garbage.db"};
    show();
    // The flag stays false in this case and can't signal the end, so the wait is for the
    // breadcrumb.
    QTRY_VERIFY_WITH_TIMEOUT(breadcrumbHolds("earlier drawings will be looked for again"), 10'000);
    EXPECT_FALSE(carriedOver());
    // Opens the same playbook in a new manager. Started searches are recorded per manager, so a
    // new one begins with no record of the first attempt. It reads projects through the fixture,
    // which must be set before the playlist is loaded.
    const auto window = [this] {
        auto storage = PlaybookStorage::inFolder(container, defaults);
        storage.projectDatabases = [this] { return projects; };
        auto next = std::make_unique<PlaybookManager>(std::move(storage));
        EXPECT_TRUE(next->saving().openPlaybook(*manager->currentPlaybookURL.get()));
        return next;
    };
    // The next window reads one that covers the game: complete, carried, marked.
    projects.push_back(project("later", {"G"}, {legacyArrow("2A3C5E7A-0000-4000-8000-000000000001", 100, 200, 100)}));
    auto next = window();
    next->loadPlaylistContent(next->playlists->front());
    QTRY_VERIFY_WITH_TIMEOUT(carriedOver(), 10'000);
    EXPECT_EQ(next->annotationManager().annotations().size(), 1u);
    // Searched again (a file not marked), an item that holds drawings gets none from another project.
    markNotCarriedOver();
    // Puts back the one drawing the clip holds but leaves the flag false, so the third window both
    // loads it and searches again.
    PlaybookAnnotationStore(folder / "annotations.json")
        .write(next->annotationManager().encodeAnnotations(next->annotationManager().annotations()), false);
    // 300 to 400 also lies in Clip 0, so time alone would match. It is turned away because the
    // clip already has a drawing: the count stays 1 and the breadcrumb reports 0 brought.
    projects = {project("more", {"G"}, {legacyArrow("2A3C5E7A-0000-4000-8000-000000000002", 300, 400, 300)})};
    auto third = window();
    third->loadPlaylistContent(third->playlists->front());
    QTRY_VERIFY_WITH_TIMEOUT(carriedOver(), 10'000);
    EXPECT_EQ(third->annotationManager().annotations().size(), 1u);
    EXPECT_TRUE(breadcrumbHolds("Playbook: brought 0 earlier drawing(s)"));
}

TEST_F(PlaybookDrawingsTest, SwitchingPlaylistsDuringTheSearchFilesNothingAndSearchesAgainLater) {
    markNotCarriedOver();
    projects = {project("one", {"G"}, {legacyArrow("3A3C5E7A-0000-4000-8000-000000000001", 1'100, 1'200, 1'100)})};
    show();
    // The spans and the playlist id must be taken while "Drills" is still selected, since the next
    // step changes the selection.
    const auto spans = manager->drawings().clipSpans();
    const auto playlistId = *manager->selectedPlaylistId();
    manager->createEmptyPlaylist("Elsewhere", "Teaching"); // selects it
    // Runs the same search on this thread, so the moment of filing is under the test's control. 1
    // 100 to 1 200 lies in Clip 1 (1 000 to 1 500), which gives the one match.
    const auto result = PlaybookAnnotationCarryOver::search(projects, spans);
    ASSERT_EQ(result.found.size(), 1u);
    manager->drawings().fileOldDrawings(result, spans, playlistId, folder / "annotations.json");
    // Dropping the record of the started search is what lets a later showing start another; with
    // it kept, these drawings would be given up for this window.
    EXPECT_FALSE(manager->oldDrawingSearchesStarted().contains(folder.string()));
    EXPECT_FALSE(carriedOver());
    // The search started by showing the playlist ends and files nothing either.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10'000));
    // waitForDone does not run the event loop, so a result queued for this thread is delivered
    // here. Left until after the next show(), it would find its own playlist selected again.
    QCoreApplication::sendPostedEvents();
    show();
    QTRY_VERIFY_WITH_TIMEOUT(carriedOver(), 10'000);
    EXPECT_EQ(manager->annotationManager().annotations().size(), 1u);
}

TEST_F(PlaybookDrawingsTest, RemovingAPlaylistTakesItsFolderRowsAndSelectionAndNothingElse) {
    importPlaylist("Second", playlistFile("Second", 1));
    importPlaylist("Third", playlistFile("Third", 1));
    const auto playbook = *manager->currentPlaybookURL.get();
    // Copies, not references: the removals below change the list these entries come from.
    const auto second = manager->playlists->at(1);
    const auto third = manager->playlists->at(2);
    // A link inside the playlist folder: removal takes the link, never what it points to.
    fs::create_directories(root / "outside");
    std::ofstream(root / "outside" / "keep.mov") << "movie";
    fs::create_directory_symlink(root / "outside", playbook / second.bundleDirectoryName / "linked");
    bool cancelled = false;
    // Stands for running file work on the playlist. Removal must cancel it and clear its progress
    // entry, or the work could go on writing into a folder that is gone.
    manager->beginFileWork(second.id, {true, [&] { cancelled = true; }});
    manager->extractionProgress = {{second.id, {0, 2, {}, false}}};
    show(1);
    manager->hasUnsavedChanges = false;

    manager->removePlaylist("not there");
    EXPECT_FALSE(manager->hasUnsavedChanges);
    manager->removePlaylist(second.id);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(manager->extractionProgress->empty());
    EXPECT_FALSE(fs::exists(playbook / second.bundleDirectoryName));
    EXPECT_TRUE(fs::exists(root / "outside" / "keep.mov"));
    const auto written = *PlaybookManifest::read(playbook);
    ASSERT_EQ(written.playlists.size(), 2u);
    // The third playlist moves up to index 1 and its stored order is renumbered to match, leaving
    // no gap.
    EXPECT_EQ(written.playlists[1].id, third.id);
    EXPECT_EQ(written.playlists[1].displayOrder, 1);
    EXPECT_EQ(manager->playlists->size(), 2u);
    EXPECT_TRUE(manager->hasUnsavedChanges);
    EXPECT_FALSE(manager->selectedPlaylistId());
    EXPECT_TRUE(manager->currentClips->empty());
    EXPECT_FALSE(manager->annotationManager().annotationStore());

    // Another playlist's removal keeps the selection; a playbook that cannot be written keeps all.
    show(0);
    // The index is saved through this temporary path, and a folder that is not empty blocks it. As
    // the index is written before the folder is deleted, a failed write leaves both the entry and
    // its files in place.
    fs::create_directories(playbook / "playbook.json.partial" / "in the way");
    manager->removePlaylist(third.id);
    EXPECT_THAT(lastLog(), HasSubstr("playbook playlist removal: index not written — "));
    EXPECT_TRUE(fs::exists(playbook / third.bundleDirectoryName));
    EXPECT_EQ(manager->playlists->size(), 2u);
    fs::remove_all(playbook / "playbook.json.partial");
    manager->removePlaylist(third.id);
    // With the blocking folder gone the same call succeeds, and the selected "Drills" keeps its
    // three clips.
    EXPECT_EQ(manager->playlists->size(), 1u);
    EXPECT_EQ(manager->selectedPlaylistId(), manager->playlists->front().id);
    EXPECT_EQ(manager->currentClips->size(), 3u);
}

TEST_F(PlaybookDrawingsTest, TheOverlayIsStoredInTheSelectedPlaylistOnlyOnceWritten) {
    OverlayConfig notes;
    notes.fields = {"notes"};
    manager->updateOverlayConfig(notes);
    EXPECT_EQ(manager->currentOverlayConfig.get(), OverlayConfig{}) << "nothing selected";
    show();
    manager->hasUnsavedChanges = false;
    manager->updateOverlayConfig(OverlayConfig{});
    // Equal settings return early, so opening and closing a settings panel unchanged does not mark
    // the playbook as changed.
    EXPECT_FALSE(manager->hasUnsavedChanges) << "the same configuration writes nothing";
    manager->updateOverlayConfig(notes);
    EXPECT_EQ(manager->currentOverlayConfig.get(), notes);
    EXPECT_TRUE(manager->hasUnsavedChanges);
    EXPECT_EQ(PlaylistFileManifest::read(folder / "manifest.json")->overlayConfig, notes);

    // With a manifest that no longer parses the update fails, and the settings in memory must stay
    // at those last stored.
    std::ofstream(folder / "manifest.json", std::ios::trunc) << "{ broken";
    OverlayConfig top = notes;
    // The position must differ from the stored settings, or the update would be skipped as
    // unchanged and never reach the broken file.
    top.position = OverlayConfig::OverlayPosition::top;
    manager->updateOverlayConfig(top);
    EXPECT_THAT(lastLog(), HasSubstr("playbook overlay write failed: "));
    EXPECT_EQ(manager->currentOverlayConfig.get(), notes);
}
