#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "fuzz/ZipFuzzCheck.h"
#include "testing/TempDir.h"
#include "testing/SourceTree.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The fuzzer's fixed corpus of crafted archives, run through the same check under the sanitizers.
TEST(ZipArchiveCorpus, NoArchiveWritesOutsideItsFolderOrCrashes) {
    const fs::path corpus = test::sourceRoot() / "tests/fuzz/corpus/zip";
    test::TempDir dir;
    size_t checked = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EXPECT_TRUE(fuzz::extractStaysInside(bytes.str(), dir / "scratch")) << entry.path().filename();
        ++checked;
    }
    EXPECT_GE(checked, 24u);
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "evil.txt"));
    EXPECT_FALSE(fs::exists(dir / "evil.txt"));
}

// The check itself: what lands beside the scratch folder, two levels up from the output, is seen,
// and so is an entry that overwrites the archive by its name.
TEST(ZipArchiveCorpus, TheCheckSeesAFileThatClimbedOutOfTheScratchFolder) {
    test::TempDir dir;
    const auto writeAt = [](fs::path relative) {
        return [relative](const fs::path&, const fs::path& out) {
            fs::create_directories(out);
            std::ofstream((out / relative).lexically_normal()) << "x";
        };
    };
    EXPECT_TRUE(fuzz::extractStaysInside("", dir / "scratch", writeAt("inside.txt")));
    EXPECT_FALSE(fuzz::extractStaysInside("", dir / "scratch", writeAt("../beside-out.txt")));
    EXPECT_FALSE(fuzz::extractStaysInside("", dir / "scratch", writeAt("../../beside-scratch.txt")));
    EXPECT_FALSE(fuzz::extractStaysInside("", dir / "scratch", writeAt("../in.zip")));
    EXPECT_FALSE(fuzz::extractStaysInside("", dir / "scratch", writeAt("../../scratch/in.zip")));
}

} // namespace
} // namespace vantorel
