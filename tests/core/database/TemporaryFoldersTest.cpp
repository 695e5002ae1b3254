// Tests leave the temporary directory as they found it: a fixture's folder goes when its test ends,
// whatever the outcome, and the program's shared container when the program ends.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using vantorel::test::TempDir;

TEST(TemporaryFolders, AFolderGoesWithItsContentsEvenWhenAnAssertionEndsTheTest) {
    static fs::path made;
    EXPECT_FATAL_FAILURE(([] {
                             TempDir dir;
                             made = dir.path();
                             fs::create_directories(dir / "a/b");
                             std::ofstream(dir / "a/b/note.txt") << "kept until the end";
                             ASSERT_TRUE(false) << "the test ends here";
                         }()),
                         "the test ends here");
    EXPECT_FALSE(made.empty());
    EXPECT_FALSE(fs::exists(made));
}

// ctest starts a test program many times over, so a folder a program keeps to its end must
// go at the end too, or each test leaves one behind.
TEST(TemporaryFolders, ARunOfTestsLeavesTheTemporaryDirectoryAsItFoundIt) {
    TempDir tmp;
    const int exitCode = vantorel::test::runThisProgram(
        "DatabaseManager.TheApplicationDatabaseGetsTheBaseSchemaOnly:ProjectStorage.ReportsAreKeyedByTheSetOfGames",
        tmp.path());
    EXPECT_EQ(exitCode, 0);
    std::string left;
    for (const auto& entry : fs::directory_iterator(tmp.path())) left += entry.path().filename().string() + " ";
    EXPECT_EQ(left, "");
}

} // namespace
