#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "PlaylistFixture.h"
#include "window/PlaylistWindowServices.h"
#include "playlist/QuickEditPlaylist.h"
#include "services/NotificationCenter.h"

namespace vantorel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

PlaylistAddCounts total(const std::vector<PlaylistManager::MomentAddResult>& results) {
    PlaylistAddCounts sum;
    for (const auto& [moment, counts] : results) sum += counts.value_or(PlaylistAddCounts{0, 0, 1});
    return sum;
}

using PlaylistManagerTest = PlaylistFixture;

TEST_F(PlaylistManagerTest, MomentsBecomeTitledEntriesCarryingTheirNoteAndRepeatsCountAsAlreadyThere) {
    Moment shot = moment("m1", 1000, 3000);
    ASSERT_TRUE(database->addLayer(shot.id, "3-Point", std::nullopt, 1500));
    ASSERT_TRUE(database->addLayer(shot.id, "Made", std::nullopt, 1600));
    shot = *database->getMoment(shot.id);
    ASSERT_TRUE(database->createNote(shot.id, gameId, "Great cut", {NoteAttachment{NoteAttachmentType::moment, shot.id}},
                                     std::nullopt));
    const Moment sameRange = moment("m2", 1000, 3000, "Defense");
    Moment open = moment("m3", 5000, 6000);
    open.endTimestampMs.reset();
    const Playlist drills = playlist("Drills"), other = playlist("Other");

    const auto first = manager->addMomentEntries({shot, open}, drills.id, bundle.projectId, false);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].second, (PlaylistAddCounts{1, 0, 0}));
    EXPECT_FALSE(first[1].second);
    const Playlist afterFirst = stored(drills.id);
    ASSERT_EQ(afterFirst.clipIds.size(), 1u);
    const auto clip = database->getClip(afterFirst.clipIds[0]);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->title, "Offense - 3-Point Made");
    EXPECT_EQ(clip->startTimeMs, 1000);
    const auto overrides = database->getPlaylistClipOverrides(drills.id);
    ASSERT_EQ(overrides.size(), 1u);
    EXPECT_EQ(overrides[0].notesOverride, "Great cut");

    // The second moment of the same range reuses the clip and finds it already there.
    EXPECT_EQ(total(manager->addMomentEntries({sameRange}, drills.id, bundle.projectId, false)),
              (PlaylistAddCounts{0, 1, 0}));
    EXPECT_EQ(stored(drills.id).clipIds.size(), 1u);
    EXPECT_THAT(manager->playlistIdsAlreadyHolding({sameRange, open}, {stored(drills.id), stored(other.id)}),
                ElementsAre(drills.id));

    // Confirmed, it becomes an independent copy with a clip row of its own and that moment's note.
    EXPECT_EQ(total(manager->addMomentEntries({sameRange}, drills.id, bundle.projectId, true)),
              (PlaylistAddCounts{1, 0, 0}));
    const Playlist afterCopy = stored(drills.id);
    ASSERT_EQ(afterCopy.clipIds.size(), 2u);
    EXPECT_NE(afterCopy.clipIds[0], afterCopy.clipIds[1]);
    const auto copied = database->getPlaylistClipOverrides(drills.id);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[1].notesOverride, "");
    EXPECT_EQ(copied[1].displayOrder, 1);
}

TEST_F(PlaylistManagerTest, AnAddToTheOpenPlaylistReloadsItWithMomentNumbers) {
    const Moment a = moment("a", 1000, 2000), b = moment("b", 3000, 4000);
    const Playlist drills = playlist("Drills");
    manager->loadPlaylist(drills);
    int changes = 0;
    QObject::connect(manager.get(), &SessionObject::changed, [&] { ++changes; });
    EXPECT_EQ(total(manager->addMomentEntries({b, a}, drills.id, bundle.projectId, false)), (PlaylistAddCounts{2, 0, 0}));
    ASSERT_EQ(manager->enrichedClips->size(), 2u);
    EXPECT_EQ(manager->enrichedClips.get()[0].clip.startTimeMs, 3000);
    EXPECT_EQ(manager->currentPlaylist.get()->clipIds.size(), 2u);
    EXPECT_EQ(manager->originalMomentNumbers->at("b"), 2);
    EXPECT_EQ(manager->gamesById->count(gameId), 1u);
    EXPECT_GT(changes, 0);
}

TEST_F(PlaylistManagerTest, FailedAddsLeaveNoClipCopyOrEntryBehind) {
    const Moment a = moment("a", 1000, 2000);
    const Playlist drills = playlist("Drills");
    ASSERT_EQ(total(manager->addMomentEntries({a}, drills.id, bundle.projectId, false)), (PlaylistAddCounts{1, 0, 0}));
    const int64_t clipsBefore = count("clips");

    struct Case {
        std::string clipId, playlistId;
    };
    const Case unknown[] = {{"no-such-clip", drills.id}, {stored(drills.id).clipIds[0], "no-such-playlist"}};
    for (const Case& c : unknown) {
        PlaylistManager::ClipAdd add;
        add.clipId = c.clipId;
        add.playlistId = c.playlistId;
        add.projectId = bundle.projectId;
        EXPECT_EQ(manager->addClipToPlaylist(add), PlaylistAddOutcome::failed);
    }

    // The playlist row refuses its new clip list: the copy of the clip and its entry go again.
    execute("CREATE TRIGGER refuse BEFORE UPDATE ON playlists BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_EQ(total(manager->addMomentEntries({a}, drills.id, bundle.projectId, true)), (PlaylistAddCounts{0, 0, 1}));
    EXPECT_EQ(count("clips"), clipsBefore);
    EXPECT_EQ(database->getPlaylistClipOverrides(drills.id).size(), 1u);
    EXPECT_EQ(stored(drills.id).clipIds.size(), 1u);
}

TEST_F(PlaylistManagerTest, CreatingOpensAndAnnouncesThePlaylistWhileTheListArrivesLater) {
    const Playlist old = playlist("Old");
    int announced = 0;
    QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, manager.get(),
                     [&](const QString& name, const QVariantMap&) {
                         if (name == PlaylistManager::kPlaylistCreatedNotification) ++announced;
                     });
    const auto created = manager->createPlaylist(bundle.projectId, "New", PlaylistPurpose::scouting,
                                                 PlaylistType::reference, std::nullopt, std::nullopt);
    ASSERT_TRUE(created);
    EXPECT_EQ(manager->currentPlaylist.get()->id, created->id);
    EXPECT_EQ(manager->playlists->size(), 1u);
    EXPECT_EQ(announced, 1);

    const auto now = manager->loadPlaylists(bundle.projectId);
    EXPECT_EQ(now.size(), 2u);
    EXPECT_EQ(manager->playlists->size(), 1u);
    QElapsedTimer timer;
    timer.start();
    while (manager->playlists->size() != 2 && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(manager->playlists->size(), 2u);
}

TEST_F(PlaylistManagerTest, QuickEditPlaylistIsMadeOnceThenReusedAsStandalone) {
    const auto made = manager->quickEditPlaylist(bundle.projectId);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QuickEditPlaylist::kName);
    EXPECT_EQ(made->playlistType, PlaylistType::standalone);
    EXPECT_EQ(made->description, QuickEditPlaylist::kDescription);
    EXPECT_EQ(manager->currentPlaylist.get()->id, made->id);

    Playlist asReference = stored(made->id);
    asReference.playlistType = PlaylistType::reference;
    ASSERT_TRUE(database->updatePlaylist(asReference));
    const auto reused = manager->quickEditPlaylist(bundle.projectId);
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->id, made->id);
    EXPECT_EQ(stored(made->id).playlistType, PlaylistType::standalone);
    EXPECT_EQ(manager->currentPlaylist.get()->playlistType, PlaylistType::standalone);
    EXPECT_EQ(database->getPlaylists(bundle.projectId).size(), 1u);
}

TEST_F(PlaylistManagerTest, WindowServicesMakeTheManagerOverTheWindowDatabaseAndEmptyItOnReset) {
    PlaylistWindowServices services;
    EXPECT_EQ(services.playlistManager(), nullptr);
    services.useDatabase(*database, bundle);
    PlaylistManager* windowManager = services.playlistManager();
    ASSERT_NE(windowManager, nullptr);
    EXPECT_EQ(&windowManager->database(), database.get());
    windowManager->loadPlaylist(playlist("Open"));
    services.resetPlaylists();
    EXPECT_FALSE(windowManager->currentPlaylist.get());
    services.useDatabase(*database, std::nullopt);
    EXPECT_EQ(services.playlistManager(), windowManager);
    EXPECT_FALSE(windowManager->bundle());
}

} // namespace
} // namespace vantorel::test
