/*
 * Exercises replacing a file through a neighbour with the suffix .partial that is then renamed
 * over the target. A false result from the writer means success. Each test works in its own
 * temporary folder and looks at what is left on disk afterwards.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/AtomicFile.h"
#include "testing/TempDir.h"

using namespace vantorel;

namespace {
// Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty string.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(AtomicFile, ReplacesTheTargetAndLeavesNoPartialFile) {
    test::TempDir dir;
    const auto target = dir / "registry.json";
    ASSERT_FALSE(writeFileReplacing(target, "first"));
    ASSERT_FALSE(writeFileReplacing(target, std::string(100'000, 'x')));
    EXPECT_EQ(contents(target), std::string(100'000, 'x'));
    EXPECT_FALSE(std::filesystem::exists(dir / "registry.json.partial"));
}

TEST(AtomicFile, AFailedWriteLeavesNothingBehind) {
    test::TempDir dir;
    const auto target = dir / "metadata.json";
    ASSERT_FALSE(writeFileReplacing(target, "old"));
    // The target is now a non-empty folder, so the rename into place must fail.
    std::filesystem::remove(target);
    std::filesystem::create_directories(target / "inside");
    EXPECT_TRUE(writeFileReplacing(target, "new"));
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_FALSE(std::filesystem::exists(dir / "metadata.json.partial"));

    // The parent folder is not created on demand; its absence is reported as an error.
    EXPECT_TRUE(writeFileReplacing(dir / "missing-folder" / "x.json", "new"));
}

TEST(AtomicFile, ALinkPlantedAtThePartialNameIsReplacedNeverFollowed) {
    test::TempDir dir;
    const auto victim = dir / "victim.txt";
    std::ofstream(victim) << "precious";
    const auto target = dir / "annotations.json";
    for (const auto& planted : {victim, dir / "dangling"}) {
        // The link must be planted anew each round, and create_symlink fails if the name is taken.
        std::filesystem::remove(dir / "annotations.json.partial");
        std::filesystem::create_symlink(planted, dir / "annotations.json.partial");
        EXPECT_FALSE(writeFileReplacing(target, "fresh"));
        EXPECT_EQ(contents(victim), "precious");
        // Writing through a dangling link would create the file it points to.
        EXPECT_FALSE(std::filesystem::exists(dir / "dangling"));
        // Reading the target follows links, so the content check alone would not notice that the
        // link itself had been renamed into place.
        EXPECT_FALSE(std::filesystem::is_symlink(target));
        EXPECT_EQ(contents(target), "fresh");
    }
}
