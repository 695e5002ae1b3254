/*
 * Edits playlists through the manager and compares two views of each result: what the manager now
 * shows and what the database or the bundle folder holds. Tests arrange rows with the fixture's
 * helpers, call the manager, then read back through stored and overrideOf. Failed writes are
 * provoked with SQL triggers that abort one kind of statement, after which the rows, files and
 * toasts are checked. Toasts arrive through the event queue, so they are read with shownToasts,
 * which runs the queue first. The source comparison near the end needs no database and stands
 * outside the fixture.
 */
#include <gmock/gmock.h>

#include <fstream>

#include <QCoreApplication>

#include "PlaylistFixture.h"
#include "database/PlaylistClipOverrideStore.h"
#include "engines/export/ClipExtractionService.h"
#include "engines/export/ClipFootage.h"
#include "engines/playback/ConfigurationFootage.h"
#include "engines/voicenotes/VoiceNoteFiles.h"
#include "services/NotificationCenter.h"
#include "ui/GlobalToast.h"
#include "window/PlaylistWindowServices.h"

namespace vantorel::test {
namespace {

using ::testing::ElementsAre;

// The window's playlist manager editing a real analysis: toasts are collected as shown.
struct PlaylistEditing : PlaylistFixture {
    // Filled by the handler connected in SetUp, and emptied by each call of shownToasts.
    std::vector<std::string> toasts;

    void SetUp() override {
        // The base has to run first, because the connection below needs the manager as its context
        // object.
        PlaylistFixture::SetUp();
        QCoreApplication::processEvents(); // toasts an earlier test left queued
        // With the manager as context, the connection ends when TearDown destroys it, so the
        // handler can't run on a fixture that is gone.
        QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, manager.get(),
                         [this](const QString& name, const QVariantMap& info) {
                             if (name == QLatin1String(kGlobalToastNotification))
                                 toasts.push_back(info.value("message").toString().toStdString());
                         });
    }
    // Delivers what is queued, then hands the list over and leaves it empty, so each call reports
    // just the toasts since the previous one.
    std::vector<std::string> shownToasts() {
        QCoreApplication::processEvents();
        return std::exchange(toasts, {});
    }
    Clip clip(int64_t startMs, int64_t endMs, const std::string& notes = "") {
        return database->createClip(gameId, startMs, endMs, "Clip", notes, {}).value();
    }
    // Writes the list as given, without checking that the ids name clips; some tests rely on this
    // to store ids such as "X" or "gone". Returns the playlist as read back.
    Playlist withClips(const std::string& name, const std::vector<std::string>& ids) {
        Playlist p = playlist(name);
        p.clipIds = ids;
        EXPECT_TRUE(database->updatePlaylist(p));
        return stored(p.id);
    }
    // Stores the row for one clip in one playlist. With the default values it carries little more
    // than its display order. A failed assertion here leaves this helper only, not the calling
    // test.
    void entry(const std::string& playlistId, const std::string& clipId, int64_t order,
               PlaylistClipOverrideStore::Values values = {}) {
        ASSERT_TRUE((PlaylistClipOverrideStore{database.get()}.replace(playlistId, clipId, order, values)));
    }
    std::filesystem::path writeFile(const std::string& relative, const std::string& content = "data") {
        const auto path = bundle.bundlePath / relative;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed before the path is
        // returned.
        std::ofstream(path) << content;
        return path;
    }
    // An empty result means that the clip has no row at all, which differs from a row whose fields
    // are empty.
    std::optional<PlaylistClipOverride> overrideOf(const std::string& playlistId, const std::string& clipId) {
        for (auto& o : database->getPlaylistClipOverrides(playlistId))
            if (o.clipId == clipId) return o;
        return std::nullopt;
    }
    static std::vector<std::string> rowIds(const std::vector<PlaylistItemKind>& rows) {
        std::vector<std::string> ids;
        for (const auto& r : rows) ids.push_back(r.id());
        return ids;
    }
};

TEST_F(PlaylistEditing, ReorderingPlacesTheDraggedPlaylistOnTheTargetAndStoresEveryPosition) {
    const Playlist a = playlist("A"), b = playlist("B"), c = playlist("C"), d = playlist("D");
    // Reads the manager's list at the time of the call, so one lambda serves every check below.
    const auto names = [&] {
        std::string out;
        for (const auto& p : manager->playlists.get()) out += p.name;
        return out;
    };
    struct Case {
        std::string dragged, target, expected;
    };
    // The dragged playlist takes the index the target had. A onto C: without A the list is BCD,
    // and index 2 gives BCAD. D onto B: without D it is ABC, and index 1 gives ADBC. So it lands
    // after the target when moving down and before it when moving up.
    for (const Case& k : {Case{a.id, c.id, "BCAD"}, Case{d.id, b.id, "ADBC"}}) {
        // Starts each case from ABCD in memory. The database still holds BCAD when the second case
        // begins, so that case passes only if the new positions overwrite the old ones.
        manager->playlists = {a, b, c, d};
        manager->reorderPlaylists(k.dragged, k.target);
        EXPECT_EQ(names(), k.expected);
        std::string storedOrder;
        for (const auto& p : database->getPlaylists(bundle.projectId)) storedOrder += p.name;
        EXPECT_EQ(storedOrder, k.expected);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(manager->playlists.get()[i].sortOrder, static_cast<int64_t>(i));
    }
    // Dropping a playlist on itself or on an unknown id leaves the order as it was.
    manager->reorderPlaylists(a.id, a.id);
    manager->reorderPlaylists(a.id, "missing");
    EXPECT_EQ(names(), "ADBC");
}

TEST_F(PlaylistEditing, SharedOrderKeysAreRenumberedOnLoadAndNewItemsGoAfterEveryRow) {
    const Clip x = clip(1000, 2000), y = clip(3000, 4000);
    const Playlist p = withClips("Tied", {x.id, y.id});
    // Both clips share order 0 and the slide sits at 1, so the load has to spread them before each
    // row has a position of its own.
    entry(p.id, x.id, 0);
    entry(p.id, y.id, 0);
    ASSERT_TRUE(database->addPlaylistCustomItem(p.id, PlaylistItemType::slide, "S", std::nullopt, std::nullopt,
                                                std::nullopt, 3.0, 1, std::nullopt, std::nullopt));
    manager->loadPlaylist(p);
    // The tied clips keep their relative order and take 0 and 1; the custom item follows at 2.
    const auto& rows = manager->enrichedClips.get();
    ASSERT_EQ(rows.size(), 2u);
    for (int64_t i = 0; i < 2; ++i) {
        EXPECT_EQ(overrideOf(p.id, rows[static_cast<size_t>(i)].clip.id)->displayOrder, i);
        EXPECT_EQ(rows[static_cast<size_t>(i)].override->displayOrder, i);
    }
    // The slide moves from 1 to 2 because the two clips before it now take 0 and 1; the stored row
    // and the one in memory must agree.
    EXPECT_EQ(database->getPlaylistCustomItems(p.id)[0].displayOrder, 2);
    EXPECT_EQ(manager->customItems.get()[0].displayOrder, 2);
    EXPECT_THAT(rowIds(manager->orderedItems()),
                ElementsAre("clip-" + rows[0].clip.id, "clip-" + rows[1].clip.id,
                            "custom-" + manager->customItems.get()[0].id));

    const auto slide = manager->addSlide("Next", std::nullopt);
    ASSERT_TRUE(slide);
    // The rows hold 0, 1 and 2, so the next free position is 3, counted over clips and custom
    // items together.
    EXPECT_EQ(slide->displayOrder, 3);
    EXPECT_EQ(slide->durationSeconds, 3.0);
    const auto video = manager->addVideo("Video", std::nullopt, "/tmp/v.mp4", 0);
    ASSERT_TRUE(video);
    // A given length of 0 is replaced by 10 seconds, whereas a positive length is kept, as the
    // 12.5 in a later test shows.
    EXPECT_EQ(video->durationSeconds, 10.0);
    EXPECT_EQ(video->displayOrder, 4);

    // A failing order write is told, and the rows show what is stored.
    execute("CREATE TRIGGER refuse BEFORE UPDATE ON playlist_custom_items BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Reversing would send the clips to 3 and 4. The trigger refuses only custom items, so if the
    // clip orders alone were kept, the first slide, still at 2, would lead. Finding the old first
    // clip in front shows that no half of the change stayed.
    auto reversed = manager->orderedItems();
    const std::string firstBefore = reversed.front().id();
    std::reverse(reversed.begin(), reversed.end());
    manager->applyItemOrder(reversed);
    EXPECT_EQ(manager->orderedItems().front().id(), firstBefore);
    EXPECT_EQ(shownToasts().size(), 1u);
}

TEST_F(PlaylistEditing, PresentationStepsThroughClipAndCustomRowsKeepingTheSelectionOnTheCurrentRow) {
    const Clip a = clip(1000, 2000), b = clip(3000, 4000);
    const Playlist p = withClips("Show", {a.id, b.id});
    // Orders 0 and 2 leave position 1 between the clips for the slide.
    entry(p.id, a.id, 0);
    entry(p.id, b.id, 2);
    manager->loadPlaylist(p);
    const auto slide = manager->addSlide("S", std::nullopt);
    // The slide is moved directly in the database, behind the manager's back, so a second load is
    // needed before the rows show it.
    ASSERT_TRUE(database->updatePlaylistCustomItem(slide->id, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                   std::nullopt, 1));
    manager->loadPlaylist(p);
    ASSERT_THAT(rowIds(manager->orderedItems()), ElementsAre("clip-" + a.id, "custom-" + slide->id, "clip-" + b.id));

    // Presenting starts from the selected row, here the slide at index 1, and not from the top.
    manager->selectedCustomItem = manager->customItems.get()[0];
    manager->enterPresentationMode();
    EXPECT_EQ(manager->presentationMode->currentClipIndex, 1);
    manager->nextItem();
    // The index counts all rows, not just clips: the second clip is row 2 because the slide is row
    // 1. Moving to a clip also clears the custom item selection.
    EXPECT_EQ(manager->selectedClipIndex.get(), 2);
    EXPECT_FALSE(manager->selectedCustomItem.get());
    // Without auto-advance, stepping past the last row stays on it.
    manager->nextItem();
    EXPECT_EQ(manager->presentationMode->currentClipIndex, 2);
    // With auto-advance on, the same step wraps from row 2 to row 0.
    manager->presentationMode.modify([](auto& mode) { mode.autoAdvance = true; });
    manager->nextItem();
    EXPECT_EQ(manager->presentationMode->currentClipIndex, 0);
    EXPECT_EQ(manager->selectedClipIndex.get(), 0);
    // Stepping back from the first row stays there, even though auto-advance is still on, so
    // wrapping works forwards only.
    manager->previousItem();
    EXPECT_EQ(manager->presentationMode->currentClipIndex, 0);
    EXPECT_EQ(manager->currentItem()->id(), "clip-" + a.id);
}

TEST_F(PlaylistEditing, DeletingRemovesOnlyThePlaylistsOwnFilesAndClosesIt) {
    const Clip a = clip(1000, 2000), b = clip(3000, 4000);
    const Playlist doomed = withClips("Doomed", {a.id}), kept = withClips("Kept", {b.id});
    const auto own = writeFile("embedded_clips/" + doomed.id + "/a.mov");
    const auto othersFile = writeFile("embedded_clips/" + kept.id + "/b.mov");
    const auto video = writeFile("videos/a.mp4");
    const auto loose = writeFile("embedded_clips/x.mov");
    // The path starts in embedded_clips but resolves to videos/a.mp4. Judging it by its prefix
    // alone would delete a video that the playlist doesn't own.
    entry(doomed.id, a.id, 0, {std::nullopt, std::nullopt, "embedded_clips/../videos/a.mp4", std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt, false});
    // This file lies directly in embedded_clips and is named by the other playlist's row, so it
    // must outlive the deletion too.
    entry(kept.id, b.id, 0, {std::nullopt, std::nullopt, "embedded_clips/x.mov", std::nullopt, std::nullopt,
                             std::nullopt, std::nullopt, false});
    manager->playlists = {doomed, kept};
    manager->loadPlaylist(doomed);
    ASSERT_TRUE(manager->addSlide("S", std::nullopt));
    manager->deletePlaylist(doomed.id);

    // The playlist's own folder goes as a whole, not just the clip inside it.
    EXPECT_FALSE(std::filesystem::exists(own.parent_path()));
    EXPECT_TRUE(std::filesystem::exists(othersFile));
    EXPECT_TRUE(std::filesystem::exists(video));
    EXPECT_TRUE(std::filesystem::exists(loose));
    EXPECT_EQ(database->getPlaylists(bundle.projectId).size(), 1u);
    // The deleted playlist was the loaded one, so the manager must drop its rows and the slide
    // along with it.
    EXPECT_FALSE(manager->currentPlaylist.get());
    EXPECT_TRUE(manager->customItems->empty());
    EXPECT_TRUE(manager->orderedItems().empty());
}

TEST_F(PlaylistEditing, RemovingAClipKeepsTheEntryWhileItIsStillListedAndNeverLeavesTheBundle) {
    const Clip a = clip(1000, 2000);
    // The clip is listed twice, but both listings share the one row stored for this playlist and
    // clip.
    const Playlist p = withClips("Twice", {a.id, a.id});
    const auto outside = root / "outside.mov";
    std::ofstream(outside) << "x";
    // An absolute path outside the bundle: removing the entry may drop the row, but not this file.
    entry(p.id, a.id, 0, {"note", std::nullopt, outside.string(), std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt, false});
    // Takes away one listing, from two to one. The row stays, since the remaining listing still
    // uses its note.
    ASSERT_TRUE(manager->removeClip(a.id, p.id, bundle.projectId));
    EXPECT_THAT(stored(p.id).clipIds, ElementsAre(a.id));
    ASSERT_TRUE(overrideOf(p.id, a.id));
    EXPECT_EQ(overrideOf(p.id, a.id)->notesOverride, "note");

    // Now the last listing goes, and the row with it.
    ASSERT_TRUE(manager->removeClip(a.id, p.id, bundle.projectId));
    EXPECT_TRUE(stored(p.id).clipIds.empty());
    EXPECT_FALSE(overrideOf(p.id, a.id));
    EXPECT_TRUE(std::filesystem::exists(outside));
    // With no listing left there is nothing to remove, and the call reports that.
    EXPECT_FALSE(manager->removeClip(a.id, p.id, bundle.projectId));
}

TEST_F(PlaylistEditing, RowColourAndTitlesAreStoredAndFailuresAreToldWithoutChangingTheRows) {
    const Clip a = clip(1000, 2000), b = clip(3000, 4000), c = clip(5000, 6000);
    const Playlist p = withClips("Colours", {a.id, b.id, c.id});
    manager->playlists = {p};
    manager->loadPlaylist(p);
    manager->setRowColor(p.id, b.id, "#FF0000");
    EXPECT_EQ(overrideOf(p.id, b.id)->rowColorHex, "#FF0000");
    // The clip had no row before. Setting a colour creates one, and it must carry the clip's place
    // in the list, 1, or the clip would jump when rows are sorted.
    EXPECT_EQ(overrideOf(p.id, b.id)->displayOrder, 1);
    EXPECT_EQ(manager->enrichedClips.get()[1].override->rowColorHex, "#FF0000");

    // Refuses new rows for the third clip only, so the same call can succeed for some clips and
    // fail for others.
    execute("CREATE TRIGGER refuseC BEFORE INSERT ON playlist_clip_overrides WHEN NEW.clip_id = '" + c.id +
            "' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    manager->setRowColor(p.id, c.id, "#00FF00");
    // The refused colour must not show in memory either; this row still has no override.
    EXPECT_FALSE(manager->enrichedClips.get()[2].override);
    EXPECT_EQ(shownToasts().size(), 1u);

    // The first two clips are saved and the third is refused, which gives 2 of 3. The saved titles
    // stay in place despite the partial failure.
    manager->setCustomTitle("Title", {a.id, b.id, c.id}, p.id);
    EXPECT_THAT(shownToasts(), ElementsAre("Renamed 2 of 3 clips — 1 couldn't be saved"));
    EXPECT_EQ(manager->enrichedClips.get()[0].displayTitle(), "Title");
    // When nothing at all was saved, the message is the plain one, without counts.
    manager->setCustomTitle(std::nullopt, {c.id}, p.id);
    EXPECT_THAT(shownToasts(), ElementsAre("Couldn't rename the clip"));
}

TEST_F(PlaylistEditing, CustomItemEditsClearEmptiedNotesAndRemovedMedia) {
    const Playlist p = playlist("Items");
    manager->loadPlaylist(p);
    const auto media = writeFile("media/one-picture.png");
    const auto item = manager->addVideo("Clip", std::string("notes"), media.string(), 12.5);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->durationSeconds, 12.5);
    // An empty string clears the notes, and removed() clears the media path.
    manager->applyCustomItemEdit({"Renamed", std::string(), 4.0, CustomItemMediaEdit::removed()}, item->id);
    const auto read = database->getPlaylistCustomItems(p.id).at(0);
    EXPECT_EQ(read.title, "Renamed");
    // Accepts either form of cleared notes, an absent value or an empty string.
    EXPECT_EQ(read.notes.value_or(""), "");
    EXPECT_FALSE(read.mediaPath);
    EXPECT_FALSE(manager->customItems.get()[0].mediaPath);
    // Taking the media off the item leaves the file itself where it is.
    EXPECT_TRUE(std::filesystem::exists(media));

    // Selected first, because deleting the selected item must also clear the selection.
    manager->selectedCustomItem = manager->customItems.get()[0];
    EXPECT_TRUE(manager->deleteCustomItem(item->id));
    EXPECT_FALSE(manager->selectedCustomItem.get());
    // Puts back the item as it was read before the deletion, under the same id.
    EXPECT_TRUE(manager->restoreCustomItem(read));
    EXPECT_EQ(manager->customItems->size(), 1u);
    EXPECT_FALSE(manager->restoreCustomItem(read)); // its id is taken again
    EXPECT_EQ(manager->customItems->size(), 1u);
}

TEST_F(PlaylistEditing, AnEntryCopiedFromASourceGetsItsOwnFootageAndVoiceNoteAndAFailedWriteTakesThemBack) {
    const Clip a = clip(1000, 2000, "clip notes");
    const Playlist source = withClips("Source", {a.id}), target = playlist("Target");
    writeFile("embedded_clips/" + source.id + "/" + a.id + ".mov", "video");
    writeFile("media/" + a.id + "-voice-1.m4a", "voice");
    // The source row has no notes of its own, so the copy below is expected to take the clip's
    // notes instead, while title, trims and colour come from this row.
    entry(source.id, a.id, 0, {std::nullopt, "Title", "embedded_clips/" + source.id + "/" + a.id + ".mov", 100, 900,
                               "#112233", std::nullopt, false});
    ASSERT_TRUE(database->setVoiceNote(source.id, a.id, VoiceNote{"media/" + a.id + "-voice-1.m4a", {}, 1000}));

    // Adds the same clip with the same source to whichever playlist is named, so the successful
    // and the refused add differ only in their target.
    const auto addFrom = [&](const std::string& playlistId) {
        PlaylistManager::ClipAdd add;
        add.clipId = a.id;
        add.playlistId = playlistId;
        add.projectId = bundle.projectId;
        add.inheritingFrom = source.id;
        return manager->addClipToPlaylist(add);
    };
    ASSERT_EQ(addFrom(target.id), PlaylistAddOutcome::added);
    const auto copied = overrideOf(target.id, a.id);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->notesOverride, "clip notes");
    EXPECT_EQ(copied->customTitle, "Title");
    EXPECT_EQ(copied->trimStartMs, 100);
    EXPECT_EQ(copied->rowColorHex, "#112233");
    ASSERT_TRUE(copied->embeddedMediaPath);
    // The footage is copied into the target's own folder. Sharing the source's path would break
    // this entry once the source playlist, and its folder, are deleted.
    EXPECT_TRUE(copied->embeddedMediaPath->starts_with("embedded_clips/" + target.id + "/"));
    EXPECT_TRUE(std::filesystem::exists(bundle.bundlePath / *copied->embeddedMediaPath));
    ASSERT_TRUE(copied->voiceNote);
    // The recording gets a file of its own as well, so replacing or removing one playlist's voice
    // note leaves the other's alone.
    EXPECT_NE(copied->voiceNote->path, overrideOf(source.id, a.id)->voiceNote->path);
    EXPECT_TRUE(std::filesystem::exists(copied->voiceNote->path));
    EXPECT_EQ(copied->voiceNote->fromMs, 1000);

    // The same add into a playlist whose row refuses its new list leaves nothing behind.
    const Playlist refusing = playlist("Refusing");
    // Counts every file and folder in the bundle, so a leftover copy shows up wherever it was put.
    const auto filesBefore = std::distance(std::filesystem::recursive_directory_iterator(bundle.bundlePath),
                                           std::filesystem::recursive_directory_iterator());
    // Refuses the update of this one playlist's list. Copies made for the entry by then have to be
    // taken back, and so does its row.
    execute("CREATE TRIGGER refuse BEFORE UPDATE ON playlists WHEN OLD.playlist_id = '" + refusing.id +
            "' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_EQ(addFrom(refusing.id), PlaylistAddOutcome::failed);
    const auto told = shownToasts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], ::testing::StartsWith("Couldn't add the clip to the playlist"));
    EXPECT_FALSE(overrideOf(refusing.id, a.id));
    const auto filesAfter = std::distance(std::filesystem::recursive_directory_iterator(bundle.bundlePath),
                                          std::filesystem::recursive_directory_iterator());
    EXPECT_LE(filesAfter, filesBefore + 1); // at most the emptied folder of the refused playlist
    EXPECT_FALSE(std::filesystem::exists(bundle.bundlePath / "embedded_clips" / refusing.id / (a.id + ".mov")));
}

TEST_F(PlaylistEditing, DuplicatingCopiesEveryEntryAndCountsTheOnesThatCouldNotBeCopied) {
    const Clip a = clip(1000, 2000), gone = clip(3000, 4000);
    const Playlist drills = withClips("Drills", {a.id, gone.id});
    entry(drills.id, a.id, 0, {"kept note", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               std::nullopt, false});
    // Deletes the clip behind the manager's back, which leaves its id in the playlist's list with
    // nothing to copy.
    execute("DELETE FROM clips WHERE clip_id = '" + gone.id + "'");
    const auto copy = manager->duplicatePlaylist(drills, bundle.projectId);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, "Drills (Copy)");
    // The returned value is the playlist as it was created, before its clips were added; the
    // filled list has to be read from the database.
    EXPECT_TRUE(copy->clipIds.empty());
    EXPECT_THAT(stored(copy->id).clipIds, ElementsAre(a.id));
    EXPECT_EQ(overrideOf(copy->id, a.id)->notesOverride, "kept note");
    // The failed add reports itself first, then the duplication sums up: 1 of 2 copied.
    EXPECT_THAT(shownToasts(), ElementsAre("Couldn't add that clip — it no longer exists.",
                                           "Copied 1 of 2 clips — 1 couldn't be copied."));
}

TEST_F(PlaylistEditing, LostEntriesComeBackOnAdoptionOnceAndRemovedOnesCanBePutBack) {
    const Clip a = clip(1000, 2000), b = clip(2000, 3000), c = clip(3000, 4000), d = clip(4000, 5000);
    // Four rows are stored below, but the list names only two of the clips; each "X" stands where
    // an id no longer matches a clip.
    const Playlist p = withClips("Lost", {a.id, "X", b.id, "X"});
    entry(p.id, a.id, 0);
    entry(p.id, b.id, 1);
    entry(p.id, c.id, 2);
    entry(p.id, d.id, 3);
    // A playlist with nothing lost, to show that the repair leaves it as it is and out of the
    // count.
    const Playlist untouched = withClips("Fine", {a.id});

    PlaylistWindowServices services;
    services.useDatabase(*database, bundle);
    // Loading the project is what starts the repair. The ids that match no clip are dropped, and
    // the clips known from their rows return in row order.
    services.loadProject(bundle.projectId);
    EXPECT_THAT(stored(p.id).clipIds, ElementsAre(a.id, b.id, c.id, d.id));
    EXPECT_THAT(stored(untouched.id).clipIds, ElementsAre(a.id));
    EXPECT_THAT(shownToasts(), ElementsAre("Restored 2 playlist clips that an earlier version had dropped"));
    // A second run finds nothing to restore, returns 0 and stays silent, so repeating it is
    // harmless to the list.
    EXPECT_EQ(manager->restoreEntriesLostToFilterGeneration(bundle.projectId), 0);
    EXPECT_TRUE(shownToasts().empty());

    // Removed by position, C and A keep their rows and come back in their rows' order.
    manager->playlists = {stored(p.id)};
    // The repair was made through the window's services, so this manager has to load the stored
    // list before it can edit by position.
    manager->loadPlaylist(stored(p.id));
    // Positions refer to the list before any removal: 0 is the first clip and 2 the third.
    // Position 9 is past the end and is ignored.
    manager->removeClips({0, 2, 9});
    EXPECT_THAT(stored(p.id).clipIds, ElementsAre(b.id, d.id));
    EXPECT_EQ(manager->removedClipCandidates(stored(p.id)).size(), 2u);
    // Asked for as C then A, they are appended as A then C, because their rows still hold orders 0
    // and 2.
    const auto putBack = manager->putBackRemovedEntries({c.id, a.id}, stored(p.id));
    ASSERT_TRUE(putBack);
    // The result also carries the playlist as it was before the change.
    EXPECT_THAT(putBack->before.clipIds, ElementsAre(b.id, d.id));
    EXPECT_THAT(stored(p.id).clipIds, ElementsAre(b.id, d.id, a.id, c.id));
    EXPECT_EQ(manager->enrichedClips->size(), 4u);
    // An id without a removed row can't be put back, and the result is empty.
    EXPECT_FALSE(manager->putBackRemovedEntries({"X"}, stored(p.id)));
}

TEST_F(PlaylistEditing, FiltersMatchQuartersAndInclusiveDurations) {
    // The border between the first two quarters is 720,000 ms. One moment starts a millisecond
    // before it and the next exactly on it; 2,160,000 is three times that length, where the fourth
    // quarter begins.
    moment("q1", 719'999, 724'999);
    moment("q2", 720'000, 725'000, "Defense");
    moment("q4", 2'160'000, 2'160'100);
    moment("open", 10, 20);
    // createTag was given an end, so it is cleared by hand. This open moment starts in the first
    // quarter, yet neither the quarter nor the duration filter returns it.
    execute("UPDATE tags SET end_timestamp_ms = NULL WHERE tag_id = 'open'");
    PlaylistFilters quarters;
    quarters.quarters = std::vector<int64_t>{1, 4};
    std::vector<std::string> ids;
    for (const auto& m : manager->momentsMatching(quarters, bundle.projectId)) ids.push_back(m.id);
    EXPECT_THAT(ids, ElementsAre("q1", "q4"));

    PlaylistFilters durations;
    // Limits are in seconds. Both matches last exactly 5,000 ms, so the lower limit is inclusive;
    // the moment of 100 ms falls out.
    durations.minDuration = 5;
    ids.clear();
    for (const auto& m : manager->momentsMatching(durations, bundle.projectId)) ids.push_back(m.id);
    EXPECT_THAT(ids, ElementsAre("q1", "q2"));
    // The minimum of 5 still applies, so no duration can satisfy both limits.
    durations.maxDuration = 4.999;
    EXPECT_TRUE(manager->momentsMatching(durations, bundle.projectId).empty());

    PlaylistFilters side;
    // Written in lower case on purpose: the moment is stored as "Defense" and must still match.
    side.momentCategories = std::vector<std::string>{"defense"};
    ASSERT_EQ(manager->momentsMatching(side, bundle.projectId).size(), 1u);

    const std::string lower = "0a1b2c3d-0000-4000-8000-00000000000a";
    // Ids are compared without regard to case, and the result keeps the stored spelling. Stored
    // ids that weren't asked for are dropped.
    EXPECT_THAT(PlaylistManager::storedPlayerIds([&] { return std::vector<std::string>{lower, "other", ""}; },
                                                 std::vector<std::string>{"0A1B2C3D-0000-4000-8000-00000000000A"}),
                ElementsAre(lower));
    // Without a list of wanted ids the result is empty, not every stored id.
    EXPECT_TRUE(PlaylistManager::storedPlayerIds([] { return std::vector<std::string>{"a"}; }, std::nullopt).empty());
}

TEST_F(PlaylistEditing, MomentNotesComeOnlyFromASingleExactMoment) {
    const Moment one = moment("one", 1000, 2000);
    // Two moments with the same range make it unclear whose notes a clip of 5000 to 6000 should
    // take, so that clip is counted as refused.
    moment("twinA", 5000, 6000);
    moment("twinB", 5000, 6000);
    ASSERT_TRUE(database->createNote(one.id, gameId, "From the moment", {NoteAttachment{NoteAttachmentType::moment, one.id}},
                                     std::nullopt));
    const Clip exact = clip(1000, 2000), shared = clip(5000, 6000);
    const Playlist p = withClips("Notes", {exact.id, shared.id});
    manager->playlists = {p};
    manager->loadPlaylist(p);
    // Only plans the changes, each with the clip, the old text and the new one; nothing is stored
    // until setNotes is called.
    const auto planned = manager->momentNotes(manager->enrichedClips.get());
    EXPECT_EQ(planned.refused, 1);
    ASSERT_EQ(planned.changes.size(), 1u);
    EXPECT_EQ(planned.changes[0], (PlaylistMomentNoteChange{exact.id, "", "From the moment"}));
    EXPECT_EQ(manager->setNotes({{exact.id, "From the moment"}}, p.id), 0);
    EXPECT_EQ(manager->enrichedClips.get()[0].resolvedNotes(), "From the moment");
    // Once the note is in place the clip already has the moment's text, so planning again yields
    // no change.
    EXPECT_TRUE(manager->momentNotes(manager->enrichedClips.get()).changes.empty());
}

TEST_F(PlaylistEditing, VoiceNotesMoveIntoTheBundleAndAReplacedRecordingGoesWhenNoRowNamesIt) {
    const Clip a = clip(1000, 2000);
    const Playlist p = withClips("Voice", {a.id});
    manager->playlists = {p};
    const auto take = [&](const std::string& name) {
        // Each take gets a staging folder to itself, so the test can check that the emptied folder
        // goes along with the file.
        const auto staged = root / ("staging-" + name) / (name + ".m4a");
        std::filesystem::create_directories(staged.parent_path());
        std::ofstream(staged) << name;
        return PlaylistManager::VoiceNoteTakeResult{staged, {{500, 250}}, 1000};
    };
    const auto first = take("first");
    ASSERT_TRUE(manager->saveVoiceNote(first, a.id, p.id));
    const auto saved = overrideOf(p.id, a.id);
    ASSERT_TRUE(saved && saved->voiceNote);
    // The clip had no row before, so saving a voice note creates one at the clip's place in the
    // list, 0.
    EXPECT_EQ(saved->displayOrder, 0);
    EXPECT_EQ(saved->voiceNote->holds, (std::vector<VoiceNoteHold>{{500, 250}}));
    const std::filesystem::path firstFile = saved->voiceNote->path;
    EXPECT_TRUE(std::filesystem::exists(firstFile));
    EXPECT_FALSE(std::filesystem::exists(first.staged.parent_path()));

    ASSERT_TRUE(manager->saveVoiceNote(take("second"), a.id, p.id));
    // The new recording replaced the only reference to the first file, so that file is deleted.
    EXPECT_FALSE(std::filesystem::exists(firstFile));
    const std::filesystem::path secondFile = overrideOf(p.id, a.id)->voiceNote->path;
    ASSERT_TRUE(manager->removeVoiceNote(a.id, p.id));
    // Removing the note clears it but keeps the row, which can hold other settings for the clip.
    EXPECT_FALSE(overrideOf(p.id, a.id)->voiceNote);
    EXPECT_FALSE(std::filesystem::exists(secondFile));

    // Without a bundle the take is dropped.
    manager->setBundle(std::nullopt);
    const auto third = take("third");
    EXPECT_FALSE(manager->saveVoiceNote(third, a.id, p.id));
    EXPECT_FALSE(std::filesystem::exists(third.staged));
}

TEST_F(PlaylistEditing, TakesAreStagedBesideTheMediaFolderAndAbandonedOnesSweptAfterADay) {
    namespace fs = std::filesystem;
    const fs::path media = bundle.bundlePath / "media";
    const auto first = VoiceNoteFiles::stagingURL(media);
    ASSERT_TRUE(first.has_value()) << first.error();
    EXPECT_EQ(first->parent_path(), media / ".incoming");
    EXPECT_EQ(first->extension(), ".m4a");
    std::ofstream(*first) << "old take";
    const fs::path fresh = media / ".incoming" / "fresh.m4a";
    const fs::path other = media / ".incoming" / "keep.txt";
    std::ofstream(fresh) << "fresh take";
    std::ofstream(other) << "not a take";
    // 25 hours puts the take just past the one-day limit. The text file is older still, at 48
    // hours, but is spared because it isn't a take.
    fs::last_write_time(*first, fs::file_time_type::clock::now() - std::chrono::hours(25));
    fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::hours(48));

    // Asking for the next staging path is what sweeps the folder; there is no separate call here.
    const auto second = VoiceNoteFiles::stagingURL(media);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
    EXPECT_FALSE(fs::exists(*first));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(other));

    // A kept take is one rename into the media folder; a discarded one leaves ".incoming" for the sweep.
    std::ofstream(*second) << "kept";
    const std::string stored = "media/c1-voice-kept.m4a";
    ASSERT_TRUE(VoiceNoteFiles::move(*second, stored, bundle).has_value());
    EXPECT_TRUE(fs::exists(bundle.bundlePath / stored));
    VoiceNoteFiles::discardStaged(fresh);
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(media / ".incoming"));
    // The sweep removes the folder only when nothing is left in it, so the text file has to go
    // first.
    fs::remove(other);
    VoiceNoteFiles::sweepIncoming(media / ".incoming", fs::file_time_type::clock::now());
    EXPECT_FALSE(fs::exists(media / ".incoming"));

    // A folder that cannot be made is reported.
    std::ofstream(root / "plain-file") << "x";
    // A plain file stands where the parent folder should be, so the directories can't be created.
    EXPECT_FALSE(VoiceNoteFiles::stagingURL(root / "plain-file" / "media").has_value());
}

TEST_F(PlaylistEditing, SwitchingToStandaloneStoresTheTypeOnce) {
    const Clip a = clip(1000, 2000);
    // The second id matches no clip, and the change of type must still go through.
    const Playlist p = withClips("Type", {a.id, "gone"});
    manager->playlists = {p};
    manager->setPlaylistType(p, PlaylistType::standalone);
    EXPECT_EQ(stored(p.id).playlistType, PlaylistType::standalone);
    EXPECT_EQ(manager->playlists.get()[0].playlistType, PlaylistType::standalone);
    // Its entries' extractions were asked for; none may outlive the database.
    ClipExtractionService::shared().releaseDatabase(*database);
}

TEST(PlaylistPlaybackSources, SourcesCompareByCaseAndValues) {
    const GameClipRange range{GameFootage{{"/videos/a.mp4"}}, 0, 1000};
    const GameClipRange other{GameFootage{{"/videos/b.mp4"}}, 0, 1000};
    // An embedded file with a fallback range differs from the same file without one, so comparing
    // paths alone isn't enough.
    EXPECT_NE(ClipMediaSource::embedded("/e/a.mov"), ClipMediaSource::embedded("/e/a.mov", range));
    EXPECT_EQ(ClipMediaSource::embedded("/e/a.mov", range), ClipMediaSource::embedded("/e/a.mov", range));
    // Same file and same times, but different footage inside the range, which has to count as a
    // difference.
    EXPECT_NE(ClipMediaSource::embedded("/e/a.mov", range), ClipMediaSource::embedded("/e/a.mov", other));
    // Both hold an equal range, yet they are different cases of the source.
    EXPECT_NE(ClipMediaSource::gameFootage(range), ClipMediaSource::embedded("/e/a.mov", range));
    EXPECT_EQ(ClipMediaSource::gameFootage(range), ClipMediaSource::gameFootage(range));
}

TEST_F(PlaylistEditing, DeletingAGameRemovesTheVoiceNotesOnlyItsEntriesUsedAndNothingWhenItFails) {
    const std::string second =
        database->createGame(bundle.projectId, "Game 2", 0, Date::now(), GameVideoMode::angles).value();
    const Clip kept = clip(1000, 2000);
    const Clip doomed = database->createClip(second, 1000, 2000, "Clip", "", {}).value();
    // One playlist mixes clips of both games, so its rows must be told apart by game when one of
    // the games is deleted.
    const Playlist p = withClips("Drills", {kept.id, doomed.id});
    entry(p.id, kept.id, 0);
    entry(p.id, doomed.id, 1);
    const auto keptVoice = writeFile("media/" + kept.id + "-voice-b.m4a", "b");
    const auto doomedVoice = writeFile("media/" + doomed.id + "-voice-a.m4a", "a");
    ASSERT_TRUE(database->setVoiceNote(p.id, kept.id, VoiceNote{"media/" + kept.id + "-voice-b.m4a", {}, 0}));
    ASSERT_TRUE(database->setVoiceNote(p.id, doomed.id, VoiceNote{"media/" + doomed.id + "-voice-a.m4a", {}, 0}));

    execute("CREATE TRIGGER refuse BEFORE DELETE ON games BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // The database refuses the deletion, so both recordings must still be there; removing files
    // before the rows are gone would leave entries pointing at nothing.
    EXPECT_FALSE(VoiceNoteFiles::deleteGame(second, bundle.projectId, bundle, *database));
    EXPECT_TRUE(std::filesystem::exists(doomedVoice));
    EXPECT_TRUE(std::filesystem::exists(keptVoice));

    execute("DROP TRIGGER refuse;");
    // The same call now succeeds. The doomed recording has no row left that names it, while the
    // other is still named by the remaining game's entry.
    EXPECT_TRUE(VoiceNoteFiles::deleteGame(second, bundle.projectId, bundle, *database));
    EXPECT_FALSE(std::filesystem::exists(doomedVoice));
    EXPECT_TRUE(std::filesystem::exists(keptVoice));
}

} // namespace
} // namespace vantorel::test
