/*
 * Exports a player's moments from real, tiny videos and reads the results back: the names in the
 * archive, the frame numbers stamped into the pictures, and the phase or error the manager ends
 * with. The fixture builds games and moments in a database, answers the save panel itself and runs
 * a job to its end, so a test sets up its data and the answer first, then runs, then opens what
 * lies in the Out folder. The last fixture drives the roster's quick export, which uses the shared
 * manager instead of the fixture's own and is judged by its toasts.
 */
#include <fstream>

#include <QSettings>
#include <QTemporaryDir>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/engines/VideoImportFixture.h"
#include "engines/export/ExportManager.h"
#include "engines/export/PlaylistVideoExporter.h"
#include "engines/export/RosterClipExport.h"
#include "engines/tagging/MomentStore.h"
#include "package/ZipArchive.h"
#include "services/NotificationCenter.h"
#include "testing/DecodedMovie.h"
#include "ui/GlobalToast.h"
#include "ui/ToastManager.h"

using namespace vantorel;
using test::DecodedMovie;
using test::indexRange;
using test::TestMedia;
namespace fs = std::filesystem;

namespace {

// 2 s at 10 fps, 160×90, each frame stamped with its index; with a tone.
fs::path playerGameVideo() {
    // At 10 fps frame n starts at n × 100 ms, so the expected frames can be read off a moment's
    // times: 500 to 1000 ms is frames 5 to 9.
    return TestMedia::make("playerclips-160x90-10fps-2s.mp4",
                           fmt::format("-f lavfi -i testsrc2=size=160x90:rate=10:duration=2 "
                                       "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
                                       "-vf \"{}\" -c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p "
                                       "-c:a aac -shortest",
                                       TestMedia::frameIndexFilter(10)));
}

// Files under a folder, relative and sorted.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(folder).generic_string());
    // Directory iteration has no set order; sorting lets the tests compare whole lists.
    std::ranges::sort(files);
    return files;
}

// TMPDIR pointed at a fresh folder while it lives, then restored; the folder goes with it.
class OwnTemporaryFolder {
public:
    // The folder is the first member, so it is created under the old TMPDIR, and the old value is
    // read before the body replaces it. The flag is needed because qgetenv gives the same empty
    // value for a variable that is unset and one that is empty.
    OwnTemporaryFolder() : previous_(qgetenv("TMPDIR")), hadPrevious_(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", folder_.path().toLocal8Bit());
    }
    // The body runs before the members are destroyed, so TMPDIR no longer names the folder when
    // the folder is removed.
    ~OwnTemporaryFolder() {
        if (hadPrevious_) qputenv("TMPDIR", previous_);
        else qunsetenv("TMPDIR");
    }
    OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
    OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;
    fs::path path() const { return folder_.path().toStdString(); }

private:
    QTemporaryDir folder_;
    QByteArray previous_;
    bool hadPrevious_;
};

// An analysis whose games have the player's moments; a manager and a save panel of the test's own.
struct PlayerClips : test::VideoImportFixture {
    std::unique_ptr<ExportManager> exports;
    PlayerInfo player{.id = "player-7", .name = "A/B:C"};
    std::vector<ExportSaveRequest> panels;
    // The file name the save panel answers with, inside the Out folder; without a value the panel
    // counts as dismissed. Set it before starting a job.
    std::optional<std::string> answer = "clips.zip";

    void SetUp() override {
        VideoImportFixture::SetUp();
        exports = std::make_unique<ExportManager>();
        fs::create_directories(root / "Out");
        // The presenter is static and so serves the shared manager too. It replies at once, within
        // the call, and keeps each request, so that a test can check the proposed name or that no
        // panel was shown.
        ExportManager::savePresenter = [this](const ExportSaveRequest& request, auto reply) {
            panels.push_back(request);
            reply(answer ? std::optional(root / "Out" / *answer) : std::nullopt);
        };
        QSettings().setValue(kDefaultExportFormatKey, "MP4");
    }
    void TearDown() override {
        // The manager goes first, while the presenter and the database its jobs use are still
        // there. The presenter captures this fixture and must not outlive it.
        exports.reset();
        ExportManager::savePresenter = nullptr;
        QSettings().remove(kDefaultExportFormatKey);
        VideoImportFixture::TearDown();
    }

    // A game; with `video` its footage lies in the bundle.
    std::string game(const std::string& name, bool video = true) {
        // Two games may be given the same name; the tests rely on each call making a game of its
        // own.
        const std::string id = gameId(name);
        if (video) {
            const std::string file = id + ".mp4";
            fs::copy_file(playerGameVideo(), bundle.videosPath / file);
            EXPECT_TRUE(database->saveVideo(id, "videos/" + file, "Main", 2000, 10, 160, 90, "h264", std::nullopt,
                                            std::nullopt));
        }
        return id;
    }
    // A moment of the player; without an end it is still running.
    std::string moment(const std::string& gameId, const std::string& category, int64_t startMs,
                       std::optional<int64_t> endMs, const std::string& playerId = "player-7") {
        std::string id;
        if (endMs) {
            // The id is built from game and start, so two finished moments of one game must start
            // at different times.
            id = "m-" + gameId + "-" + std::to_string(startMs);
            EXPECT_TRUE(database->createTag(id, gameId, category, startMs, *endMs, std::nullopt, std::nullopt));
        } else {
            // The database chooses the id of a running moment, so it is taken from the result.
            auto started = database->startMoment(gameId, category, std::nullopt, startMs, std::nullopt);
            EXPECT_TRUE(started.has_value());
            id = started ? started->id : "";
        }
        EXPECT_TRUE(database->addPlayerToMoment(id, playerId));
        return id;
    }
    // Runs one export to its end and gives the kind of its error, or nothing when it succeeded;
    // hence ASSERT_FALSE on the result means success. The error is kept as an exception pointer
    // and has to be rethrown to learn its type.
    std::optional<ExportError::Kind> run(const PlayerClipsExportOptions& options) {
        exports->begin([=, this] {
            exports->performPlayerClipsExportAllGames(player, bundle.projectId, options, {database.get(), bundle, std::nullopt});
        });
        EXPECT_TRUE(exports->waitForIdle(120000));
        // Delivers what the job may still have queued for this thread before the outcome is read.
        QCoreApplication::processEvents();
        if (!exports->progress().error) return std::nullopt;
        try {
            std::rethrow_exception(exports->progress().error);
        } catch (const ExportError& error) {
            return error.kind();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "not an export error: " << error.what();
        }
        // Reached only after an error of a foreign type, already reported as a failure; a value is
        // still returned so that the caller does not take the run for a success.
        return ExportError::Kind::exportFailed;
    }
    static PlayerClipsExportOptions options(bool merge) {
        PlayerClipsExportOptions o;
        o.mergeIntoSingle = merge;
        o.quality = VideoQuality::low;
        return o;
    }
    std::vector<std::string> unpacked(const std::string& archive) {
        // Each archive gets a folder of its own, so that a test unpacking two of them does not mix
        // their files.
        const auto out = root / ("unpacked-" + archive);
        EXPECT_EQ(ZipArchive::extract(root / "Out" / archive, out), std::nullopt);
        return filesIn(out);
    }
};

} // namespace

TEST(PlayerClipTitle, CategoryAndStartAsMinutesAndSeconds) {
    // 205 400 ms is 205 whole seconds, 3 min 25 s; the remaining 400 ms are dropped.
    EXPECT_EQ(ExportManager::playerClipTitle("Rebound", 205400), "Rebound_03m25s");
    // Minutes are not carried into hours, so 62 min 3 s stays 62m03s. The colon and the slash each
    // become an underscore, while the space stays.
    EXPECT_EQ(ExportManager::playerClipTitle("PnR: left/right", 62 * 60000 + 3000), "PnR_ left_right_62m03s");
    EXPECT_EQ(ExportManager::sanitizedName("A/B:C%?"), "A_B_C__");
    EXPECT_EQ(ExportManager::sanitizedName("A/B%", ExportManager::kShortNameCharacters), "A/B%");
    // Even the short set replaces control characters, one underscore for each. The literal is
    // split because the C would otherwise be read as another hex digit of the escape.
    EXPECT_EQ(ExportManager::sanitizedName("A\nB\r\x01" "C", ExportManager::kShortNameCharacters), "A_B__C");
    const auto defaults = PlayerClipsExportOptions::defaults();
    EXPECT_TRUE(defaults.mergeIntoSingle && defaults.includesPlayerNote && defaults.includesSound);
    EXPECT_EQ(PlayerClipsExportOptions::playerNoteOverlay().fields, std::set<std::string>{"notes"});
}

// Covers the ways a moment can drop out or be changed: it belongs to another player, its game has
// no video, it starts at the footage's end, or it is still running. The two games called Home must
// not share a folder.
TEST_F(PlayerClips, AnArchiveHoldsOneFolderPerGameAndSkipsWhatHasNoVideo) {
    const std::string home = game("Home");
    const std::string away = game("Away");
    const std::string dark = game("No video", false);
    const std::string other = game("Home"); // the same name again
    moment(home, "Rebound", 500, 1000);
    moment(home, "Drive", 1200, std::nullopt);  // still running: 5 s, cut at the footage's end
    moment(home, "Late", 2000, 2500);           // starts where the footage ends
    moment(away, "Steal", 300, 800);
    moment(dark, "Block", 100, 400);
    moment(other, "Foul", 0, 300);
    moment(home, "Not theirs", 0, 500, "player-9");
    // The archive must replace a file already at the chosen path; what was there is not a ZIP at
    // all, so leftovers would show when unpacking.
    std::ofstream(root / "Out" / "clips.zip") << "an older archive";

    // A temporary folder of this test's own: another run of it may leave a work folder in the
    // shared one for a moment.
    const OwnTemporaryFolder temporary;
    ASSERT_FALSE(run(options(false)));
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].proposedName, "A_B_C_Clips.zip");
    EXPECT_EQ(exports->lastOutputURL(), root / "Out" / "clips.zip");
    // Numbering starts again in each folder. Home 2 sorts before Home because the space comes
    // before the slash that follows the shorter name.
    EXPECT_EQ(unpacked("clips.zip"), (std::vector<std::string>{"Away/001_Steal_00m00s.mp4", "Home 2/001_Foul_00m00s.mp4",
                                                                "Home/001_Rebound_00m00s.mp4", "Home/002_Drive_00m01s.mp4"}));
    const auto out = root / "unpacked-clips.zip";
    EXPECT_EQ(DecodedMovie::of(out / "Home/001_Rebound_00m00s.mp4").shownFrames(), indexRange(5, 10));
    // 1200 ms plus the 5 s of a running moment would end at 6200 ms; the footage ends at 2000 ms,
    // which leaves frames 12 to 19.
    EXPECT_EQ(DecodedMovie::of(out / "Home/002_Drive_00m01s.mp4").shownFrames(), indexRange(12, 20));
    EXPECT_EQ(DecodedMovie::of(out / "Away/001_Steal_00m00s.mp4").shownFrames(), indexRange(3, 8));
    // Only the game without footage is counted here. The clip that starts at the footage's end
    // belongs to a game that was exported, and is listed by name and start instead.
    EXPECT_EQ(exports->progress().currentPhase, "Creating ZIP archive (1 games skipped — video missing)");
    EXPECT_EQ(exports->skippedClips(), std::vector<std::string>{"Late 0:02"});
    // The work folder is gone from the test's own temporary folder.
    for (const auto& entry : fs::directory_iterator(temporary.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("PlayerExport_")) << entry.path();
}

TEST_F(PlayerClips, OneGamePutsItsClipsAtTheRootAndOddNamesStayInside) {
    // Used as a folder name, two dots would lead out of the archive's root when unpacked, so the
    // name must never appear in an entry's path.
    const std::string dots = game("..");
    moment(dots, "Rebound", 500, 800);
    moment(dots, "Steal/Lost", 1000, 1300);
    ASSERT_FALSE(run(options(false)));
    // With a single game no folder is made. The slash in the category becomes an underscore and so
    // does not open a subfolder.
    EXPECT_EQ(unpacked("clips.zip"), (std::vector<std::string>{"001_Rebound_00m00s.mp4", "002_Steal_Lost_00m01s.mp4"}));

    // Two games named ".." both stay inside the archive.
    moment(game(".."), "Foul", 0, 300);
    answer = "two.zip";
    ASSERT_FALSE(run(options(false)));
    EXPECT_EQ(unpacked("two.zip"), (std::vector<std::string>{"Game 2/001_Foul_00m00s.mp4", "Game/001_Rebound_00m00s.mp4",
                                                              "Game/002_Steal_Lost_00m01s.mp4"}));
}

// The second game's moment is created first and has the earlier start, so neither the order of
// creation nor the time within a game could give the expected order by accident.
TEST_F(PlayerClips, MergedClipsMakeOneMovieInGameOrder) {
    const std::string first = game("First");
    const std::string second = game("Second");
    moment(second, "Steal", 300, 600);
    moment(first, "Rebound", 1500, 1800);
    answer = "merged.mp4";
    ASSERT_FALSE(run(options(true)));
    EXPECT_EQ(panels.at(0).proposedName, "A_B_C_Clips.mp4");
    const DecodedMovie movie = DecodedMovie::of(root / "Out" / "merged.mp4");
    // 1500 to 1800 ms of the first game gives frames 15 to 17, then 300 to 600 ms of the second
    // gives 3 to 5.
    std::vector<int> frames = indexRange(15, 18);
    for (int i : indexRange(3, 6)) frames.push_back(i);
    EXPECT_EQ(movie.shownFrames(), frames);
    EXPECT_TRUE(movie.hasAudio);
    EXPECT_EQ(exports->progress().currentPhase, "Exporting 2 clips");
}

TEST_F(PlayerClips, ThePlayersNoteIsBurntInAsTheCaptionBar) {
    const std::string home = game("Home");
    const std::string noted = moment(home, "Rebound", 500, 1000);
    moment(home, "Steal", 1200, 1600);
    // The note hangs on the moment and is attached to the player being exported; the second moment
    // gets none, to serve as the comparison.
    ASSERT_TRUE(database->createNote(noted, home, "Box out", {NoteAttachment{NoteAttachmentType::player, "player-7"}},
                                     std::nullopt));
    auto withNote = options(true);
    answer = "noted.mp4";
    ASSERT_FALSE(run(withNote));
    auto without = withNote;
    without.includesPlayerNote = false;
    answer = "plain.mp4";
    ASSERT_FALSE(run(without));

    const auto noted_ = root / "Out" / "noted.mp4";
    const auto plain = root / "Out" / "plain.mp4";
    EXPECT_EQ(DecodedMovie::of(noted_).shownFrames(), DecodedMovie::of(plain).shownFrames());
    // The bar darkens the bottom of the noted clip only; the other clip has no note and no bar.
    EXPECT_LT(DecodedMovie::bottomBrightness(noted_, 0.2, 20), 0.5 * DecodedMovie::bottomBrightness(plain, 0.2, 20));
    // In the merged movie the first clip fills 0 to 0.5 s and the second 0.5 to 0.9 s, so 0.2 s
    // samples the noted clip and 0.7 s the other. The small tolerance leaves room for differences
    // in encoding.
    EXPECT_NEAR(DecodedMovie::bottomBrightness(noted_, 0.7, 20), DecodedMovie::bottomBrightness(plain, 0.7, 20), 3);
}

TEST_F(PlayerClips, APlaylistClipAcrossTheJoinOfTwoFilesPlaysOnIntoTheSecond) {
    const std::string joined = gameId("Joined");
    for (int part = 0; part < 2; ++part) {
        const std::string file = joined + "-" + std::to_string(part) + ".mp4";
        fs::copy_file(playerGameVideo(), bundle.videosPath / file);
        // The last argument gives the file's place within the game. The fixture's own helper
        // leaves it out, so the two files are saved here by hand.
        ASSERT_TRUE(database->saveVideo(joined, "videos/" + file, "Main", 2000, 10, 160, 90, "h264", std::nullopt, part));
    }
    PlaylistClipWithMetadata row;
    row.clip = Clip{.id = "across", .gameId = joined, .startTimeMs = 1500, .endTimeMs = 2500, .title = "Across"};
    const auto items = VideoExportItem::items({row}, std::nullopt, std::nullopt, bundle, database.get());
    ASSERT_EQ(items.size(), 1u);
    // The clip runs from 1500 to 2500 ms of the game and the first file ends at 2000 ms, so it
    // needs two parts of 500 ms, five frames from each file.
    ASSERT_EQ(std::get<VideoExportItem::Footage>(items[0].kind).parts.size(), 2u);
    PlaylistVideoExportChoices choices;
    choices.quality = VideoQuality::original;
    PlaylistVideoExporter::exportItems(items, choices, root / "Out" / "across.mov", {});
    // Each file holds frames 0…19: the end of the first, then the start of the second.
    std::vector<int> frames = indexRange(15, 20);
    for (const int frame : indexRange(0, 5)) frames.push_back(frame);
    EXPECT_EQ(DecodedMovie::of(root / "Out" / "across.mov").shownFrames(), frames);
}

TEST_F(PlayerClips, RefusalsEndTheJobWithTheirError) {
    // A player without moments is refused before a save panel is shown. The steps below build on
    // each other, each adding to the same database.
    EXPECT_EQ(run(options(true)), ExportError::Kind::noPlayerClips);
    EXPECT_TRUE(panels.empty());
    moment(game("No video", false), "Block", 100, 400);
    EXPECT_EQ(run(options(false)), ExportError::Kind::videoNotFound);
    EXPECT_FALSE(fs::exists(root / "Out" / "clips.zip"));
    answer.reset();
    // The only game still has no footage, yet the answer is cancelled: the panel is asked before
    // missing footage ends the job.
    EXPECT_EQ(run(options(false)), ExportError::Kind::cancelled);
}

// The roster's quick export runs on the shared manager and tells its outcome on the roster's toasts.
struct RosterQuickExport : PlayerClips {
    ToastManager toasts;
    std::vector<QString> shown;
    void SetUp() override {
        PlayerClips::SetUp();
        QObject::connect(&toasts, &ToastManager::changed, &toasts, [this] {
            // The manager may signal a change without a new message, as when a toast goes away;
            // only visible toasts count, and a repeat of the last message is kept once.
            if (toasts.showToast() && (shown.empty() || shown.back() != toasts.toastMessage()))
                shown.push_back(toasts.toastMessage());
        });
    }
    void TearDown() override {
        // The shared manager outlives the fixture, so its job must be over before the presenter
        // and the database go.
        ExportManager::shared().waitForIdle();
        PlayerClips::TearDown();
    }
    bool settle() {
        // The second wait is for a condition that never holds: it only keeps the event loop going
        // for 1.2 s after the export, so that a late or doubled toast would still be recorded.
        return waitUntil([] { return !ExportManager::shared().isExporting(); }) &&
               waitUntil([] { return false; }, 1200);
    }
    static bool waitUntil(const std::function<bool()>& done, int ms = 60000) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Running out of time is a failure only for waits of a minute or more; a shorter one is
        // meant as a pause and always gives true.
        return done() || ms < 60000;
    }
};

TEST_F(RosterQuickExport, ChecksStartsAndTellsTheOutcomeOnce) {
    // Collects toasts sent to the application as a whole, to show that a failure is not told a
    // second time outside the roster.
    std::vector<QString> global;
    QObject receiver;
    QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &receiver,
                     [&](const QString& name, const QVariantMap&) {
                         if (name == kGlobalToastNotification) global.push_back(name);
                     });
    const std::string home = game("Home");
    EXPECT_FALSE(RosterClipExport::hasClips(player, MomentStore(database.get()), toasts));
    EXPECT_EQ(shown.back(), "A/B:C has no clips to export yet");
    moment(home, "Open", 100, std::nullopt);
    EXPECT_FALSE(RosterClipExport::hasClips(player, MomentStore(database.get()), toasts)) << "open moments are not counted";
    moment(home, "Rebound", 500, 1000);
    EXPECT_TRUE(RosterClipExport::hasClips(player, MomentStore(database.get()), toasts));

    RosterClipExport::start(player, options(true), std::nullopt, {database.get(), bundle, std::nullopt}, toasts);
    // Without a project the start is refused with a toast, although the player does have clips.
    EXPECT_EQ(shown.back(), "No project loaded");

    answer = "quick.mp4";
    shown.clear();
    RosterClipExport::start(player, options(true), bundle.projectId, {database.get(), bundle, std::nullopt}, toasts);
    // Started again while the first export is still running: the second call must be turned away
    // with a toast and leave the first to finish.
    RosterClipExport::start(player, options(true), bundle.projectId, {database.get(), bundle, std::nullopt}, toasts);
    ASSERT_TRUE(settle());
    EXPECT_EQ(shown, (std::vector<QString>{"Preparing clips for A/B:C…", "An export is already in progress",
                                           "Clips exported for A/B:C"}));
    EXPECT_TRUE(fs::exists(root / "Out" / "quick.mp4"));

    // A failure: one toast, the roster's, with the failure's own text.
    shown.clear();
    global.clear();
    PlayerInfo nobody{.id = "nobody", .name = "Nobody"};
    RosterClipExport::start(nobody, options(true), bundle.projectId, {database.get(), bundle, std::nullopt}, toasts);
    ASSERT_TRUE(settle());
    EXPECT_EQ(shown, (std::vector<QString>{"Preparing clips for Nobody…", "No clips found for this player"}));
    EXPECT_TRUE(global.empty());

    // A dismissed panel: no toast after the start.
    shown.clear();
    answer.reset();
    RosterClipExport::start(player, options(true), bundle.projectId, {database.get(), bundle, std::nullopt}, toasts);
    ASSERT_TRUE(settle());
    // Dismissing the panel is the user's own choice, so it is told neither as a success nor as a
    // failure.
    EXPECT_EQ(shown, std::vector<QString>{"Preparing clips for A/B:C…"});
}
