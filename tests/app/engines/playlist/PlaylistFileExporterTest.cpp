#include <gmock/gmock.h>

#include "PlaylistFixture.h"
#include "engines/playlist/PlaylistFileExporter.h"
#include "playlist/PlaylistFileManifest.h"

namespace vantorel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

using PlaylistFileExporterTest = PlaylistFixture;

// The open playlist as the screen shows it, written where `to` says.
void exportOpen(PlaylistManager& manager, const ProjectSource& source, const fs::path& to) {
    const Playlist& open = *manager.currentPlaylist.get();
    PlaylistFileExporter::exportReference(open, manager.enrichedClips.get(), manager.originalMomentNumbers.get(),
                                          manager.customItems.get(), open.projectId, source, to);
}

TEST_F(PlaylistFileExporterTest, AReferenceFileReadsBackWithTheEntriesNumbersOverridesAndCustomItems) {
    const Moment first = moment("a", 1000, 2000), second = moment("b", 3000, 4000);
    ASSERT_TRUE(database->addLayer(second.id, "Made", std::nullopt, 3500));
    Playlist drills = playlist("Drills");
    drills.description = "Week 3";
    database->updatePlaylist(drills).value();
    manager->loadPlaylist(drills);
    manager->addMomentEntries({second, first}, drills.id, bundle.projectId, false);
    const Playlist stored = *manager->currentPlaylist.get();
    ASSERT_EQ(stored.clipIds.size(), 2u);
    ASSERT_TRUE(database->upsertPlaylistClipOverride(drills.id, stored.clipIds[0], 0, "watch the screen", "Pick and roll",
                                                     std::nullopt, 3200, std::nullopt, "ff5252", std::nullopt, false));
    ASSERT_TRUE(database->addPlaylistCustomItem(drills.id, PlaylistItemType::slide, "Intro", "say hello", std::nullopt,
                                                std::nullopt, 4, 1, std::nullopt, std::nullopt));
    manager->loadPlaylist(stored);

    const fs::path file = root / "Drills.vantorel-playlist";
    exportOpen(*manager, {database.get(), bundle, std::nullopt}, file);
    const auto read = PlaylistFileManifest::read(file);
    ASSERT_TRUE(read.has_value()) << read.error().reason;

    EXPECT_EQ(read->type, "reference");
    EXPECT_EQ(read->playlist, (PlaylistFileManifest::PlaylistInfo{"Drills", "Teaching", "Week 3"}));
    ASSERT_EQ(read->clips.size(), 2u);
    const auto& later = read->clips[0]; // the entries keep the order the playlist shows
    EXPECT_EQ(later.startTimeMs, 3000);
    EXPECT_EQ(later.title, "Pick and roll");
    EXPECT_EQ(later.notes, "watch the screen");
    EXPECT_EQ(later.displayOrder, 0);
    EXPECT_EQ(later.trimStartMs, 3200);
    EXPECT_EQ(later.colorLabel, "ff5252");
    EXPECT_EQ(later.gameId, gameId);
    EXPECT_EQ(later.gameName, "Game 1");
    EXPECT_EQ(later.mediaFilename, std::nullopt);
    ASSERT_TRUE(later.facts);
    EXPECT_EQ(later.facts->momentCategory, "Offense");
    EXPECT_EQ(later.facts->momentNumber, 2);
    EXPECT_EQ(later.facts->outcome, "Made");
    EXPECT_THAT(*later.facts->layers, ElementsAre(ClipFacts::LayerFact{"Ungrouped", "Made"}));
    EXPECT_EQ(read->clips[1].facts->momentNumber, 1);
    ASSERT_EQ(read->customItems.size(), 1u);
    EXPECT_EQ(read->customItems[0].title, "Intro");
    EXPECT_EQ(read->customItems[0].notes, "say hello");
    EXPECT_EQ(read->customItems[0].durationSeconds, 4);
}

TEST_F(PlaylistFileExporterTest, AFileThatCannotBeWrittenThrowsAndLeavesNothing) {
    manager->loadPlaylist(playlist("Drills"));
    const fs::path folder = root / "gone";
    EXPECT_THROW(exportOpen(*manager, {database.get(), bundle, std::nullopt}, folder / "Drills.vantorel-playlist"),
                 PlaylistFileFailure);
    EXPECT_FALSE(fs::exists(folder));

    // Without a readable project the clips still go out, only without game names and overrides.
    const fs::path file = root / "Lone.vantorel-playlist";
    exportOpen(*manager, {}, file);
    EXPECT_TRUE(PlaylistFileManifest::read(file).has_value());
}

} // namespace
} // namespace vantorel::test
