/*
 * Checks how playbook.json is written, read, refused and replaced, and how names are turned into
 * folder names. The manifest tests mostly start from `sample`, either writing it to a temporary
 * folder or editing its JSON before decoding it. `write` returns an error or nothing, so
 * `ASSERT_FALSE` means it worked, while `read` and `decode` hold a value on success. The folder
 * name tests call free functions, and one creates the folders on disk to prove that the names fit.
 */
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "playbook/PlaybookManifest.h"
#include "support/JsonReading.h"
#include "testing/TempDir.h"

using namespace vantorel;
using testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

PlaybookPlaylistEntry entry(std::string id, int64_t order) {
    return {id, "List " + id, "Teaching", "List_" + id, order, *Date::fromIso8601("2025-03-14T09:26:53Z"), 3};
}

// The entry with order 1 stands before the one with order 0, so a reader or writer that sorted
// them would not give back an equal record.
PlaybookManifest sample() {
    return {"5A1B2C3D-0000-4000-8000-000000000001", "Team", *Date::fromIso8601("2025-03-14T09:26:53Z"),
            *Date::fromIso8601("2025-03-15T10:00:00Z"), {entry("B", 1), entry("A", 0)}};
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The keys of an object in the order they stand in the text.
std::vector<std::string> keysInTextOrder(const std::string& text, const std::vector<std::string>& keys) {
    std::vector<std::pair<size_t, std::string>> found;
    // The quotes keep "id" from matching inside a longer key. A key that is not found gets `npos`
    // and so sorts to the end.
    for (const auto& key : keys) found.emplace_back(text.find("\"" + key + "\""), key);
    std::sort(found.begin(), found.end());
    std::vector<std::string> ordered;
    for (const auto& [at, key] : found) ordered.push_back(key);
    return ordered;
}

} // namespace

TEST(PlaybookManifest, WritesSortedKeysAndWholeSecondDatesAndReadsBackTheSameRecord) {
    test::TempDir dir;
    ASSERT_FALSE(sample().write(dir.path()));
    const auto text = slurp(dir / "playbook.json");
    EXPECT_NE(text.find("\"createdAt\": \"2025-03-14T09:26:53Z\""), std::string::npos) << text;
    EXPECT_NE(text.find('\n'), std::string::npos) << "pretty-printed";
    // The text is cut one character past the quoted key, which is 11 long, so that the entries'
    // own "id" and "name" cannot be taken for the manifest's.
    EXPECT_THAT(keysInTextOrder(text.substr(0, text.find("\"playlists\"") + 12),
                                {"createdAt", "id", "modifiedAt", "name", "playlists"}),
                ElementsAre("createdAt", "id", "modifiedAt", "name", "playlists"));
    // An entry holds no nested object, so the first "}" after its "{" closes it.
    const auto firstEntry = text.substr(text.find('{', text.find("\"playlists\"")));
    EXPECT_THAT(keysInTextOrder(firstEntry.substr(0, firstEntry.find('}')),
                                {"bundleDirectoryName", "clipCount", "displayOrder", "id", "importedAt", "name", "purpose"}),
                ElementsAre("bundleDirectoryName", "clipCount", "displayOrder", "id", "importedAt", "name", "purpose"));
    const auto read = PlaybookManifest::read(dir.path());
    ASSERT_TRUE(read) << read.error().reason;
    EXPECT_EQ(*read, sample()); // entries in the order they were held, not sorted
}

TEST(PlaybookManifest, RefusesManifestsThatBreakTheFormAndIgnoresUnknownKeys) {
    const auto valid = nlohmann::json(sample());
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        bool opens;
    };
    // Each edit changes one valid manifest, so a refusal can be traced to that change.
    // `UINT64_MAX` does not fit a signed 64-bit number and would turn into −1 if it were simply
    // cast. `INT32_MAX` still opens for both order and count. A zone offset is accepted, as
    // 10:26:53+01:00 is the same instant as 09:26:53Z, but fractional seconds are not.
    const std::vector<Case> cases = {
        {"fractional seconds", [](auto& j) { j["createdAt"] = "2025-03-14T09:26:53.120Z"; }, false},
        {"no clipCount in an entry", [](auto& j) { j["playlists"][1].erase("clipCount"); }, false},
        {"a number as text", [](auto& j) { j["playlists"][0]["displayOrder"] = "1"; }, false},
        {"a date that is no date", [](auto& j) { j["modifiedAt"] = "yesterday"; }, false},
        {"playlists not a list", [](auto& j) { j["playlists"] = nlohmann::json::object(); }, false},
        {"no name", [](auto& j) { j.erase("name"); }, false},
        {"an order past 64 bits signed", [](auto& j) { j["playlists"][0]["displayOrder"] = UINT64_MAX; }, false},
        {"a negative order", [](auto& j) { j["playlists"][0]["displayOrder"] = -1; }, false},
        {"an absurd clip count", [](auto& j) { j["playlists"][0]["clipCount"] = INT64_MAX; }, false},
        {"a negative clip count", [](auto& j) { j["playlists"][0]["clipCount"] = -3; }, false},
        {"a fractional count", [](auto& j) { j["playlists"][0]["clipCount"] = 2.5; }, false},
        {"the largest order and count", [](auto& j) { j["playlists"][0]["displayOrder"] = INT32_MAX;
                                                       j["playlists"][0]["clipCount"] = INT32_MAX; }, true},
        {"an offset zone", [](auto& j) { j["createdAt"] = "2025-03-14T10:26:53+01:00"; }, true},
        {"unknown keys", [](auto& j) { j["extra"] = 1; j["playlists"][0]["extra"] = true; }, true},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so edits do not pile up.
        auto j = valid;
        c.edit(j);
        const auto decoded = PlaybookManifest::decode(j.dump());
        EXPECT_EQ(decoded.has_value(), c.opens) << c.what;
        if (decoded && std::string(c.what) == "unknown keys")
            EXPECT_EQ(decoded->encoded().find("extra"), std::string::npos) << "gone after the next rewrite";
    }
    // Valid JSON of the wrong shape and text that is no JSON are both returned as errors; an
    // exception would fail the test.
    EXPECT_FALSE(PlaybookManifest::decode("[1, 2]"));
    EXPECT_FALSE(PlaybookManifest::decode("not json"));
}

TEST(PlaybookManifest, AFailedWriteLeavesTheOldManifestAndNoPartialFile) {
    test::TempDir dir;
    ASSERT_FALSE(sample().write(dir.path()));
    const auto before = slurp(dir / "playbook.json");
    // A folder in the way of the new file makes the replacement fail even for root.
    fs::create_directory(dir / "blocked");
    fs::create_directory(dir / "blocked" / "playbook.json");
    // Makes the folder non-empty, so that a plain `fs::remove` could not clear it out of the way
    // either.
    fs::create_directory(dir / "blocked" / "playbook.json" / "inside");
    EXPECT_TRUE(sample().write(dir / "blocked"));
    EXPECT_TRUE(sample().write(dir / "missing-folder"));
    EXPECT_EQ(slurp(dir / "playbook.json"), before);
    for (const auto& item : fs::directory_iterator(dir.path()))
        EXPECT_EQ(item.path().string().find(".partial"), std::string::npos) << item.path();
}

TEST(PlaybookManifest, SortingByDisplayOrderKeepsTheFileOrderOfEqualOrders) {
    // In the input a stands before z, both with order 0, and x before y, both with order 2. The
    // result must keep that, which `std::sort` would not promise.
    std::vector<PlaybookPlaylistEntry> entries = {entry("x", 2), entry("a", 0), entry("y", 2), entry("b", 1),
                                                  entry("z", 0)};
    sortEntries(entries);
    std::vector<std::string> ids;
    for (const auto& e : entries) ids.push_back(e.id);
    EXPECT_THAT(ids, ElementsAre("a", "z", "b", "x", "y"));
}

TEST(PlaybookFolderNames, SafeFormsExtensionsAndPlainFileNames) {
    const std::string id = "ABCDEF12-3456-4789-8ABC-DEF012345678";
    // "/", ":" and "?" each become a dash, giving "a-b-c-"; then come an underscore, the first 8
    // characters of the id and the extension. With an empty name the id part still gives a usable
    // folder name.
    EXPECT_EQ(defaultPlaybookFolderName("a/b:c?", id), "a-b-c-_ABCDEF12.vantorel-playbook");
    EXPECT_EQ(defaultPlaybookFolderName("", id), "_ABCDEF12.vantorel-playbook");
    EXPECT_EQ(playlistFolderName("Set/Plays?", id), "Set-Plays-_ABCDEF12");
    // The five leading characters each become a dash, while the dot, the spaces and the accented
    // letter stay.
    EXPECT_EQ(safeFolderName("\\\"<>|. é x"), "-----. é x");

    struct Chosen {
        const char* chosen;
        const char* saved;
    };
    // The extension is recognised in any case and then left as typed. A different one is not
    // replaced but kept as part of the name, so Team.json becomes Team.json.vantorel-playbook.
    for (const auto& c : std::vector<Chosen>{{"/t/Team", "/t/Team.vantorel-playbook"},
                                             {"/t/Team.VANTOREL-PLAYBOOK", "/t/Team.VANTOREL-PLAYBOOK"},
                                             {"/t/Team.playbook", "/t/Team.playbook.vantorel-playbook"},
                                             {"/t/Team.json", "/t/Team.json.vantorel-playbook"}})
        EXPECT_EQ(withPlaybookExtension(c.chosen), fs::path(c.saved)) << c.chosen;

    for (const char* plain : {"clip_1.mov", "voice-A.m4a", "a b"}) EXPECT_TRUE(isPlainFileName(plain)) << plain;
    for (const char* unsafe : {"", ".hidden", "..", "../x.mov", "a/b", "/etc/passwd"})
        EXPECT_FALSE(isPlainFileName(unsafe)) << unsafe;
    // The length is passed because a plain literal would end at the NUL and test only "a".
    EXPECT_FALSE(isPlainFileName(std::string_view("a\0b", 3)));
    for (const char* unsafe : {"", ".", "..", "../x", "a/b", "/abs"}) EXPECT_FALSE(isSingleFolderName(unsafe)) << unsafe;
    // Folder names may start with a dot, unlike the file names above.
    EXPECT_TRUE(isSingleFolderName(".Drills_ABCDEF12"));
}

TEST(PlaybookFolderNames, ControlCharactersGoAndLongNamesAreCutToAFolderTheSystemCreates) {
    test::TempDir dir;
    const std::string id = "ABCDEF12-3456-4789-8ABC-DEF012345678";
    // 13 bytes are the 12 written characters plus the literal's own closing NUL. Control
    // characters are removed, not turned into dashes.
    EXPECT_EQ(safeFolderName(std::string_view("Set\0Plays\n\t\x7f", 13)), "SetPlays");
    EXPECT_EQ(playlistFolderName(std::string_view("a\0b", 3), id), "ab_ABCDEF12");
    // Two names cut to one prefix still differ by their ids.
    const std::string longName(300, 'x');
    EXPECT_EQ(safeFolderName(longName), std::string(kMaxSafeNameBytes, 'x'));
    // Both names are cut to the same run of x, so only ABCDEF12 and 12345678 keep the folders
    // apart.
    EXPECT_NE(playlistFolderName(longName, id), playlistFolderName(longName + "y", "12345678-0000"));
    // A cut never splits a character: 150 "é" are 300 bytes.
    std::string accents;
    for (int i = 0; i < 150; ++i) accents += "\xC3\xA9";
    // The leading "x" puts each two-byte "é" at an odd offset, so a cut at the limit would halve
    // the last one. It is dropped whole, which leaves the "x" and the limit minus 2 bytes.
    EXPECT_EQ(safeFolderName("x" + accents), "x" + accents.substr(0, kMaxSafeNameBytes - 2));
    // The longest names are created for real, then again with ".partial" added, so the limit must
    // leave room for the id, the extension and 8 more bytes.
    for (const auto& name : {defaultPlaybookFolderName(longName, id), playlistFolderName("x" + accents, id)}) {
        std::error_code error;
        EXPECT_TRUE(fs::create_directory(dir / name, error)) << error.message();
        fs::path staged = dir / name;
        staged += ".partial";
        EXPECT_TRUE(fs::create_directory(staged, error)) << error.message();
    }
}

// A playlist or playbook name with BEL, ESC or NUL is stored without them, and read back without
// them from a file that holds them.
TEST(PlaybookManifest, NamesAreStoredAndReadWithoutControlCharacters) {
    test::TempDir dir;
    auto manifest = sample();
    // Only BEL and ESC are removed; "[2J" is printable and stays as plain text.
    manifest.name = std::string("Team\x07\x1b[2J", 9);
    // The last two bytes, C2 9B, are the control character U+009B in UTF-8. The quote straight
    // after "B" in the expectation below shows that it goes too.
    manifest.playlists[0].name = std::string("Sets\0\x1b]0;x\x07 B\xC2\x9B", 15);
    ASSERT_FALSE(manifest.write(dir.path()));
    const std::string text = slurp(dir / PlaybookManifest::kFileName);
    // The length of 3 makes the NUL part of the searched set.
    EXPECT_EQ(text.find_first_of(std::string("\x07\x1b\0", 3)), std::string::npos);
    EXPECT_THAT(text, testing::HasSubstr("\"name\": \"Team[2J\""));
    EXPECT_THAT(text, testing::HasSubstr("\"name\": \"Sets]0;x B\""));

    auto stored = nlohmann::json::parse(text);
    stored["playlists"][1]["name"] = "A\u0007\u001b[31mB";
    std::ofstream(dir / PlaybookManifest::kFileName, std::ios::trunc) << stored.dump();
    const auto read = PlaybookManifest::read(dir.path());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, "Team[2J");
    EXPECT_EQ(read->playlists[1].name, "A[31mB");
}
