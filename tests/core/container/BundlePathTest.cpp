/*
 * Checks how media and video files of a project bundle get their stored paths and how those paths
 * are turned back into full ones. A media file inside the bundle's media folder is stored relative
 * to it, other files keep their absolute path, and resolving refuses relative text that climbs
 * out. For videos, the tests cover choosing a free name, the name shown to the user and the lookup
 * inside the bundle.
 */
#include <gtest/gtest.h>

#include "database/BundleMediaPath.h"
#include "container/BundleVideoPath.h"

using namespace vantorel;

namespace {
constexpr std::string_view kDatabase = "/u/Game.vantorel/project.db";
}

TEST(BundleMediaPath, StoresPathsInsideTheMediaFolderRelativelyAndResolvesThemBack) {
    struct Case {
        std::string absolute, stored;
    };
    // The folder must match as a whole name: media2 begins with the same letters but lies outside,
    // so its path stays absolute.
    const std::vector<Case> cases = {
        {"/u/Game.vantorel/media/abc-slide.png", "media/abc-slide.png"},
        {"/u/Game.vantorel/media/", "media/"},
        {"/u/Game.vantorel/media2/x.png", "/u/Game.vantorel/media2/x.png"},
        {"/elsewhere/x.png", "/elsewhere/x.png"},
        // Normalised first, so a climb out of the folder stays absolute.
        {"/u/Game.vantorel/media/../project.db", "/u/Game.vantorel/media/../project.db"},
    };
    for (const auto& c : cases) EXPECT_EQ(BundleMediaPath::stored(c.absolute, kDatabase), c.stored) << c.absolute;
    EXPECT_EQ(BundleMediaPath::stored("/u/Game.vantorel/media/a.png", ""), "/u/Game.vantorel/media/a.png");
    EXPECT_EQ(BundleMediaPath::resolve("media/abc-slide.png", kDatabase), "/u/Game.vantorel/media/abc-slide.png");
    EXPECT_EQ(BundleMediaPath::resolve("/abs/x.png", kDatabase), "/abs/x.png");
    // The prefix is compared by exact case, so "Media/" is not taken for the media folder and the
    // text comes back unchanged.
    EXPECT_EQ(BundleMediaPath::resolve("Media/x.png", kDatabase), "Media/x.png");
    EXPECT_EQ(BundleMediaPath::storedPath("abc", "slide.png"), "media/abc-slide.png");
}

TEST(BundleMediaPath, RefusesRelativeTextsThatLeaveTheMediaFolder) {
    // These all start with "media/" yet end outside it: media/a/../../x comes down to x, and
    // media/.. to the bundle itself.
    for (const char* hostile : {"media/../x", "media/../../etc/passwd", "media/a/../../x", "media/.."})
        EXPECT_FALSE(BundleMediaPath::resolve(hostile, kDatabase)) << hostile;
    // A climb that stays inside is accepted, and the result keeps its ".." instead of being
    // tidied.
    EXPECT_EQ(BundleMediaPath::resolve("media/a/../b.png", kDatabase), "/u/Game.vantorel/media/a/../b.png");
    EXPECT_TRUE(BundleMediaPath::isStorable("media/a.png"));
    EXPECT_TRUE(BundleMediaPath::isStorable("/abs/a.png"));
    EXPECT_FALSE(BundleMediaPath::isStorable("media/../x"));
    EXPECT_FALSE(BundleMediaPath::isStorable("../x"));
    EXPECT_FALSE(BundleMediaPath::isStorable(""));
}

TEST(BundleVideoPath, UniquePathNumbersPastTakenNames) {
    using Taken = std::unordered_set<std::string>;
    // The set is searched in lower case, so Clip.MOV clashes with the taken clip.mov. Its entries
    // must therefore be lower-case. Numbering starts at 2 and goes before the extension.
    EXPECT_EQ(BundleVideoPath::uniquePath("videos", "a1", "Clip.MOV", Taken{"videos/a1-clip.mov"}),
              "videos/a1-Clip (2).MOV");
    EXPECT_EQ(BundleVideoPath::uniquePath("videos", "a1", "name", Taken{"videos/a1-name", "videos/a1-name (2)"}),
              "videos/a1-name (3)");
    EXPECT_EQ(BundleVideoPath::uniquePath("videos", "a1", "x.mp4", Taken{}), "videos/a1-x.mp4");
    // The predicate form sees candidates as built, without lower-casing.
    EXPECT_EQ(BundleVideoPath::uniquePath("videos", "a1", "Clip.MOV",
                                          [](const std::string& c) { return c == "videos/a1-clip.mov"; }),
              "videos/a1-Clip.MOV");
}

TEST(BundleVideoPath, DisplayNameDropsOnlyAUuidPrefix) {
    const std::string uuid = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
    EXPECT_EQ(BundleVideoPath::displayName("videos/" + uuid + "-game.mp4"), "game.mp4");
    // Thirty-six letters x have the length of a UUID but not its form, so nothing is cut. A UUID
    // without the dash after it, or with no name following, is kept as well.
    EXPECT_EQ(BundleVideoPath::displayName("videos/" + std::string(36, 'x') + "-game.mp4"),
              std::string(36, 'x') + "-game.mp4");
    EXPECT_EQ(BundleVideoPath::displayName(uuid + "game.mp4"), uuid + "game.mp4");
    EXPECT_EQ(BundleVideoPath::displayName(uuid), uuid);
}

TEST(BundleVideoPath, ResolveLooksInsideTheFolderOnce) {
    const std::filesystem::path bundle = "/u/Game.vantorel";
    // The folder name is added when it is missing and not doubled when it is there, so both
    // spellings lead to one file.
    EXPECT_EQ(BundleVideoPath::resolve("a.mp4", bundle, "videos"), "/u/Game.vantorel/videos/a.mp4");
    EXPECT_EQ(BundleVideoPath::resolve("videos/a.mp4", bundle, "videos"), "/u/Game.vantorel/videos/a.mp4");
    EXPECT_EQ(BundleVideoPath::resolve("/abs/a.mp4", bundle, "videos"), "/abs/a.mp4");
    EXPECT_FALSE(BundleVideoPath::resolve("videos/../../etc/passwd", bundle, "videos"));
    EXPECT_FALSE(BundleVideoPath::resolve("", bundle, "videos"));
}
