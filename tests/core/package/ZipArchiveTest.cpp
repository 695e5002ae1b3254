/*
 * Builds small archives with ZipWriter, spoils some of them, and checks what `ZipArchive::extract`
 * puts on disk or which error kind it returns. An empty optional means success, so `ASSERT_FALSE`
 * reads as "it unpacked". The fixture's `extract` writes the archive and then unpacks it into
 * `out`; tests that edit finished bytes write the file themselves, since the helper would build it
 * afresh. Output stays between calls within one test, so loops clear it first.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "testing/ZipWriter.h"
#include "package/ZipArchive.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::ZipWriter;
using ArchiveKind = ZipArchive::ArchiveError::Kind;

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Every regular file under `folder`, relative, sorted.
std::vector<std::string> filesUnder(const fs::path& folder) {
    std::vector<std::string> files;
    // A refused archive may leave no output folder, and the iterator would throw on a missing one.
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).generic_string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with a written list.
    std::sort(files.begin(), files.end());
    return files;
}

// A new fixture object is made for each test, so no test sees another's files. `dir` must stay
// declared before `archive` and `out`, because members are initialised in that order and both are
// built from it.
class ZipArchiveTest : public testing::Test {
protected:
    test::TempDir dir;
    fs::path archive = dir / "in.zip";
    fs::path out = dir / "out";

    std::optional<ZipArchive::ArchiveError> extract(const ZipWriter& zip, ZipArchive::Limits limits = {}) {
        zip.write(archive);
        return ZipArchive::extract(archive, out, limits);
    }
};

TEST_F(ZipArchiveTest, UnpacksStoredAndDeflatedEntriesWithTheirFolders) {
    ZipWriter zip;
    // The third argument is the compression method: 0 stores the bytes, and leaving it out
    // deflates them. A name ending in "/" is a folder record, which is why "data/" does not appear
    // among the files below.
    zip.add("data/", "", 0).add("data/game.csv", "Start,Code\n1,A\n").add("clips/clip1.mp4", "stored bytes", 0);
    zip.add("empty.txt", "", 0);
    ASSERT_FALSE(extract(zip));
    EXPECT_EQ(filesUnder(out), (std::vector<std::string>{"clips/clip1.mp4", "data/game.csv", "empty.txt"}));
    EXPECT_EQ(read(out / "data/game.csv"), "Start,Code\n1,A\n");
    EXPECT_EQ(read(out / "clips/clip1.mp4"), "stored bytes");
}

TEST_F(ZipArchiveTest, EntriesThatLeaveTheDestinationAreRefusedAndNothingLandsOutside) {
    // Each path climbs above `out` once its parts are resolved: in "a/../.." the first ".."
    // cancels "a" and the second leaves. The last name is given its length of 12 because it holds
    // a NUL, where the literal would otherwise end; it is refused with the same kind.
    for (const std::string& name : std::vector<std::string>{"../evil.txt", "a/../../evil.txt", "/../evil.txt", "a/../..",
                                   std::string("bad\0name.txt", 12)}) {
        fs::remove_all(out);
        ZipWriter zip;
        zip.add(name, "x");
        const auto result = extract(zip);
        ASSERT_TRUE(result) << name;
        EXPECT_EQ(result->kind, ArchiveKind::pathEscapesDestination) << name;
        EXPECT_FALSE(fs::exists(dir / "evil.txt"));
        EXPECT_FALSE(fs::exists("/abs/evil.txt"));
    }
    fs::remove_all(out);
    ZipWriter inside;
    // The ".." only cancels "a", so the name stays inside and lands as game.csv. Refusing every
    // name with ".." in it would fail here.
    inside.add("a/../game.csv", "ok");
    ASSERT_FALSE(extract(inside));
    EXPECT_EQ(filesUnder(out), std::vector<std::string>{"game.csv"});
}

TEST_F(ZipArchiveTest, ArchiverJunkIsSkipped) {
    ZipWriter zip;
    zip.add("__MACOSX/clips/._clip1.mp4", "junk").add("clips/._clip1.mp4", "junk").add("clips/.DS_Store", "junk");
    // Junk is recognised by a whole path component; "notes.DS_Store" merely ends like one and is
    // kept.
    zip.add("notes.DS_Store", "kept").add("clips/clip1.mp4", "video");
    ASSERT_FALSE(extract(zip));
    EXPECT_EQ(filesUnder(out), (std::vector<std::string>{"clips/clip1.mp4", "notes.DS_Store"}));
}

TEST_F(ZipArchiveTest, DamagedArchivesFailWithTheirReason) {
    struct Case {
        const char* what;
        ZipWriter zip;
        ArchiveKind kind;
    };
    std::vector<Case> cases;
    {
        ZipWriter z;
        z.add("a.bin", "data", 12);
        cases.push_back({"method 12", z, ArchiveKind::unsupportedCompression});
    }
    {
        ZipWriter z;
        z.add("a.csv", std::string(1000, 'x'));
        // The compressed data stay intact, so this shows only when the checksum of the unpacked
        // bytes is compared with the recorded one.
        z.entries[0].crc = 1234;
        cases.push_back({"wrong checksum", z, ArchiveKind::corrupt});
    }
    {
        ZipWriter z;
        z.add("a.csv", std::string(1000, 'x'));
        std::string compressed = ZipWriter::deflateRaw(z.entries[0].data);
        // XOR with 0x55 flips four bits, so the byte is sure to differ from what deflate wrote.
        compressed[compressed.size() / 2] ^= 0x55;
        z.entries[0].compressed = compressed;
        cases.push_back({"flipped byte", z, ArchiveKind::corrupt});
    }
    {
        // Ten megabytes of zeros declared as one kilobyte.
        ZipWriter z;
        z.add("bomb.bin", std::string(10 << 20, '\0'));
        // The expected kind is `corrupt`, not `tooLarge`: what counts is that the entry yields
        // more than the 1,024 bytes it declares.
        z.entries[0].uncompressedSize = 1024;
        cases.push_back({"bomb", z, ArchiveKind::corrupt});
    }
    {
        ZipWriter z;
        // Two records for one path are refused, so the second cannot quietly replace the first.
        z.add("a.csv", "one").add("a.csv", "two");
        cases.push_back({"duplicate", z, ArchiveKind::corrupt});
    }
    {
        ZipWriter z;
        z.add("a.csv", "secret");
        // Bit 0 of the flags marks an entry as encrypted. The data are in fact readable here, so
        // the flag alone has to cause the refusal.
        z.entries[0].flags = 1;
        cases.push_back({"encrypted", z, ArchiveKind::corrupt});
    }
    {
        ZipWriter z;
        // Even empty content deflates to at least one block, so a deflated entry with no
        // compressed bytes is malformed. A stored entry of size 0, as in the first test, is fine.
        z.add("a.csv", "").entries[0].compressed = "";
        cases.push_back({"deflated of size 0", z, ArchiveKind::corrupt});
    }
    for (auto& c : cases) {
        fs::remove_all(out);
        const auto result = extract(c.zip);
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->kind, c.kind) << c.what;
    }
    // The error carries the entry's name as its text and the method number as its detail; both
    // must appear in the message.
    EXPECT_EQ((ZipArchive::ArchiveError{ArchiveKind::unsupportedCompression, "a.bin", 12}.message("en")),
              "The entry “a.bin” uses a compression method (12) that can’t be unpacked.");
}

TEST_F(ZipArchiveTest, AnArchiveWideLimitRefusesABombSpreadOverHonestEntriesBeforeWriting) {
    ZipWriter zip;
    // Four entries of 1 MiB, each declaring its true size, add up to 4 MiB. A limit of 3 MiB
    // refuses them and one of exactly 4 MiB lets them through, so the limit itself is still
    // allowed.
    for (int i = 0; i < 4; ++i) zip.add("part" + std::to_string(i), std::string(1 << 20, '\0'));
    const auto result = extract(zip, ZipArchive::Limits{3 << 20});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, ArchiveKind::tooLarge);
    // Even the first entry, which would fit by itself, is not written: the sizes have to be summed
    // before unpacking starts.
    EXPECT_TRUE(filesUnder(out).empty());
    ASSERT_FALSE(extract(zip, ZipArchive::Limits{4 << 20}));
}

// Several directory records pointing at one entry's data: each alone is honest, together they
// unpack the same bytes again and again.
TEST_F(ZipArchiveTest, RecordsWhoseDataOverlapAreRefusedBeforeWriting) {
    ZipWriter zip;
    for (int i = 0; i < 8; ++i) zip.add("part" + std::to_string(i), std::string(1 << 20, '\0'));
    std::string bytes = zip.bytes();
    size_t at = 0;
    // Each directory record begins with this signature and holds the 4-byte offset of its local
    // header 42 bytes further on. Starting at byte 1 skips nothing, as the file opens with a local
    // header, and `at + 1` steps past the record just changed.
    while ((at = bytes.find(std::string("PK\x01\x02", 4), at + 1)) != std::string::npos)
        bytes.replace(at + 42, 4, std::string(4, '\0')); // every local header offset: the first entry's
    std::ofstream(archive, std::ios::binary) << bytes;
    const auto result = ZipArchive::extract(archive, out);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, ArchiveKind::corrupt);
    EXPECT_TRUE(filesUnder(out).empty());
}

TEST_F(ZipArchiveTest, SizesNoCompressionCouldGiveAreRefusedBeforeWriting) {
    struct Case {
        const char* what;
        uint16_t method;
        uint64_t declared;
    };
    const std::string data(4096, 'x');
    // A stored entry must declare exactly its data's length, and 4,097 is one more than 4,096.
    // Deflate expands by about 1,032 to 1 at best, so even 4,096 compressed bytes could give only
    // some 4.2 million, well short of the declared 8,388,608.
    for (const auto& c : {Case{"stored, longer than its data", 0, 4097},
                          Case{"deflated, past what deflate can expand to", 8, 8u << 20}}) {
        fs::remove_all(out);
        ZipWriter zip;
        // The honest entry comes first so that writing entries one by one, checking each on its
        // turn, would leave first.txt behind and fail the last expectation.
        zip.add("first.txt", "honest", 0).add("a.bin", data, c.method);
        zip.entries[1].uncompressedSize = c.declared;
        // The largest possible limit rules out `tooLarge`, so the refusal must come from the
        // entry's own sizes.
        const auto result = extract(zip, ZipArchive::Limits{~0ull});
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->kind, ArchiveKind::corrupt) << c.what;
        EXPECT_EQ(result->text, "a.bin") << c.what;
        EXPECT_TRUE(filesUnder(out).empty()) << c.what;
    }
}

TEST_F(ZipArchiveTest, Zip64RecordsAreRead) {
    ZipWriter zip;
    zip.zip64 = true;
    zip.add("game.csv", "Start,Code\n1,A\n").add("clip.mp4", "abc", 0);
    ASSERT_FALSE(extract(zip));
    EXPECT_EQ(read(out / "game.csv"), "Start,Code\n1,A\n");
    EXPECT_EQ(read(out / "clip.mp4"), "abc");

    // Without its locator a ZIP64 end record cannot be found.
    std::string bytes = zip.bytes();
    const auto locator = bytes.find(std::string("\x50\x4b\x06\x07", 4));
    bytes[locator] = 'X';
    std::ofstream(archive, std::ios::binary) << bytes;
    EXPECT_EQ(ZipArchive::extract(archive, out)->kind, ArchiveKind::notAnArchive);
}

TEST_F(ZipArchiveTest, FilesWithoutAUsableDirectoryAreNotArchives) {
    // True only for this one kind of error; an archive that unpacks, or fails for another reason,
    // gives false.
    const auto notAnArchive = [&](const std::string& bytes) {
        std::ofstream(archive, std::ios::binary) << bytes;
        const auto result = ZipArchive::extract(archive, out);
        return result && result->kind == ArchiveKind::notAnArchive;
    };
    // An archive without entries is refused too, although its end record is well formed.
    EXPECT_TRUE(notAnArchive(ZipWriter{}.bytes())); // 22 bytes: the end record alone
    EXPECT_TRUE(notAnArchive(std::string(5000, 'x')));
    ZipWriter one;
    one.add("a.csv", "x");
    std::string pastTheEnd = one.bytes();
    // With no comment, the last two bytes are the comment's length and the four before them the
    // little-endian directory offset. Setting its top byte to 0x7f points about 2 GiB into a file
    // of a few hundred bytes at most.
    pastTheEnd[pastTheEnd.size() - 3] = '\x7f'; // the directory offset's high byte
    EXPECT_TRUE(notAnArchive(pastTheEnd));
}

TEST_F(ZipArchiveTest, TheLastEndRecordWinsAndADirectoryShorterThanItsCountIsCorrupt) {
    ZipWriter zip;
    zip.add("a.txt", "a").add("b.txt", "b");
    // The search runs from the end of the file, so it meets this signature before the real one.
    // Only the 7 bytes of "comment" follow it, too few for the 18 that complete an end record. The
    // test asks for a refusal without naming its kind.
    zip.comment = std::string("PK\x05\x06", 4) + "comment";
    // A comment holding the signature is found first and gives no directory.
    EXPECT_TRUE(extract(zip));

    ZipWriter five;
    for (const char* name : {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt"}) five.add(name, name);
    const std::string honest = five.bytes();
    const size_t end = honest.rfind(std::string("PK\x05\x06", 4));
    std::string broken = honest;
    size_t at = 0;
    // Each round starts one byte past the last match, so after four rounds `at` stands on the
    // fourth directory record.
    for (int i = 0; i < 4; ++i) at = broken.find(std::string("PK\x01\x02", 4), at + 1);
    broken[at] = 'X'; // the fourth header's signature
    std::string lying = honest;
    // The total count is a 16-bit little-endian number 10 bytes into the end record: 5,000 is
    // 0x1388, stored as 0x88 then 0x13.
    lying[end + 10] = static_cast<char>(5000 & 0xFF); // the end record's count: 5,000
    lying[end + 11] = static_cast<char>(5000 >> 8);
    std::string fewer = honest;
    // The low byte is enough, since the high byte of a count of 5 is already 0.
    fewer[end + 10] = 3;
    for (const auto& [what, bytes] : {std::pair{"a record unreadable", broken}, std::pair{"count too high", lying}}) {
        fs::remove_all(out);
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << bytes;
        const auto result = ZipArchive::extract(archive, out);
        ASSERT_TRUE(result) << what;
        EXPECT_EQ(result->kind, ArchiveKind::corrupt) << what;
        // The first record is readable in both archives, yet its file must not appear: the
        // directory is read to its end before anything is unpacked.
        EXPECT_FALSE(fs::exists(out / "1.txt")) << what;
    }
    // A count lower than the records written is read as the first records only.
    fs::remove_all(out);
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << fewer;
    ASSERT_FALSE(ZipArchive::extract(archive, out));
    EXPECT_EQ(filesUnder(out), (std::vector<std::string>{"1.txt", "2.txt", "3.txt"}));
}

TEST_F(ZipArchiveTest, NamesThatAreNotUtf8GetReplacementCharacters) {
    ZipWriter zip;
    zip.add("caf\xE9.csv", "x");
    ASSERT_FALSE(extract(zip));
    // A lone E9 followed by "." is not valid UTF-8, so it becomes U+FFFD, which is EF BF BD in
    // UTF-8. The rest of the name is kept.
    EXPECT_EQ(filesUnder(out), std::vector<std::string>{"caf\xEF\xBF\xBD.csv"});
}

TEST(ZipArchiveNames, JunkAndTargets) {
    EXPECT_TRUE(ZipArchive::isJunkEntry("__MACOSX/x"));
    EXPECT_TRUE(ZipArchive::isJunkEntry("a/._b"));
    EXPECT_FALSE(ZipArchive::isJunkEntry("notes.DS_Store"));
    // A name made of slashes alone has no component to judge and must not trip the check.
    EXPECT_FALSE(ZipArchive::isJunkEntry("//"));
    EXPECT_EQ(ZipArchive::target("/d", "a/../x.csv"), fs::path("/d/x.csv"));
    EXPECT_FALSE(ZipArchive::target("/d", "/etc/passwd").has_value() &&
                 ZipArchive::target("/d", "/etc/passwd") == fs::path("/etc/passwd"));
    // A leading slash is dropped, so an absolute name is placed below the destination instead of
    // replacing it.
    EXPECT_EQ(ZipArchive::target("/d", "/etc/passwd"), fs::path("/d/etc/passwd"));
    // This resolves to /d2/x, which begins with the text "/d" but lies in another folder. A plain
    // prefix comparison would let it through.
    EXPECT_FALSE(ZipArchive::target("/d/", "../d2/x"));
    // "." resolves to the destination itself, which leaves no file to write.
    EXPECT_FALSE(ZipArchive::target("/d", "."));
}

} // namespace
} // namespace vantorel
