/*
 * Exercises slides, videos and the video export on one imported playlist of two clips. Setup
 * creates the playbook, imports the bundle and loads the playlist, after which each test changes
 * items through the manager or rewrites manifest.json and reloads. Results are read back through
 * loadItems, the current item lists and the files in the playlist's folder. Deleting a slide goes
 * through the attached undo stack, while importing videos finishes later through a callback that
 * the test waits for.
 */
#include <fstream>

#include <gmock/gmock.h>
#include <QTest>

#include "app/engines/playbook/PlaybookFixture.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/PlaybookAnnotationStore.h"
#include "engines/annotation/base/Annotation.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "services/WindowUndoStack.h"
#include "testing/AnsweredFilePanels.h"
#include "testing/TestMedia.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;
namespace fs = std::filesystem;

namespace {

// One playlist of clips a (2 000–5 000 trimmed, starting at 1 000) and b, shown.
struct PlaybookSlidesTest : PlaybookFixture {
    std::unique_ptr<PlaybookManager> manager;
    WindowUndoStack undo;
    PlaybookPlaylistEntry entry;
    fs::path folder;

    // The steps depend on each other: the import needs an open playbook, the entry and folder come
    // from the import, and the content is loaded last so that the current lists are filled for
    // each test.
    void SetUp() override {
        PlaybookFixture::SetUp();
        manager = makeManager();
        ASSERT_TRUE(manager->saving().createDefaultPlaybook("Slides"));
        auto file = playlistFile("Sets", 2);
        // The helper stores clips in reverse display order, so the first stored clip becomes b
        // with order 2 and the second becomes a with order 1.
        file.clips[0].id = "b";
        file.clips[1].id = "a";
        file.clips[1].startTimeMs = 1'000;
        file.clips[1].endTimeMs = 6'000;
        file.clips[1].trimStartMs = 2'000;
        file.clips[1].trimEndMs = 5'000;
        file.clips[1].mediaFilename = "clip_0.mov"; // the bundle's one file
        file.clips[0].mediaFilename = "clip_1.mov"; // not there
        manager->playlistImport().importPlaylistAt(bundle("Sets.vantorel-playlist", file));
        entry = manager->playlists->front();
        folder = *manager->playlistFolderURL(entry);
        manager->setUndoStack(&undo);
        manager->loadPlaylistContent(entry);
    }
    std::vector<PlaylistFileManifest::CustomItemInfo> items() const { return manager->items().loadItems(entry.id)->customItems; }
};

} // namespace

// Adds a text slide and two photo slides, so deleting the middle one shows whether undo restores
// its position as well as its id and file name.
TEST_F(PlaybookSlidesTest, SlidesArriveLastAndTheirDeleteIsUndoneWithTheirId) {
    manager->slides().addSlide("", "", entry.id);
    ASSERT_EQ(items().size(), 1u);
    EXPECT_EQ(items()[0].title, "Comment");
    EXPECT_FALSE(items()[0].notes);
    EXPECT_EQ(items()[0].durationSeconds, 5.0);
    EXPECT_EQ(items()[0].displayOrder, 3) << "after the clips' orders 1 and 2";
    EXPECT_EQ(manager->currentCustomItems->size(), 1u);

    std::ofstream(root / "Court.JPG") << "jpeg";
    std::ofstream(root / "whiteboard") << "png";
    AnsweredFilePanels panels;
    panels.answer = root / "Court.JPG";
    // Receives the new slide's position among the custom items, not its display order: the comment
    // slide holds 0, so the photo gets 1.
    std::optional<int64_t> index;
    manager->slides().importPhotoSlide(entry.id, [&](auto at) { index = at; });
    EXPECT_EQ(index, 1);
    const auto photo = items().back();
    EXPECT_EQ(photo.title, "Court");
    EXPECT_THAT(*photo.mediaFilename, MatchesRegex("photo_[-0-9A-F]{36}\\.jpg"));
    EXPECT_TRUE(fs::exists(folder / "media" / *photo.mediaFilename));
    EXPECT_THAT(*manager->slides().addPhotoSlide(root / "whiteboard", entry.id), 2);
    // The source has no extension, so the copy falls back to .jpg; "Court.JPG" above had its
    // extension turned to lower case.
    EXPECT_THAT(*items().back().mediaFilename, MatchesRegex("photo_.*\\.jpg"));
    panels.answer.reset();
    // Any value will do here. It has to be overwritten with nothing, which proves that the
    // callback also runs when the panel is cancelled.
    index = 7;
    manager->slides().importPhotoSlide(entry.id, [&](auto at) { index = at; });
    EXPECT_FALSE(index) << "cancelled: nothing written";
    EXPECT_EQ(items().size(), 3u);
    // The panel's file type is named in the user's language.
    ASSERT_FALSE(panels.asked.empty());
    EXPECT_EQ(panels.asked.back().nameFilters.value(0).section(QLatin1Char(' '), 0, 0), AppLanguage::string("Pictures"));
    const auto language = SettingsManager::shared().appLanguage();
    SettingsManager::shared().setAppLanguage("french");
    manager->slides().importPhotoSlide(entry.id, [](auto) {});
    // The setting is shared, so it is restored before the check.
    SettingsManager::shared().setAppLanguage(language);
    EXPECT_TRUE(panels.asked.back().nameFilters.value(0).startsWith(QStringLiteral("Images (")))
        << panels.asked.back().nameFilters.value(0).toStdString();

    const auto id = manager->currentCustomItems->at(1).id;
    manager->slides().deleteSlide(1, entry.id);
    EXPECT_EQ(undo.undoTitle(), QString("Delete Slide"));
    EXPECT_TRUE(fs::exists(folder / "media" / *photo.mediaFilename)) << "kept for the undo";
    undo.undo();
    EXPECT_EQ(manager->currentCustomItems->at(1).id, id);
    EXPECT_EQ(manager->currentCustomItems->at(1).mediaFilename, photo.mediaFilename);
    undo.redo();
    EXPECT_EQ(manager->currentCustomItems->size(), 2u);
    // Position 9 doesn't exist, and the unknown id on the next line is reported by a false result;
    // neither may disturb the list.
    manager->slides().deleteSlide(9, entry.id);
    EXPECT_FALSE(manager->slides().setCustomItemTrim("none", entry.id, 1, 2));
}

// One video item passes through three edits: the media unchanged, replaced, then removed. Trims
// are positions in a particular file, so they mean nothing once that file is exchanged.
TEST_F(PlaybookSlidesTest, AnEditKeepsTrimsOnlyWithTheSameFileAndAReplacedVideoTakesItsLength) {
    auto file = *PlaylistFileManifest::read(folder / "manifest.json");
    PlaylistFileManifest::CustomItemInfo video;
    video.id = "V";
    video.itemType = "video";
    video.title = "Film";
    video.durationSeconds = 99;
    video.displayOrder = 9;
    video.mediaFilename = "old.mp4";
    video.trimStartMs = 100;
    video.trimEndMs = 900;
    file.customItems = {video};
    file.write(folder / "manifest.json");
    fs::create_directories(folder / "media");
    std::ofstream(folder / "media" / "old.mp4") << "old";
    manager->loadPlaylistContent(entry);

    // The empty title is kept as it is, unlike in addSlide, while empty notes are stored as no
    // notes.
    CustomItemEdit edit{"", std::string(""), 12, {}};
    manager->slides().updateCustomItem(0, entry.id, edit);
    EXPECT_EQ(items()[0].title, "");
    EXPECT_FALSE(items()[0].notes);
    EXPECT_EQ(items()[0].trimStartMs, 100) << "the same file keeps its trims";

    edit.media.change = CustomItemMediaEdit::Replaced{TestMedia::standardClip().string()};
    manager->slides().updateCustomItem(0, entry.id, edit);
    const auto replaced = items()[0];
    EXPECT_THAT(*replaced.mediaFilename, MatchesRegex("custom_[-0-9A-F]{36}\\.mp4"));
    EXPECT_FALSE(replaced.trimStartMs);
    EXPECT_NEAR(replaced.durationSeconds, 5.0, 0.2) << "the new video's own length, not the edit's 12 s";
    // Replacing the video gives the item a new file name but leaves the earlier file in the
    // folder.
    EXPECT_TRUE(fs::exists(folder / "media" / "old.mp4"));

    edit.media.change = CustomItemMediaEdit::Removed{};
    manager->slides().updateCustomItem(0, entry.id, edit);
    EXPECT_FALSE(items()[0].mediaFilename);
    // A start without an end is accepted, even on an item that no longer has media.
    EXPECT_TRUE(manager->slides().setCustomItemTrim("V", entry.id, 10, std::nullopt));
    EXPECT_EQ(items()[0].trimStartMs, 10);
}

// Three sources with different results: a readable video, a file that can be copied but not read
// as a movie, and one that doesn't exist. The failure of one must not stop the others.
TEST_F(PlaybookSlidesTest, VideosBecomeClipsOfTheirOwnLengthAndFailuresAreNamed) {
    fs::create_directories(root / "videos");
    fs::copy_file(TestMedia::standardClip(), root / "videos" / "drill.MOV");
    std::ofstream(root / "videos" / "broken") << "not a movie";
    bool ended = false;
    manager->videos().importVideos({root / "videos" / "drill.MOV", root / "videos" / "broken", root / "videos" / "gone.mp4"},
                                   entry.id, [&] { ended = true; });
    // The import finishes asynchronously, so this keeps the Qt event loop running until the
    // callback sets the flag, for at most 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(ended, 20'000);
    const auto clips = manager->items().loadItems(entry.id)->clips;
    ASSERT_EQ(clips.size(), 4u) << "the missing one is not added";
    // Positions 0 and 1 are the clips from setup, so the imported ones start at 2, in the order
    // given.
    const auto& drill = clips[2];
    EXPECT_EQ(drill.title, "drill");
    EXPECT_EQ(drill.gameName, "drill");
    EXPECT_EQ(drill.gameId, "");
    EXPECT_NEAR(static_cast<double>(drill.endTimeMs), 5'000, 200);
    EXPECT_THAT(*drill.mediaFilename, MatchesRegex("clip_[-0-9A-F]{36}\\.MOV"));
    // With no readable length the clip gets 60 000 ms, which keeps it from having zero length.
    EXPECT_EQ(clips[3].endTimeMs, 60'000) << "a length that cannot be read";
    EXPECT_THAT(*clips[3].mediaFilename, MatchesRegex("clip_.*\\.mov"));
    EXPECT_THAT(lastLog(), HasSubstr("playbook video import: 1 file(s) could not be copied"));
    EXPECT_EQ(manager->currentClips->size(), 4u);
    EXPECT_FALSE(undo.canUndo()) << "an import is not undone";
}

// Goes from the playlist's files to the export list in two steps: videoExportSections reads the
// playlists, and PlaybookExportItems turns them into cards, footage and stills. Failures at either
// step carry their own error type.
TEST_F(PlaybookSlidesTest, TheExportListsItemsInMergedOrderWithCardsDrawingsAndMissingMovies) {
    using Scope = PlaybookManager::VideoExportScope;
    auto file = *PlaylistFileManifest::read(folder / "manifest.json");
    PlaylistFileManifest::CustomItemInfo slide;
    slide.id = "S";
    slide.itemType = "slide";
    slide.notes = "Press";
    slide.durationSeconds = 4;
    slide.displayOrder = 1; // between a (1) and b (2): clips first on a tie
    file.customItems = {slide};
    file.write(folder / "manifest.json");
    manager->annotationManager().setCurrentTool(AnnotationToolType::arrow);
    // The drawing is stored under "item_playbook_" followed by the clip's id, which is how the
    // export matches it to clip a.
    ASSERT_TRUE(PlaybookAnnotationStore(folder / "annotations.json")
                    .write({*manager->annotationManager().encodeAnnotation(
                               *manager->annotationManager().createAnnotation("item_playbook_a", {1, 1}, {5, 5}))},
                           true));
    // With nothing selected, exporting the selected playlist has to throw, while the whole
    // playbook can still be exported.
    manager->resetPlaylistSelection();
    EXPECT_THROW(manager->videos().videoExportSections(Scope::selectedPlaylist), PlaybookManager::VideoExportError);
    const auto sections = manager->videos().videoExportSections(Scope::wholePlaybook);
    ASSERT_EQ(sections.size(), 1u);
    try {
        PlaybookExportItems::items(sections, true, true, true);
        FAIL() << "b's movie is missing";
    } catch (const PlaylistVideoExportError& error) {
        EXPECT_THAT(error.missingMedia(), ElementsAre("Clip 0"));
    }
    // The content isn't a real movie; it is enough for this step that the file exists.
    std::ofstream(folder / "clips" / "clip_1.mov") << "movie";
    const auto items = PlaybookExportItems::items(manager->videos().videoExportSections(Scope::wholePlaybook), true, true, true);
    // Four items: the playlist's title card, clip a, the slide and clip b. The slide shares order
    // 1 with a and comes after it.
    ASSERT_EQ(items.size(), 4u);
    const auto& card = std::get<VideoExportItem::Still>(items[0].kind);
    EXPECT_EQ(card.title, "Sets");
    EXPECT_EQ(card.durationSeconds, 2.0);
    const auto& a = std::get<VideoExportItem::Footage>(items[1].kind);
    // The clip's file begins at 1 000 ms, and the trim from 2 000 to 5 000 lies within it, so the
    // entry starts at 2 000.
    EXPECT_EQ(a.window, (VideoExportItem::Window{VideoExportItem::Window::ClipFile{1'000, 2'000, 5'000}}));
    EXPECT_EQ(a.entryStartMs, 2'000);
    EXPECT_EQ(a.drawings.size(), 1u);
    const auto& text = std::get<VideoExportItem::Still>(items[2].kind);
    EXPECT_EQ(text.title, "Untitled Slide");
    EXPECT_EQ(std::get<VideoExportItem::Still::Text>(text.content).body, "Press");
    EXPECT_EQ(std::get<VideoExportItem::Footage>(items[3].kind).entryStartMs, 0) << "untrimmed: its start";
    // With all three options off there is no title card, so the first item is already clip a, now
    // without its drawing.
    EXPECT_TRUE(std::get<VideoExportItem::Footage>(PlaybookExportItems::items(manager->videos().videoExportSections(Scope::wholePlaybook),
                                                                               false, false, false)[0].kind)
                    .drawings.empty());

    // An unreadable manifest must stop the export with a message naming the playlist, rather than
    // leave that playlist out.
    std::ofstream(folder / "manifest.json", std::ios::trunc) << "{ broken";
    try {
        manager->videos().videoExportSections(Scope::wholePlaybook);
        FAIL();
    } catch (const PlaybookManager::VideoExportError& error) {
        EXPECT_EQ(error.message(), "Couldn’t read the playlist “Sets” from the playbook’s folder.");
    }
}
