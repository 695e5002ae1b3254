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
    EXPECT_GE(checked, 18u);
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "evil.txt"));
    EXPECT_FALSE(fs::exists(dir / "evil.txt"));
}

} // namespace
} // namespace vantorel
