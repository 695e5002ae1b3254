/*
 * Packs folders with `ZipArchive::create` and judges the archive by unpacking it again and
 * comparing the two trees. The round trip runs once with plain records and once with ZIP64 ones.
 * The other test makes packing fail and checks that an existing archive keeps its content and that
 * no partial file stays behind.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "package/ZipArchive.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

void writeBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Every file and folder under `folder`, relative ("name/" for folders), with each file's bytes.
std::map<std::string, std::string> treeOf(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Worked out from the path's text alone. `fs::relative` would resolve a symlink and give
        // the name of its target.
        const auto name = entry.path().lexically_relative(folder).generic_string();
        // Must come before the folder check, because `is_directory` follows links.
        if (entry.is_symlink()) continue; // links stay out of archives
        if (entry.is_directory()) {
            tree[name + "/"] = "";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        tree[name] = bytes.str();
    }
    return tree;
}

TEST(ZipArchiveWrite, PacksAFoldersContentsThatTheReaderUnpacksAsTheyWere) {
    test::TempDir dir;
    const fs::path source = dir / "source";
    std::string big(3 << 20, '\0');
    // The low byte of this value changes from one position to the next (0, 221, 187, ...), so the
    // 3 MiB are not one long run of a single byte.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char((i * 7919) >> 3);
    writeBytes(source / "001_Rebound_03m25s.mp4", big);
    writeBytes(source / "Game 2" / "001_Steal_00m05s.mov", "moov");
    writeBytes(source / "Game 2" / "empty.txt", "");
    writeBytes(source / "Équipe é" / "ñ.txt", "utf-8 names");
    fs::create_directories(source / "nothing here");
    // If packing followed this link, a regular file named "link" would turn up in the unpacked
    // tree and the comparison would fail.
    fs::create_symlink("/etc/passwd", source / "link");

    for (const bool zip64 : {false, true}) {
        SCOPED_TRACE(zip64 ? "ZIP64" : "plain");
        const fs::path archive = dir / (zip64 ? "wide.zip" : "plain.zip");
        writeBytes(archive, "an older archive is replaced");
        ASSERT_EQ(ZipArchive::create(source, archive, {.alwaysZip64 = zip64}), std::nullopt);
        EXPECT_FALSE(fs::exists(dir / (archive.filename().string() + ".partial")));
        const fs::path out = dir / (zip64 ? "out64" : "out");
        ASSERT_EQ(ZipArchive::extract(archive, out), std::nullopt);
        const auto unpacked = treeOf(out);
        EXPECT_TRUE(unpacked == treeOf(source)); // the tree would print megabytes
        // Four files and three folders, the empty folder included. A fixed count also catches both
        // trees being wrong in the same way.
        EXPECT_EQ(unpacked.size(), 7u);
        // Stored, not compressed: the archive is the files' bytes plus its records.
        EXPECT_GT(fs::file_size(archive), big.size());
        // 2,048 bytes leave room for the small files' contents and the headers, including the
        // longer ZIP64 ones.
        EXPECT_LT(fs::file_size(archive), big.size() + 2048);
    }
}

TEST(ZipArchiveWrite, LeavesNothingWhenItCannotFinish) {
    test::TempDir dir;
    writeBytes(dir / "source" / "a.bin", std::string(4 << 20, 'x'));
    const fs::path archive = dir / "clips.zip";
    writeBytes(archive, "keep me");
    int asked = 0;
    // The first two answers are false and the third is true, so packing is stopped after it has
    // begun. `create` must therefore ask at least three times while handling one 4 MiB file.
    const auto failure = ZipArchive::create(dir / "source", archive, {.cancelled = [&] { return ++asked > 2; }});
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->text, "cancelled");
    EXPECT_FALSE(fs::exists(dir / "clips.zip.partial"));
    std::ifstream in(archive);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "keep me");
    // A missing source folder is reported as an error instead of giving an empty archive.
    EXPECT_TRUE(ZipArchive::create(dir / "missing", dir / "none.zip").has_value());
    EXPECT_FALSE(fs::exists(dir / "none.zip"));
}

} // namespace
} // namespace vantorel
