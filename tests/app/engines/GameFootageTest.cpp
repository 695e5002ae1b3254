/*
 * Checks how the video files of a game become playable assets: joining parts into one timeline,
 * building and keeping the angles of a game, reporting files that are missing or cannot be played,
 * and choosing which files on disk a row may point at. Most BuiltGameFootage tests go through
 * FootageRig, which copies clips into a temporary bundle, supplies the rows when the footage asks
 * for them and collects the notices it gives. Angles are answered through a callback, so tests
 * that expect an answer wait for it with waitUntil before looking at it. The composition,
 * GameFootage and GameFootageAssets tests use return values directly and need no waiting.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThreadPool>

#include "engines/playback/BuiltGameFootage.h"
#include "engines/playback/GameFootage.h"
#include "engines/playback/SequentialComposition.h"
#include "services/NotificationCenter.h"
#include "PlaybackFixtures.h"
#include "PlaybackTestSupport.h"
#include "testing/TempDir.h"

using namespace vantorel;
using test::waitUntil;

namespace {

// Rows with a sequence order are joined into one angle, while a row without one stands as an angle
// of its own; that is why the order is empty by default.
FootageVideo row(const std::string& id, const std::string& path, std::optional<int64_t> sequence = {}) {
    FootageVideo v;
    v.videoId = id;
    v.filePath = path;
    v.sequenceOrder = sequence;
    return v;
}

// Writes 4096 bytes from a fixed formula, so the file exists and is the same on each run but does
// not open as a video. That separates an unreadable file from an absent one.
void writeGarbage(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919) % 251));
}

// Footage of a bundle whose videos folder the test fills, with the notices it told.
struct FootageRig {
    test::TempDir bundle;
    std::map<std::string, std::vector<FootageVideo>> games;
    std::vector<ToastText> told;
    // Declared last so that it is destroyed first, while the list its tell callback appends to
    // still exists.
    BuiltGameFootage footage;

    FootageRig() {
        std::filesystem::create_directories(bundle / "videos");
        // The callback keeps the address of this rig, so a rig has to stay where it was created.
        footage.tell = [this](const ToastText& text, DiagnosticSeverity, const std::string&) { told.push_back(text); };
    }
    // Returns the path relative to the bundle, which is the form the rows carry, and not the full
    // path of the copy.
    std::string place(const std::filesystem::path& source, const std::string& name) {
        std::filesystem::copy_file(source, bundle / "videos" / name, std::filesystem::copy_options::overwrite_existing);
        return "videos/" + name;
    }
    // Turns the callback into a return value by waiting until it has run. If the wait runs out,
    // the result is an empty list. A game the test has not filled in reads as a game without
    // videos.
    BuiltGameFootage::AngleAssets angles(const std::string& game) {
        std::optional<BuiltGameFootage::AngleAssets> result;
        footage.angles(game, [this](const std::string& id) { return games[id]; }, bundle.path(),
                       [&](BuiltGameFootage::AngleAssets assets) { result = std::move(assets); });
        waitUntil([&] { return result.has_value(); });
        return result.value_or(BuiltGameFootage::AngleAssets{});
    }
};

} // namespace

TEST(SequentialComposition, UnreadableAndEmptyPartsAreLeftOutAndTheTimelineClosesUp) {
    test::TempDir dir;
    writeGarbage(dir / "broken.mp4");
    const auto joined = buildSequentialComposition(
        {test::playbackClip("part-10s.mp4", 10), dir / "broken.mp4", dir / "absent.mp4", test::playbackClip("part-5s.mp4", 5)});
    ASSERT_TRUE(joined.has_value());
    ASSERT_EQ(joined->parts.size(), 2u);
    EXPECT_NEAR(joined->durationSeconds(), 15.0, 0.1);
    EXPECT_TRUE(joined->joined);
    // Skipped parts are reported as positions in the input list: 1 is the garbage file and 2 the
    // absent one. The clips around them add up to 10 + 5 = 15 seconds with no gap left between.
    EXPECT_EQ(joined->skippedParts, (std::vector<size_t>{1, 2}));
    // With no readable part there is no composition at all, and an empty list counts the same way.
    EXPECT_FALSE(buildSequentialComposition({dir / "broken.mp4"}).has_value());
    EXPECT_FALSE(buildSequentialComposition({}).has_value());
}

namespace {

// Takes the count from the Linux process status; stoi skips the blanks that follow the eight
// characters of the label. Where that file cannot be read the result is 0.
int threadsOfThisProcess() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
    return 0;
}

} // namespace

TEST(SequentialComposition, ThousandsOfPartsAreProbedOnAFewThreads) {
    test::TempDir dir;
    std::vector<std::filesystem::path> parts;
    for (int i = 0; i < 4000; ++i) parts.push_back(dir / ("absent-" + std::to_string(i) + ".mp4"));
    // The one readable clip comes last, at position 4000, so the probing has to get through the
    // whole list to find it.
    parts.push_back(test::playbackClip("part-5s.mp4", 5));

    // Counted before the sampler starts, so the sampler itself is one of the extra threads allowed
    // below.
    const int before = threadsOfThisProcess();
    std::atomic<bool> probing{true};
    std::atomic<int> most{before};
    std::thread sampler([&] {
        while (probing) {
            // Only the sampler writes this value once it runs, so the separate load and store lose
            // no update.
            most = std::max(most.load(), threadsOfThisProcess());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const auto joined = buildSequentialComposition(parts);
    // The flag has to be cleared before the join, since the sampler loops until it sees it.
    probing = false;
    sampler.join();

    ASSERT_TRUE(joined.has_value());
    ASSERT_EQ(joined->parts.size(), 1u);
    EXPECT_EQ(joined->skippedParts.size(), 4000u);
    // The absent files hold positions 0 to 3999, so the last entry also shows that the skipped
    // list follows the input order.
    EXPECT_EQ(joined->skippedParts.back(), 3999u);
    EXPECT_LE(most - before, 8) << "threads while probing";
}

TEST(BuiltGameFootage, AnUnchangedGameAnswersWithTheSameAssetsAndOnlyThreeGamesAreKept) {
    FootageRig rig;
    const auto clip = rig.place(test::playbackClip("part-5s.mp4", 5), "a.mp4");
    for (const std::string game : {"g1", "g2", "g3", "g4"}) rig.games[game] = {row(game, clip)};
    const auto first = rig.angles("g1");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(rig.angles("g1")[0], first[0]);
    rig.angles("g2");
    rig.angles("g3");
    // Asking for g4 makes a fourth game, so g1, last used before g2 and g3, has to go.
    rig.angles("g4");
    EXPECT_EQ(rig.footage.keptCount(), 3u);
    EXPECT_NE(rig.angles("g1")[0], first[0]); // the least recently used was dropped
    EXPECT_TRUE(rig.told.empty());
}

TEST(BuiltGameFootage, CallersAskingAtOnceShareOneBuild) {
    FootageRig rig;
    rig.games["g"] = {row("p1", rig.place(test::playbackClip("part-10s.mp4", 10), "p1.mp4"), 1),
                      row("p2", rig.place(test::playbackClip("part-5s.mp4", 5), "p2.mp4"), 2)};
    std::vector<BuiltGameFootage::AngleAssets> answers;
    // The three requests go out in a row with no wait between them. The same asset in all three
    // answers shows that the parts were joined once.
    for (int i = 0; i < 3; ++i)
        rig.footage.angles("g", [&](const std::string& id) { return rig.games[id]; }, rig.bundle.path(),
                           [&](BuiltGameFootage::AngleAssets assets) { answers.push_back(std::move(assets)); });
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers[0][0], answers[1][0]);
    EXPECT_EQ(answers[0][0], answers[2][0]);
    EXPECT_NEAR(answers[0][0]->durationSeconds(), 15.0, 0.1);
}

// Uses no FootageRig, because the footage here has to be destroyed in the middle of the test.
TEST(BuiltGameFootage, FootageClosedWhileItsJoinRunsIsNeverAnswered) {
    test::TempDir bundle;
    std::filesystem::create_directories(bundle / "videos");
    std::filesystem::copy_file(test::playbackClip("part-5s.mp4", 5), bundle / "videos" / "p1.mp4");
    std::filesystem::copy_file(test::playbackClip("part-10s.mp4", 10), bundle / "videos" / "p2.mp4");
    const std::vector<FootageVideo> videos = {row("p1", "videos/p1.mp4", 1), row("p2", "videos/p2.mp4", 2)};
    bool answered = false;
    auto* footage = new BuiltGameFootage;
    footage->angles("g", [&](const std::string&) { return videos; }, bundle.path(),
                    [&](BuiltGameFootage::AngleAssets) { answered = true; });
    delete footage; // its window closes while the parts are probed on the pool
    // The order matters: the pool finishes first, so that an answer it might post is already
    // queued when the events are delivered. Checking earlier would pass merely because nothing had
    // arrived yet.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

TEST(BuiltGameFootage, MissingVideosAreToldOnceUntilTheyChange) {
    FootageRig rig;
    const auto uuid = std::string("0F8C2A4E-1B2C-4D5E-8F90-A1B2C3D4E5F6");
    rig.games["g"] = {row("a", rig.place(test::playbackClip("part-5s.mp4", 5), "a.mp4")),
                      row("b", "videos/" + uuid + "-Away.mp4")};
    rig.angles("g");
    rig.angles("g");
    ASSERT_EQ(rig.told.size(), 1u);
    EXPECT_EQ(rig.told[0].arguments, std::vector<ToastText::Argument>{std::string("Away.mp4")});
    // The set of missing files grows from one to two, which calls for a new notice. With several
    // missing, the arguments are the count and the first name.
    rig.games["g"].push_back(row("c", "videos/other.mp4"));
    rig.angles("g");
    ASSERT_EQ(rig.told.size(), 2u);
    EXPECT_EQ(rig.told[1].arguments, (std::vector<ToastText::Argument>{std::string("2"), std::string("Away.mp4")}));
}

TEST(BuiltGameFootage, AFailedJoinGivesAPlaceholderThatIsNotKept) {
    FootageRig rig;
    writeGarbage(rig.bundle / "videos" / "p1.mp4");
    // The garbage file exists, so it is not missing; it fails only when it is joined. The
    // placeholder takes the place of the joined angle, and the other angle stays playable.
    rig.games["g"] = {row("p1", "videos/p1.mp4", 1), row("wide", rig.place(test::playbackClip("part-5s.mp4", 5), "w.mp4"))};
    const auto angles = rig.angles("g");
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_TRUE(angles[0]->isPlaceholder);
    EXPECT_FALSE(angles[1]->isPlaceholder);
    // One placeholder is enough to keep the whole answer from being stored, including the angle
    // that worked.
    EXPECT_EQ(rig.footage.keptCount(), 0u);
}

TEST(BuiltGameFootage, UnplayableFilesAreToldOncePerName) {
    FootageRig rig;
    rig.footage.tellUnplayable(std::filesystem::path("/x/videos/clip.mp4"), "log");
    // Same file name in another folder, so no second notice: repeats are recognised by name and
    // not by path. The call without a path counts separately and uses the text that has no slot
    // for a name.
    rig.footage.tellUnplayable(std::filesystem::path("/y/clip.mp4"), "log");
    rig.footage.tellUnplayable(std::nullopt, "log");
    ASSERT_EQ(rig.told.size(), 2u);
    EXPECT_EQ(rig.told[0].text, "Video failed to load: %@");
    EXPECT_EQ(rig.told[1].text, "Video failed to load");
}

TEST(BuiltGameFootage, WithoutASinkTheNoticeBecomesTheWindowsToast) {
    BuiltGameFootage footage;
    std::vector<QVariantMap> toasts;
    QObject receiver;
    // The notification centre is shared and outlives this test. Tying the connection to the
    // receiver ends it before the list is destroyed, as locals go in reverse order.
    QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &receiver,
                     [&](const QString& name, const QVariantMap& info) {
                         if (name == QLatin1String(kGlobalToastNotification)) toasts.push_back(info);
                     });
    footage.tellUnplayable(std::filesystem::path("/x/videos/clip.mp4"), "log");
    footage.tellUnplayable(std::filesystem::path("/x/videos/clip.mp4"), "log");
    waitUntil([&] { return !toasts.empty(); });
    // Gives a second toast the chance to arrive, so that the count of one is not just the result
    // of looking too early.
    QCoreApplication::processEvents();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].value("severity").toInt(), static_cast<int>(DiagnosticSeverity::error));
}

TEST(GameFootage, PartsAreFoundInTheVideosFolderButNeverOutsideTheAllowedPlaces) {
    test::TempDir project;
    test::TempDir support;
    std::filesystem::create_directories(project / "videos");
    std::ofstream(project / "videos" / "p1.mp4") << "x";
    std::ofstream(project / "videos" / "p3.mp4") << "x";
    std::ofstream(support / "kept.mp4") << "x";
    const auto videos = project / "videos";
    // Another machine's paths still find the files by name in this bundle.
    EXPECT_EQ(GameFootage::partsFor({row("1", "/Users/coach/Game.vantorel/videos/p3.mp4", 3),
                                     row("2", "/elsewhere/p2.mp4", 2), row("3", "/Users/coach/p1.mp4", 1)},
                                    videos, support.path()),
              (std::vector<std::filesystem::path>{videos / "p1.mp4", videos / "p3.mp4"}));
    // The first row has an order but no file, and the second has a file but no order, so neither
    // counts as a part.
    EXPECT_FALSE(GameFootage::partsFor({row("1", "/nowhere/a.mp4", 1), row("2", "videos/p1.mp4")}, videos, std::nullopt));
    EXPECT_EQ(GameFootage::partsFor({row("1", "kept.mp4")}, std::nullopt, support.path()),
              std::vector<std::filesystem::path>{support / "kept.mp4"});
    // Climbs out of the support folder to a file that does exist, so the refusal is not due to a
    // missing file.
    const auto escape = std::filesystem::relative(project / "videos" / "p1.mp4", support.path());
    EXPECT_FALSE(GameFootage::partsFor({row("1", escape.string())}, std::nullopt, support.path()));
}

TEST(GameFootageAssets, EqualFootageSharesOneAssetAndSoundCanBeLeftOut) {
    const GameFootage footage{{test::playbackClip("part-10s.mp4", 10), test::playbackClip("part-5s.mp4", 5)}};
    GameFootageAssets withSound(true);
    GameFootageAssets silent(false);
    const auto asset = withSound.asset(footage);
    ASSERT_NE(asset, nullptr);
    // A second object with equal parts gets the same asset, so the lookup goes by the content of
    // the footage and not by its address.
    EXPECT_EQ(withSound.asset(GameFootage{footage.parts}), asset);
    EXPECT_TRUE(asset->hasAudio());
    const auto quiet = silent.asset(footage);
    ASSERT_NE(quiet, nullptr);
    EXPECT_FALSE(quiet->hasAudio());
    EXPECT_NEAR(quiet->durationSeconds(), 15.0, 0.1);
    // Footage without parts gives null instead of an empty asset.
    EXPECT_EQ(GameFootageAssets(true).asset(GameFootage{}), nullptr);
}
