/*
 * Takes one analysis through the whole life of a package, on real databases and folders: export,
 * prepare, import, replacement and a second copy beside the first. Bundle builds the source and
 * PackageFixture exports it before each of its tests; a test then usually calls prepared() and
 * hands the result to importAsNewBundle or importInto. Leased databases are reached through
 * DatabaseManager::queue(), while staged or finished database files are read with fileRows over a
 * separate connection. Many expected names, counts and byte totals come straight from the seeded
 * rows and the files Bundle writes, so a change to either must be carried into the tests.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/Connection.h"
#include "database/DatabaseManager.h"
#include "database/SQLiteQuery.h"
#include "package/AnalysisPackage.h"
#include "package/PackageTransfer.h"
#include "package/ProjectRowScope.h"
#include "testing/AnalysisDatabase.h"
#include "PackageFiles.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace AnalysisPackage;
using Kind = Failure::Kind;

using test::anyPartial;
using test::write;

// The analysis "Practice" (id PA) of a bundle: two games, videos inside and outside the bundle,
// moments, notes, a playlist with a custom item and a voice note, drawings and a report; and a
// second analysis (PB) that a package of PA must never carry.
constexpr const char* kAnalysis = R"sql(
INSERT INTO projects (project_id, name, season, sport, created_at, modified_at) VALUES
  ('PA', 'Practice', '2025', 'basketball', 1700000000000, 1700000000000),
  ('PB', 'Other', '2025', 'basketball', 1700000000000, 1700000000000);
INSERT INTO games (game_id, project_id, game_date, created_at, modified_at, name, display_order) VALUES
  ('G1', 'PA', 0, 1, 1, 'One', 0), ('G2', 'PA', 0, 2, 2, 'Two', 1), ('GB', 'PB', 0, 1, 1, 'Theirs', 0);
INSERT INTO teams (team_id, project_id, name, created_at, logo_path) VALUES
  ('TM1', 'PA', 'Us', 1, '../../escape.png'), ('TM2', 'PA', 'Them', 1, 'thumbnails/logo.png');
INSERT INTO videos (video_id, game_id, file_path, camera_angle, duration_ms, frame_rate, resolution_width,
                    resolution_height, codec, import_date, thumbnail_path) VALUES
  ('V1', 'G1', 'clip.MP4', 'baseline', 60000, 30, 640, 360, 'h264', 1, 'thumbnails/v1.jpg'),
  ('V2', 'G1', '@OUTSIDE@/Clip.mp4', 'sideline', 60000, 30, 640, 360, 'h264', 1, '/somewhere/v2.jpg'),
  ('V3', 'G2', 'videos/G2-clip.mp4', 'baseline', 60000, 30, 640, 360, 'h264', 1, NULL),
  ('VB', 'GB', 'videos/GB-theirs.mp4', 'baseline', 60000, 30, 640, 360, 'h264', 1, NULL);
INSERT INTO categories (category_id, name, color, created_at) VALUES
  ('cat-rebound', 'Rebound', 'ff0000', 1), ('cat-only-other', 'OnlyOther', '00ff00', 1);
INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, created_at) VALUES
  ('T1', 'G1', 'Offense', 1000, 2000, 1), ('T2', 'G2', 'Rebound', 3000, 4000, 1), ('TB', 'GB', 'OnlyOther', 0, 1, 1);
INSERT INTO labels (label_id, tag_id, label_type, value, created_at) VALUES ('L1', 'T1', 'Result', 'Make', 1);
INSERT INTO notes (note_id, moment_id, game_id, content, attached_to, created_at) VALUES
  ('N1', 'T1', 'G1', 'Good', '[{"id":"T1","type":"moment"}]', 1);
INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, created_at, thumbnail_path) VALUES
  ('C1', 'G1', 1000, 2000, 'Clip', 1, 'thumbnails/c1.jpg');
INSERT INTO playlists (playlist_id, project_id, name, purpose, clip_ids, created_at) VALUES
  ('P1', 'PA', 'Film', 'teaching', '["C1"]', 1);
INSERT INTO playlist_custom_items (id, playlist_id, item_type, media_path, media_thumbnail_path, created_at) VALUES
  ('I1', 'P1', 'video', 'media/intro.mp4', 'media/intro.jpg', 1);
INSERT INTO playlist_clip_overrides (id, playlist_id, clip_id, created_at, voice_note_path, embedded_media_path) VALUES
  ('O1', 'P1', 'C1', 1, 'media/voice.m4a', '/etc/passwd');
INSERT INTO annotations (annotation_id, project_id, angle_id, annotation_type, annotation_data, start_time_ms,
                         end_time_ms, color, stroke_width, opacity, created_at, modified_at) VALUES
  ('A1', 'PA', 'item_playlist_P1', 'arrow', '{"_shared":{"gameId":"G1"}}', 0, 1, 'ffffff', 2, 1, 1, 1);
INSERT INTO analysis_reports (project_id, games_key, markdown, generated_at) VALUES ('PA', 'G2,G1', '# Report', 1);
)sql";

// "clip.MP4" and "Clip.mp4" of one game: the package calls the second "Clip (2).mp4".
// A bundle with that analysis, its media files and carried folders, open through a lease.
struct Bundle {
    fs::path folder;
    std::optional<DatabaseManager> database;

    // Builds the source in dependency order: folders, then an empty analysis database, then the
    // lease, then the rows and the files they name. Some rows name files that are not written
    // here, such as thumbnails/c1.jpg and thumbnails/logo.png, and the tests rely on those not
    // being counted as missing.
    Bundle(const fs::path& folder, const fs::path& outside) : folder(folder) {
        DatabaseManager::setContainerDirectory(test::programTempDir());
        fs::create_directories(folder);
        test::makeAnalysisDatabase(folder / "project.db");
        auto leased = DatabaseManager::leasing((folder / "project.db").string());
        if (!leased) ADD_FAILURE() << leased.error().detail;
        database.emplace(std::move(*leased));
        std::string sql = kAnalysis;
        // Nine is the length of "@OUTSIDE@". V2 thereby gets a path outside the bundle, so an
        // export has to gather videos from two places. If the mark were gone from the SQL, find
        // would return npos and replace would throw.
        sql.replace(sql.find("@OUTSIDE@"), 9, outside.string());
        run(sql);
        // The row of V1 says just "clip.MP4" while the file lies in videos/, so a bare name has to
        // be looked up there. The three videos have different sizes, 3000, 2000 and 1000 bytes,
        // which the byte total in a later test adds up.
        write(folder / "videos/clip.MP4", std::string(3000, 'a'));
        write(outside / "Clip.mp4", std::string(2000, 'b'));
        write(folder / "videos/G2-clip.mp4", std::string(1000, 'c'));
        write(folder / "media/intro.mp4", "intro");
        write(folder / "media/intro.jpg", "jpg");
        write(folder / "media/voice.m4a", "voice");
        write(folder / "thumbnails/v1.jpg", "thumb");
        write(folder / "analysis/heatmap/meta.json", "{}");
    }
    void run(const std::string& sql) {
        // A fatal assertion returns from the function it stands in, here the lambda, so a failed
        // statement is reported but the caller of run() goes on.
        DatabaseManager::queue().sync([&] { ASSERT_TRUE(Connection::execute(database->connection(), sql)) << sql; });
    }
    std::vector<SQLiteQuery::Row> rows(const std::string& sql, SQLiteQuery::Parameters parameters = {}) {
        return DatabaseManager::queue().sync([&] {
            // A query that fails gives the same empty list as one that finds nothing.
            return SQLiteQuery::rows(database->connection(), sql, parameters).value_or(std::vector<SQLiteQuery::Row>{});
        });
    }
    // Gives the first column of the first row; no row and a NULL in that column both come back as
    // nullopt.
    std::optional<std::string> text(const std::string& sql, SQLiteQuery::Parameters parameters = {}) {
        const auto found = rows(sql, std::move(parameters));
        return found.empty() ? std::nullopt : found.front()[0];
    }
};

void PrintTo(const FileEntry& entry, std::ostream* out) { *out << entry.storedPath << " → " << entry.packagePath; }

// Rows of a closed database file, read through a connection of the test's own.
std::vector<SQLiteQuery::Row> fileRows(const fs::path& file, const std::string& sql) {
    // Opens an existing file without going through the manager's lease or queue. If it can't be
    // opened or queried the result is empty, so a test that expects no rows should also read
    // something it expects to find.
    auto connection = Connection::open(file.string(), Connection::Mode::existing);
    if (!connection) return {};
    return SQLiteQuery::rows(connection->handle(), sql).value_or(std::vector<SQLiteQuery::Row>{});
}

// The order of the members matters: dir has to exist before source and package are built from it,
// and since members are destroyed in reverse, source goes before the folder it lies in.
struct PackageFixture : ::testing::Test {
    test::TempDir dir;
    Bundle source{dir / "Practice.vantorel", dir / "outside"};
    fs::path package = dir / "out/Practice.vantorel";

    // Each test starts from a finished export of PA. The returned optional holds a failure, so
    // nullopt means success; a fatal failure here keeps the test body from running.
    void SetUp() override {
        ASSERT_EQ(PackageTransfer::exportAnalysis(*source.database, "PA", package, dir / "scratch", "1.0", {}),
                  std::nullopt);
    }
    // Reads the package from disk again on every call, so a test can alter the package first and
    // then see the effect. Each call also gets its own database copy.
    Prepared prepared() {
        auto made = prepare(package, dir / "work");
        EXPECT_TRUE(made.has_value());
        return *made;
    }
};

TEST(AnalysisPackageWrite, NamesVideosUniquelyAndKeepsOnlyTheAnalysisRows) {
    test::TempDir dir;
    Bundle source(dir / "b.vantorel", dir / "outside");
    // The same name in other letter case, second in the same game; the same name in another game needs no suffix.
    source.run("UPDATE videos SET file_path = 'Clip.mp4' WHERE video_id = 'V1';"
               "UPDATE videos SET file_path = '/x/clip.MP4' WHERE video_id = 'V2';"
               "UPDATE videos SET file_path = 'videos/Clip.mp4' WHERE video_id = 'V3';");
    // Expects videos first, then playlist media, then voice notes. A video is named by its game id
    // and bare file name, and a clash within a game, ignoring case, puts " (2)" before the
    // extension: "/x/clip.MP4" becomes "videos/G1-clip (2).MP4". V3 needs no suffix because its
    // prefix is G2. Neither "/x/clip.MP4" nor a bundled "Clip.mp4" is written by this test, yet
    // both get entries, so naming doesn't depend on finding the file. The override's "/etc/passwd"
    // gets none.
    const auto entries = writeDatabase(*source.database, "PA", dir / "staged.db");
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(*entries, (std::vector<FileEntry>{{"Clip.mp4", "videos/G1-Clip.mp4"},
                                                {"/x/clip.MP4", "videos/G1-clip (2).MP4"},
                                                {"videos/Clip.mp4", "videos/G2-Clip.mp4"},
                                                {"media/intro.mp4", "media/I1-intro.mp4"},
                                                {"media/intro.jpg", "media/I1-thumb-intro.jpg"},
                                                {"media/voice.m4a", "media/O1-voice.m4a"}}));
    const fs::path staged = dir / "staged.db";
    // With no write-ahead log left beside it, the staged file holds everything and can be copied
    // alone.
    EXPECT_FALSE(fs::exists(dir / "staged.db-wal"));
    EXPECT_EQ(fileRows(staged, "SELECT project_id FROM projects").size(), 1u);
    // T1 and T2 hang from the games of PA; TB belongs to PB and must be left out.
    EXPECT_EQ(fileRows(staged, "SELECT tag_id FROM tags ORDER BY tag_id").size(), 2u);
    // The category rows name no project. Rebound comes along because T2 uses it, while OnlyOther
    // is used by TB alone.
    EXPECT_TRUE(fileRows(staged, "SELECT 1 FROM categories WHERE name = 'OnlyOther'").empty());
    EXPECT_FALSE(fileRows(staged, "SELECT 1 FROM categories WHERE name = 'Rebound'").empty());
    const auto thumbs = fileRows(staged, "SELECT video_id, thumbnail_path FROM videos ORDER BY video_id");
    EXPECT_EQ(thumbs[0][1], std::optional<std::string>("thumbnails/v1.jpg"));
    EXPECT_EQ(thumbs[1][1], std::nullopt); // an absolute thumbnail path does not travel

    // An existing target is refused, not overwritten, and an unknown project id gets a failure of
    // its own.
    EXPECT_EQ(writeDatabase(*source.database, "PA", staged).error().kind, Kind::unreadable); // something is there
    EXPECT_EQ(writeDatabase(*source.database, "nope", dir / "other.db").error().kind, Kind::noSuchAnalysis);
}

// Checks that prepare finds in the exported package exactly what Bundle put in: two games, the two
// moments T1 and T2, and six files in the order in which writeDatabase lists them.
TEST_F(PackageFixture, PreparingReadsTheAnalysisAndItsFiles) {
    EXPECT_TRUE(fs::exists(package / "metadata.json"));
    EXPECT_FALSE(anyPartial(package));
    const Prepared p = prepared();
    EXPECT_EQ(p.projectId, "PA");
    EXPECT_EQ(p.name, "Practice");
    EXPECT_EQ(p.season, std::optional<std::string>("2025"));
    EXPECT_EQ(p.gameCount, 2);
    EXPECT_EQ(p.momentCount, 2);
    ASSERT_EQ(p.files.size(), 6u);
    // The rows also name thumbnails/c1.jpg and thumbnails/logo.png, which don't exist; images of
    // that sort are not in the list of files an import demands.
    EXPECT_TRUE(p.missingFiles().empty());
    EXPECT_EQ(p.files[3].kind, PackagedFile::Kind::playlistVideo);
    EXPECT_EQ(p.files[4].kind, PackagedFile::Kind::playlistPicture);
    EXPECT_EQ(p.files[5].kind, PackagedFile::Kind::voiceNote);
    // These are thumbnails/v1.jpg and analysis/heatmap/meta.json, which travel as contents of
    // their folders and not as entries of p.files.
    EXPECT_EQ(p.carriedFiles.size(), 2u);
    // The three videos, then "intro", "jpg" and "voice" (5 + 3 + 5), then the carried "{}" and
    // "thumb" (2 + 5): 6020 bytes in all.
    EXPECT_EQ(p.totalBytes(), 3000 + 2000 + 1000 + 5 + 3 + 5 + 2 + 5);
    EXPECT_FALSE(isMadeByNewerVersion(package / "project.db"));
    EXPECT_NE(prepared().databaseCopy, p.databaseCopy); // each call works on its own copy
}

// Spoils one package step by step, each time in a single respect, so that every refusal has one
// cause.
TEST_F(PackageFixture, PreparingRefusesWhatIsNoPackageOrNewer) {
    fs::remove(package / "metadata.json");
    EXPECT_EQ(prepare(package, dir / "work").error().kind, Kind::notAPackage);
    // The format number alone must be enough for the refusal: the database is still the one that
    // was exported.
    write(package / "metadata.json", R"({"project_id": "PA", "name": "P", "sport": "b", "format_version": 3})");
    EXPECT_EQ(prepare(package, dir / "work").error().kind, Kind::madeByNewerVersion);
    // Metadata without a format number is acceptable again, so the next refusal has to come from
    // the database. The block around the connection closes it before the package is read.
    write(package / "metadata.json", R"({"project_id": "PA", "name": "P", "sport": "b"})");
    {
        auto db = Connection::open((package / "project.db").string(), Connection::Mode::existing);
        // A table this program doesn't know marks the database as newer, even though nothing else
        // in it has changed.
        ASSERT_TRUE(Connection::execute(db->handle(), "CREATE TABLE from_the_future (x)"));
    }
    EXPECT_TRUE(isMadeByNewerVersion(package / "project.db"));
    EXPECT_EQ(prepare(package, dir / "work").error().kind, Kind::madeByNewerVersion);
    // A file that isn't a database at all must not be mistaken for a newer one.
    EXPECT_FALSE(isMadeByNewerVersion(write(dir / "not.db", "not a database")));
}

// A stored path ending in "." or ".." names a folder, so prepare must list it as a missing file
// with no bytes and not take the size of whatever is there. V1 and V3 are altered; V2 keeps its
// file, which leaves two missing.
TEST_F(PackageFixture, AFileWhoseNameIsNoFileHasNoLocation) {
    {
        auto db = Connection::open((package / "project.db").string(), Connection::Mode::existing);
        ASSERT_TRUE(Connection::execute(db->handle(), "UPDATE videos SET file_path = 'videos/..' WHERE video_id = 'V1';"
                                                      "UPDATE videos SET file_path = 'videos/.' WHERE video_id = 'V3'"));
    }
    const Prepared p = prepared();
    const auto missing = p.missingFiles();
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].bytes, 0);
    // The import refuses before leaving anything behind: not even the bundle folder may exist
    // afterwards.
    EXPECT_EQ(PackageTransfer::importAsNewBundle(dir / "In.vantorel", p, "In", "1.0", {}).error().kind, Kind::missingFile);
    EXPECT_FALSE(fs::exists(dir / "In.vantorel"));
}

// Imports one prepared package three times: into a new bundle, then into the same bundle without
// leave to replace, then with it. The same Prepared serves all three, so an import must not use it
// up.
TEST_F(PackageFixture, ImportingTwiceIsAlreadyHereThenReplaces) {
    const Prepared p = prepared();
    const fs::path bundle = dir / "In.vantorel";
    const auto first = PackageTransfer::importAsNewBundle(bundle, p, "Practice", "1.0", {});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->gameIds, (std::vector<std::string>{"G1", "G2"}));
    EXPECT_TRUE(fs::exists(bundle / "videos/G1-clip.MP4"));
    // This suffix was given during export; the import keeps the package's names as they are.
    EXPECT_TRUE(fs::exists(bundle / "videos/G1-Clip (2).mp4"));
    EXPECT_TRUE(fs::exists(bundle / "analysis/heatmap/meta.json"));
    std::stringstream metadata;
    metadata << std::ifstream(bundle / "metadata.json").rdbuf();
    EXPECT_EQ(Metadata::decoded(metadata.str()).projectId, "PA");

    auto destination = *DatabaseManager::leasing((bundle / "project.db").string());
    // The conflict is reported under the name the analysis already has in the destination.
    EXPECT_EQ(analysisConflict(destination, p), (AnalysisConflict{AnalysisConflict::Kind::sameAnalysis, "Practice"}));
    // A name is taken only together with its season. "Practice" in 2025 exists, so the next one is
    // "Practice (2)", but without a season the plain name is free.
    EXPECT_EQ(unusedAnalysisName(destination, "Practice", "2025"), "Practice (2)");
    EXPECT_EQ(unusedAnalysisName(destination, "Practice", std::nullopt), "Practice");
    // The flag set to false means no replacement, so the analysis already there makes this fail.
    EXPECT_EQ(PackageTransfer::importInto(destination, bundle, p, "Practice", false, {}).error().kind, Kind::alreadyHere);

    // The replaced analysis used an old video that the new one no longer names: it goes.
    write(bundle / "videos/old.mp4", "old");
    DatabaseManager::queue().sync([&] {
        ASSERT_TRUE(Connection::execute(destination.connection(),
                                        "UPDATE videos SET file_path = 'videos/old.mp4' WHERE video_id = 'V3'"));
    });
    const auto second = PackageTransfer::importInto(destination, bundle, p, "Practice again", true, {});
    ASSERT_TRUE(second.has_value());
    // V1 and V2 of the old analysis name files that the new one names too, so those must not be
    // counted as replaced or deleted. Just the file without a remaining user is listed and
    // removed.
    EXPECT_EQ(second->replacedFiles, (std::vector<std::string>{"videos/old.mp4"}));
    EXPECT_FALSE(fs::exists(bundle / "videos/old.mp4"));
    const auto names = DatabaseManager::queue().sync(
        [&] { return *SQLiteQuery::strings(destination.connection(), "SELECT name FROM projects"); });
    // One name is left: the replacement took the place of the old project row and wasn't added
    // beside it.
    EXPECT_EQ(names, (std::vector<std::string>{"Practice again"}));
}

// Makes a replacing import fail partway and checks that the destination still holds the old
// analysis, with its old name and its rows.
TEST_F(PackageFixture, AReplacingImportThatFailsLeavesTheOldAnalysis) {
    const Prepared p = prepared();
    const fs::path bundle = dir / "In.vantorel";
    ASSERT_TRUE(PackageTransfer::importAsNewBundle(bundle, p, "Practice", "1.0", {}).has_value());
    auto destination = *DatabaseManager::leasing((bundle / "project.db").string());
    const auto count = [&](const char* sql) {
        return DatabaseManager::queue().sync([&] { return SQLiteQuery::integer(destination.connection(), sql); });
    };
    DatabaseManager::queue().sync([&] {
        // The trigger rejects the package's label L1. In SQLite, RAISE(ABORT) undoes just the
        // statement that failed, so rows changed by earlier statements return only if the import
        // rolls back its whole transaction.
        ASSERT_TRUE(Connection::execute(destination.connection(),
                                        "CREATE TRIGGER refuse BEFORE INSERT ON labels BEGIN SELECT RAISE(ABORT, 'no'); END"));
    });
    EXPECT_EQ(PackageTransfer::importInto(destination, bundle, p, "Renamed", true, {}).error().kind, Kind::unreadable);
    EXPECT_EQ(count("SELECT COUNT(*) FROM projects WHERE name = 'Practice'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tags"), 2);
    // L1 of the old analysis is still there, although the import was meant to replace it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM labels"), 1);
}

// Follows stored paths from the source rows into an imported bundle. Paths to packaged files take
// the package's names, other relative paths stay, and those that would lead out of the bundle
// become NULL.
TEST_F(PackageFixture, ImportedPathsStayInsideTheBundle) {
    const fs::path bundle = dir / "In.vantorel";
    ASSERT_TRUE(PackageTransfer::importAsNewBundle(bundle, prepared(), "Practice", "1.0", {}).has_value());
    // Gathers every path in one row. The inner SELECT sorts by video_id before group_concat joins
    // the values, which gives the fixed order V1, V2, V3.
    const auto rows = fileRows(bundle / "project.db",
                               "SELECT (SELECT group_concat(file_path, '|') FROM (SELECT file_path FROM videos ORDER BY video_id)),"
                               " (SELECT logo_path FROM teams WHERE team_id = 'TM1'), (SELECT logo_path FROM teams WHERE team_id = 'TM2'),"
                               " (SELECT embedded_media_path FROM playlist_clip_overrides),"
                               " (SELECT media_path || '|' || media_thumbnail_path FROM playlist_custom_items),"
                               " (SELECT voice_note_path FROM playlist_clip_overrides)");
    ASSERT_EQ(rows.size(), 1u);
    // The doubled "G2-G2-" is expected: the source file was already called "G2-clip.mp4", and the
    // game id is put in front without looking for an earlier one.
    EXPECT_EQ(rows[0][0], std::optional<std::string>("videos/G1-clip.MP4|videos/G1-Clip (2).mp4|videos/G2-G2-clip.mp4"));
    EXPECT_EQ(rows[0][1], std::nullopt); // "../../escape.png"
    // Kept although the file doesn't exist: the form of the path decides, not what is on disk.
    EXPECT_EQ(rows[0][2], std::optional<std::string>("thumbnails/logo.png"));
    EXPECT_EQ(rows[0][3], std::nullopt); // "/etc/passwd"
    EXPECT_EQ(rows[0][4], std::optional<std::string>("media/I1-intro.mp4|media/I1-thumb-intro.jpg"));
    EXPECT_EQ(rows[0][5], std::optional<std::string>("media/O1-voice.m4a"));
    // A ".." that is a whole part of the path is refused even where the result would stay inside,
    // as in "a/../b". Two dots within a name, as in "a..b.mp4", are allowed.
    for (const char* path : {"a/../b", "/abs", "..", "thumbnails/../../x"}) EXPECT_FALSE(isSafeStoredPath(path)) << path;
    for (const char* path : {"thumbnails/t.jpg", "videos/a..b.mp4", "x"}) EXPECT_TRUE(isSafeStoredPath(path)) << path;
}

// A second copy must be able to live in one database with the original, so its rows need new ids,
// and every mention of an old id has to follow, including those inside JSON and composed text that
// no foreign key covers.
TEST_F(PackageFixture, ASecondCopyHasNewIdsThroughoutAndPassesTheForeignKeyCheck) {
    const Prepared p = prepared();
    const auto second = p.preparingSecondCopy("Practice (2)");
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second->projectId, "PA");
    EXPECT_EQ(second->metadata.projectId, second->projectId);
    EXPECT_EQ(second->name, "Practice (2)");
    EXPECT_EQ(p.projectId, "PA"); // the prepared package is unchanged

    const fs::path copy = second->databaseCopy;
    // Gives the first column of the first row, or nullopt when the query finds nothing.
    const auto one = [&](const std::string& sql) {
        const auto rows = fileRows(copy, sql);
        return rows.empty() ? std::nullopt : rows[0][0];
    };
    EXPECT_EQ(one("SELECT name FROM projects WHERE project_id = '" + second->projectId + "'"),
              std::optional<std::string>("Practice (2)"));
    // None of the old ids may be left in its own table.
    for (const char* old : {"SELECT 1 FROM games WHERE game_id IN ('G1', 'G2')", "SELECT 1 FROM tags WHERE tag_id = 'T1'",
                            "SELECT 1 FROM clips WHERE clip_id = 'C1'", "SELECT 1 FROM playlists WHERE playlist_id = 'P1'"})
        EXPECT_EQ(one(old), std::nullopt) << old;
    // The new ids can't be known beforehand, so rows are found by what the copy leaves alone, such
    // as the game name "One", and the expected texts are built from the ids found there.
    const auto clip = one("SELECT clip_id FROM clips");
    const auto playlist = one("SELECT playlist_id FROM playlists");
    const auto game1 = one("SELECT game_id FROM games WHERE name = 'One'");
    EXPECT_EQ(one("SELECT clip_ids FROM playlists"), "[\"" + *clip + "\"]");
    // The id sits behind a fixed prefix here, so a comparison of the whole column with the old id
    // would miss it.
    EXPECT_EQ(one("SELECT angle_id FROM annotations"), "item_playlist_" + *playlist);
    EXPECT_EQ(one("SELECT annotation_data FROM annotations"), "{\"_shared\":{\"gameId\":\"" + *game1 + "\"}}");
    EXPECT_EQ(one("SELECT game_id FROM clips"), game1);
    const auto tag = one("SELECT tag_id FROM tags WHERE tag_category = 'Offense'");
    EXPECT_EQ(one("SELECT moment_id FROM notes"), tag);
    EXPECT_EQ(one("SELECT attached_to FROM notes"), "[{\"id\":\"" + *tag + "\",\"type\":\"moment\"}]");

    // Imported beside the original, in the same database, it still passes the foreign key check.
    const fs::path bundle = dir / "In.vantorel";
    // The original goes in first, so an id that the second copy still shared with it would clash
    // on the next import.
    ASSERT_TRUE(PackageTransfer::importAsNewBundle(bundle, p, "Practice", "1.0", {}).has_value());
    auto destination = *DatabaseManager::leasing((bundle / "project.db").string());
    // Succeeds without leave to replace, because the new project id isn't in the destination.
    const auto imported = PackageTransfer::importInto(destination, bundle, *second, second->name, false, {});
    ASSERT_TRUE(imported.has_value());
    const auto check = DatabaseManager::queue().sync([&] {
        return std::make_pair(SQLiteQuery::rows(destination.connection(), "PRAGMA foreign_key_check"),
                              SQLiteQuery::integer(destination.connection(), "SELECT COUNT(*) FROM projects"));
    });
    ASSERT_TRUE(check.first.has_value());
    EXPECT_TRUE(check.first->empty());
    EXPECT_EQ(check.second, 2);
}

TEST(ProjectRowScopeRewrite, IdsInsideTextFollowTheMap) {
    using ProjectRowScope::EncodedIds;
    const std::map<std::string, std::string> ids{{"A", "a"}, {"B", "b"}};
    struct Case {
        EncodedIds kind;
        std::string value;
        std::string expected;
    };
    // For gamesKey, "B,A,B" maps to b, a, b and comes out as "a,b": sorted and without duplicates;
    // "Z,,Y" shows that empty parts are dropped and unknown ids kept. Unreadable JSON comes back
    // as it was, and an attachment with nothing to map keeps its key order. "angle_A" stays
    // although A is in the map, while the id behind "item_playlist_" is replaced.
    const Case cases[] = {
        {EncodedIds::gamesKey, "B,A,B", "a,b"},
        {EncodedIds::gamesKey, "Z,,Y", "Y,Z"},
        {EncodedIds::clipList, R"(["A","Z"])", R"(["a","Z"])"},
        {EncodedIds::noteAttachments, "not json", "not json"},
        {EncodedIds::noteAttachments, R"([{"type":"moment","id":"Z"}])", R"([{"type":"moment","id":"Z"}])"},
        {EncodedIds::playlistFilter, R"({"playerIds":["A","Z"],"q":1})", R"({"playerIds":["a","Z"],"q":1})"},
        {EncodedIds::annotationAngle, "angle_A", "angle_A"},
        {EncodedIds::annotationAngle, "item_playlist_B", "item_playlist_b"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProjectRowScope::rewrite(c.kind, c.value, ids), c.expected) << c.value;
}

// Cancels an import and then an export partway, and checks what each may leave behind.
TEST_F(PackageFixture, ACancelledImportLeavesNoPartialFile) {
    const fs::path bundle = dir / "In.vantorel";
    int checks = 0;
    PackageTransfer::Observer observer;
    // The first two checks answer no and the third and later ones yes, so both runs stop after
    // they have begun. The counter is shared, which is why it is reset before the export.
    observer.isCancelled = [&] { return ++checks > 2; };
    const auto result = PackageTransfer::importAsNewBundle(bundle, prepared(), "Practice", "1.0", observer);
    EXPECT_EQ(result.error().kind, Kind::cancelled);
    EXPECT_FALSE(fs::exists(bundle));

    checks = 0;
    const fs::path second = dir / "out/Second.vantorel";
    EXPECT_EQ(PackageTransfer::exportAnalysis(*source.database, "PA", second, dir / "scratch", "1.0", observer),
              Failure::plain(Kind::cancelled));
    EXPECT_FALSE(anyPartial(second));
    // Without metadata.json, prepare reports notAPackage, so a cancelled export can't pass for a
    // finished one.
    EXPECT_FALSE(fs::exists(second / "metadata.json"));
    // SetUp exported through the same scratch folder, so neither the finished run nor the
    // cancelled one may leave files in it.
    EXPECT_TRUE(fs::is_empty(dir / "scratch"));
}

// A package must not draw in files from elsewhere through symbolic links, be it a link in place of
// a file or one in place of a folder above it.
TEST_F(PackageFixture, MediaReachedThroughALinkCountsAsMissing) {
    const auto secret = write(dir / "secret.mov", "the user's own file");
    // This first call serves to learn where the video lies in the package, before it is swapped
    // for a link.
    const auto video = *prepared().files[0].location;
    fs::remove(video);
    fs::create_symlink(secret, video);
    // The whole media folder as a link to a folder of the user's holding the same names.
    fs::rename(package / "media", dir / "users-media");
    // The files behind this link exist under the expected names, so a plain test for existence
    // would find them.
    fs::create_directory_symlink(dir / "users-media", package / "media");

    const Prepared p = prepared();
    const auto missing = p.missingFiles();
    // The linked video, and the three files under media/: intro.mp4, intro.jpg and voice.m4a under
    // their package names.
    ASSERT_EQ(missing.size(), 4u);
    EXPECT_EQ(missing[0].storedPath, p.files[0].storedPath);
    for (const auto& file : missing) EXPECT_FALSE(file.location) << file.storedPath;
    EXPECT_EQ(PackageTransfer::importAsNewBundle(dir / "In.vantorel", p, "In", "1.0", {}).error().kind, Kind::missingFile);
    EXPECT_FALSE(fs::exists(dir / "In.vantorel"));
}

} // namespace
} // namespace vantorel
