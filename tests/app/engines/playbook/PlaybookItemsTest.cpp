#include <fstream>

#include <gmock/gmock.h>

#include "app/engines/playbook/PlaybookFixture.h"
#include "services/WindowUndoStack.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// A playbook holding one playlist: clips a, b, c and a slide S after b, stored out of order.
struct PlaybookItemsTest : PlaybookFixture {
    std::unique_ptr<PlaybookManager> manager;
    WindowUndoStack undo;
    std::string playlistId;

    void SetUp() override {
        PlaybookFixture::SetUp();
        manager = makeManager();
        ASSERT_TRUE(manager->createDefaultPlaybook("Items"));
        auto file = playlistFile("Items", 3);
        const std::vector<std::string> ids = {"c", "b", "a"}; // orders 3, 2, 1
        for (size_t i = 0; i < 3; ++i) file.clips[i].id = ids[i];
        PlaylistFileManifest::CustomItemInfo slide;
        slide.id = "S";
        slide.itemType = "slide";
        slide.title = "Slide";
        slide.displayOrder = 2; // with b: clips first
        file.customItems = {slide};
        const auto reference = root / "items.json";
        file.write(reference);
        manager->importPlaylistAt(reference);
        ASSERT_EQ(manager->playlists->size(), 1u);
        playlistId = manager->playlists->front().id;
        manager->setUndoStack(&undo);
        manager->loadPlaylistContent(manager->playlists->front());
    }

    // "a b S c" for the published merged list.
    std::string shown() const {
        std::string text;
        for (const auto& item : manager->mergedItems()) {
            const auto key = item.id();
            text += (text.empty() ? "" : " ") + key.substr(key.find(':') + 1);
        }
        return text;
    }
    fs::path manifestFile() const {
        return *manager->currentPlaybookURL.get() / manager->playlists->front().bundleDirectoryName / "manifest.json";
    }
};

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

TEST_F(PlaybookItemsTest, LoadingPublishesTheItemsInDisplayOrderAndAnUnreadableOneChangesNothing) {
    EXPECT_EQ(manager->selectedPlaylistId(), playlistId);
    EXPECT_EQ(shown(), "a b S c");
    EXPECT_EQ(manager->currentOverlayConfig.get(), OverlayConfig{});
    EXPECT_EQ(manager->clipMediaURL(manager->currentClips->front()),
              manifestFile().parent_path() / "clips" / "clip_2.mov");

    std::ofstream(manifestFile(), std::ios::trunc) << "{ broken";
    EXPECT_FALSE(manager->loadItems(playlistId));
    auto other = manager->playlists->front();
    manager->loadPlaylistContent(other);
    EXPECT_THAT(lastLog(), HasSubstr("Failed to load playlist content for " + playlistId));
    EXPECT_EQ(shown(), "a b S c");
    EXPECT_EQ(manager->selectedPlaylistId(), playlistId);
}

TEST_F(PlaybookItemsTest, DeletingAClipKeepsSlidesBesideTheirClipAndUndoesAndRedoesByIdentity) {
    manager->hasUnsavedChanges = false;
    manager->removeClip(1, playlistId); // b
    EXPECT_EQ(shown(), "a c S") << "the slide's clip is gone: it goes to the end";
    EXPECT_EQ(manager->playlists->front().clipCount, 2);
    EXPECT_EQ(PlaybookManifest::read(*manager->currentPlaybookURL.get())->playlists[0].clipCount, 2);
    EXPECT_TRUE(manager->hasUnsavedChanges);
    ASSERT_TRUE(undo.canUndo());
    EXPECT_EQ(undo.undoTitle(), QString("Delete Clip"));

    undo.undo();
    EXPECT_EQ(shown(), "a b c S");
    EXPECT_EQ(manager->currentClips->at(1).mediaFilename, "clip_1.mov") << "every field comes back";
    undo.redo();
    EXPECT_EQ(shown(), "a c S");

    // Out of range: nothing written, no step.
    const auto before = slurp(manifestFile());
    undo.manager().clear();
    manager->removeClip(-1, playlistId);
    manager->removeClip(2, playlistId);
    EXPECT_EQ(slurp(manifestFile()), before);
    EXPECT_FALSE(undo.manager().canUndo());
}

TEST_F(PlaybookItemsTest, SavingRenumbersGivesIdsAndRepublishesOnlyTheSelectedPlaylist) {
    auto loaded = *manager->loadItems(playlistId);
    loaded.clips[0].id.reset();
    std::vector<PlaylistFileManifest::ClipInfo> clips = loaded.clips;
    clips.push_back(clips[2]);
    clips[3].id = "d";
    // A merged order naming only clip 0 and the slide.
    ASSERT_TRUE(manager->saveItems(clips, loaded.customItems,
                                   {{PlaybookItemID::Kind::custom, 0}, {PlaybookItemID::Kind::clip, 0}},
                                   loaded.manifest, loaded.manifestURL, "another playlist"));
    EXPECT_EQ(shown(), "a b S c") << "not the selected playlist: nothing republished";
    const auto written = *manager->loadItems(playlistId);
    std::vector<int64_t> orders;
    for (const auto& clip : written.manifest.clips) orders.push_back(clip.displayOrder);
    EXPECT_THAT(orders, ElementsAre(1, 1, 2, 3));
    EXPECT_EQ(written.manifest.customItems[0].displayOrder, 0);
    EXPECT_TRUE(written.manifest.clips[0].id && written.manifest.clips[0].id->size() == 36);
    EXPECT_EQ(written.manifest.clips[3].id, "d");
    EXPECT_EQ(PlaybookManager::nextDisplayOrder(written.manifest.clips, written.manifest.customItems), 4);
    EXPECT_EQ(PlaybookManager::nextDisplayOrder({}, {}), 0);
}

TEST_F(PlaybookItemsTest, AFailedWriteKeepsTheFileAndRegistersNoUndo) {
    const auto before = slurp(manifestFile());
    // A folder where the temporary file goes makes the write fail even for root.
    fs::create_directories(fs::path(manifestFile().string() + ".partial") / "in the way");
    manager->removeClip(0, playlistId);
    EXPECT_THAT(lastLog(), HasSubstr("playbook clip write failed"));
    EXPECT_EQ(slurp(manifestFile()), before);
    EXPECT_EQ(shown(), "a b S c");
    EXPECT_FALSE(undo.canUndo());
}
