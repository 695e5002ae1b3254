/*
 * Exercises maintenance calls on a project database in a temporary bundle: deleting layers,
 * clearing project data, repairing moment notes, listing stored file paths and choosing which
 * files may be deleted. Each test opens a new database, seeds the same two projects, makes its
 * calls and compares tables or returned paths with what it expects. Failures are provoked with
 * SQLite triggers that abort a deletion, so a test can see whether earlier changes were undone.
 * The path tests rest on deletableLocation, which turns a stored path into a location on disk or
 * refuses it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "DatabaseTestSupport.h"
#include "database/StoredFilePath.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Both projects refer to videos/shared.mp4, through V2 and V3, so that file belongs to neither of
// them alone. The tests expect exactly these row counts: a new row here also changes the sum in
// the clearing test.
constexpr const char* kTwoProjects = R"sql(
INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P1', 'One', 0, 0), ('P2', 'Two', 0, 0);
INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) VALUES ('G1', 'P1', 0, 0, 0),
    ('G2', 'P2', 0, 0, 0);
INSERT INTO videos (video_id, game_id, file_path, camera_angle, duration_ms, frame_rate, resolution_width,
    resolution_height, codec, import_date) VALUES
    ('V1', 'G1', 'videos/V1-a.mp4', 'baseline', 1, 30, 1, 1, 'h264', 0),
    ('V2', 'G1', 'videos/shared.mp4', 'baseline', 1, 30, 1, 1, 'h264', 0),
    ('V3', 'G2', 'videos/shared.mp4', 'baseline', 1, 30, 1, 1, 'h264', 0),
    ('V4', 'G2', 'videos/V4-b.mp4', 'baseline', 1, 30, 1, 1, 'h264', 0);
INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, created_at) VALUES ('T1', 'G1', 'Offense', 0, 0);
INSERT INTO labels (label_id, tag_id, label_type, created_at) VALUES ('L1', 'T1', 'Shot', 0), ('L2', 'T1', 'Made', 0),
    ('L3', 'T1', 'Assist', 0);
INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, created_at) VALUES ('N1', 'T1', 'G1', 'x', '[]', 0);
INSERT INTO playlists (playlist_id, project_id, name, purpose, clip_ids, created_at) VALUES
    ('PL1', 'P1', 'Film', 'teach', '[]', 0), ('PL2', 'P2', 'Film', 'teach', '[]', 0);
INSERT INTO playlist_custom_items (id, playlist_id, item_type, media_path, media_thumbnail_path, created_at) VALUES
    ('I1', 'PL1', 'slide', 'media/I1-slide.png', NULL, 0);
INSERT INTO playlist_clip_overrides (id, playlist_id, clip_id, created_at, voice_note_path) VALUES
    ('O1', 'PL1', 'C1', 0, 'media/O1-voice.m4a'), ('O2', 'PL2', 'C2', 0, NULL);
INSERT INTO blueprints (blueprint_id, name, moments_json, layers_json, created_at) VALUES ('B', 'Set', '[]', '[]', 0);
)sql";

class MaintenanceTest : public testing::Test {
protected:
    // The bundle folder has to exist before the database file can be created in it, and opening
    // the project creates the tables that the seed fills.
    void SetUp() override {
        fs::create_directories(file_.parent_path());
        printedBy([&] { manager_.emplace(openProject(file_)); });
        execute(file_, kTwoProjects);
    }
    // The connection is closed on the database queue while the temporary directory still exists,
    // since the members are destroyed only after TearDown.
    void TearDown() override {
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file_.string()); });
    }
    int64_t count(const std::string& table) { return queryInteger(file_, "SELECT count(*) FROM " + table); }

    // Must stay declared ahead of file_, whose initializer uses it.
    TempDir dir_;
    fs::path file_ = dir_ / "Game.vantorel" / "project.db";
    std::optional<DatabaseManager> manager_;
};

} // namespace

TEST_F(MaintenanceTest, LayersAreDeletedAllOrNone) {
    // The trigger refuses only L2, which stands in the middle of the list, so L1 may already be
    // deleted when the error comes. A count of 3 afterwards shows that it was restored.
    execute(file_, "CREATE TRIGGER keep_l2 BEFORE DELETE ON labels WHEN old.label_id = 'L2' "
                   "BEGIN SELECT RAISE(ABORT, 'L2 is pinned'); END;");
    const auto refused = manager_->deleteLayers({"L1", "L2", "L3"});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), DatabaseError::executionFailed("L2 is pinned"));
    EXPECT_EQ(count("labels"), 3);

    // Ids that match no row are not errors: the unknown one is passed over here, and L3 is deleted
    // a second time on the next line.
    EXPECT_TRUE(manager_->deleteLayers({"L1", "L3", "no-such-layer"}));
    EXPECT_TRUE(manager_->deleteLayer("L3"));
    EXPECT_EQ(queryStrings(file_, "SELECT label_id FROM labels"), std::vector<std::string>{"L2"});

    // With an empty path there is no database to work on. An empty list still succeeds because it
    // needs none, while a real deletion reports noDatabase.
    DatabaseManager nowhere("");
    EXPECT_TRUE(nowhere.deleteLayers({}));
    EXPECT_EQ(nowhere.deleteLayer("L2").error(), DatabaseError::noDatabase());
}

TEST_F(MaintenanceTest, ClearingEmptiesProjectTablesOnlyAndLeavesForeignKeysOn) {
    const int64_t before = count("schema_migrations");
    const auto cleared = manager_->clearProjectData();
    ASSERT_TRUE(cleared.has_value()) << cleared.error().message();
    // The result is the number of rows deleted over all tables, added up in the order of the table
    // list below: 18 for this seed.
    EXPECT_EQ(*cleared, 2 + 2 + 4 + 1 + 3 + 1 + 2 + 1 + 2);
    for (const char* table : {"projects", "games", "videos", "tags", "labels", "notes", "playlists",
                              "playlist_custom_items", "playlist_clip_overrides"})
        EXPECT_EQ(count(table), 0) << table;
    // The seed inserts no categories, so these two were there from the opening of the project and
    // must outlive a clearing, as the blueprint must.
    EXPECT_EQ(count("categories"), 2);
    EXPECT_EQ(count("blueprints"), 1);
    EXPECT_EQ(count("schema_migrations"), before);
    // SQLite holds this setting per connection and not in the file, so if it were left off, later
    // writes on the same connection would go unchecked.
    EXPECT_EQ(queryInteger(file_, "PRAGMA foreign_keys"), 1);
}

TEST_F(MaintenanceTest, AFailedClearingChangesNothingAndNamesTheTable) {
    // Labels and playlists are both counted afterwards, so a partial clearing shows whichever of
    // them is emptied before games.
    execute(file_, "CREATE TRIGGER keep_games BEFORE DELETE ON games BEGIN SELECT RAISE(ABORT, 'games are kept'); END;");
    const auto cleared = manager_->clearProjectData();
    ASSERT_FALSE(cleared.has_value());
    EXPECT_EQ(cleared.error(), DatabaseError::executionFailed("clearing games: games are kept"));
    EXPECT_EQ(count("labels"), 3);
    EXPECT_EQ(count("playlists"), 2);
    EXPECT_EQ(queryInteger(file_, "PRAGMA foreign_keys"), 1);
}

TEST_F(MaintenanceTest, ButtonNamesMoveOutOfNotesBackIntoTheCategory) {
    execute(file_, R"sql(
INSERT INTO canvas_categories (id, blueprint_id, name, created_at, updated_at) VALUES ('C', 'B', 'Offense', 0, 0);
INSERT INTO canvas_buttons (id, blueprint_id, button_type, category_id, name, created_at, updated_at)
    VALUES ('BTN', 'B', 'moment', 'C', 'Pick and Roll', 0, 0);
INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, created_at, notes, moment_button_id) VALUES
    ('A', 'G1', 'Offense', 0, 0, 'Pick and Roll', 'BTN'),
    ('B', 'G1', 'Offense', 0, 0, 'Pick and Roll', 'BTN'),
    ('C', 'G1', 'Offense', 0, 0, 'Offense', NULL),
    ('D', 'G1', 'Offense', 0, 0, '  ', 'BTN'),
    ('E', 'G1', 'Defense', 0, 0, 'Defense', NULL),
    ('F', 'G2', 'Defense', 0, 0, 'Defense', NULL);
INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, created_at) VALUES
    ('NA1', 'A', 'G1', 'older', '[]', 1), ('NA2', 'A', 'G1', 'newer', '[]', 2), ('NC', 'C', 'G1', 'Offense', '[]', 1);
)sql");
    // This overload works on a bare connection, so it is run on the database queue, and it is
    // limited to project P1.
    const auto repaired = DatabaseManager::queue().sync([&] {
        return DatabaseManager::moveButtonNamesOutOfNotes(DatabaseManager::openConnection(file_.string()), "P1");
    });
    // A, B and E are repaired. F has the same fault as E but belongs to G2 in project P2, so it
    // waits for the call without a project below.
    EXPECT_EQ(repaired, 3);
    const auto rows = queryStrings(
        file_, "SELECT tag_id || ':' || tag_category || ':' || coalesce(notes, 'NULL') FROM tags WHERE tag_id IN "
               "('A', 'B', 'C', 'D', 'E', 'F') ORDER BY tag_id");
    // A and B held their button's name, which becomes the category; A then takes its newest note
    // as text, and B, having none, gets NULL. E only repeated its category, so its notes are
    // emptied. C repeats its category too, but a real note says the same, so it stays. D is blank,
    // which is no button name.
    EXPECT_THAT(rows, ElementsAre("A:Pick and Roll:newer", "B:Pick and Roll:NULL", "C:Offense:Offense",
                                  "D:Offense:  ", "E:Defense:NULL", "F:Defense:Defense"));
    EXPECT_EQ(manager_->moveButtonNamesOutOfNotes(), 1) << "the other project's moment";
}

TEST_F(MaintenanceTest, StoredPathsAreListedByProjectAndByReference) {
    // Videos come first, then playlist items, then voice notes. The slide's NULL thumbnail adds no
    // entry, and the shared video is listed although P2 uses it too.
    EXPECT_EQ(manager_->storedFilePaths("P1"),
              (std::vector<std::string>{"videos/V1-a.mp4", "videos/shared.mp4", "media/I1-slide.png",
                                        "media/O1-voice.m4a"}));
    // The repeated path is returned once, V4 still uses its video, and the empty string is
    // dropped.
    EXPECT_EQ(manager_->unreferencedPaths({"media/gone.m4a", "media/gone.m4a", "videos/V4-b.mp4", ""}),
              std::vector<std::string>{"media/gone.m4a"});
    // The shared video is left out because V3 in P2 needs it, and the slide because it is passed
    // in as an exception.
    EXPECT_EQ(manager_->exclusiveFilePaths("P1", {"media/I1-slide.png"}),
              (std::vector<std::string>{"media/O1-voice.m4a", "videos/V1-a.mp4"}));
    DatabaseManager nowhere("");
    // No database gives nullopt, which a caller can tell apart from an empty list.
    EXPECT_EQ(nowhere.storedFilePaths("P1"), std::nullopt);
}

TEST_F(MaintenanceTest, OnlyFilesInsideTheBundleAreHandedOutForDeletion) {
    const fs::path bundle = file_.parent_path();
    EXPECT_EQ(manager_->deletableFiles({"media/O1-voice.m4a", "videos/V1-a.mp4", "media/O1-voice.m4a"}),
              (std::vector<fs::path>{bundle / "media/O1-voice.m4a", bundle / "videos/V1-a.mp4"}));

    struct Case {
        std::string stored;
        // nullopt means that the path is refused. A bare file name is looked up in the videos
        // folder, and dot segments are resolved before the check, so media/../project.db counts as
        // the database itself. A folder named with a trailing slash is refused as well.
        std::optional<fs::path> expected;
    } cases[] = {
        {"clip.mp4", bundle / "videos/clip.mp4"},
        {(bundle / "videos/V.mp4").string(), bundle / "videos/V.mp4"},
        {"media/./x/../y.png", bundle / "media/y.png"},
        {"media/../project.db", std::nullopt},
        {"media/../../Other.vantorel/videos/v.mp4", std::nullopt},
        {"/home/coach/Movies/game.mp4", std::nullopt},
        {(bundle / "project.db").string(), std::nullopt},
        {(bundle / "media").string() + "/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredFilePath::deletableLocation(c.stored, file_), c.expected) << c.stored;
    // A bare file name has no parent path, so there is no bundle folder to measure the location
    // against.
    EXPECT_EQ(StoredFilePath::deletableLocation("media/a.png", "project.db"), std::nullopt);
}

TEST_F(MaintenanceTest, LinksAndNulsNeverCarryADeletionOutOfTheBundle) {
    // A folder outside the bundle, reached through a link inside it.
    const fs::path bundle = file_.parent_path();
    const fs::path outside = dir_ / "Elsewhere";
    fs::create_directories(outside / "deep");
    std::ofstream(outside / "secret.mp4") << "keep";
    fs::create_directories(bundle / "videos" / "sub");
    std::ofstream(bundle / "videos" / "sub" / "x") << "inside";
    std::ofstream(bundle / "videos" / "real.mp4") << "inside";
    fs::create_directory_symlink(outside, bundle / "videos" / "link");
    fs::create_directory_symlink(bundle / "videos", bundle / "media-link"); // leads back in
    fs::create_symlink(outside / "secret.mp4", bundle / "videos" / "alias.mp4");
    const fs::path real = fs::canonical(bundle); // approved locations are given with links resolved

    // The explicit lengths 14 and 9 keep the NUL bytes inside the strings. Cut at the NUL, the
    // first would name the folder videos/sub and the second the existing file real.mp4, so both
    // must be refused and not shortened.
    struct Case {
        std::string stored;
        std::optional<fs::path> expected;
    } cases[] = {
        {"videos/link/secret.mp4", std::nullopt},
        {"videos/link/deep/../secret.mp4", std::nullopt},
        {(bundle / "videos/link/secret.mp4").string(), std::nullopt},
        {std::string("videos/sub/\0/x", 14), std::nullopt},
        {std::string("real.mp4\0", 9), std::nullopt},
        {"media-link/real.mp4", real / "videos/real.mp4"},
        // The link itself is what gets removed, never what it points to.
        {"videos/alias.mp4", real / "videos/alias.mp4"},
        {"videos/link", real / "videos/link"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredFilePath::deletableLocation(c.stored, file_), c.expected) << c.stored;

    EventRecorder recorder;
    // Two of the three are refused and only counted in the message; the remaining one is still
    // approved.
    const auto approved = manager_->deletableFiles({"videos/link/secret.mp4", std::string("videos/sub/\0/x", 14),
                                                    "videos/real.mp4"});
    EXPECT_EQ(approved, std::vector<fs::path>{real / "videos/real.mp4"});
    EXPECT_TRUE(recorder.contains("2 stored file path(s) left on disk: not inside the analysis's folders"));
    // The approved files are really removed, so the checks below would notice a deletion that
    // reached the linked folder or videos/sub.
    for (const auto& path : approved) fs::remove(path);
    EXPECT_TRUE(fs::exists(outside / "secret.mp4"));
    EXPECT_TRUE(fs::exists(bundle / "videos" / "sub" / "x"));
}
