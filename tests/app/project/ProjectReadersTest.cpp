// Bundles, registries and bookmarks handed over by a user, another machine or another program:
// each reader reports what it cannot read, survives, and leaves the user's files as they were.

#include <gmock/gmock.h>

#include <QByteArray>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "project/ProjectBookmark.h"
#include "project/ProjectManager.h"
#include "ProjectTestSupport.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::CapturedLog;
using test::readFile;
using test::TempDir;
using test::writeBundle;
using test::writeFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Gives well-formed JSON of any depth, for example "[[[]]]" for 3. At 100,000 levels a reader that
// recurses once per level could run out of stack, so the depth has to be limited before that.
std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The NUL is added through the count constructor because a string built from a C literal would end
// at it. The result keeps the text on both sides, while C functions see only the part before.
std::string nul(std::string_view before, std::string_view after) {
    return std::string(before) + std::string(1, '\0') + std::string(after);
}

// What a broken input file leaves behind: a folder stays a folder, a file keeps its bytes.
struct Snapshot {
    bool isFolder = false;
    std::string bytes;
    // For a folder the bytes stay empty, so two folders compare equal whatever they hold. What is
    // checked is that the reader didn't replace the folder by a file, or a file by other bytes.
    static Snapshot of(const fs::path& path) {
        if (fs::is_directory(path)) return {true, {}};
        return {false, readFile(path)};
    }
    bool operator==(const Snapshot&) const = default;
};

// Looks for a part of the text in every captured event, so a case can name just the reason and
// needn't repeat the whole message.
bool logMentions(const CapturedLog& log, const std::string& fragment) {
    for (const auto& event : log.events)
        if (event.message.find(fragment) != std::string::npos) return true;
    return false;
}

// The order of the members matters, since container and manager are both built from root.
struct ReadersFixture : ::testing::Test {
    TempDir root;
    fs::path container = root / "Support" / "Vantorel";
    ProjectManager manager{root / "Support", container};
};

struct BrokenMetadata {
    const char* name;
    // Receives the path where metadata.json belongs and puts the damaged item there, which may be
    // a folder instead of a file.
    std::function<void(const fs::path& metadata)> make;
    const char* logged; // part of the English reason in the log
};

// The table is built on the first call and handed out by reference. The garbage case passes its
// length, 4, because the text starts with a NUL and would otherwise be empty. In the name that
// isn't UTF-8, the byte e9 would have to be followed by continuation bytes, but a quote follows.
const std::vector<BrokenMetadata>& brokenMetadata() {
    static const std::vector<BrokenMetadata> cases{
        {"a version beyond a double",
         [](const fs::path& m) {
             // A double ends near 1.8e308, so 1e400 is valid JSON text that can't be stored. The
             // bad value is in the version, yet the whole bundle is refused.
             writeFile(m, R"({"project_id":"P","name":"G","sport":"basketball","version":1e400})");
         },
         "number overflow"},
        {"100,000 nested arrays", [](const fs::path& m) { writeFile(m, nestedArrays(100'000)); },
         "nested deeper than"},
        {"a folder", [](const fs::path& m) { fs::create_directories(m); }, "Is a directory"},
        {"garbage bytes", [](const fs::path& m) { writeFile(m, std::string("\x00\xff{\"", 4)); }, "not valid JSON"},
        {"a name that is not UTF-8",
         [](const fs::path& m) { writeFile(m, "{\"project_id\":\"P\",\"name\":\"Caf\xe9\",\"sport\":\"b\"}"); },
         "not valid JSON"},
        {"not an object", [](const fs::path& m) { writeFile(m, "[1]"); }, "not a JSON object"},
    };
    return cases;
}

TEST_F(ReadersFixture, BundleMetadataThatCannotBeReadIsReportedAndLeftAsItWas) {
    for (const auto& c : brokenMetadata()) {
        SCOPED_TRACE(c.name);
        const fs::path bundle = manager.projectsDirectory() / (std::string(c.name) + ".vantorel");
        // Opening refuses a bundle without a database file before looking at anything else. The
        // empty file takes it past that check, so that the metadata is what it fails on.
        writeFile(bundle / "project.db", "");
        c.make(bundle / "metadata.json");
        // Taken after the damage is done and before the first read, so the comparison at the end
        // of the loop covers all four ways of reading the bundle.
        const Snapshot before = Snapshot::of(bundle / "metadata.json");

        CapturedLog log;
        const auto read = ProjectManager::readBundle(bundle);
        ASSERT_FALSE(read.has_value());
        EXPECT_TRUE(logMentions(log, c.logged)) << (log.events.empty() ? "" : log.events.back().message);
        // The two id queries have no error to return, so they answer as if the bundle belonged to
        // nobody. Callers such as the search for a moved bundle rely on that to carry on with the
        // next folder.
        EXPECT_FALSE(ProjectManager::isBundleOf(bundle, "P"));
        EXPECT_EQ(ProjectBookmark::bundleProjectId(bundle), std::nullopt);
        const auto opened = manager.openProject(bundle);
        ASSERT_FALSE(opened.has_value());
        EXPECT_FALSE(opened.error().message("en").empty());
        EXPECT_FALSE(manager.isProjectOpen());
        EXPECT_EQ(Snapshot::of(bundle / "metadata.json"), before);
    }

    // A moved analysis is looked for in the Projects folder, which now holds every broken bundle.
    writeBundle(root / "Moved.vantorel", "P");
    std::error_code error;
    // The bookmark has to be made while the bundle exists. Deleting the bundle afterwards leaves
    // an entry whose path and bookmark both lead nowhere, which forces the search.
    const auto bookmark = ProjectBookmark::make(root / "Moved.vantorel", "P", error);
    ASSERT_TRUE(bookmark.has_value());
    fs::remove_all(root / "Moved.vantorel");
    ASSERT_TRUE(manager.saveProjectRegistry(
        {{"P", (root / "Moved.vantorel").string(), "Moved", Date(), bookmark, std::nullopt}}));
    // The search passes all six broken bundles and must neither stop nor accept one. Two of them
    // do contain the text of project id P, but inside metadata that doesn't parse, so they don't
    // count as a match.
    EXPECT_THAT(manager.listProjects(10), IsEmpty());
    EXPECT_EQ(manager.findProjectBundlePath("P"), std::nullopt);
}

TEST_F(ReadersFixture, ARegistryThatCannotBeReadGivesWhatCanBeReadAndIsNeverRewritten) {
    const fs::path registry = manager.projectRegistryPath();
    // A valid entry placed before the damaged one. Whether it survives shows if a case spoils the
    // whole file or just one element.
    const std::string good = R"({"projectId":"A","bundlePath":"/a","name":"A","lastModified":1})";
    // Each case holds the ids that should still be readable and a part of the expected log
    // message. The number overflow makes the parser reject the file, so the good entry A is lost
    // with it, while a bad path costs only its own element.
    struct Case {
        const char* name;
        std::function<void()> make;
        std::vector<std::string> ids;
        const char* logged;
    } cases[] = {
        {"a folder", [&] { fs::create_directories(registry); }, {}, "the file is there but could not be opened"},
        {"a date beyond a double",
         [&] { writeFile(registry, "[" + good + R"(,{"projectId":"B","bundlePath":"/b","name":"B","lastModified":1e400}])"); },
         {}, "the whole file could not be read"},
        {"100,000 nested arrays", [&] { writeFile(registry, nestedArrays(100'000)); }, {},
         "the whole file could not be read"},
        {"a bundle path holding a NUL",
         [&] {
             writeFile(registry, "[" + good +
                                     R"(,{"projectId":"B","bundlePath":"/tmp\u0000/etc","name":"B","lastModified":2}])");
         },
         {"A"}, "1 entr(ies) could not be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a folder here, and a file can't be written over that.
        fs::remove_all(registry);
        c.make();
        const Snapshot before = Snapshot::of(registry);
        CapturedLog log;
        std::vector<std::string> ids;
        for (const auto& entry : manager.readRegistry()) ids.push_back(entry.projectId);
        EXPECT_EQ(ids, c.ids);
        EXPECT_TRUE(logMentions(log, c.logged));
        EXPECT_EQ(Snapshot::of(registry), before);
    }

    // A folder in its place is never replaced, however often the list is saved.
    fs::remove_all(registry);
    fs::create_directories(registry);
    CapturedLog log;
    // The folder can't be opened as a registry, so the save gives up and reports false, even
    // though the list to be saved is empty.
    EXPECT_FALSE(manager.saveProjectRegistry({}));
    EXPECT_TRUE(log.has("project registry not written \u2014 the file there could not be opened"));
    EXPECT_TRUE(fs::is_directory(registry));
    EXPECT_THAT(manager.listProjects(10), IsEmpty());
}

TEST_F(ReadersFixture, ABookmarkWhosePathHoldsANulIsRefused) {
    // The same folder, inode and all, as the path up to the NUL names.
    struct stat info{};
    // The real device and inode numbers are needed so that everything in the bookmark except its
    // path is correct. A refusal can then only be due to the NUL.
    ASSERT_EQ(::stat(root.path().c_str(), &info), 0);
    // Written out by hand because make() refuses such a path, as checked below, and so can't
    // produce this bookmark.
    const nlohmann::json bookmark = {{"path", nul(root.path().string(), "/etc")},
                                     {"device", static_cast<uint64_t>(info.st_dev)},
                                     {"inode", static_cast<uint64_t>(info.st_ino)},
                                     {"projectId", "P"}};
    EXPECT_EQ(ProjectBookmark::resolve(bookmark.dump()), std::nullopt);

    std::error_code error;
    EXPECT_EQ(ProjectBookmark::make(fs::path(nul(root.path().string(), "/etc")), "P", error), std::nullopt);
    // The error code is set by the path check itself. A file system call would have stopped at the
    // NUL and found the existing folder.
    EXPECT_EQ(error, std::make_error_code(std::errc::invalid_argument));

    // The registry stores a bookmark as base64 of its JSON text, so the NUL is hidden from the
    // check on plain paths.
    const std::string entry = nlohmann::json{{"projectId", "P"},
                                             {"bundlePath", "/nowhere/P.vantorel"},
                                             {"name", "P"},
                                             {"lastModified", 1},
                                             {"bookmarkData", QByteArray::fromStdString(bookmark.dump())
                                                                  .toBase64()
                                                                  .toStdString()}}
                                  .dump();
    writeFile(manager.projectRegistryPath(), "[" + entry + "]");
    // The entry therefore loads without complaint, and the bad path is refused only when the
    // bookmark is resolved. Listing and finding both have to cope with that.
    ASSERT_EQ(manager.readRegistry().size(), 1u);
    EXPECT_THAT(manager.listProjects(10), IsEmpty());
    EXPECT_EQ(manager.findProjectBundlePath("P"), std::nullopt);
    EXPECT_TRUE(manager.removeProject("P").has_value()); // the entry goes; nothing is deleted
    EXPECT_TRUE(fs::exists(root.path()));
}

TEST_F(ReadersFixture, AFolderNameThatIsNotUtf8IsRememberedByItsExactBytes) {
    // The hex escape ends at the dot, so the name holds the single byte e9, which isn't valid
    // UTF-8. JSON strings must be UTF-8, so neither the bookmark nor the registry can store this
    // path as plain text.
    const fs::path bundle = root / "Caf\xe9.vantorel";
    writeBundle(bundle, "P", "Cafe");
    std::error_code error;
    const auto bookmark = ProjectBookmark::make(bundle, "P", error);
    ASSERT_TRUE(bookmark.has_value()) << error.message();
    const auto resolved = ProjectBookmark::resolve(*bookmark);
    ASSERT_TRUE(resolved.has_value());
    // The comparison is on exact bytes. A replacement character in place of e9 would give a path
    // that names no folder.
    EXPECT_EQ(resolved->url, bundle);
    EXPECT_FALSE(resolved->stale);

    manager.addToRegistry("P", bundle, "Cafe");
    const auto entries = manager.readRegistry();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].bundlePath, bundle.string());
    const auto rows = manager.listProjects(10);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bundlePath, bundle.string());
    EXPECT_EQ(manager.findProjectBundlePath("P"), bundle);

    // The registry stays writable and readable by the next save.
    ASSERT_TRUE(manager.saveProjectRegistry(entries));
    // A full round trip through the file must give equal entries, bookmark included, or the path
    // would degrade a little with each save.
    EXPECT_EQ(manager.readRegistry(), entries);
}

} // namespace
} // namespace vantorel
