/*
 * Exercises the way playlist clips become movie files of their own: planning sources and file
 * names, cutting them on worker threads, reporting what cannot play, and the manager's add and
 * import paths that rest on those steps. The cuts are real: a short movie whose frames carry their
 * index is generated, and frames decoded from the results show which stretch was taken. Toasts
 * travel through the Qt event queue, so a test has to let events run before it reads them. The
 * manager tests follow one order: create a default playbook, add or import, let the background
 * work end, then compare the manifest and files on disk.
 */
#include <gmock/gmock.h>
#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include "app/engines/playbook/PlaybookFixture.h"
#include "engines/playbook/PlaybookDatabase.h"
#include "engines/playbook/PlaybookFillReport.h"
#include "engines/playbook/PlaybookPlaylistFiller.h"
#include "services/NotificationCenter.h"
#include "services/WindowUndoStack.h"
#include "testing/AnalysisDatabase.h"
#include "testing/DecodedMovie.h"
#include "testing/TestMedia.h"
#include "ui/GlobalToast.h"

using namespace vantorel;
using namespace vantorel::test;
using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;
namespace Filler = PlaybookPlaylistFiller;

namespace {

// 6 s of 320x180 pictures at 10 fps, each frame stamped with its index; no sound.
fs::path indexedGame() {
    // At 10 fps one frame lasts 100 ms, so a time in ms divided by 100 gives the frame index the
    // tests expect. With -g 10 a keyframe comes at least once a second, so a cut at 500 ms begins
    // at frame 5, inside such a group.
    return TestMedia::make("playbook-game-320x180-6s.mp4",
                           "-f lavfi -i testsrc2=size=320x180:rate=10:duration=6 -vf \"" +
                               TestMedia::frameIndexFilter(20) + "\" -c:v libx264 -preset veryfast -g 10 -pix_fmt yuv420p");
}

// Adds toast capture to the playbook fixture. Toasts pile up in the order they were posted until
// shownToasts() takes them.
struct PlaybookFillTest : PlaybookFixture {
    std::vector<std::string> toasts;
    // Context object of the connection made in SetUp. It is declared after toasts and therefore
    // destroyed before it, which ends the connection while the vector its lambda writes to still
    // exists.
    QObject receiver;

    void SetUp() override {
        PlaybookFixture::SetUp();
        QCoreApplication::processEvents(); // toasts an earlier test left queued
        // The connection is made after the queue has been drained, so toasts left from another
        // test are not counted here. The center carries other notifications too, hence the check
        // on the name.
        QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &receiver,
                         [this](const QString& name, const QVariantMap& info) {
                             if (name == QLatin1String(kGlobalToastNotification))
                                 toasts.push_back(info.value("message").toString().toStdString());
                         });
    }
    // Runs pending events first, because a posted toast reaches the lambda only when the queue is
    // handled. It then hands over the list and leaves it empty, so each call returns just what
    // came since the one before; tests also call it and ignore the result to discard earlier
    // toasts.
    std::vector<std::string> shownToasts() {
        QCoreApplication::processEvents();
        return std::exchange(toasts, {});
    }

    // Builds a playlist row with only the fields these tests need; the override stays unset, and a
    // test adds one where it wants a custom title, an embedded movie or a voice note. Times are in
    // ms.
    static PlaylistClipWithMetadata entry(const std::string& id, const std::string& game, int64_t start, int64_t end) {
        PlaylistClipWithMetadata row;
        row.clip.id = id;
        row.clip.gameId = game;
        row.clip.startTimeMs = start;
        row.clip.endTimeMs = end;
        row.clip.title = "Clip " + id;
        return row;
    }
};

} // namespace

// Five clips cover the possible sources: footage, an empty range, an unknown game, and one clip
// with an embedded movie listed twice.
TEST_F(PlaybookFillTest, PlanningNamesFilesByPositionAndFindsEachClipsSource) {
    const GameFootage footage{{indexedGame()}};
    auto twice = entry("c", "G", 1'000, 2'000);
    twice.override = PlaylistClipOverride{};
    twice.override->customTitle = "Custom";
    twice.override->embeddedMediaPath = "clips/c.mov";
    // Clip b starts and ends at 2,000 ms, and the game of x has no entry in the footage map. Both
    // must stay in the plan without a source, so that later indexes, and the file names made from
    // them, do not shift.
    const std::vector<PlaylistClipWithMetadata> clips = {entry("a", "G", 0, 1'000), entry("b", "G", 2'000, 2'000),
                                                         entry("x", "none", 0, 500), twice, twice};
    PlaylistCustomItem slide;
    slide.id = "S";
    slide.displayOrder = 1;
    // The path has no extension, which is what leads to the .dat name checked at the end.
    slide.mediaPath = "/somewhere/picture";
    const auto plan = Filler::plan(
        clips, {slide}, {{"G", "Home v Away"}}, {},
        [](const std::optional<std::string>& path) {
            // Stands in for the lookup of embedded media: it resolves one stored path and answers
            // nothing for others, including clips that have no stored path.
            return path == "clips/c.mov" ? std::optional<fs::path>("/bundle/clips/c.mov") : std::nullopt;
        },
        {{"G", footage}});
    ASSERT_EQ(plan.clips.size(), 5u);
    EXPECT_EQ(plan.clips[0].source, ClipMediaSource::gameFootage({footage, 0, 1'000}));
    EXPECT_EQ(plan.clips[0].gameName, "Home v Away");
    EXPECT_FALSE(plan.clips[1].source) << "no duration: nothing to cut";
    EXPECT_FALSE(plan.clips[2].source) << "no footage";
    // The embedded movie wins although footage for the same range exists; the range travels along
    // inside the source.
    EXPECT_EQ(plan.clips[3].source, ClipMediaSource::embedded("/bundle/clips/c.mov", GameClipRange{footage, 1'000, 2'000}));
    EXPECT_EQ(plan.clips[3].title, "Custom");
    // The number is the clip's index in the list, not its id. The two copies of c share an id, so
    // a name made from the id would let the second movie overwrite the first.
    EXPECT_EQ(plan.clips[3].destFilename, "clip_3.mov");
    EXPECT_EQ(plan.clips[4].destFilename, "clip_4.mov");
    EXPECT_EQ(plan.clips[3].displayOrder, plan.clips[4].displayOrder) << "the later merged place for both";
    ASSERT_EQ(plan.customItems.size(), 1u);
    EXPECT_EQ(plan.customItems[0].destFilename, "custom_S.dat");
}

// Runs eight one-second cuts through the filler with a limit of three, spoiling two of them and
// adding one slide whose picture does not exist. A failure must land in its own list without
// stopping the other cuts.
TEST_F(PlaybookFillTest, AFillCutsAtMostThreeAtOnceKeepsPlanOrderAndNamesWhatHasNoMedia) {
    const GameFootage footage{{indexedGame()}};
    std::vector<Filler::PlannedClip> clips;
    for (int i = 0; i < 8; ++i) {
        Filler::PlannedClip clip;
        clip.title = "Cut " + std::to_string(i);
        clip.gameId = "G";
        // Starts are half a second apart and the cuts overlap. The last one, i = 7, runs from
        // 3,500 to 4,500 ms and still lies inside the 6 s movie.
        clip.startTimeMs = 500 * i;
        clip.endTimeMs = 500 * i + 1'000;
        clip.displayOrder = i;
        clip.destFilename = "clip_" + std::to_string(i) + ".mov";
        clip.source = ClipMediaSource::gameFootage({footage, clip.startTimeMs, clip.endTimeMs});
        clips.push_back(clip);
    }
    // Without a source there is nothing to try, so this clip is listed as having no footage; clip
    // 5 below has a source whose cut fails, and is listed as failed.
    clips[2].source.reset();
    clips[5].source = ClipMediaSource::gameFootage({footage, 9'000, 10'000}); // past the footage's end
    Filler::PlannedCustomItem missing;
    missing.title = "Gone";
    missing.sourceMediaPath = (root / "gone.png").string();
    missing.destFilename = "custom_g.png";
    std::vector<ClipBatchProgress> reports;
    const fs::path folder = root / "filled";
    fs::create_directories(folder / "clips"); // the callers make it
    const auto outcome = Filler::fill(clips, {missing}, folder / "clips", folder / "media", 3,
                                      [&](const ClipBatchProgress& progress) { reports.push_back(progress); });
    // Lets progress still queued for this thread arrive before the reports are examined.
    QCoreApplication::processEvents();
    ASSERT_EQ(outcome.clips.size(), 8u);
    // Cuts may finish in another order than they were started, so the outcome has to be put back
    // in plan order.
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(outcome.clips[i].title, clips[i].title);
    EXPECT_THAT(outcome.noFootageClipTitles, ElementsAre("Cut 2"));
    EXPECT_THAT(outcome.failedClipTitles, ElementsAre("Cut 5"));
    EXPECT_THAT(outcome.missingMediaTitles, ElementsAre("Gone"));
    EXPECT_FALSE(outcome.clips[2].mediaFilename);
    EXPECT_EQ(outcome.clips[1].mediaFilename, "clip_1.mov");
    // Clip 1 covers 500 to 1,500 ms, hence 5 and 15.
    EXPECT_EQ(DecodedMovie::of(folder / "clips" / "clip_1.mov").frames, indexRange(5, 15));
    // The peak over the reports has to respect the limit of three, yet reach two, since a filler
    // cutting one clip at a time would also pass the upper bound.
    size_t mostInFlight = 0;
    for (const auto& report : reports) mostInFlight = std::max(mostInFlight, report.inFlight.size());
    EXPECT_LE(mostInFlight, 3u);
    EXPECT_GE(mostInFlight, 2u) << "cuts ran side by side";
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(reports.back().isFinishing);
    EXPECT_EQ(reports.back().completed, 7) << "the clip without footage is not counted";
    // Cuts are checked for leftovers under a .partial name, the failed one included.
    for (const auto& entry : fs::directory_iterator(folder / "clips"))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".partial")) << entry.path();

    // An empty fill reports once, finishing.
    reports.clear();
    const auto empty = Filler::fill({}, {}, folder / "clips", folder / "media", 3,
                                    [&](const ClipBatchProgress& progress) { reports.push_back(progress); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(empty.clips.empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], (ClipBatchProgress{0, 0, {}, true}));

    // A fill cancelled before it starts cuts nothing.
    TaskCancellation cancellation;
    // Cancelled before the call, so no timing is involved. The target folder does not exist
    // beforehand, and its absence afterwards shows that the filler did not create it. The progress
    // callback is left empty here.
    cancellation.cancel();
    EXPECT_TRUE(Filler::fill(clips, {}, root / "none" / "clips", root / "none" / "media", 3, {}, &cancellation)
                    .clips.empty());
    EXPECT_FALSE(fs::exists(root / "none" / "clips"));
}

// Checks the wording alone, with hand-made outcomes and no cutting.
TEST_F(PlaybookFillTest, TheReportNamesUpToThreeTitlesAndCountsTheRest) {
    EXPECT_EQ(PlaybookFillReport::listedTitles({"A"}), "A");
    EXPECT_EQ(PlaybookFillReport::listedTitles({"A", "B", "C"}), "A, B, C");
    // Five titles: three are written out and 5 - 3 = 2 are counted. Exactly three titles get no
    // count.
    EXPECT_EQ(PlaybookFillReport::listedTitles({"A", "B", "C", "D", "E"}), "A, B, C and 2 more");
    PlaybookFillReport::reportUnplayable({});
    EXPECT_TRUE(shownToasts().empty());
    Filler::Outcome outcome;
    // Failed clips and clips without footage are announced in separate toasts, failures first,
    // each with its own count and title list.
    outcome.failedClipTitles = {"A", "B"};
    outcome.noFootageClipTitles = {"A", "B", "C", "D", "E"};
    PlaybookFillReport::reportUnplayable(outcome);
    EXPECT_THAT(shownToasts(),
                ElementsAre("2 clips couldn't be extracted (A, B) — they'll show as unavailable",
                            "5 clips had no footage on this computer (A, B, C and 2 more) — they'll show as unavailable"));
    // The footage line is logged last, so lastLog() finds it. The log carries the count but not
    // the titles: both title lists begin with "A, B", which must not appear.
    EXPECT_THAT(lastLog(), HasSubstr("5 clip(s) had no footage to extract from"));
    EXPECT_THAT(lastLog(), testing::Not(HasSubstr("A, B")));
}

// Follows a whole playlist from an analysis project into the playbook: listed at once, filled in
// the background, then announced.
TEST_F(PlaybookFillTest, AnAnalysisPlaylistArrivesWithItsOwnMoviesAndIsAnnounced) {
    auto manager = makeManager();
    ASSERT_TRUE(manager->saving().createDefaultPlaybook("Fill"));
    auto analysis = makeAnalysisGame(root / "project.db");
    ASSERT_TRUE(analysis.database.saveVideo(analysis.gameId, indexedGame().string(), "Main", 6'000, 10, 320, 180,
                                            "h264", std::nullopt, std::nullopt));
    Playlist playlist;
    playlist.name = "Drills";
    playlist.purpose = PlaylistPurpose::development;
    auto first = entry("c1", analysis.gameId, 1'000, 2'000);
    auto second = entry("c2", analysis.gameId, 3'000, 4'500);
    second.override = PlaylistClipOverride{};
    // The note holds the absolute path of a recording that is put there just below; it has to
    // exist before the playlist is added.
    second.override->voiceNote = VoiceNote{(root / "voice.m4a").string(), {}, 500};
    // A real recording: a stored absolute path is taken only when it names media.
    std::filesystem::copy_file(test::TestMedia::make("fill-voice-half-second.m4a", "-f lavfi -i sine=duration=0.5 -c:a aac"),
                               root / "voice.m4a");
    PlaylistCustomItem slide;
    slide.id = "S";
    slide.title = "Between";
    slide.displayOrder = 1;
    manager->playlistImport().addPlaylistFromProject(playlist, {first, second}, {slide}, analysis.projectId, &analysis.database,
                                                     std::nullopt);
    ASSERT_EQ(manager->playlists->size(), 1u) << "listed at once";
    const auto listed = manager->playlists->front();
    EXPECT_EQ(listed.purpose, "Development");
    // The count stays 0 while the movies are being cut and becomes 2 once the filled items are
    // stored; meanwhile the playlist's id has an entry in extractionProgress.
    EXPECT_EQ(listed.clipCount, 0);
    EXPECT_TRUE(manager->extractionProgress->contains(listed.id));
    // Polls while running the event loop, which the finishing steps on this thread need. Past this
    // point the manifest and movies can be read.
    QTRY_VERIFY_WITH_TIMEOUT(manager->fileWork().empty(), 60'000);
    EXPECT_FALSE(manager->extractionProgress->contains(listed.id));
    EXPECT_THAT(shownToasts(), testing::Contains("Added “Drills” to the Playbook"));
    EXPECT_EQ(manager->playlists->front().clipCount, 2);
    EXPECT_EQ(manager->selectedPlaylistId(), listed.id) << "nothing was selected: the new playlist shows";
    // The folder and the manifest are both optionals and are dereferenced unchecked, so this has
    // to come after the wait.
    const auto folder = *manager->playlistFolderURL(listed);
    const auto manifest = *PlaylistFileManifest::read(folder / "manifest.json");
    ASSERT_EQ(manifest.clips.size(), 2u);
    EXPECT_EQ(DecodedMovie::of(folder / "clips" / "clip_0.mov").frames, indexRange(10, 20));
    // Clip c2 covers 3,000 to 4,500 ms, which gives 30 and 45.
    EXPECT_EQ(DecodedMovie::of(folder / "clips" / "clip_1.mov").frames, indexRange(30, 45));
    ASSERT_TRUE(manifest.clips[1].voiceNote);
    // The manifest names a file in the playlist's own media folder, so the playlist no longer
    // depends on the recording's original path. The start offset of 500 ms is kept.
    EXPECT_TRUE(fs::exists(folder / "media" / manifest.clips[1].voiceNote->fileName));
    EXPECT_EQ(manifest.clips[1].voiceNote->fromMs, 500);
    ASSERT_EQ(manifest.customItems.size(), 1u);
    // Two clips and the slide.
    EXPECT_EQ(manager->mergedItems().size(), 3u);
    EXPECT_EQ(manager->database()->db() ? 1 : 0, 1);
}

// Removal has to win over cuts that are still running: no folder may reappear, and neither a
// success nor a failure toast may follow.
TEST_F(PlaybookFillTest, RemovingAPlaylistWhileItFillsEndsSilentlyAndLeavesNoFolder) {
    auto manager = makeManager();
    ASSERT_TRUE(manager->saving().createDefaultPlaybook("Fill"));
    auto analysis = makeAnalysisGame(root / "project.db");
    ASSERT_TRUE(analysis.database.saveVideo(analysis.gameId, indexedGame().string(), "Main", 6'000, 10, 320, 180,
                                            "h264", std::nullopt, std::nullopt));
    std::vector<PlaylistClipWithMetadata> clips;
    // Six overlapping cuts of 3 s each; the last runs from 2,500 to 5,500 ms, still within the
    // movie.
    for (int i = 0; i < 6; ++i) clips.push_back(entry("c" + std::to_string(i), analysis.gameId, 500 * i, 500 * i + 3'000));
    Playlist playlist;
    playlist.name = "Long";
    manager->playlistImport().addPlaylistFromProject(playlist, clips, {}, analysis.projectId, &analysis.database, std::nullopt);
    // A copy, so its id and folder stay usable after the playlist has left the manager's list.
    const auto listed = manager->playlists->front();
    const auto folder = *manager->playlistFolderURL(listed);
    // Drops toasts posted up to here, so the check at the end concerns only what follows the
    // removal.
    shownToasts();
    manager->removePlaylist(listed.id);
    EXPECT_FALSE(fs::exists(folder));
    // The running cuts stop; what they return, and any toast it would post, is handled (and dropped).
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(60'000));
    for (int round = 0; round < 2; ++round) QCoreApplication::sendPostedEvents();
    // Checked again after the workers are done, because a cut that ended late could have written
    // its file and brought the folder back.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(shownToasts().empty());
    EXPECT_TRUE(manager->fileWork().empty());
}

// Adds the same project clip twice with different times. Each copy needs its own movie, and each
// addition is one undo step.
TEST_F(PlaybookFillTest, ProjectClipsAreAppendedUndoablyAndASecondCopyKeepsTheFirstMovie) {
    auto manager = makeManager();
    ASSERT_TRUE(manager->saving().createDefaultPlaybook("Fill"));
    manager->createEmptyPlaylist("Existing", "Teaching");
    const auto playlistId = manager->playlists->front().id;
    WindowUndoStack undo;
    manager->setUndoStack(&undo);
    auto analysis = makeAnalysisGame(root / "project.db");
    ASSERT_TRUE(analysis.database.saveVideo(analysis.gameId, indexedGame().string(), "Main", 6'000, 10, 320, 180,
                                            "h264", std::nullopt, std::nullopt));
    // Adds one clip and waits until the stored manifest has grown by one. The call returns before
    // the clip is there, so reading the items straight away would miss it.
    const auto add = [&](const PlaylistClipWithMetadata& clip) {
        const auto before = manager->items().loadItems(playlistId)->clips.size();
        manager->playlistImport().addClipsFromProject({clip}, analysis.projectId, playlistId, &analysis.database, std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(manager->items().loadItems(playlistId)->clips.size() == before + 1, 30'000);
    };
    add(entry("P1", analysis.gameId, 1'000, 2'000));
    const auto folder = *manager->playlistFolderURL(manager->playlists->front());
    const auto first = manager->items().loadItems(playlistId)->clips[0];
    // Here the name comes from the project clip's id, unlike the numbered names of a playlist
    // added whole. That is why a second P1 collides and needs a fresh name.
    EXPECT_EQ(first.mediaFilename, "clip_P1.mov");
    EXPECT_EQ(first.displayOrder, 0);
    EXPECT_EQ(undo.undoTitle(), QString("Add Clip"));
    add(entry("P1", analysis.gameId, 3'000, 4'000)); // the same project clip, trimmed otherwise since
    const auto second = manager->items().loadItems(playlistId)->clips[1];
    EXPECT_NE(second.mediaFilename, "clip_P1.mov") << "a fresh name: the first clip's movie stays its own";
    // Decoding both files shows that the second cut did not overwrite the first: 1,000 to 2,000 ms
    // in one, 3,000 to 4,000 ms in the other.
    EXPECT_EQ(DecodedMovie::of(folder / "clips" / "clip_P1.mov").frames, indexRange(10, 20));
    EXPECT_EQ(DecodedMovie::of(folder / "clips" / *second.mediaFilename).frames, indexRange(30, 40));
    EXPECT_EQ(manager->currentClips->size(), 2u) << "the selected playlist shows them";
    // Takes back only the second addition.
    undo.undo();
    EXPECT_EQ(manager->items().loadItems(playlistId)->clips.size(), 1u);
}

// Imports three playlists that lack all, some and none of their movies, and compares the complete
// list of toasts after each.
TEST_F(PlaybookFillTest, AnImportedPlaylistSaysWhichClipsCameWithoutTheirFootage) {
    auto manager = makeManager();
    ASSERT_TRUE(manager->saving().createDefaultPlaybook("Imports"));
    shownToasts();
    // A reference file names its clips' moments but carries no movie of them.
    auto reference = playlistFile("Reference", 2);
    // With no media file names there is nothing to look for, so both clips count as having no
    // footage. The toast names Clip 1 first because titles follow display order, and
    // playlistFile() numbers its clips backwards.
    for (auto& clip : reference.clips) clip.mediaFilename.reset();
    reference.type = PlaylistFileManifest::kReference;
    reference.write(root / "reference.vantorel-playlist");
    manager->playlistImport().importPlaylistAt(root / "reference.vantorel-playlist");
    ASSERT_EQ(manager->playlists->size(), 1u);
    EXPECT_THAT(shownToasts(),
                ElementsAre("2 clips had no footage on this computer (Clip 1, Clip 0) — they'll show as unavailable"));
    EXPECT_THAT(lastLog(), HasSubstr("2 clip(s) had no footage to extract from"));

    // A bundle holding the movie of its first clip only; then one holding all it names.
    manager->playlistImport().importPlaylistAt(bundle("Half.vantorel-playlist", playlistFile("Half", 3)));
    // bundle() writes clip_0.mov alone, so clips 1 and 2 of the three are missing; Clip 2 has
    // order 1 and Clip 1 order 2. The toast about them comes before the import's own.
    EXPECT_THAT(shownToasts(), ElementsAre("2 clips had no footage on this computer (Clip 2, Clip 1) — they'll show as unavailable",
                                           "Imported Half"));
    // A single clip whose file is present, so only the success toast appears. That file holds
    // plain text, which shows that the import does not decode it.
    manager->playlistImport().importPlaylistAt(bundle("Whole.vantorel-playlist", playlistFile("Whole", 1)));
    EXPECT_THAT(shownToasts(), ElementsAre("Imported Whole"));
    EXPECT_EQ(manager->playlists->size(), 3u);
}
