/*
 * Exports playlists from a real manager and database, then reads the result back through
 * PlaylistFileManifest to compare it with what was stored. The exporter takes its rows, moment
 * numbers and custom items from the manager, so a playlist has to be loaded first, and loaded
 * again after the database is changed behind the manager's back. A reference export is one file,
 * while a standalone export is a folder with a manifest, clip files and media. The last test
 * covers which embedded paths the exporter accepts.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "PlaylistFixture.h"
#include "engines/export/ClipFootage.h"
#include "engines/playlist/PlaylistFileExporter.h"
#include "testing/DecodedMovie.h"
#include "testing/TestMedia.h"
#include "playlist/PlaylistFileManifest.h"

namespace vantorel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

using PlaylistFileExporterTest = PlaylistFixture;

// The open playlist as the screen shows it, written where `to` says.
void exportOpen(PlaylistManager& manager, const ProjectSource& source, const fs::path& to) {
    // Dereferences the manager's current playlist, so a playlist must be loaded before this is
    // called.
    const Playlist& open = *manager.currentPlaylist.get();
    PlaylistFileExporter::exportReference(open, manager.enrichedClips.get(), manager.originalMomentNumbers.get(),
                                          manager.customItems.get(), open.projectId, source, to);
}

TEST_F(PlaylistFileExporterTest, AReferenceFileReadsBackWithTheEntriesNumbersOverridesAndCustomItems) {
    // The second moment is entered ahead of the first further down, so playlist order and game
    // order differ and the test can tell which of them a value follows.
    const Moment first = moment("a", 1000, 2000), second = moment("b", 3000, 4000);
    // This layer is what later appears in the file as the outcome "Made" of the second moment.
    ASSERT_TRUE(database->addLayer(second.id, "Made", std::nullopt, 3500));
    Playlist drills = playlist("Drills");
    drills.description = "Week 3";
    database->updatePlaylist(drills).value();
    manager->loadPlaylist(drills);
    manager->addMomentEntries({second, first}, drills.id, bundle.projectId, false);
    // Taken from the manager because addMomentEntries created the clips. The local drills was
    // filled before that and doesn't hold their ids.
    const Playlist stored = *manager->currentPlaylist.get();
    ASSERT_EQ(stored.clipIds.size(), 2u);
    // Overrides the entry at order 0, the one made from the second moment. The title, notes, trim
    // and colour checked below come from this row and not from the clip.
    ASSERT_TRUE(database->upsertPlaylistClipOverride(drills.id, stored.clipIds[0], 0, "watch the screen", "Pick and roll",
                                                     std::nullopt, 3200, std::nullopt, "ff5252", std::nullopt, false));
    ASSERT_TRUE(database->addPlaylistCustomItem(drills.id, PlaylistItemType::slide, "Intro", "say hello", std::nullopt,
                                                std::nullopt, 4, 1, std::nullopt, std::nullopt));
    // The override and the slide were written straight to the database, so the manager has to load
    // again before its rows and custom items show them.
    manager->loadPlaylist(stored);

    const fs::path file = root / "Drills.vantorel-playlist";
    exportOpen(*manager, {database.get(), bundle, std::nullopt}, file);
    const auto read = PlaylistFileManifest::read(file);
    ASSERT_TRUE(read.has_value()) << read.error().reason;

    EXPECT_EQ(read->type, "reference");
    EXPECT_EQ(read->playlist, (PlaylistFileManifest::PlaylistInfo{"Drills", "Teaching", "Week 3"}));
    ASSERT_EQ(read->clips.size(), 2u);
    const auto& later = read->clips[0]; // the entries keep the order the playlist shows
    // The start remains the clip's own 3000. The trim to 3200 travels in its own field, so the
    // reader still knows the full range.
    EXPECT_EQ(later.startTimeMs, 3000);
    EXPECT_EQ(later.title, "Pick and roll");
    EXPECT_EQ(later.notes, "watch the screen");
    EXPECT_EQ(later.displayOrder, 0);
    EXPECT_EQ(later.trimStartMs, 3200);
    EXPECT_EQ(later.colorLabel, "ff5252");
    EXPECT_EQ(later.gameId, gameId);
    EXPECT_EQ(later.gameName, "Game 1");
    // A reference file carries no footage, so no media name is written.
    EXPECT_EQ(later.mediaFilename, std::nullopt);
    ASSERT_TRUE(later.facts);
    EXPECT_EQ(later.facts->momentCategory, "Offense");
    // The number comes from the moment's place in the game, not in the playlist: this entry is
    // listed first but remains number 2, and the next one is number 1.
    EXPECT_EQ(later.facts->momentNumber, 2);
    EXPECT_EQ(later.facts->outcome, "Made");
    // The layer was added without a group, and the file lists it under "Ungrouped".
    EXPECT_THAT(*later.facts->layers, ElementsAre(ClipFacts::LayerFact{"Ungrouped", "Made"}));
    EXPECT_EQ(read->clips[1].facts->momentNumber, 1);
    ASSERT_EQ(read->customItems.size(), 1u);
    EXPECT_EQ(read->customItems[0].title, "Intro");
    EXPECT_EQ(read->customItems[0].notes, "say hello");
    EXPECT_EQ(read->customItems[0].durationSeconds, 4);
}

TEST_F(PlaylistFileExporterTest, AFileThatCannotBeWrittenThrowsAndLeavesNothing) {
    manager->loadPlaylist(playlist("Drills"));
    // The folder is deliberately not created. The exporter must fail instead of making it, which
    // the check after the throw confirms.
    const fs::path folder = root / "gone";
    EXPECT_THROW(exportOpen(*manager, {database.get(), bundle, std::nullopt}, folder / "Drills.vantorel-playlist"),
                 PlaylistFileFailure);
    EXPECT_FALSE(fs::exists(folder));

    // Without a readable project the clips still go out, only without game names and overrides.
    const fs::path file = root / "Lone.vantorel-playlist";
    exportOpen(*manager, {}, file);
    EXPECT_TRUE(PlaylistFileManifest::read(file).has_value());
}

TEST_F(PlaylistFileExporterTest, AStandaloneBundleHoldsEveryClipItCanWriteAndCountsTheOthers) {
    // Gives the game real footage of 5000 ms at 30 frames per second, which the clip files are cut
    // from.
    ASSERT_TRUE(database->saveVideo(gameId, TestMedia::standardClip().string(), "baseline", 5000, 30, 640, 360, "h264",
                                    std::nullopt, std::nullopt));
    // The third clip lies past the end of the 5 s footage, so its write fails.
    const int64_t starts[] = {0, 1000, 10'000, 2000, 3000};
    // The index in this list becomes the number in the file name: the start at 1000 has index 1
    // and ends up in clip_1.mov.
    std::vector<std::string> ids;
    for (const int64_t start : starts)
        ids.push_back(database->createClip(gameId, start, start + 400, "Clip", "", {}).value().id);
    Playlist film = playlist("Film");
    film.clipIds = ids;
    ASSERT_TRUE(database->updatePlaylist(film));
    manager->loadPlaylist(film);
    const fs::path slideImage = root / "board.png";
    std::ofstream(slideImage) << "png";
    ASSERT_TRUE(database->addPlaylistCustomItem(film.id, PlaylistItemType::slide, "Board", std::nullopt,
                                                slideImage.string(), std::nullopt, 3, 9, std::nullopt, std::nullopt));
    // The slide was added after loadPlaylist, so without this call the manager's custom items
    // would not include it and the manifest would have none.
    manager->reloadCustomItems();

    const fs::path to = root / "Film.vantorel-playlist";
    std::vector<double> fractions;
    // Called twice with the same target folder. The fractions pile up across calls, so their order
    // is checked after the first run, before a second one starts again from a lower value.
    const auto run = [&] {
        return PlaylistFileExporter::exportStandalone(film, manager->enrichedClips.get(),
                                                      manager->originalMomentNumbers.get(), manager->customItems.get(),
                                                      bundle.projectId, {database.get(), bundle, std::nullopt}, to,
                                                      [&](const std::string&, double f) { fractions.push_back(f); });
    };
    // The return value counts the clips that could not be written, here the one at 10000–10400.
    EXPECT_EQ(run(), 1);
    for (const char* name : {"clip_0.mov", "clip_1.mov", "clip_3.mov", "clip_4.mov"})
        EXPECT_TRUE(fs::exists(to / "clips" / name)) << name;
    // The failed clip leaves a gap in the numbering. The next ones are still clip_3 and clip_4, so
    // a file name keeps matching its place in the list.
    EXPECT_FALSE(fs::exists(to / "clips" / "clip_2.mov"));
    EXPECT_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(std::ranges::is_sorted(fractions));
    const auto manifest = PlaylistFileManifest::read(to / "manifest.json");
    ASSERT_TRUE(manifest.has_value());
    EXPECT_EQ(manifest->type, "standalone");
    // The failed clip stays in the manifest without a media name, so the entries after it keep
    // their index.
    EXPECT_EQ(manifest->clips[2].mediaFilename, std::nullopt);
    EXPECT_EQ(manifest->clips[3].mediaFilename, "clip_3.mov");
    ASSERT_EQ(manifest->customItems.size(), 1u);
    // Custom media is named after the item's id and keeps the extension of its source, here .png
    // from board.png.
    EXPECT_EQ(manifest->customItems[0].mediaFilename, "custom_" + manager->customItems.get()[0].id + ".png");
    // Clips start on their own first frame (30 fps: 1000 ms is frame 30).
    EXPECT_EQ(test::DecodedMovie::of(to / "clips" / "clip_1.mov").frames.front(), 30);

    // Exporting again into the same folder replaces the earlier files.
    EXPECT_EQ(run(), 1);

    // A cancelled export stops at its first failing write and leaves no manifest.
    const fs::path cancelledTo = root / "Cancelled.vantorel-playlist";
    TaskCancellation cancellation;
    // Cancelled before the export starts, so the first clip write already meets the cancellation.
    cancellation.cancel();
    EXPECT_ANY_THROW(PlaylistFileExporter::exportStandalone(
        film, manager->enrichedClips.get(), manager->originalMomentNumbers.get(), manager->customItems.get(),
        bundle.projectId, {database.get(), bundle, std::nullopt}, cancelledTo, {}, &cancellation));
    // A folder without a manifest can't be read as a playlist, so a half-finished export is not
    // mistaken for a complete one.
    EXPECT_FALSE(fs::exists(cancelledTo / "manifest.json"));
}

TEST_F(PlaylistFileExporterTest, EmbeddedCopiesAreReadOnlyFromInsideTheBundleOrTheDataFolder) {
    const auto inside = bundle.bundlePath / "embedded_clips" / "p" / "c.mov";
    fs::create_directories(inside.parent_path());
    std::ofstream(inside) << "x";
    // This file really exists, so it is turned down for where it lies and not for being missing.
    const auto outside = root / "elsewhere.mov";
    std::ofstream(outside) << "x";
    // A relative path is resolved against the bundle folder, and an absolute path to the same file
    // gives the same result.
    EXPECT_EQ(PlaylistFileExporter::embeddedCopy("embedded_clips/p/c.mov", bundle), inside);
    EXPECT_EQ(PlaylistFileExporter::embeddedCopy(inside.string(), bundle), inside);
    EXPECT_FALSE(PlaylistFileExporter::embeddedCopy(outside.string(), bundle));
    // The path begins inside embedded_clips, but its two steps up end one level above the bundle.
    // Looking at the beginning of the text alone would let it through.
    EXPECT_FALSE(PlaylistFileExporter::embeddedCopy("embedded_clips/../../elsewhere.mov", bundle));
    // Without a bundle there is no folder to resolve the relative path against, so the result is
    // empty.
    EXPECT_FALSE(PlaylistFileExporter::embeddedCopy("embedded_clips/p/c.mov", std::nullopt));
}

} // namespace
} // namespace vantorel::test
