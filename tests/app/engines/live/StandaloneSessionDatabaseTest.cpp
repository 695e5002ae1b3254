/*
 * Checks the SQLite database that keeps a live session's games, moments, clips and layers, and the
 * finalizer that turns such a session into an analysis bundle. A session lives in its own folder
 * as "<id>/session.db", and the tests follow it through opening, marking as finished, closing and
 * the sweep at the next start. The finalizer tests fill a session, copy its moments into a Request
 * and hand both to write(), which answers directly, or finalize(), which answers through the event
 * loop. Results are read back from disk over a separate connection, after the writing one is
 * closed.
 */
#include <fstream>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "database/DatabaseManager.h"
#include "engines/live/StandaloneSessionDatabase.h"
#include "engines/live/StudioBundleFinalizer.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// Opens its own read-only connection, so it sees what is in the file and cannot create or change
// it. A missing file, a missing table or bad SQL gives -1; an expected 0 therefore also proves
// that the table is there.
int64_t countRows(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    int64_t n = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    // Both calls accept null, so they also serve the failed cases. The statement goes first
    // because sqlite3_close() refuses a connection that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// The foreign database has a "games" table as well, so a matching table name is not enough to take
// it for a session. It is compared byte for byte, as even a changed journal mode would alter its
// header.
TEST(StandaloneSessionDatabase, AnotherProgramsDatabaseUnderTheNameIsLeftUnchanged) {
    test::TempDir dir;
    fs::create_directories(dir / "S1");
    const auto file = dir / "S1" / "session.db";
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "CREATE TABLE games (id INTEGER); CREATE TABLE invoices (id INTEGER);", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(other);
    }
    std::ifstream before(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(before)), {});
    {
        StandaloneSessionDatabase db("S1", dir.path());
        EXPECT_FALSE(db.isOpen());
        // With the file refused, writing fails as an error instead of creating tables in it.
        EXPECT_FALSE(db.createGame("Live Recording"));
    }
    std::ifstream after(file, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), bytes);
    // A file of this name would show that the database had been switched to write-ahead logging.
    EXPECT_FALSE(fs::exists(dir / "S1" / "session.db-wal"));
    EXPECT_EQ(countRows(file.string(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'tags'"), 0);
}

// Three sessions in one folder: "Done" is finished and closed, "Again" gets a new take after being
// finished, "Crashed" is finished but never closed the removing way.
TEST(StandaloneSessionDatabase, AFinishedSessionsDatabaseGoesWhenItClosesOrAtTheNextStart) {
    test::TempDir dir;
    {
        StandaloneSessionDatabase finished("Done", dir.path());
        ASSERT_TRUE(finished.createGame("Live Recording"));
        finished.markFinished();
        EXPECT_TRUE(finished.isFinished());
        // Removes the database because the session is marked, and the folder with it, as nothing
        // else is inside.
        finished.closeRemovingIfFinished();
    }
    EXPECT_FALSE(fs::exists(dir / "Done")) << "closed after its take became an analysis";
    {
        // A new take after the finished one makes the session hold what no analysis has.
        StandaloneSessionDatabase again("Again", dir.path());
        // Marked before the game is made: the order is the point, since createGame() has to take
        // the mark back.
        again.markFinished();
        ASSERT_TRUE(again.createGame("Second take"));
        EXPECT_FALSE(again.isFinished());
        again.closeRemovingIfFinished();
    }
    EXPECT_TRUE(fs::exists(dir / "Again" / "session.db"));
    {
        // Killed before its window closed: the next start removes it, and only it.
        StandaloneSessionDatabase crashed("Crashed", dir.path());
        ASSERT_TRUE(crashed.createGame("Live Recording"));
        // The mark has to be in the file, because the sweep sees no object. Leaving the scope
        // without closeRemovingIfFinished() keeps the database where it is.
        crashed.markFinished();
        std::ofstream(dir / "Crashed" / "take.mov") << "not ours to remove";
    }
    // "Again" and "Crashed" are left, and just the second carries the mark, hence 1. Its folder
    // stays because of the movie in it; the second sweep below finds nothing more.
    EXPECT_EQ(StandaloneSessionDatabase::sweepFinished(dir.path()), 1u);
    EXPECT_FALSE(fs::exists(dir / "Crashed" / "session.db"));
    EXPECT_TRUE(fs::exists(dir / "Crashed" / "take.mov"));
    EXPECT_TRUE(fs::exists(dir / "Again" / "session.db"));
    EXPECT_EQ(StandaloneSessionDatabase::sweepFinished(dir.path()), 0u);
}

// Two games with a moment of the same name each, so that a query or a deletion that forgot to
// filter by game would show in the counts.
TEST(StandaloneSessionDatabase, KeepsASessionsGamesMomentsClipsAndLayers) {
    test::TempDir dir;
    StandaloneSessionDatabase db("S1", dir.path());
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.dbPath(), (dir / "S1" / "session.db").string());
    // 0700: other users of the machine can neither list nor open the session.
    EXPECT_EQ(fs::status(dir / "S1").permissions() & fs::perms::all, fs::perms::owner_all);
    const auto game = db.createGame("Live Recording");
    ASSERT_TRUE(game);
    const auto other = db.createGame("Other");
    auto shot = db.startMoment(*game, "Shot", "ff0000", 12'000);
    ASSERT_TRUE(shot);
    ASSERT_TRUE(db.startMoment(*other, "Shot", std::nullopt, 5));
    const auto ended = db.endMoment(shot->id, 11'000);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->durationMs, -1000) << "an end before the start is stored as given";
    EXPECT_EQ(db.endMoment("nope", 1).error().detail, "Moment not found");
    ASSERT_TRUE(db.createClip(*game, 10'000, 18'000, "Shot - 00:12", {"Shot"}));
    ASSERT_TRUE(db.addLayer(shot->id, "Result", "Made", 12'500));
    ASSERT_TRUE(db.addLayer(shot->id, "Result", "Made", 12'600));
    ASSERT_TRUE(db.addLayer(shot->id, "Result", std::nullopt, 12'700));
    // Of "Made", "Made" and NULL this takes one "Made", leaving two. Removing "Missed" matches
    // nothing and still counts as success.
    ASSERT_TRUE(db.removeLayer(shot->id, "Result", "Made"));
    ASSERT_TRUE(db.removeLayer(shot->id, "Result", "Missed"));
    const auto layers = db.getLayers(*game);
    ASSERT_EQ(layers.at(shot->id).size(), 2u) << "one of the two identical layers goes; a NULL value never matches";
    const auto moments = db.getMoments(*game);
    ASSERT_EQ(moments.size(), 1u);
    EXPECT_EQ(moments[0].color, "ff0000");
    EXPECT_EQ(moments[0].endTimestampMs, 11'000);

    // Takes the moments, layers and clips of this game but not its row in games, so both game rows
    // are still counted below.
    ASSERT_TRUE(db.deleteGame(*game));
    EXPECT_TRUE(db.getMoments(*game).empty());
    EXPECT_TRUE(db.getLayers(*game).empty());
    EXPECT_EQ(db.getMoments(*other).size(), 1u);
    // Closed before the file is counted; dbPath() still answers afterwards, while createGame()
    // fails.
    db.close();
    EXPECT_EQ(countRows(db.dbPath(), "SELECT COUNT(*) FROM games"), 2) << "the game rows stay";
    EXPECT_EQ(countRows(db.dbPath(), "SELECT COUNT(*) FROM clips"), 0);
    EXPECT_FALSE(db.createGame("closed"));

    StandaloneSessionDatabase again("S1", dir.path());
    EXPECT_EQ(again.getMoments(*other).size(), 1u) << "the same id reopens the same file";
}

// A bundle with a movie file, and a session with one ended moment carrying a layer ("Shot") and
// one still running ("Press"). The finalizer gets the moments through the request and the session
// itself as a pointer.
class StudioFinalize : public ::testing::Test {
protected:
    void SetUp() override {
        bundle = dir / "Final_2026-03-07_19-05.vantorel";
        fs::create_directories(bundle / "videos");
        std::ofstream(bundle / "videos" / "video.mov") << "movie";
        session = std::make_unique<StandaloneSessionDatabase>("F", dir / "sessions");
        game = *session->createGame("Live");
        auto shot = *session->startMoment(game, "Shot", "ff0000", 1000);
        session->endMoment(shot.id, 4000);
        session->addLayer(shot.id, "Result", "Made", 2000);
        session->startMoment(game, "Press", std::nullopt, 5000);
        request.bundle = bundle;
        request.videoURL = bundle / "videos" / "video.mov";
        // Read after both moments are stored, since the request carries its own list.
        request.moments = session->getMoments(game);
        // Two buttons share the name "Shot" with different colours, so the finalizer has to cope
        // with a duplicate name.
        request.tagButtons = {MomentButton{}, MomentButton{}};
        request.tagButtons[0].name = request.tagButtons[1].name = "Shot";
        request.tagButtons[0].color = "111111";
        request.tagButtons[1].color = "222222";
        request.quality = CaptureQuality::low;
    }
    void TearDown() override {
        // The connection is found by its path, so a temporary manager can close it. This comes
        // before the directory with the bundle is removed.
        DatabaseManager(std::string()).closeConnection((bundle / "project.db").string());
    }
    test::TempDir dir;
    fs::path bundle;
    std::unique_ptr<StandaloneSessionDatabase> session;
    std::string game;
    StudioBundleFinalizer::Request request;
};

// The first write fails at its last step, the second runs on the same bundle. If the failed one
// had left its project row, the retry would make two.
TEST_F(StudioFinalize, MakesACompleteAnalysisAndAFailureLeavesNoProjectToDuplicate) {
    // A folder where "coding.xml" must go makes the last step fail.
    fs::create_directories(bundle / "coding.xml" / "blocked");
    EXPECT_FALSE(StudioBundleFinalizer::write(request, session.get(), 9000, 29.97));
    const std::string db = (bundle / "project.db").string();
    DatabaseManager(std::string()).closeConnection(db);
    // 0 and not -1: project.db and its tables exist after the failure, but hold no project.
    EXPECT_EQ(countRows(db, "SELECT COUNT(*) FROM projects"), 0);
    EXPECT_FALSE(fs::exists(bundle / "metadata.json"));

    fs::remove_all(bundle / "coding.xml");
    const auto done = StudioBundleFinalizer::write(request, session.get(), 9000, 29.97);
    ASSERT_TRUE(done);
    EXPECT_EQ(*done, bundle);
    DatabaseManager(std::string()).closeConnection(db);
    EXPECT_EQ(countRows(db, "SELECT COUNT(*) FROM projects"), 1) << "a retry makes one analysis";
    EXPECT_EQ(countRows(db, "SELECT COUNT(*) FROM games"), 1);
    // The movie file holds just the word "movie", so no picture size can be read from it; 1280 is
    // the width that goes with the low quality. The path is stored relative to the bundle, so the
    // bundle can be moved.
    EXPECT_EQ(countRows(db, "SELECT COUNT(*) FROM videos WHERE file_path = 'videos/video.mov' AND resolution_width = 1280"), 1);
    // "Press" was never ended and keeps a NULL end, while "Shot" has its 4000.
    EXPECT_EQ(countRows(db, "SELECT COUNT(*) FROM tags WHERE end_timestamp_ms IS NULL"), 1) << "a running moment stays open";
    EXPECT_EQ(countRows(db, "SELECT COUNT(*) FROM labels"), 1);
    std::ifstream meta(bundle / "metadata.json");
    const auto json = nlohmann::json::parse(meta);
    EXPECT_EQ(json["name"], "Final_2026-03-07_19-05");
    EXPECT_EQ(json["sport"], "Basketball");
    EXPECT_TRUE(json["season"].is_null());
    EXPECT_EQ(json["bundle_format"], "folder");
    std::ifstream coding(bundle / "coding.xml");
    const std::string xml{std::istreambuf_iterator<char>(coding), {}};
    EXPECT_NE(xml.find("Shot"), std::string::npos);
}

TEST_F(StudioFinalize, TheVideoRowTakesTheMoviesOwnSizeNotTheQualitys) {
    // "Medium" asks for 1920 × 1080; a 1280 × 720 camera records 1280 × 720.
    fs::copy_file(test::TestMedia::make("studio-take-1280x720.mov",
                                        "-f lavfi -i testsrc2=size=1280x720:rate=30:duration=1 -c:v libx264 -pix_fmt yuv420p"),
                  request.videoURL, fs::copy_options::overwrite_existing);
    request.quality = CaptureQuality::medium;
    // The outer optional says that the callback has run, the inner one whether a bundle was made.
    // One level could not tell a failure from an answer still to come.
    std::optional<std::optional<fs::path>> finished;
    StudioBundleFinalizer::finalize(request, session.get(), [&](std::optional<fs::path> done) { finished = done; });
    // The answer comes through the event loop, so it is pumped for up to 30 s.
    QElapsedTimer clock;
    clock.start();
    while (!finished && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(finished && *finished);
    const std::string db = (bundle / "project.db").string();
    DatabaseManager(std::string()).closeConnection(db);
    EXPECT_EQ(countRows(db, "SELECT COUNT(*) FROM videos WHERE resolution_width = 1280 AND resolution_height = 720"), 1);
}

// Works on the text of the paths, as none of them exists. "x/../videos" is resolved first and then
// accepted; a subfolder of videos is refused, and so is a folder elsewhere that merely has a
// similar name.
TEST(StudioBundleFinalizer, TheVideoPathCountsOnlyTheBundlesOwnVideosFolder) {
    const fs::path bundle = "/a/Game.vantorel";
    EXPECT_EQ(StudioBundleFinalizer::relativeVideoPath("/a/Game.vantorel/videos/video.mov", bundle), "videos/video.mov");
    EXPECT_EQ(StudioBundleFinalizer::relativeVideoPath("/a/Game.vantorel/x/../videos/video.mov", bundle), "videos/video.mov");
    EXPECT_FALSE(StudioBundleFinalizer::relativeVideoPath("/a/Game.vantorel/videos/sub/video.mov", bundle));
    EXPECT_FALSE(StudioBundleFinalizer::relativeVideoPath("/home/u/Videos/Vantorel Recordings/video.mov", bundle));
}

} // namespace
} // namespace vantorel
