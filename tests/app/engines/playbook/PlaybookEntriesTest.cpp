/*
 * Checks how playlist entries are created, copied, renamed and reordered, in memory and on disk.
 * Each change is compared in up to three places: the manager's list, the playbook's index file and
 * the playlist's own folder with its manifest. Names typed by a user become folder names, so the
 * tests also cover slashes, empty names and names already taken. The last test blocks the index
 * write and checks that list and folders stay as they were.
 */
#include <fstream>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "app/engines/playbook/PlaybookFixture.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
using testing::StartsWith;
namespace fs = std::filesystem;

using PlaybookEntriesTest = PlaybookFixture;

namespace {

// Gives the shown names in list order, so a whole reordering can be checked in one comparison.
std::vector<std::string> names(const PlaybookManager& manager) {
    std::vector<std::string> result;
    for (const auto& entry : manager.playlists.get()) result.push_back(entry.name);
    return result;
}

} // namespace

TEST_F(PlaybookEntriesTest, NewPlaylistsAreEmptySelectedAndNamedSafely) {
    auto manager = makeManager();
    const auto folder = *manager->saving().createDefaultPlaybook("Entries");
    // The slash would otherwise split the folder name into two levels. Only the folder name is
    // changed ("Zone - Press_"); the entry and its manifest keep the name as typed.
    manager->createEmptyPlaylist("Zone / Press", "Teaching");
    manager->createEmptyPlaylist("", "Scouting");
    ASSERT_EQ(manager->playlists->size(), 2u);
    const auto& zone = manager->playlists->at(0);
    EXPECT_THAT(zone.bundleDirectoryName, StartsWith("Zone - Press_"));
    // An empty name gives no usable folder name, so "Playlist" stands in for it on disk while the
    // entry's own name stays empty.
    EXPECT_THAT(manager->playlists->at(1).bundleDirectoryName, StartsWith("Playlist_"));
    EXPECT_EQ(manager->playlists->at(1).name, "");
    EXPECT_EQ(manager->selectedPlaylistId(), manager->playlists->at(1).id);
    EXPECT_TRUE(manager->currentClips->empty());
    EXPECT_TRUE(manager->hasUnsavedChanges);

    const auto zoneFolder = folder / zone.bundleDirectoryName;
    EXPECT_TRUE(fs::is_directory(zoneFolder / "clips"));
    EXPECT_FALSE(fs::exists(zoneFolder / "media"));
    const auto manifest = PlaylistFileManifest::read(zoneFolder / "manifest.json");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->type, "standalone");
    EXPECT_EQ(manifest->playlist.name, "Zone / Press");
    EXPECT_TRUE(manifest->clips.empty() && !manifest->overlayConfig);
    std::ifstream drawings(zoneFolder / "annotations.json");
    // A playlist that starts empty has no earlier drawings to look for, so it is marked from the
    // beginning and showing it starts no search.
    EXPECT_EQ(nlohmann::json::parse(drawings)["carriedOver"], true);
    // Both entries are already in the index file although hasUnsavedChanges is set.
    EXPECT_EQ(PlaybookManifest::read(folder)->playlists.size(), 2u);

    manager->loadPlaylistContent(zone);
    EXPECT_EQ(manager->selectedPlaylistId(), zone.id);
    EXPECT_TRUE(manager->mergedItems().empty());
}

TEST_F(PlaybookEntriesTest, RenamingDuplicatingAndReorderingChangeOnlyTheEntries) {
    auto manager = makeManager();
    const auto folder = *manager->saving().createDefaultPlaybook("Entries");
    const auto half = root / "half.json";
    playlistFile("Half Court", 2).write(half);
    manager->playlistImport().importPlaylistAt(half);
    // Used as a path, this name would climb out of its folder. With the slashes replaced it
    // becomes the single name "a-..-b".
    manager->createEmptyPlaylist("a/../b", "Teaching");
    manager->createEmptyPlaylist("Third", "Teaching");
    // Kept as a value, since the duplicates below make the list grow and could move its entries.
    const auto halfId = manager->playlists->at(0).id;

    manager->duplicatePlaylistEntry(halfId);
    // Copies go to the end and not beside their source: the sources at 0 and 1 get their copies at
    // 3 and 4.
    manager->duplicatePlaylistEntry(manager->playlists->at(1).id);
    ASSERT_EQ(manager->playlists->size(), 5u);
    const auto& copy = manager->playlists->at(3);
    EXPECT_EQ(copy.name, "Half Court Copy");
    EXPECT_THAT(copy.bundleDirectoryName, StartsWith("Half_Court_copy_"));
    EXPECT_EQ(copy.clipCount, 2);
    EXPECT_EQ(PlaylistFileManifest::read(folder / copy.bundleDirectoryName / "manifest.json")->clips.size(), 2u);
    EXPECT_THAT(manager->playlists->at(4).bundleDirectoryName, StartsWith("a-..-b_copy_"));
    EXPECT_TRUE(fs::is_directory(folder / manager->playlists->at(4).bundleDirectoryName));

    // Leading blanks are kept. Only the entry and the index take the new name; the playlist's own
    // manifest still says "Half Court".
    manager->renamePlaylistEntry(halfId, "  Half");
    EXPECT_EQ(manager->playlists->at(0).name, "  Half");
    EXPECT_EQ(PlaybookManifest::read(folder)->playlists[0].name, "  Half");
    EXPECT_EQ(PlaylistFileManifest::read(folder / manager->playlists->at(0).bundleDirectoryName / "manifest.json")
                  ->playlist.name,
              "Half Court");

    manager->hasUnsavedChanges = false;
    auto order = manager->playlists.get();
    // Only the first three positions turn: the entry at 2 goes to 0, those at 0 and 1 move down by
    // one, and the two copies stay at 3 and 4.
    std::rotate(order.begin(), order.begin() + 2, order.begin() + 3); // the third to the top
    manager->applyPlaylistOrder(order);
    EXPECT_THAT(names(*manager), ElementsAre("Third", "  Half", "a/../b", "Half Court Copy", "a/../b Copy"));
    std::vector<int64_t> stored;
    const auto written = PlaybookManifest::read(folder);
    for (const auto& entry : written->playlists) stored.push_back(entry.displayOrder);
    EXPECT_THAT(stored, ElementsAre(0, 1, 2, 3, 4));
    // The new order is already in the index file, so nothing is left to save.
    EXPECT_FALSE(manager->hasUnsavedChanges);
}

TEST_F(PlaybookEntriesTest, ATakenFolderNameIsNeverReusedAndAFailedWriteKeepsWhatIsOnDisk) {
    auto manager = makeManager();
    const auto folder = *manager->saving().createDefaultPlaybook("Entries");
    // The first name drawn is taken by another playlist's folder: a new id gives another.
    fs::create_directories(folder / "Drills_AAAAAAAA");
    std::ofstream(folder / "Drills_AAAAAAAA" / "manifest.json") << "theirs";
    PlaybookPlaylistEntry entry;
    // The folder name takes the first eight characters of the id, so this entry first asks for
    // "Drills_AAAAAAAA", which exists.
    entry.id = "AAAAAAAA-0000-0000-0000-000000000000";
    entry.name = "Drills";
    // The name is derived from the entry by the callback, so a new id leads to a new name. Both
    // are stored in the entry, but the folder itself is not created here.
    manager->drawFreeFolderName(entry, [](const auto& e) { return playlistFolderName(e.name, e.id); });
    EXPECT_NE(entry.id, "AAAAAAAA-0000-0000-0000-000000000000");
    EXPECT_EQ(entry.bundleDirectoryName, playlistFolderName("Drills", entry.id));
    EXPECT_FALSE(fs::exists(folder / entry.bundleDirectoryName));

    manager->createEmptyPlaylist("One", "Teaching");
    const auto one = manager->playlists->at(0);
    manager->hasUnsavedChanges = false;
    // A folder where the manifest's temporary file goes makes "playbook.json" unwritable, even for root.
    fs::create_directories(folder / "playbook.json.partial" / "in the way");
    manager->renamePlaylistEntry(one.id, "Renamed");
    EXPECT_EQ(manager->playlists->at(0).name, "One") << "what is on disk stays shown";
    EXPECT_THAT(lastLog(), testing::HasSubstr("playbook playlist rename not written: "));
    manager->duplicatePlaylistEntry(one.id);
    EXPECT_EQ(manager->playlists->size(), 1u);
    size_t folders = 0;
    // A copy's folder would also begin with "One", so a count of 1 means that just the original is
    // left.
    for (const auto& item : fs::directory_iterator(folder))
        folders += item.is_directory() && item.path().filename().string().starts_with("One");
    EXPECT_EQ(folders, 1u) << "the copied folder went with the failed entry";
    EXPECT_FALSE(manager->hasUnsavedChanges);
    EXPECT_EQ(PlaybookManifest::read(folder)->playlists.at(0).name, "One");
}
