/*
 * Checks that JSON text and JSON files are read or refused with the right kind of failure, and
 * that paths survive being stored in JSON. Tables of cases go through parseJson, readFileBytes and
 * readJsonFile, and failures come back as values to compare. The path test sends raw bytes through
 * setPathText, a dump, a new parse and pathText, and expects the same bytes at the end. File cases
 * need real entries on disk, so each is set up in a TempDir before the reads.
 */
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/JsonReading.h"
#include "support/PathText.h"
#include "testing/TempDir.h"

using namespace vantorel;
using vantorel::test::TempDir;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// nested(2) gives "[[]]", so kMaxJsonDepth + 1 lands exactly one level past the bound.
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before the next read.
void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

} // namespace

TEST(JsonReading, TextThatIsNotAcceptableJsonFailsWithAReason) {
    using Kind = JsonReadFailure::Kind;
    // No failure means the text must parse. The reason is matched as a substring, which leaves the
    // byte position in the message open.
    struct Case {
        const char* name;
        std::string text;
        std::optional<Kind> failure;
        const char* reason = "";
    } cases[] = {
        {"an object", R"({"a":[1,{"b":null}]})", std::nullopt},
        {"at the depth bound", nested(kMaxJsonDepth), std::nullopt},
        {"brackets inside a string do not nest", "[\"" + std::string(100'000, '[') + "\\\"\"]", std::nullopt},
        {"one level too deep", nested(kMaxJsonDepth + 1), Kind::tooDeep, "deeper than 256 levels"},
        {"100,000 nested arrays", nested(100'000), Kind::tooDeep, "deeper than 256 levels"},
        {"a number beyond a double", R"({"version":1e400})", Kind::notJson, "number overflow"},
        {"garbage", "\xff\xfe garbage", Kind::notJson, "not valid JSON at byte"},
        {"truncated", R"({"a":[1,2)", Kind::notJson, "not valid JSON at byte"},
        {"empty", "", Kind::notJson, "not valid JSON at byte"},
        {"text that is not UTF-8", "[\"Caf\xe9\"]", Kind::notJson, "not valid JSON at byte"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseJson(c.text);
        // Stops the test on a mismatch, so error() below is called only where there is no value.
        ASSERT_EQ(parsed.has_value(), !c.failure.has_value()) << c.name;
        if (!c.failure) continue;
        EXPECT_EQ(parsed.error().kind, *c.failure) << c.name;
        EXPECT_THAT(parsed.error().reason, HasSubstr(c.reason)) << c.name;
    }

    // This text is valid JSON but no list of ints: it gets past the parser and fails in the
    // conversion, hence a third kind of failure.
    const auto decoded = decodeJson<std::vector<int>>(R"(["not a number"])");
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().kind, Kind::notDecodable);
}

// By default, opening a pipe for reading blocks until a writer comes, so the pipe has to be
// refused without such an open or the test would hang.
TEST(JsonReading, FilesThatAreNotRegularFilesAreRefusedWithoutThrowing) {
    TempDir dir;
    write(dir / "good.json", R"({"a":1})");
    fs::create_directory(dir / "folder.json");
    ::mkfifo((dir / "pipe.json").c_str(), 0600);
    write(dir / "big.json", std::string(64, ' '));
    // The NUL row passes its length, 11, because a string built from the bare literal would end at
    // the leading NUL.
    struct Case {
        const char* name;
        fs::path path;
        std::errc error;
    } cases[] = {
        {"a folder", dir / "folder.json", std::errc::is_a_directory},
        {"a pipe", dir / "pipe.json", std::errc::not_supported},
        {"missing", dir / "missing.json", std::errc::no_such_file_or_directory},
        // Read up to the NUL, this would be the folder itself.
        {"a path holding a NUL", fs::path(dir.path().native() + std::string("\0/good.json", 11)),
         std::errc::invalid_argument},
        {"empty path", fs::path(), std::errc::invalid_argument},
    };
    for (const auto& c : cases) {
        const auto bytes = readFileBytes(c.path);
        ASSERT_FALSE(bytes.has_value()) << c.name;
        EXPECT_EQ(bytes.error(), std::make_error_code(c.error)) << c.name;
        const auto json = readJsonFile(c.path);
        ASSERT_FALSE(json.has_value()) << c.name;
        // Whatever the system error was, readJsonFile reports it as the one kind, unreadable.
        EXPECT_EQ(json.error().kind, JsonReadFailure::Kind::unreadable) << c.name;
    }
    // The size limit is inclusive: 64 bytes fail against 63 and pass against 64.
    EXPECT_EQ(readFileBytes(dir / "big.json", 63).error(), std::make_error_code(std::errc::file_too_large));
    EXPECT_EQ(readFileBytes(dir / "big.json", 64)->size(), 64u);
    EXPECT_EQ(readJsonFile(dir / "good.json").value(), nlohmann::json({{"a", 1}}));
}

TEST(PathText, PathsThatAreNotUtf8KeepTheirBytesInJson) {
    struct Case {
        std::string bytes;
        bool plain; // written as it is, no "Bytes" companion
    } cases[] = {
        {"/home/coach/Caf\xc3\xa9.vantorel", true},
        {"/mnt/share/Caf\xe9.vantorel", false},
        {"/x/\xed\xa0\x80", false},  // a surrogate
        {"/x/\xc0\xaf", false},      // an overlong "/"
        {"/x/\xf4\x90\x80\x80", false}, // beyond U+10FFFF
        {"", true},
    };
    for (const auto& c : cases) {
        nlohmann::json object = nlohmann::json::object();
        setPathText(object, "path", c.bytes);
        EXPECT_EQ(isValidUtf8(c.bytes), c.plain);
        EXPECT_EQ(object.contains("pathBytes"), !c.plain) << object.dump(-1, ' ', true);
        const std::string text = object.dump(); // never throws: everything in it is UTF-8
        // For a path that is not UTF-8 the bytes can come back only from the companion, since the
        // text beside it has lost them.
        EXPECT_EQ(pathText(nlohmann::json::parse(text), "path"), c.bytes) << text;
    }
    nlohmann::json written = nlohmann::json::object();
    // The single byte E9 becomes U+FFFD, which is EF BF BD in UTF-8.
    setPathText(written, "path", "/mnt/Caf\xe9");
    EXPECT_EQ(written["path"], "/mnt/Caf\xef\xbf\xbd"); // older readers still find a readable string

    // A damaged companion fails the whole read. Falling back to "/a" would pass off a different
    // path as the stored one.
    EXPECT_EQ(pathText(nlohmann::json::parse(R"({"path":"/a","pathBytes":"2f6"})"), "path"), std::nullopt);
    EXPECT_EQ(pathText(nlohmann::json::parse(R"({"path":"/a","pathBytes":"zz"})"), "path"), std::nullopt);
    EXPECT_EQ(pathText(nlohmann::json::parse(R"({"path":7})"), "path"), std::nullopt);
}
