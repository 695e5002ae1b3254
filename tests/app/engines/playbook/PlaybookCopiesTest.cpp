/*
 * Exercises copying clips within a playlist, between playlists and between playbooks, along with
 * the edits, voice notes and undo steps that share the same files. The fixture builds one playbook
 * on disk with two playlists; a test calls one part of the manager and then reads the manifests,
 * movies and drawings back from disk. File copying finishes later through the event loop, so those
 * tests wait for a callback or a list to change, while edits and voice notes are done when the
 * call returns. The playlist loaded last is the one edits and pastes act on, so tests switch it
 * with loadPlaylistContent() first.
 */
#include <fstream>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>
#include <QTest>

#include "app/engines/playbook/PlaybookFixture.h"
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/PlaybookAnnotationStore.h"
#include "engines/annotation/base/Annotation.h"
#include "engines/export/ClipFootage.h"
#include "services/WindowUndoStack.h"
#include "support/Uuid.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;
namespace fs = std::filesystem;

namespace {

// A missing file reads as an empty string, so comparing with non-empty text also proves that the
// file is there.
std::string copiedText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Two playlists of one playbook: "Source" (clips a, b with media, a voice note on b, a drawing on a)
// and "Target" (one clip t); Target is shown.
struct PlaybookCopiesTest : PlaybookFixture {
    std::unique_ptr<PlaybookManager> manager;
    WindowUndoStack undo;
    PlaybookPlaylistEntry source, target;
    fs::path sourceFolder, targetFolder;

    void SetUp() override {
        PlaybookFixture::SetUp();
        manager = makeManager();
        ASSERT_TRUE(manager->saving().createDefaultPlaybook("Copies"));
        auto file = playlistFile("Source", 2);
        file.clips[0].id = "b";
        file.clips[1].id = "a"; // orders 2, 1: a first
        file.clips[0].voiceNote = PlaybookVoiceNote{"voice-1.m4a", {{100, 200}}, 50};
        // Imported as a bundle with its movies, while "Target" below is imported from a bare
        // manifest file.
        manager->playlistImport().importPlaylistAt(bundle("Source.vantorel-playlist", file));
        auto other = playlistFile("Target", 1);
        other.clips[0].id = "t";
        const auto reference = root / "target.json";
        other.write(reference);
        manager->playlistImport().importPlaylistAt(reference);
        source = manager->playlists->at(0);
        target = manager->playlists->at(1);
        sourceFolder = *manager->playlistFolderURL(source);
        targetFolder = *manager->playlistFolderURL(target);
        // Overwrites the movie of a, so that its bytes, "movie a", differ from those of b,
        // "movie", and a mixed-up copy is noticed.
        std::ofstream(sourceFolder / "clips" / "clip_1.mov") << "movie a";
        fs::create_directories(sourceFolder / "media");
        std::ofstream(sourceFolder / "media" / "voice-1.m4a") << "voice b";
        auto& drawings = manager->annotationManager();
        drawings.setCurrentTool(AnnotationToolType::arrow);
        // Drawings belong to a clip through the key "item_playbook_" plus its id, which is why a
        // copy with a new id needs its drawings rekeyed.
        ASSERT_TRUE(PlaybookAnnotationStore(sourceFolder / "annotations.json")
                        .write({*drawings.encodeAnnotation(*drawings.createAnnotation("item_playbook_a", {1, 1}, {9, 9})),
                                *drawings.encodeAnnotation(*drawings.createAnnotation("item_playbook_b", {2, 2}, {8, 8}))},
                               true));
        // Attached after the imports, so a test starts with an empty undo stack.
        manager->setUndoStack(&undo);
        manager->loadPlaylistContent(target);
    }

    // Reads the manifest from disk in display order, so index 0 is a and index 1 is b until a test
    // moves them.
    std::vector<PlaylistFileManifest::ClipInfo> sourceClips() const { return manager->items().loadItems(source.id)->clips; }
    // Runs a copy to its end and returns the new ids. A refusal and a time-out both come back as
    // nullopt.
    std::optional<std::vector<std::string>> land(const std::vector<PlaylistFileManifest::ClipInfo>& clips,
                                                 std::optional<PlaybookManager::CopySource> from,
                                                 const std::string& into,
                                                 std::optional<PlaybookManager::ClipRow> after = std::nullopt) {
        std::optional<std::optional<std::vector<std::string>>> result;
        manager->clipCopies().landCopies(clips, from, into, after, "Copy Clips", [&](auto ids) { result = std::move(ids); });
        // The macro contains a bare return, which does not compile in a function with a result;
        // the lambda returning void gives it a place.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10'000); }();
        return result.value_or(std::nullopt);
    }
    // Writes a clip as "title/id", with "-" for a missing id, so one comparison covers titles,
    // identity and order.
    std::vector<std::string> titles(const std::string& playlistId) const {
        std::vector<std::string> list;
        const auto loaded = manager->items().loadItems(playlistId);
        for (const auto& clip : loaded->clips) list.push_back(clip.title + "/" + clip.id.value_or("-"));
        return list;
    }
};

} // namespace

// Four items with three outcomes: two are copied, the missing source is passed over without
// counting as a failure, and the taken name fails without touching the file that has it.
TEST_F(PlaybookCopiesTest, FilesArriveUnderTheirNamesOnlyWholeAndATakenNameFails) {
    const fs::path from = root / "from";
    fs::create_directories(from / "folder");
    std::ofstream(from / "one.mov") << "one";
    std::ofstream(from / "folder" / "inner.txt") << "inner";
    std::ofstream(root / "taken.mov") << "theirs";
    std::vector<size_t> handled;
    const auto result = PlaybookClipCopies::copyItems(
        {{from / "one.mov", root / "one.mov"}, {from / "missing", root / "missing"}, {from / "one.mov", root / "taken.mov"},
         {from / "folder", root / "folder"}},
        std::nullopt, [&](size_t n) { handled.push_back(n); });
    // Progress counts items dealt with, not items copied, so it reaches 4 although two arrive.
    EXPECT_THAT(handled, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(result.copied, (std::set<fs::path>{root / "one.mov", root / "folder"}));
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(copiedText(root / "taken.mov"), "theirs");
    EXPECT_EQ(copiedText(root / "folder" / "inner.txt"), "inner");
    // A copy in progress carries this ending; none may be left, not even by the failed item.
    for (const auto& entry : fs::directory_iterator(root.path()))
        EXPECT_FALSE(entry.path().string().ends_with(".partial")) << entry.path();

    TaskCancellation cancelled;
    // Cancelled before the call, so the first item is not even started.
    cancelled.cancel();
    EXPECT_TRUE(PlaybookClipCopies::copyItems({{from / "one.mov", root / "two.mov"}}, std::nullopt, {}, &cancelled)
                    .copied.empty());
    EXPECT_FALSE(fs::exists(root / "two.mov"));

    // The new name keeps the extension and replaces the rest with a UUID of 36 characters; a name
    // without an extension gets ".mov".
    EXPECT_THAT(PlaybookClipCopies::freshClipFileName("clip_3.mp4"), MatchesRegex("clip_[-0-9A-F]{36}\\.mp4"));
    EXPECT_THAT(PlaybookClipCopies::freshClipFileName("clip_3"), MatchesRegex("clip_[-0-9A-F]{36}\\.mov"));
}

// Everything a clip refers to has to be copied under a new name or id: the movie, the voice note
// and the drawings. Otherwise deleting or changing the copy would reach the original.
TEST_F(PlaybookCopiesTest, CopiesGetFreshFilesAndTheirDrawingsAndUndoTakesExactlyThem) {
    const auto clips = sourceClips();
    const auto ids = land(clips, manager->clipEdits().copySource(sourceFolder), target.id);
    ASSERT_TRUE(ids);
    ASSERT_EQ(ids->size(), 2u);
    const auto landed = manager->items().loadItems(target.id)->clips;
    ASSERT_EQ(landed.size(), 3u);
    // Index 0 is t, which was there before; the copies follow in the order they were given.
    const auto& a = landed[1];
    const auto& b = landed[2];
    EXPECT_EQ(a.id, ids->at(0));
    EXPECT_NE(a.id, "a");
    EXPECT_THAT(*a.mediaFilename, MatchesRegex("clip_[-0-9A-F]{36}\\.mov"));
    EXPECT_EQ(copiedText(targetFolder / "clips" / *a.mediaFilename), "movie a");
    ASSERT_TRUE(b.mediaFilename);
    EXPECT_EQ(copiedText(targetFolder / "clips" / *b.mediaFilename), "movie");
    ASSERT_TRUE(b.voiceNote);
    EXPECT_EQ(copiedText(targetFolder / "media" / b.voiceNote->fileName), "voice b");
    EXPECT_EQ(b.voiceNote->holds, (std::vector<VoiceNoteHold>{{100, 200}}));
    // Target is shown: the drawings join its manager and reach the file through its store.
    manager->annotationManager().flushPendingSaves();
    std::vector<std::string> keys;
    const auto drawings = PlaybookAnnotationStore::readAnnotations(targetFolder / "annotations.json");
    ASSERT_TRUE(drawings);
    for (const auto& row : drawings->rows) keys.push_back(row.value("angleId", ""));
    EXPECT_THAT(keys, testing::UnorderedElementsAre("item_playbook_" + *a.id, "item_playbook_" + *b.id));
    EXPECT_EQ(manager->currentClips->size(), 3u);
    EXPECT_EQ(manager->playlists->at(1).clipCount, 3);
    // No progress and no file work may stay registered once the copy has landed.
    EXPECT_TRUE(manager->copyProgress->empty());
    EXPECT_TRUE(manager->fileWork().empty());

    // One undo takes both copies and leaves t, so the landing is a single step.
    undo.undo();
    EXPECT_THAT(titles(target.id), ElementsAre("Clip 0/t"));
    undo.redo();
    EXPECT_EQ(manager->items().loadItems(target.id)->clips.size(), 3u);
}

TEST_F(PlaybookCopiesTest, PastingIntoItsOwnPlaylistSharesFilesAndAPasteElsewhereIsRefused) {
    manager->loadPlaylistContent(source);
    // Taken while "Source" is shown, so it names that playlist and its playbook. The paste is
    // checked against it, not against what is shown when it lands.
    const auto pasteTarget = *manager->clipEdits().pasteTarget();
    auto clips = sourceClips();
    std::optional<std::optional<std::vector<std::string>>> result;
    // Source folder and target are the same playlist, so no movie is copied: both clips name
    // "clip_1.mov". The row after which it goes is given with its id, "a".
    manager->clipEdits().pasteClips({clips[0]}, sourceFolder, pasteTarget, PlaybookManager::ClipRow{0, "a"},
                                    [&](auto ids) { result = std::move(ids); });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10'000);
    ASSERT_TRUE(*result);
    const auto now = manager->items().loadItems(source.id)->clips;
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[1].mediaFilename, "clip_1.mov") << "placed after a, sharing its file";
    EXPECT_EQ(undo.undoTitle(), QString("Paste Clip"));

    result.reset();
    // The target names a playbook that is not the open one. The refusal comes within the call, so
    // the result is checked without waiting.
    manager->clipEdits().pasteClips(clips, sourceFolder, {root / "elsewhere.vantorel-playbook", source.id}, std::nullopt,
                                    [&](auto ids) { result = std::move(ids); });
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    // A folder that belongs to no playlist is still a valid source, but carries no playlist id.
    EXPECT_EQ(manager->clipEdits().copySource(root.path()).playlistId, std::nullopt);
    EXPECT_EQ(manager->clipEdits().copySource(sourceFolder).playlistId, source.id);
}

// The playlist goes after the copy is requested and before the event loop runs again, so landing
// has to look it up anew. It must not bring the removed folder back.
TEST_F(PlaybookCopiesTest, ACopyIntoAPlaylistRemovedMeanwhileLandsNothingAndLeavesNoFile) {
    std::optional<std::optional<std::vector<std::string>>> result;
    manager->clipCopies().landCopies(sourceClips(), manager->clipEdits().copySource(sourceFolder), target.id, std::nullopt, "Copy Clips",
                                     [&](auto ids) { result = std::move(ids); });
    manager->removePlaylist(target.id);
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10'000);
    EXPECT_FALSE(*result);
    EXPECT_FALSE(fs::exists(targetFolder));
    EXPECT_TRUE(manager->fileWork().empty());
}

// An undo step remembers clips by id and just those that changed, so it still fits after clips
// were moved.
TEST_F(PlaybookCopiesTest, EditsChangeOnlyWhatDiffersAndUndoAndRedoByIdentity) {
    manager->loadPlaylistContent(source);
    struct Case {
        std::vector<int64_t> rows;
        const char* title;
        const char* expectedName; // none: nothing written
    };
    // Row 5 does not exist; {0, 0, 9} comes down to row 0; the third case gives a the title it
    // already has. In {1, 0} just b changes, yet the step has the plural name, as two rows were
    // chosen.
    for (const auto& c : std::vector<Case>{{{5}, "Other", nullptr},
                                           {{0, 0, 9}, "Renamed", "Rename Clip"},
                                           {{0}, "Renamed", nullptr},
                                           {{1, 0}, "Renamed", "Rename Clips"}}) {
        const auto steps = undo.manager().count();
        manager->clipEdits().renameClips(c.rows, c.title);
        if (c.expectedName) EXPECT_EQ(undo.undoTitle(), QString(c.expectedName)) << c.rows.size();
        else EXPECT_EQ(undo.manager().count(), steps) << "nothing written, nothing to undo";
    }
    EXPECT_THAT(titles(source.id), ElementsAre("Renamed/a", "Renamed/b"));
    undo.undo();
    EXPECT_THAT(titles(source.id), ElementsAre("Renamed/a", "Clip 0/b")) << "only the changed clip goes back";
    undo.redo();
    EXPECT_THAT(titles(source.id), ElementsAre("Renamed/a", "Renamed/b"));

    manager->clipEdits().setRowColor("FF0000", {0, 1});
    EXPECT_EQ(undo.undoTitle(), QString("Row Color"));
    undo.undo();
    EXPECT_FALSE(sourceClips()[0].colorLabel);

    manager->clipEdits().editNote({1}, "Watch the help side");
    // The clip moves; undo still finds it by id.
    auto loaded = *manager->items().loadItems(source.id);
    // Puts b before a by writing the manifest directly, behind the manager's back. An undo that
    // went by row would then restore the note on the wrong clip.
    for (auto& clip : loaded.manifest.clips) clip.displayOrder = clip.id == "b" ? -1 : 5;
    loaded.manifest.write(loaded.manifestURL);
    undo.undo();
    EXPECT_EQ(sourceClips()[0].id, "b");
    EXPECT_EQ(sourceClips()[0].notes, "");

    // Loaded again so that the rows shown match the order just written; rows are what
    // deleteClips() goes by.
    manager->loadPlaylistContent(source);
    // Row 1 is given twice but is deleted once, and undo brings back one of each in the new order.
    manager->clipEdits().deleteClips({1, 0, 1});
    EXPECT_TRUE(sourceClips().empty());
    EXPECT_EQ(undo.undoTitle(), QString("Delete Clips"));
    undo.undo();
    EXPECT_THAT(titles(source.id), ElementsAre("Renamed/b", "Renamed/a"));
}

// Two managers with separate storage: one reads, the other writes. Clip ids can stay, because the
// copy lives in another playbook, but movies get new names.
TEST_F(PlaybookCopiesTest, APlaylistOfAnotherPlaybookArrivesWholeWithFreshMovieNames) {
    auto other = std::make_unique<PlaybookManager>(PlaybookStorage::inFolder(root / "other", defaults));
    ASSERT_TRUE(other->saving().createPlaybook("Other", root / "Other"));
    other->playlistImport().addPlaylistFromAnotherPlaybook(source.id, *manager);
    ASSERT_EQ(other->incomingPlaylists->size(), 1u) << "shown as incoming while it copies";
    // The incoming entry goes away when the copy is over, so an empty list is the signal to wait
    // for.
    QTRY_VERIFY_WITH_TIMEOUT(other->incomingPlaylists->empty(), 10'000);
    ASSERT_EQ(other->playlists->size(), 1u);
    const auto copy = other->playlists->front();
    EXPECT_EQ(copy.name, "Source");
    EXPECT_EQ(copy.clipCount, 2);
    EXPECT_TRUE(manager->fileWork().empty()) << "the source's reading is over";
    const auto folder = *other->playlistFolderURL(copy);
    const auto clips = other->items().loadItems(copy.id)->clips;
    EXPECT_EQ(clips[0].id, "a") << "ids stay, so drawings stay on their items";
    EXPECT_THAT(*clips[0].mediaFilename, MatchesRegex("clip_[-0-9A-F]{36}\\.mov"));
    EXPECT_NE(clips[1].mediaFilename, clips[0].mediaFilename);
    // The voice file keeps its name: the playlist gets a folder of its own, where nothing can
    // clash with it.
    EXPECT_EQ(copiedText(folder / "media" / "voice-1.m4a"), "voice b");
    const auto copied = PlaybookAnnotationStore::readAnnotations(folder / "annotations.json");
    const auto original = PlaybookAnnotationStore::readAnnotations(sourceFolder / "annotations.json");
    ASSERT_TRUE(copied && original);
    // With unchanged clip ids the rows need no rekeying and have to be equal.
    EXPECT_EQ(copied->rows, original->rows);
    EXPECT_TRUE(copied->carriedOver);
}

// A playbook from elsewhere may contain links. Following one would put a file from outside into
// the copy, and copying the link itself would keep pointing there, so neither may happen.
TEST_F(PlaybookCopiesTest, APlaylistOfAnotherPlaybookBringsNoLinkedFileAlong) {
    const fs::path outside = root / "private.txt";
    std::ofstream(outside) << "not the playbook's";
    // A clip's movie and a file among the media that are links to a file outside the playbook.
    fs::remove(sourceFolder / "clips" / "clip_0.mov");
    fs::create_symlink(outside, sourceFolder / "clips" / "clip_0.mov");
    fs::create_symlink(outside, sourceFolder / "media" / "leak.m4a");
    auto other = std::make_unique<PlaybookManager>(PlaybookStorage::inFolder(root / "other", defaults));
    ASSERT_TRUE(other->saving().createPlaybook("Other", root / "Other"));
    other->playlistImport().addPlaylistFromAnotherPlaybook(source.id, *manager);
    QTRY_VERIFY_WITH_TIMEOUT(other->incomingPlaylists->empty(), 10'000);
    ASSERT_EQ(other->playlists->size(), 1u);
    const auto folder = *other->playlistFolderURL(other->playlists->front());
    // Looks at each entry both ways: as a link, and by its text in case the target was copied
    // through the link.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        EXPECT_FALSE(entry.is_symlink()) << entry.path();
        if (entry.is_regular_file()) EXPECT_NE(copiedText(entry.path()), "not the playbook's") << entry.path();
    }
    EXPECT_EQ(copiedText(folder / "media" / "voice-1.m4a"), "voice b") << "the media's own files come";
    const auto clips = other->items().loadItems(other->playlists->front().id)->clips;
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_TRUE(clips[0].mediaFilename) << "a's own movie comes";
    EXPECT_FALSE(clips[1].mediaFilename) << "b's linked movie does not";
}

TEST_F(PlaybookCopiesTest, APlaylistOfAnotherPlaybookBringsDrawingsOnlyFromARegularFileOfItsOwn) {
    // Drawings outside the source's folder, which a link in its place would reach.
    const fs::path outside = root / "outside.json";
    ASSERT_TRUE(PlaybookAnnotationStore(outside).write({nlohmann::json{{"id", "x"}, {"angleId", "item_playbook_a"}}}, false));
    const std::string outsideText = copiedText(outside);
    // A way to put something other than an ordinary annotations file in its place.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> put;
    };
    const std::vector<Case> cases = {
        {"a link to a file elsewhere", [&](const fs::path& file) { fs::create_symlink(outside, file); }},
        {"a pipe", [](const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
        {"a file past the size bound", [](const fs::path& file) {
             // The file starts with a readable annotation, so an empty result shows that it was
             // turned down for its size.
             std::ofstream(file) << R"({"annotations": [{"id": "big"}]})";
             fs::resize_file(file, 129ull * 1024 * 1024); // sparse: no disk is used
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Removed first because neither a link nor a pipe can be created under a name in use.
        fs::remove(sourceFolder / "annotations.json");
        c.put(sourceFolder / "annotations.json");
        auto other = std::make_unique<PlaybookManager>(PlaybookStorage::inFolder(root / ("other" + std::to_string(n)), defaults));
        ASSERT_TRUE(other->saving().createPlaybook("Other", root / ("Other" + std::to_string(n++))));
        other->playlistImport().addPlaylistFromAnotherPlaybook(source.id, *manager);
        // Also the check that the pipe is not opened for reading: with no writer that would block,
        // and the list would not empty in time.
        QTRY_VERIFY_WITH_TIMEOUT(other->incomingPlaylists->empty(), 10'000);
        ASSERT_EQ(other->playlists->size(), 1u) << c.what << ": the playlist itself still arrives";
        const fs::path copy = *other->playlistFolderURL(other->playlists->front()) / "annotations.json";
        // A copy without drawings is a good outcome, so a missing file must not throw.
        // symlink_status() looks at the entry itself and not at what it points to.
        std::error_code ignored;
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(copy, ignored))) << c.what;
        const auto drawings = PlaybookAnnotationStore::readAnnotations(copy);
        EXPECT_TRUE(!drawings || drawings->rows.empty()) << c.what << ": nothing of it is carried along";
    }
    EXPECT_EQ(copiedText(outside), outsideText) << "the file a link named is left as it was";
}

// Follows one note through its life: saved, replaced, refused for another playbook, removed. At
// each step the file in media has to match what the manifest names.
TEST_F(PlaybookCopiesTest, AVoiceNoteIsPutInPlaceReplacedAndRemovedWithItsFile) {
    const fs::path staging = root / "staging";
    fs::create_directories(staging);
    std::ofstream(staging / "take") << "take one";
    // Kept from before the recording and passed back on saving, so a note that is ready late can
    // be matched with the playbook that is open by then.
    const auto playbook = manager->currentPlaybookURL.get();
    ASSERT_TRUE(manager->voiceNotes().saveVoiceNote(staging / "take", {{10, 20}}, 300, "a", source.id, playbook));
    const auto first = sourceClips()[0].voiceNote;
    ASSERT_TRUE(first);
    EXPECT_THAT(first->fileName, MatchesRegex("voice-[-0-9A-F]{36}\\.m4a"));
    EXPECT_EQ(first->fromMs, 300);
    // The recording is moved, not copied, and its folder goes too.
    EXPECT_FALSE(fs::exists(staging / "take"));

    fs::create_directories(staging); // the first take's staging folder went with it
    std::ofstream(staging / "take.wav") << "take two";
    ASSERT_TRUE(manager->voiceNotes().saveVoiceNote(staging / "take.wav", {}, 0, "a", source.id, playbook));
    EXPECT_FALSE(fs::exists(sourceFolder / "media" / first->fileName)) << "the replaced file goes";
    fs::create_directories(staging);
    std::ofstream(staging / "late") << "late";
    EXPECT_FALSE(manager->voiceNotes().saveVoiceNote(staging / "late", {}, 0, "a", source.id, root / "Another.vantorel-playbook"));
    EXPECT_FALSE(fs::exists(staging / "late")) << "discarded: its playbook is not open";

    const auto second = sourceClips()[0].voiceNote->fileName;
    EXPECT_TRUE(manager->voiceNotes().removeVoiceNote("a", source.id));
    EXPECT_FALSE(fs::exists(sourceFolder / "media" / second));
    EXPECT_FALSE(manager->voiceNotes().removeVoiceNote("a", source.id)) << "nothing left to remove";
    // Taken literally, the name would lead from media to the drawings of the playlist one level
    // up.
    manager->voiceNotes().removeOrphanVoiceFile("../annotations.json", source.id);
    EXPECT_TRUE(fs::exists(sourceFolder / "annotations.json")) << "a stored name never climbs out";
    // Clip b still refers to this file, so it is no orphan although the caller says so.
    manager->voiceNotes().removeOrphanVoiceFile("voice-1.m4a", source.id);
    EXPECT_TRUE(fs::exists(sourceFolder / "media" / "voice-1.m4a")) << "b still names it";
}

TEST_F(PlaybookCopiesTest, ThePickerOffersTheOtherPlaylistsAndCopiesLandAtTheEnd) {
    // "Target" is shown and is therefore left out of the offer.
    EXPECT_THAT(manager->clipCopies().copySourcePlaylists(), ElementsAre(PlaybookManager::SourcePlaylist{source.id, "Source", 2}));
    const auto picked = manager->clipCopies().pickerClips(source.id);
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].id, "a");
    EXPECT_TRUE(manager->clipCopies().pickerClips("nothing").empty());
    manager->clipCopies().addPickedClips({picked[0]}, source.id);
    // t and the picked clip a make two.
    QTRY_VERIFY_WITH_TIMEOUT(manager->items().loadItems(target.id)->clips.size() == 2, 10'000);
    EXPECT_EQ(undo.undoTitle(), QString("Add Clip"));
    // "Target" now has rows 0 and 1. The repeated 3 and the 7 match no row, which leaves two
    // clips.
    EXPECT_THAT(manager->clipCopies().clipInfos({3, 1, 3, 0, 7}).size(), 2u);
    // Starts as true, so the false below can come from nowhere but the callback, and within the
    // call.
    bool landed = true;
    manager->clipCopies().copyRow(0, target.id, [&](bool done) { landed = done; });
    EXPECT_FALSE(landed) << "the selected playlist is the source";
}
