/*
 * Runs ProjectManager against real files in a temporary directory and checks both what it returns
 * and what it leaves on disk. A bundle is a folder holding metadata.json and project.db, while the
 * registry is one JSON file of entries that point at bundles, so most tests set up the two
 * separately and then make them disagree. Tests that create a project also open its database
 * through the process-wide DatabaseManager and close that connection by path before they end.
 * Where a message matters, a CapturedLog is put in place before the call that should write it.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "database/DatabaseManager.h"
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

// Member order matters here. Members are built from top to bottom, so root exists before container
// is derived from it and before manager receives both, and they are destroyed in reverse, so the
// manager goes before its directory.
struct ManagerFixture : ::testing::Test {
    TempDir root;
    fs::path container = root / "Support" / "Vantorel";
    ProjectManager manager{root / "Support", container};

    // Goes through the full listing, so the ids come back already sorted, filtered and cut to the
    // limit. Only the other row details are dropped.
    std::vector<std::string> listedIds(int limit = 10) {
        std::vector<std::string> ids;
        for (const auto& row : manager.listProjects(limit)) ids.push_back(row.id);
        return ids;
    }
    // Uses the id as the display name too and takes lastModified in seconds, so larger numbers
    // mean newer. The bookmark is made from the bundle as it stands at the moment of the call, so
    // a test that moves or deletes a bundle must build its entry first. The error code is dropped,
    // since a bookmark that can't be made simply leaves the field empty.
    ProjectRegistryEntry entry(const std::string& id, const fs::path& bundle, double lastModified) {
        std::error_code error;
        return {id, bundle.string(), id, Date::fromReferenceSeconds(lastModified),
                ProjectBookmark::make(bundle, id, error), std::nullopt};
    }
};

TEST(ProjectManager, BundleFolderNamesAreSanitised) {
    // Leading spaces and dots are stripped, and if nothing remains the name falls back to
    // Analysis. A trailing dot stays, so "Game 1." gives two dots in a row. Forbidden characters
    // are replaced one for one and never merged: the six in the last case become six underscores,
    // and "a**b" becomes "a__b".
    const std::pair<const char*, const char*> cases[] = {
        {"", "Analysis.vantorel"},       {" . .. ", "Analysis.vantorel"}, {".hidden", "hidden.vantorel"},
        {"...", "Analysis.vantorel"},    {". .x", "x.vantorel"},
        {". x", "x.vantorel"},           {"A/B: C?", "A_B_ C_.vantorel"}, {"Game 1.", "Game 1..vantorel"},
        {"a**b", "a__b.vantorel"},       {"<\"|%\\>", "______.vantorel"},
    };
    for (const auto& [name, folder] : cases) EXPECT_EQ(ProjectManager::bundleFileName(name), folder) << name;
}

TEST_F(ManagerFixture, CreatesTheBundleWithItsFoldersMetadataAndRegistryEntry) {
    const auto bundle = manager.createProject("A/B: C?", "basketball", std::nullopt);
    ASSERT_TRUE(bundle.has_value()) << bundle.error().what();

    // Only the folder name is sanitised. The metadata and the registry entry checked below keep
    // the name exactly as the user typed it.
    const fs::path folder = container / "Projects" / "A_B_ C_.vantorel";
    EXPECT_EQ(bundle->bundlePath, folder);
    for (const char* sub : {"project.db", "metadata.json", "videos", "thumbnails", "exports", "exports/clips"})
        EXPECT_TRUE(fs::exists(folder / sub)) << sub;
    const auto metadata = nlohmann::json::parse(readFile(folder / "metadata.json"));
    EXPECT_EQ(metadata["project_id"], bundle->projectId);
    EXPECT_EQ(metadata["name"], "A/B: C?");
    EXPECT_EQ(metadata["sport"], "basketball");
    // The parsed object is const, so operator[] can't add a missing key. The null seen here was
    // really written to the file.
    EXPECT_TRUE(metadata["season"].is_null());
    EXPECT_EQ(metadata["version"], "1.0");
    EXPECT_EQ(metadata["bundle_format"], "folder");
    EXPECT_TRUE(Date::fromIso8601(metadata["created_date"].get<std::string>()).has_value());
    // Once creation has succeeded, no half-written metadata may be left beside the final file.
    EXPECT_FALSE(fs::exists(folder / "metadata.json.partial"));
    EXPECT_EQ(bundle->season, std::nullopt);
    EXPECT_TRUE(manager.isProjectOpen());

    const auto entries = manager.readRegistry();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].projectId, bundle->projectId);
    EXPECT_EQ(entries[0].name, "A/B: C?");
    EXPECT_TRUE(entries[0].bookmarkData.has_value());
    // DatabaseManager::shared() outlives the fixture, so the connection opened by createProject is
    // closed here, using the path the bundle reports.
    DatabaseManager::shared().closeConnection(bundle->databasePath.string());
}

TEST_F(ManagerFixture, ADuplicateNameIsRefusedAndLeavesTheFirstBundleAlone) {
    const auto first = manager.createProject("Finals", "basketball", "2026");
    ASSERT_TRUE(first.has_value());
    // The first bundle has season "2026" and the second attempt has none, so if the refused call
    // rewrote the metadata, the bytes compared below would differ.
    const std::string metadata = readFile(first->bundlePath / "metadata.json");
    CapturedLog log;

    const auto second = manager.createProject("Finals", "basketball", std::nullopt);
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error().kind(), ProjectError::Kind::projectAlreadyExists);
    EXPECT_TRUE(log.has("A project already exists at the chosen location"));
    EXPECT_EQ(readFile(first->bundlePath / "metadata.json"), metadata);
    EXPECT_EQ(manager.readRegistry().size(), 1u);

    // The clash is about the target folder, not the name. With another parent directory as the
    // last argument, the same name "Finals" is accepted.
    const auto elsewhere = manager.createProject("Finals", "basketball", std::nullopt, std::nullopt, root / "Elsewhere");
    ASSERT_TRUE(elsewhere.has_value());
    EXPECT_EQ(elsewhere->bundlePath, root / "Elsewhere" / "Finals.vantorel");
    // Two bundles were created, so two connections are open. The refused attempt returned no
    // bundle and has nothing to close.
    for (const auto& bundle : {*first, *elsewhere}) DatabaseManager::shared().closeConnection(bundle.databasePath.string());
}

TEST_F(ManagerFixture, ReadingAndOpeningReportCorruptBundles) {
    const fs::path bundle = root / "Game.vantorel";
    // The season is a number where a string is expected. That optional field is then read as
    // absent and the rest of the bundle is still accepted.
    writeFile(bundle / "metadata.json", R"({"project_id":"P","name":"Game","sport":"basketball","season":2024})");
    auto read = ProjectManager::readBundle(bundle);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->season, std::nullopt);
    // The database path is derived from the bundle path without asking for the file, which doesn't
    // exist yet at this point.
    EXPECT_EQ(read->databasePath, bundle / "project.db");

    // Only metadata: opening refuses without reading anything.
    auto opened = manager.openProject(bundle);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().kind(), ProjectError::Kind::invalidProjectBundle);

    // With a database file present, the refusals that follow can only come from the metadata and
    // no longer from the missing file.
    writeFile(bundle / "project.db", "");
    // Both texts are valid JSON of the wrong shape: the first is an array instead of an object,
    // the second has no sport. That counts as an invalid bundle, unlike the text below that can't
    // be parsed at all.
    for (const char* metadata : {"[1, 2]", R"({"project_id":"P","name":"Game"})"}) {
        writeFile(bundle / "metadata.json", metadata);
        EXPECT_EQ(ProjectManager::readBundle(bundle).error().kind(), ProjectError::Kind::invalidProjectBundle);
    }
    writeFile(bundle / "metadata.json", "not json");
    opened = manager.openProject(bundle);
    ASSERT_FALSE(opened.has_value());
    // Metadata that isn't JSON surfaces as a database error when opening, with the detail after
    // the prefix. Callers that branch on the kind must therefore not expect invalidProjectBundle
    // for every kind of metadata damage.
    EXPECT_EQ(opened.error().kind(), ProjectError::Kind::databaseError);
    EXPECT_THAT(opened.error().message("en"), ::testing::StartsWith("Database error: "));

    EXPECT_EQ(manager.openProject(root / "Missing.vantorel").error().kind(), ProjectError::Kind::projectNotFound);
}

TEST_F(ManagerFixture, OpeningRefreshesTheRegisteredEntryOnlyAndReportsADatabaseThatWontOpen) {
    const auto created = manager.createProject("Semis", "basketball", std::nullopt);
    ASSERT_TRUE(created.has_value());
    // createProject leaves the database open. Closing it makes the next openProject start from the
    // file again.
    DatabaseManager::shared().closeConnection(created->databasePath.string());
    // Empties the registry while the bundle stays on disk, so the next open meets an analysis that
    // has no entry.
    manager.saveProjectRegistry({});

    auto opened = manager.openProject(created->bundlePath);
    ASSERT_TRUE(opened.has_value());
    // Opening updates an entry that exists but never adds one. Registering is a separate step,
    // done below with addToRegistry.
    EXPECT_TRUE(manager.readRegistry().empty());
    EXPECT_EQ(manager.currentProjectURL(), created->bundlePath);

    manager.addToRegistry(created->projectId, created->bundlePath, "Semis");
    ASSERT_TRUE(manager.openProject(created->bundlePath).has_value());
    // The entry added above carried no duration, so this value was filled in by opening the
    // project.
    EXPECT_EQ(manager.readRegistry().at(0).cachedDuration, "0h 0m");
    DatabaseManager::shared().closeConnection(created->databasePath.string());

    // A database file that is not SQLite: the analysis is not reported as open.
    writeFile(created->bundlePath / "project.db", "this is definitely not an SQLite database file at all!");
    // The earlier successful open left a current project behind. It has to be cleared first, or
    // the isProjectOpen check below would say nothing about the failed attempt.
    manager.setCurrentProject(std::nullopt, std::nullopt, false);
    opened = manager.openProject(created->bundlePath);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().kind(), ProjectError::Kind::databaseError);
    EXPECT_FALSE(manager.isProjectOpen());

    // An emptied database is a damaged analysis, told in the user's language; nothing is written.
    writeFile(created->bundlePath / "project.db", "");
    // SQLite itself accepts a zero-byte file as a new, empty database, so this case needs a check
    // of its own. Without one the damaged analysis would open as if it were blank.
    opened = manager.openProject(created->bundlePath);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().message("fr"), "Erreur de base de données : Cette analyse est endommagée : sa base de "
                                            "données est vide. Rien n’a été modifié.");
    EXPECT_EQ(fs::file_size(created->bundlePath / "project.db"), 0u);
    EXPECT_FALSE(manager.isProjectOpen());
}

TEST_F(ManagerFixture, AnEmptyRegistryFileReadsAsEmptyAndIsKeptAsideOnce) {
    writeFile(manager.projectRegistryPath(), "");
    CapturedLog log;
    // Two reads are made on purpose. Each one logs the problem, but together they leave a single
    // copy.
    EXPECT_TRUE(manager.readRegistry().empty());
    EXPECT_TRUE(manager.readRegistry().empty());
    EXPECT_EQ(log.count("Project list: the whole file could not be read"), 2);
    std::vector<std::string> copies;
    for (const auto& item : fs::directory_iterator(container))
        if (item.path().filename().string().starts_with("project_registry.unreadable-"))
            copies.push_back(item.path().filename().string());
    // The copy gets the same name on both reads, so the second read finds it already there and
    // adds no other. A name that changed with each read would fill the folder with duplicates.
    EXPECT_THAT(copies, ElementsAre("project_registry.unreadable-e3b0c44298fc.json"));
    EXPECT_EQ(fs::file_size(manager.projectRegistryPath()), 0u); // reading never rewrites it
}

TEST_F(ManagerFixture, UndecodableElementsAreSkippedAndDroppedByTheNextSave) {
    // A and E are readable. B has no name, C has a text where lastModified needs a number, and D
    // has bookmark data that isn't base64, which gives the 3 entries counted in the log. A null
    // bookmark, as in E, is valid and means there is none.
    writeFile(manager.projectRegistryPath(),
              R"([{"projectId":"A","bundlePath":"/a","name":"A","lastModified":1},)"
              R"({"projectId":"B","bundlePath":"/b","lastModified":2},)"
              R"({"projectId":"C","bundlePath":"/c","name":"C","lastModified":"2026-01-01"},)"
              R"({"projectId":"D","bundlePath":"/d","name":"D","lastModified":3,"bookmarkData":"@@not base64@@"},)"
              R"({"projectId":"E","bundlePath":"/e","name":"E","lastModified":4,"bookmarkData":null}])");
    CapturedLog log;
    auto entries = manager.readRegistry();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].projectId, "A");
    EXPECT_EQ(entries[1].projectId, "E");
    EXPECT_TRUE(log.has("Project list: 3 entr(ies) could not be read"));

    // Saving writes only what was decoded, so B, C and D are gone from the file after this.
    // Reading alone leaves them in place.
    ASSERT_TRUE(manager.saveProjectRegistry(entries));
    // Clears the earlier report, so that the emptiness checks below speak only of the reads that
    // follow.
    log.events.clear();
    EXPECT_EQ(manager.readRegistry(), entries);
    EXPECT_TRUE(log.events.empty());
    // An absent bookmark is written by leaving the key out. The null that E came with doesn't
    // survive the round trip.
    EXPECT_FALSE(readFile(manager.projectRegistryPath()).contains("bookmarkData"));

    // An empty array is a valid registry with no entries, so it is read silently, unlike the
    // zero-byte file in the test above.
    writeFile(manager.projectRegistryPath(), "[]");
    EXPECT_TRUE(manager.readRegistry().empty());
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ManagerFixture, AnUnreadableRegistryIsNeverOverwritten) {
    // The superuser can open a file whatever its mode, so the condition this test depends on can't
    // be produced there.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    writeFile(manager.projectRegistryPath(), "[]");
    // The content is a harmless empty list, so the refusal rests only on the file being there and
    // not opening. Such a file may hold entries nobody can see, and a save over it would lose
    // them.
    fs::permissions(manager.projectRegistryPath(), fs::perms::none);
    CapturedLog log;
    EXPECT_FALSE(manager.saveProjectRegistry({}));
    EXPECT_TRUE(log.has("project registry not written \u2014 the file there could not be opened"));
    EXPECT_TRUE(manager.listProjects(10).empty());
    EXPECT_TRUE(std::ranges::any_of(log.events, [](const auto& event) {
        return event.message.starts_with("Project list: the file is there but could not be opened");
    }));
    fs::permissions(manager.projectRegistryPath(), fs::perms::owner_all);
}

TEST_F(ManagerFixture, ListsNewestFirstLeavingOutBundlesThatAreGoneAndFollowsMovedOnes) {
    // Each bundle uses its own id both as folder name and as the project id in its metadata.
    for (const char* id : {"OLD", "NEW", "GONE", "MOVED"}) writeBundle(root / (std::string(id) + ".vantorel"), id);
    // The file has the name of a cover but no picture data. The row is then expected to carry the
    // file's name but no decoded image.
    writeFile(root / "NEW.vantorel" / "thumbnails" / "cover.png", "not really an image");
    // entry() makes the bookmarks now, while all four bundles are still at the recorded paths. It
    // must run before the removal and the rename below, or there would be nothing to recognise the
    // moved bundle by.
    manager.saveProjectRegistry({entry("OLD", root / "OLD.vantorel", 10), entry("NEW", root / "NEW.vantorel", 30),
                                 entry("GONE", root / "GONE.vantorel", 40), entry("MOVED", root / "MOVED.vantorel", 20)});
    fs::remove_all(root / "GONE.vantorel");
    const fs::path moved = manager.projectsDirectory() / "MOVED.vantorel";
    // A rename on the same file system keeps the folder's identity and changes only its path, so
    // the recorded path is now wrong while the bundle itself is intact.
    fs::rename(root / "MOVED.vantorel", moved);

    const auto rows = manager.listProjects(10);
    // By date the order would be GONE 40, NEW 30, MOVED 20, OLD 10. GONE has no bundle any more
    // and drops out, which leaves three rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, "NEW");
    EXPECT_EQ(rows[0].thumbnailName, "thumbnails/cover.png");
    EXPECT_FALSE(rows[0].thumbnail.has_value());
    EXPECT_EQ(rows[1].id, "MOVED");
    EXPECT_EQ(rows[1].bundlePath, moved.string());
    EXPECT_EQ(rows[2].id, "OLD");

    // The moved entry keeps its old path but gets a bookmark of the new place; the gone one stays.
    const auto entries = manager.readRegistry();
    // Listing hides the missing bundle but doesn't forget it, so a bundle that can't be found for
    // a while keeps its entry.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3].bundlePath, (root / "MOVED.vantorel").string());
    const auto resolved = ProjectBookmark::resolve(*entries[3].bookmarkData);
    ASSERT_TRUE(resolved.has_value());
    // A bookmark that isn't stale shows that listing saved a fresh one for the new place.
    // Following the old one each time would also find the bundle but leave it stale.
    EXPECT_FALSE(resolved->stale);
    EXPECT_EQ(resolved->url, moved);
    EXPECT_EQ(manager.findProjectBundlePath("MOVED"), moved);

    // The limit applies to the bundles that are found. GONE is the newest entry, yet it doesn't
    // use up the single place.
    EXPECT_THAT(listedIds(1), ElementsAre("NEW"));
    EXPECT_TRUE(listedIds(0).empty());
}

TEST_F(ManagerFixture, ListingOffTheCallingThreadAnswersOnIt) {
    writeBundle(root / "A.vantorel", "A");
    manager.saveProjectRegistry({entry("A", root / "A.vantorel", 1)});
    std::optional<std::vector<AnalysisProject>> rows;
    // The callback must arrive on the manager's own thread, which is also this one. That is why it
    // may write to a local variable without a lock.
    manager.listProjectsAsync(10, [&](std::vector<AnalysisProject> listed) {
        EXPECT_EQ(QThread::currentThread(), manager.thread());
        rows = std::move(listed);
    });
    // The answer is delivered through this thread's event loop, so the wait has to process events,
    // since a plain sleep would block the callback it waits for. After 10 seconds the loop gives
    // up and the assertion fails instead of the test hanging.
    QElapsedTimer clock;
    clock.start();
    while (!rows && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().id, "A");
}

TEST_F(ManagerFixture, RemovingDeletesOnlyThisAnalysisBundle) {
    writeBundle(root / "Keep.vantorel", "KEEP");
    writeBundle(root / "Mine.vantorel", "MINE");
    writeBundle(root / "Other.vantorel", "SOMEONE-ELSE");
    fs::create_directories(root / "Documents");
    // WRONG points at a real bundle whose metadata holds another id, and DOCS at an ordinary
    // folder. Deleting by path alone would destroy both, so the id inside the bundle has to match
    // the entry.
    manager.saveProjectRegistry({entry("KEEP", root / "Keep.vantorel", 1), entry("MINE", root / "Mine.vantorel", 2),
                                 {"WRONG", (root / "Other.vantorel").string(), "x", Date(), std::nullopt, std::nullopt},
                                 {"DOCS", (root / "Documents").string(), "y", Date(), std::nullopt, std::nullopt}});

    ASSERT_TRUE(manager.removeProject("MINE").has_value());
    EXPECT_FALSE(fs::exists(root / "Mine.vantorel"));

    for (const char* id : {"WRONG", "DOCS"}) {
        const auto refused = manager.removeProject(id);
        ASSERT_FALSE(refused.has_value()) << id;
        EXPECT_EQ(refused.error().kind(), ProjectError::Kind::notAProjectBundle);
    }
    EXPECT_TRUE(fs::exists(root / "Other.vantorel" / "metadata.json"));
    EXPECT_TRUE(fs::exists(root / "Documents"));
    // The refused removals still took their entries out of the list. Of the four entries only KEEP
    // remains, although the folders behind WRONG and DOCS are untouched.
    ASSERT_EQ(manager.readRegistry().size(), 1u);
    EXPECT_EQ(manager.readRegistry()[0].projectId, "KEEP");

    CapturedLog log;
    EXPECT_EQ(manager.removeProject("NOPE").error().kind(), ProjectError::Kind::projectNotFound);
    EXPECT_TRUE(log.has("Project not found in registry"));

    // Already deleted by the user: the entry goes and the removal succeeds.
    fs::remove_all(root / "Keep.vantorel");
    EXPECT_TRUE(manager.removeProject("KEEP").has_value());
    // The log line carries a placeholder for the bundle, not its real path.
    EXPECT_TRUE(log.has("Project bundle not found: <.vantorel file>"));
}

TEST(ProjectRegistryFile, NothingIsDeletedWhenTheRegistryCannotBeSaved) {
    // The paths are never touched, because both saving and deleting are passed in as functions.
    // That makes the order of the two steps visible without any files.
    const std::vector<ProjectRegistryEntry> entries{{"A", "/a", "A", Date(), std::nullopt, std::nullopt},
                                                    {"B", "/b", "B", Date(), std::nullopt, std::nullopt}};
    std::vector<std::string> deleted;
    std::vector<ProjectRegistryEntry> saved;
    auto remove = [&](const ProjectRegistryEntry& e) -> std::expected<void, ProjectError> {
        deleted.push_back(e.projectId);
        return {};
    };
    // The save is tried first and reports failure, so the deletion must not run. In the opposite
    // order a failed save would leave an entry for a bundle that is already gone.
    auto refused = ProjectRegistryFile::removeEntry("A", entries, [](const auto&) { return false; }, remove);
    EXPECT_EQ(refused.error().kind(), ProjectError::Kind::registryNotWritten);
    EXPECT_TRUE(deleted.empty());
    EXPECT_THAT(refused.error().message("en"), ::testing::HasSubstr("this computer"));

    auto done = ProjectRegistryFile::removeEntry(
        "A", entries,
        [&](const auto& remaining) {
            // Saving receives the list already without A, and only after it returns true is the
            // bundle of A deleted.
            saved = remaining;
            return true;
        },
        remove);
    EXPECT_TRUE(done.has_value());
    EXPECT_THAT(deleted, ElementsAre("A"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].projectId, "B");
}

TEST_F(ManagerFixture, LegacyBundlesBecomeVantorelBundles) {
    const fs::path projects = manager.projectsDirectory();
    // The old folder extension is the only thing that makes this bundle a legacy one. Its contents
    // have the same layout, so the folder can move as a whole, with its videos.
    writeBundle(projects / "Game.proj", "G1");
    writeFile(projects / "Game.proj" / "videos" / "clip.mp4", "video");
    manager.saveProjectRegistry({entry("G1", projects / "Game.proj", 5)});

    const auto migrated = manager.migrateProject(projects / "Game.proj");
    ASSERT_TRUE(migrated.has_value());
    EXPECT_EQ(*migrated, projects / "Game.vantorel");
    EXPECT_FALSE(fs::exists(projects / "Game.proj"));
    EXPECT_EQ(readFile(projects / "Game.vantorel" / "videos" / "clip.mp4"), "video");
    // The registry entry has to follow the folder, or it would still point at the path that no
    // longer exists.
    EXPECT_EQ(manager.readRegistry().at(0).bundlePath, (projects / "Game.vantorel").string());

    // The same analysis twice: the legacy copy goes. A different one moves to a name of its own.
    writeBundle(projects / "Game.proj", "G1");
    // Game.vantorel already exists with the same id, so the existing bundle wins and its path is
    // returned.
    EXPECT_EQ(manager.migrateProject(projects / "Game.proj"), projects / "Game.vantorel");
    EXPECT_FALSE(fs::exists(projects / "Game.proj"));
    writeBundle(projects / "Game.proj", "OTHER");
    // This time the id differs, so the taken name may neither be overwritten nor treated as a
    // copy. The suffix starts at 2, and the ids checked next show that both analyses survived.
    EXPECT_EQ(manager.migrateProject(projects / "Game.proj"), projects / "Game (2).vantorel");
    EXPECT_EQ(ProjectBookmark::bundleProjectId(projects / "Game (2).vantorel"), "OTHER");
    EXPECT_EQ(ProjectBookmark::bundleProjectId(projects / "Game.vantorel"), "G1");

    writeBundle(projects / "Upper.PROJ", "U");
    // The legacy extension is matched with its case, so the upper-case form is refused. The bulk
    // migration below passes over it too and still converts the others.
    EXPECT_EQ(manager.migrateProject(projects / "Upper.PROJ").error().kind(), ProjectError::Kind::invalidProjectBundle);
    writeBundle(projects / "Second.proj", "S");
    manager.migrateAllLegacyProjects();
    EXPECT_TRUE(fs::exists(projects / "Second.vantorel"));
    EXPECT_TRUE(fs::exists(projects / "Upper.PROJ"));
}

TEST_F(ManagerFixture, ClearingDeletesRegisteredBundlesAndLegacyItemsOnly) {
    const fs::path projects = manager.projectsDirectory();
    writeBundle(root / "Drive" / "Away.vantorel", "AWAY");
    writeBundle(projects / "Home.vantorel", "HOME");
    writeBundle(projects / "Loose.vantorel", "LOOSE");
    writeFile(projects / "old.proj" / "x", "x");
    writeFile(projects / "older.velproj", "x");
    fs::create_directories(root / "Photos");
    manager.saveProjectRegistry({entry("AWAY", root / "Drive" / "Away.vantorel", 1),
                                 entry("HOME", projects / "Home.vantorel", 2),
                                 {"PHOTOS", (root / "Photos").string(), "p", Date(), std::nullopt, std::nullopt}});

    // The four are AWAY, HOME, old.proj and older.velproj. Loose has no entry and isn't a legacy
    // item, and Photos has an entry but isn't a bundle, so neither is deleted or counted.
    EXPECT_EQ(manager.clearAllProjects(), 4);
    EXPECT_FALSE(fs::exists(root / "Drive" / "Away.vantorel"));
    EXPECT_FALSE(fs::exists(projects / "Home.vantorel"));
    EXPECT_TRUE(fs::exists(projects / "Loose.vantorel"));
    EXPECT_TRUE(fs::exists(root / "Photos"));
    EXPECT_TRUE(manager.readRegistry().empty());
    // The registry is rewritten as an empty list and not deleted. The entry for Photos is dropped
    // as well, though its folder stays.
    EXPECT_EQ(readFile(manager.projectRegistryPath()), "[]");
    EXPECT_FALSE(manager.isProjectOpen());

    EXPECT_EQ(manager.clearAllProjects(), 0);
}

} // namespace
} // namespace vantorel
