/*
 * Writes manifests and bundles to disk, imports them into a real project and checks the rows,
 * files and notifications that result. A reference import ties its clips to games and clips the
 * project already has, while a standalone import makes a game of its own and copies the media in.
 * The failure tests check that an unreadable file writes nothing and that an import failing late
 * removes what it had made. The fixture records the created notifications, so a test can also tell
 * whether a playlist was announced.
 */
#include <gmock/gmock.h>

#include <fstream>

#include <QObject>

#include "PlaylistFixture.h"
#include "engines/playlist/PlaylistFileImporter.h"
#include "playlist/PlaylistFileManifest.h"
#include "services/NotificationCenter.h"
#include "testing/TestMedia.h"

namespace vantorel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ClipInfo = PlaylistFileManifest::ClipInfo;
using CustomItemInfo = PlaylistFileManifest::CustomItemInfo;

// The title contains the start time, so a test can tell from a stored clip which manifest entry it
// came from. Notes and tags are the same for each clip.
ClipInfo clipInfo(std::string gameId, int64_t startMs, int64_t endMs, int64_t displayOrder,
                  std::optional<std::string> gameName = std::nullopt) {
    ClipInfo info;
    info.gameId = std::move(gameId);
    info.gameName = std::move(gameName);
    info.startTimeMs = startMs;
    info.endTimeMs = endMs;
    info.title = "Clip at " + std::to_string(startMs);
    info.notes = "from the file";
    info.tags = {"transition"};
    info.displayOrder = displayOrder;
    return info;
}

// Makes a slide by default. Passing another itemType, such as "video", gives an item of that kind
// with the same duration.
CustomItemInfo slide(const std::string& title, int64_t displayOrder, std::string itemType = "slide") {
    CustomItemInfo item;
    item.itemType = std::move(itemType);
    item.title = title;
    item.durationSeconds = 4;
    item.displayOrder = displayOrder;
    return item;
}

struct PlaylistFileImporterTest : PlaylistFixture {
    ProjectSource source() { return {database.get(), bundle, std::nullopt}; }

    // Every "PlaylistCreated" posted while the test runs, by the playlist id it carried.
    std::vector<std::string> announced;
    // Serves as the context object of the connection. It is declared after announced and so
    // destroyed before it, which cuts the connection while the vector still exists.
    QObject receiver;
    void SetUp() override {
        PlaylistFixture::SetUp();
        // The tests read announced right after the import without running an event loop, so they
        // rely on the slot being called directly when the notification is posted.
        QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &receiver,
                         [this](const QString& name, const QVariantMap& info) {
                             if (name == PlaylistFileImporter::kCreatedNotification)
                                 announced.push_back(info.value(QStringLiteral("object")).toString().toStdString());
                         });
    }

    fs::path writeReference(const PlaylistFileManifest& manifest, const std::string& name = "Drills.vantorel-playlist") {
        const fs::path file = root / name;
        manifest.write(file);
        return file;
    }
    // The count check doesn't stop the test, so an empty result returns a blank playlist instead
    // of calling front() on an empty vector.
    Playlist onlyPlaylist() {
        const auto all = database->getPlaylists(bundle.projectId);
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? Playlist{} : all.front();
    }
    // The playlist's entries as (clip id, display order) in the playlist's clip order.
    std::vector<std::pair<std::string, int64_t>> entries(const Playlist& playlist) {
        std::map<std::string, int64_t> orders;
        for (const auto& row : database->getPlaylistClipOverrides(playlist.id)) orders[row.clipId] = row.displayOrder;
        std::vector<std::pair<std::string, int64_t>> out;
        for (const auto& id : playlist.clipIds) out.emplace_back(id, orders.contains(id) ? orders[id] : -1);
        return out;
    }
};

PlaylistFileManifest manifestNamed(const std::string& name, const std::string& type) {
    PlaylistFileManifest manifest;
    manifest.type = type;
    manifest.playlist = {name, "Scouting", "Week 3"};
    return manifest;
}

TEST_F(PlaylistFileImporterTest, AReferenceFileReusesMatchingClipsFindsGamesByNameAndCountsTheLostOnes) {
    // Has the same game and range as two of the manifest's clips, so one of them can reuse it and
    // the other can't.
    const Clip existing = database->createClip(gameId, 1000, 2000, "Project title", "project notes", {}).value();
    auto manifest = manifestNamed("Drills", "Reference"); // any type but "standalone" is a reference
    manifest.playlist.purpose = "scouting";               // only the capitalised word counts
    manifest.overlayConfig = OverlayConfig{};
    // The list is deliberately out of display order, with the orders 5, 1, 3, 0 and 0. That shows
    // whether the import goes by display order or by position in the file.
    manifest.clips = {
        clipInfo(gameId, 1000, 2000, 5),                             // the project's own clip
        clipInfo("elsewhere", 3000, 4000, 1, std::string("GAME 1")), // found by name
        clipInfo(gameId, 1000, 2000, 3),                             // the same range again
        clipInfo("elsewhere", 5000, 6000, 0, std::string("Finals")), // no such game
        clipInfo("elsewhere", 7000, 8000, 0),                        // no game, no name
    };
    manifest.customItems = {slide("Intro", 2)};

    const auto result = PlaylistFileImporter::importPlaylist(writeReference(manifest), bundle.projectId, source());
    // Three clips arrive, one custom item arrives, and the two clips without a matching game are
    // counted as skipped instead of failing the import.
    EXPECT_EQ(result, (PlaylistImportResult{"Drills", 3, 1, 2}));

    const Playlist imported = onlyPlaylist();
    EXPECT_EQ(imported.playlistType, PlaylistType::reference);
    // The lowercase purpose isn't recognised, and the import falls back to teaching instead of
    // failing.
    EXPECT_EQ(imported.purpose, PlaylistPurpose::teaching);
    EXPECT_EQ(imported.description, "Week 3");
    EXPECT_EQ(imported.overlayConfig, OverlayConfig{});
    EXPECT_THAT(announced, ElementsAre(imported.id));

    // Display orders 1, 3, 5 around the slide's 2: the clips take places 0, 2 and 3.
    const auto rows = entries(imported);
    ASSERT_EQ(rows.size(), 3u);
    // The orders are closed up without gaps, with clips and slide sharing one numbering: 1, 2, 3,
    // 5 become 0, 1, 2, 3. The two skipped clips at order 0 take no place.
    EXPECT_EQ(rows[0].second, 0);
    // Reuse follows display order: the entry with order 3 is reached before the one with order 5,
    // so it gets the project's clip, although the other comes first in the file.
    EXPECT_EQ(rows[1], std::make_pair(existing.id, int64_t{2}));
    EXPECT_NE(rows[2].first, existing.id); // a copy, so the playlist holds two distinct entries
    EXPECT_EQ(rows[2].second, 3);
    const auto byName = database->getClip(rows[0].first);
    // Stops here if the clip is missing, because the next lines dereference it.
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->gameId, gameId);
    EXPECT_EQ(byName->title, "Clip at 3000");
    EXPECT_EQ(database->getClip(existing.id)->title, "Project title"); // reused clips keep the project's text

    const auto items = database->getPlaylistCustomItems(imported.id);
    ASSERT_EQ(items.size(), 1u);
    // The slide had order 2 in the file and lands between the first clip at 0 and the second at 2.
    EXPECT_EQ(items[0].displayOrder, 1);
    EXPECT_EQ(items[0].itemType, PlaylistItemType::slide);
}

TEST_F(PlaylistFileImporterTest, AStandaloneBundleGetsItsOwnGameAndCopiesOnlyTheClipFilesItHolds) {
    const fs::path from = root / "Film.vantorel-playlist";
    fs::create_directories(from / "clips");
    fs::copy_file(TestMedia::standardClip(), from / "clips" / "clip_0.mov");
    // Two steps up from the bundle's clips or media folder lead exactly here. The climbing names
    // therefore point to an existing file, and their empty media paths below can't be explained by
    // a missing one.
    std::ofstream(root / "secret.mov") << "not part of the bundle";
    auto manifest = manifestNamed("Film", "standalone");
    manifest.clips = {clipInfo("source-game", 0, 1000, 0), clipInfo("source-game", 2000, 3000, 1),
                      clipInfo("source-game", 4000, 5000, 2)};
    // The three clips cover the three outcomes: a file that is present, a plain name with no file
    // behind it, and a name that leaves the bundle.
    manifest.clips[0].mediaFilename = "clip_0.mov";
    manifest.clips[1].mediaFilename = "clip_1.mov";      // missing from the bundle
    manifest.clips[2].mediaFilename = "../../secret.mov"; // not a name inside the bundle
    auto video = slide("Warm-up", 3, "video");
    video.mediaFilename = "custom_1.mov";
    video.trimStartMs = 500;
    auto escaping = slide("Escaping", 4);
    escaping.mediaFilename = "../../secret.mov";
    manifest.customItems = {video, escaping};
    // A bundle is a folder with its manifest at the top, clip files under "clips" and custom item
    // files under "media".
    manifest.write(from / PlaylistFileManifest::kManifestName);
    fs::create_directories(from / "media");
    std::ofstream(from / "media" / "custom_1.mov") << "warm-up video";

    const auto result = PlaylistFileImporter::importPlaylist(from, bundle.projectId, source());
    // A clip without usable footage still counts as imported. Skipped stays 0 because the bundle's
    // clips don't depend on finding a game in the project.
    EXPECT_EQ(result, (PlaylistImportResult{"Film", 3, 2, 0}));

    const auto games = database->getGames(bundle.projectId).value();
    // One is the fixture's game and the other was made by the import. The manifest's "source-game"
    // doesn't exist in this project.
    ASSERT_EQ(games.size(), 2u);
    const Game& made = games.back();
    EXPECT_EQ(made.name, "Imported: Film");
    EXPECT_EQ(made.displayOrder, PlaylistFileImporter::kGameDisplayOrder);

    const Playlist imported = onlyPlaylist();
    EXPECT_EQ(imported.playlistType, PlaylistType::standalone);
    ASSERT_EQ(imported.clipIds.size(), 3u);
    for (const auto& id : imported.clipIds) EXPECT_EQ(database->getClip(id)->gameId, made.id);
    // Keyed by clip id, so the checks don't depend on the order in which the override rows are
    // returned.
    std::map<std::string, std::optional<std::string>> media;
    for (const auto& row : database->getPlaylistClipOverrides(imported.id)) media[row.clipId] = row.embeddedMediaPath;
    // Stays valid through the lookups further down, because inserting into a std::map does not
    // move its existing elements.
    const auto& copied = media[imported.clipIds[0]];
    ASSERT_TRUE(copied);
    EXPECT_THAT(*copied, ::testing::StartsWith("embedded_clips/imported_"));
    EXPECT_THAT(*copied, ::testing::EndsWith("/" + imported.clipIds[0] + ".mov"));
    // The stored path is relative to the bundle, so it has to be joined to the bundle folder.
    // Equal sizes show that the footage was copied in full.
    EXPECT_EQ(fs::file_size(bundle.bundlePath / *copied), fs::file_size(TestMedia::standardClip()));
    EXPECT_EQ(media[imported.clipIds[1]], std::nullopt);
    EXPECT_EQ(media[imported.clipIds[2]], std::nullopt);
    const fs::path folder = (bundle.bundlePath / *copied).parent_path();
    // Counts the folder's entries, which would reveal a leftover from the missing or the climbing
    // clip even though their rows hold no path.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "only one clip file arrives";

    const auto items = database->getPlaylistCustomItems(imported.id);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].itemType, PlaylistItemType::video);
    EXPECT_EQ(items[0].trimStartMs, 500);
    // A bare media name brings its file into the project's media folder; one that climbs brings nothing.
    ASSERT_TRUE(items[0].mediaPath);
    // Unlike the clip's path above, a custom item's path is stored with the bundle folder
    // included, so it is compared without joining.
    EXPECT_EQ(fs::path(*items[0].mediaPath).parent_path(), bundle.bundlePath / "media");
    EXPECT_EQ(fs::file_size(*items[0].mediaPath), std::string("warm-up video").size());
    // The item itself is kept with its title and order. Just its media is dropped.
    EXPECT_EQ(items[1].mediaPath, std::nullopt);
}

TEST_F(PlaylistFileImporterTest, FilesThatAreNoPlaylistFailWithTheirReasonAndWriteNothing) {
    const fs::path noManifest = root / "Empty.vantorel-playlist";
    fs::create_directories(noManifest);
    const fs::path notJson = root / "notes.json";
    std::ofstream(notJson) << "{ not json";
    const fs::path missingNotes = root / "partial.json";
    // This is well-formed JSON, so it gets past the parser and fails later for its missing fields,
    // with code 4 instead of 2.
    std::ofstream(missingNotes) << R"({"format":"vantorel-playlist","version":"1.0","type":"reference",
        "playlist":{"name":"A","purpose":"Teaching"},"clips":[{"gameId":"g","startTimeMs":0,"endTimeMs":1,
        "title":"t","tags":[],"displayOrder":0}]})";
    auto spaced = manifestNamed("Spaced", "reference");
    // A single trailing space is enough to be refused, so the format is compared exactly. The rest
    // of this manifest is valid, which leaves the format as the reason.
    spaced.format = "vantorel-playlist ";
    spaced.clips = {clipInfo(gameId, 0, 1000, 0)};

    struct Case {
        fs::path file;
        std::string domain;
        int64_t code;
    };
    // The domain tells the stages apart: the first three fail while the manifest is read, the last
    // one reads well and is refused by the import itself.
    const std::vector<Case> cases = {
        {noManifest, PlaylistImportFailure::kReadDomain, 1},
        {notJson, PlaylistImportFailure::kReadDomain, 2},
        {missingNotes, PlaylistImportFailure::kReadDomain, 4},
        {writeReference(spaced, "spaced.json"), PlaylistImportFailure::kDomain, PlaylistImportFailure::invalidFormat},
    };
    for (const auto& c : cases) {
        try {
            PlaylistFileImporter::importPlaylist(c.file, bundle.projectId, source());
            // Reached when nothing was thrown. An exception of another type isn't caught here and
            // fails the test on its own.
            ADD_FAILURE() << c.file << " was imported";
        } catch (const PlaylistImportFailure& failure) {
            EXPECT_EQ(failure.domain(), c.domain) << c.file;
            EXPECT_EQ(failure.code(), c.code) << c.file;
        }
    }
    EXPECT_EQ(PlaylistImportFailure::invalidFileFormat().message("en"), "Invalid file format");
    // Even the spaced file, which holds a complete clip, must leave no clip row behind, so the
    // format has to be checked before clips are created.
    EXPECT_EQ(count("playlists"), 0);
    EXPECT_EQ(count("clips"), 0);
    EXPECT_TRUE(announced.empty());
}

TEST_F(PlaylistFileImporterTest, APlaylistThatCannotBeStoredFailsAndTakesBackWhatTheImportMade) {
    const Clip kept = database->createClip(gameId, 1000, 2000, "Kept", "", {}).value();
    // Refuses just the insert into playlists. Games and clips can still be stored, so the import
    // can have rows of its own to take back when the playlist fails.
    execute("CREATE TRIGGER refuse BEFORE INSERT ON playlists BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    auto reference = manifestNamed("Drills", "reference");
    // The three clips take the three ways in: the first matches the kept clip, the second repeats
    // its range and needs a copy, and the third is new.
    reference.clips = {clipInfo(gameId, 1000, 2000, 0), clipInfo(gameId, 1000, 2000, 1), clipInfo(gameId, 3000, 4000, 2)};
    EXPECT_THROW(PlaylistFileImporter::importPlaylist(writeReference(reference), bundle.projectId, source()),
                 PlaylistImportFailure);
    const auto left = database->getClips(gameId);
    ASSERT_EQ(left.size(), 1u); // the copy and the new clip are gone, the project's own clip stays
    // Clean-up has to tell reused clips from created ones. Deleting each clip of the failed
    // playlist would take the user's own clip as well.
    EXPECT_EQ(left[0].id, kept.id);

    const fs::path from = root / "Film.vantorel-playlist";
    fs::create_directories(from / "clips");
    fs::copy_file(TestMedia::standardClip(), from / "clips" / "clip_0.mov");
    auto standalone = manifestNamed("Film", "standalone");
    standalone.clips = {clipInfo("source-game", 0, 1000, 0)};
    standalone.clips[0].mediaFilename = "clip_0.mov";
    standalone.write(from / PlaylistFileManifest::kManifestName);
    try {
        PlaylistFileImporter::importPlaylist(from, bundle.projectId, source());
        ADD_FAILURE() << "the standalone import succeeded";
    } catch (const PlaylistImportFailure& failure) {
        // Checks the code as well as the type, so a failure to read the bundle can't pass for the
        // refused insert.
        EXPECT_EQ(failure.code(), PlaylistImportFailure::playlistNotCreated);
    }
    // Just the fixture's game is left, so the game made for the bundle was removed again.
    EXPECT_EQ(database->getGames(bundle.projectId).value().size(), 1u);
    // is_empty throws for a path that doesn't exist, so this also expects the embedded_clips
    // folder itself to remain, without the import's subfolder and copied file.
    EXPECT_TRUE(fs::is_empty(bundle.bundlePath / "embedded_clips"));
    // Neither of the two failed imports may announce a playlist, since a listener would look for
    // one that isn't there.
    EXPECT_TRUE(announced.empty());
}

// Takes the four combinations of zero and non-zero custom items and skipped clips. Each has its
// own text key, and a count of zero for either is left out of both the text and the arguments,
// while the clip count is named even when it is 0.
TEST(PlaylistImportResult, TheSummaryNamesCustomItemsAndSkippedClipsOnlyWhenThereAreAny) {
    using Arguments = std::vector<ToastText::Argument>;
    struct Case {
        PlaylistImportResult result;
        std::string key;
        Arguments arguments;
    };
    // The placeholders are numbered by what is present, so the skipped count is the third argument
    // without custom items and the fourth with them. In {"A", 0, 1, 2} the arguments are "A", 0, 1
    // and 2.
    const std::vector<Case> cases = {
        {{"A", 3, 0, 0}, "Imported “%1$@” — %2$lld clips", {std::string("A"), 3LL}},
        {{"A", 3, 0, 2}, "Imported “%1$@” — %2$lld clips (%3$lld clips skipped — game not found)",
         {std::string("A"), 3LL, 2LL}},
        {{"A", 3, 1, 0}, "Imported “%1$@” — %2$lld clips, %3$lld custom items", {std::string("A"), 3LL, 1LL}},
        {{"A", 0, 1, 2}, "Imported “%1$@” — %2$lld clips, %3$lld custom items (%4$lld clips skipped — game not found)",
         {std::string("A"), 0LL, 1LL, 2LL}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result.summary(), ToastText::key(c.key, c.arguments)) << c.key;
}

} // namespace
} // namespace vantorel::test
