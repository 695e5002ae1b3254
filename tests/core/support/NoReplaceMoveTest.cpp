/*
 * Checks moves that must not overwrite anything: one call refuses an existing target, the other
 * looks for a free numbered name. The second test covers a move between file systems and skips
 * itself where /dev/shm is on the same device as the temporary folder.
 */
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/NoReplaceMove.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

std::string readText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(NoReplaceMove, NeverReplacesAFileAndTakesTheNextFreeName) {
    test::TempDir dir;
    writeText(dir / "take.mov", "new");
    writeText(dir / "clip.mov", "old");
    // The refusal must leave both files as they were, which the next two lines check.
    EXPECT_EQ(moveWithoutReplacing(dir / "take.mov", dir / "clip.mov"), std::errc::file_exists);
    EXPECT_EQ(readText(dir / "clip.mov"), "old");
    EXPECT_TRUE(fs::exists(dir / "take.mov"));

    fs::create_directories(dir / "aside");
    writeText(dir / "aside" / "clip.mov", "1");
    writeText(dir / "aside" / "clip 2.mov", "2");
    writeText(dir / "clip.mov", "3");
    // "clip.mov" and "clip 2.mov" are taken, so the number goes up to 3 and stands before the
    // extension.
    const auto kept = moveUnderFreeName(dir / "clip.mov", dir / "aside");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->filename(), "clip 3.mov");
    EXPECT_EQ(readText(*kept), "3");
    EXPECT_EQ(readText(dir / "aside" / "clip.mov"), "1");

    // The "videos" folder does not exist yet, so the move has to create it.
    const auto named = moveUnderFreeName(dir / "take.mov", dir / "videos", "video.mov");
    ASSERT_TRUE(named);
    EXPECT_EQ(*named, dir / "videos" / "video.mov");
    std::error_code failure;
    EXPECT_FALSE(moveUnderFreeName(dir / "missing.mov", dir / "aside", {}, &failure));
    EXPECT_TRUE(failure);
}

TEST(NoReplaceMove, AcrossFileSystemsCopiesThenRemovesTheSource) {
    test::TempDir dir;
    const fs::path other = "/dev/shm";
    struct stat a {}, b {};
    if (::stat(dir.path().c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system here";
    writeText(dir / "take.mov", "bytes");
    // This file lies outside the TempDir, so the process id keeps runs apart and the test removes
    // it itself.
    const fs::path target = other / ("vantorel-move-test-" + std::to_string(::getpid()) + ".mov");
    // An empty error code converts to false, so false means the move worked.
    ASSERT_FALSE(moveWithoutReplacing(dir / "take.mov", target));
    EXPECT_EQ(readText(target), "bytes");
    EXPECT_FALSE(fs::exists(dir / "take.mov"));
    EXPECT_FALSE(fs::exists(target.string() + ".partial"));
    fs::remove(target);
}

} // namespace
} // namespace vantorel
