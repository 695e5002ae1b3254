/*
 * Tests the parts of the package code one at a time, with small files and no exported bundle:
 * metadata as JSON, file system errors turned into failures, the search for carried files, copying
 * with cancel and resume, and the SQL conditions that pick an analysis's rows. In the copy test
 * the order counts: copyFiles fills the folder, and its result goes to finish, which adds the
 * database and the metadata.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "package/AnalysisPackage.h"
#include "PackageFiles.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using namespace AnalysisPackage;
using Kind = Failure::Kind;

using test::anyPartial;
using test::write;

TEST(AnalysisPackageMetadata, EncodesSortedAndDecodesStrictly) {
    const auto made = Metadata::make("ID", "Team", "Basketball", std::nullopt, Maker::desktop, "1.2",
                                     Date::fromUnixSeconds(0));
    const std::string json = made.encoded();
    // An absent season is left out of the JSON altogether, not written as null.
    EXPECT_EQ(json.find("season"), std::string::npos);
    EXPECT_LT(json.find("app_version"), json.find("bundle_format"));
    EXPECT_EQ(Metadata::decoded(json), made);
    // An unknown key is ignored, and without made_by the maker is taken to be desktop. An unknown
    // maker or a lacking required field throws instead.
    const auto minimal = Metadata::decoded(R"({"project_id": "A", "name": "N", "sport": "S", "extra": 1})");
    EXPECT_EQ(minimal.maker(), Maker::desktop);
    EXPECT_FALSE(minimal.needsButtonNameRepair());
    EXPECT_THROW(Metadata::decoded(R"({"project_id": "A", "name": "N", "sport": "S", "made_by": "phone"})"), std::exception);
    EXPECT_THROW(Metadata::decoded(R"({"project_id": "A", "name": "N"})"), std::exception);
    EXPECT_TRUE(Metadata::decoded(R"({"project_id": "A", "name": "N", "sport": "S", "made_by": "ipad", "format_version": 1})")
                    .needsButtonNameRepair());
}

TEST(AnalysisPackageFailure, FileSystemErrorsBecomeWhatTheUserReads) {
    // Builds the failure for the same file each time, so just the error code and the place differ.
    const auto reading = [](int code, Place place) { return Failure::reading({code, std::generic_category()}, place, "a.mp4"); };
    EXPECT_EQ(reading(ENOSPC, Place::thisDevice), (Failure{Kind::full, Place::thisDevice, {}}));
    EXPECT_EQ(reading(EDQUOT, Place::chosenLocation), (Failure{Kind::full, Place::chosenLocation, {}}));
    EXPECT_EQ(reading(EROFS, Place::thisDevice).kind, Kind::readOnly);
    EXPECT_EQ(reading(EFBIG, Place::thisDevice).kind, Kind::fileTooLarge);
    EXPECT_EQ(reading(EACCES, Place::thisDevice).kind, Kind::notAllowed);
    // The place decides what ENOENT means: at the chosen location it counts as disconnected and
    // names no file, on this device it is one unreadable file, with its name.
    EXPECT_EQ(reading(ENOENT, Place::chosenLocation), (Failure{Kind::disconnected, Place::chosenLocation, {}}));
    EXPECT_EQ(reading(ENOENT, Place::thisDevice), (Failure{Kind::unreadableFile, Place::thisDevice, "a.mp4"}));
    EXPECT_EQ((Failure{Kind::missingFile, Place::thisDevice, "x.mp4"}.message("en")), "The file “x.mp4” is missing.");
    EXPECT_TRUE(isUnfinishedSaveEntry("project.db.partial"));
    EXPECT_TRUE(isUnfinishedSaveEntry("metadata.json.partial"));
    EXPECT_TRUE(isUnfinishedSaveEntry(".hidden"));
    // The bare "exports" counts as a leftover of an unfinished save, but "exports/clips" doesn't,
    // and neither does metadata.json.
    EXPECT_TRUE(isUnfinishedSaveEntry("exports"));
    EXPECT_FALSE(isUnfinishedSaveEntry("metadata.json"));
    EXPECT_FALSE(isUnfinishedSaveEntry("exports/clips"));
}

TEST(AnalysisPackageFiles, CarriedFilesStayInsideTheirFolder) {
    test::TempDir dir;
    write(dir / "bundle/analysis/a.json", "a");
    write(dir / "bundle/analysis/.hidden", "h");
    write(dir / "outside.txt", "o");
    fs::create_symlink(dir / "outside.txt", dir / "bundle/analysis/link-out");
    // This link leads to a file inside the same folder and is skipped all the same: links are left
    // out whatever they point to. Hidden files are carried.
    fs::create_symlink(dir / "bundle/analysis/a.json", dir / "bundle/analysis/link-in");
    write(dir / "bundle/thumbnails/t.jpg", "tt");
    const auto files = carriedFiles(dir / "bundle");
    std::vector<std::string> paths;
    for (const auto& f : files) paths.push_back(f.packagePath);
    EXPECT_EQ(paths, (std::vector<std::string>{"analysis/.hidden", "analysis/a.json", "thumbnails/t.jpg"}));
    EXPECT_TRUE(carriedFiles(dir / "missing").empty());
}

TEST(AnalysisPackageCopy, ACancelLeavesCompleteFilesAndNoPartialOne) {
    test::TempDir dir;
    std::vector<CopyItem> items;
    for (int i = 0; i < 3; ++i)
        items.push_back({write(dir / "src" / ("v" + std::to_string(i) + ".mp4"), std::string(1000, 'a' + i)),
                         "videos/G-v" + std::to_string(i) + ".mp4"});
    int checks = 0;
    std::vector<Progress> seen;
    // The first four checks answer no and the fifth yes. By then v0 and v1 are complete and v2
    // isn't, so a check added to or taken from copyFiles would shift this result.
    const auto cancelled = copyFiles(items, dir / "pkg", Place::thisDevice, Place::chosenLocation,
                                     [&](Progress p) { seen.push_back(p); }, [&] { return ++checks > 4; });
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().kind, Kind::cancelled);
    EXPECT_TRUE(fs::exists(dir / "pkg/videos/G-v0.mp4"));
    EXPECT_TRUE(fs::exists(dir / "pkg/videos/G-v1.mp4"));
    EXPECT_FALSE(fs::exists(dir / "pkg/videos/G-v2.mp4"));
    EXPECT_FALSE(anyPartial(dir / "pkg"));
    // The total is known before the first byte is copied: three files of 1000 bytes.
    EXPECT_EQ(seen.front(), (Progress{0, 3000}));

    // The same list goes into the same folder again, where two of the files already lie complete.
    const auto resumed = copyFiles(items, dir / "pkg", Place::thisDevice, Place::chosenLocation, nullptr, nullptr);
    ASSERT_TRUE(resumed);
    write(dir / "db", "sqlite bytes");
    // SQLite pairs a log with a database by its name, so an old one left here would be taken to
    // belong to the new project.db.
    write(dir / "pkg/project.db-wal", "stale");
    // finish returns an optional failure, so false means that it succeeded.
    EXPECT_FALSE(finish(*resumed, dir / "db", Metadata::make("P", "N", "S", std::nullopt, Maker::desktop, "1", Date::now()),
                        Place::chosenLocation));
    EXPECT_TRUE(fs::exists(dir / "pkg/metadata.json"));
    EXPECT_TRUE(fs::exists(dir / "pkg/exports/clips"));
    EXPECT_FALSE(fs::exists(dir / "pkg/project.db-wal"));
    EXPECT_FALSE(anyPartial(dir / "pkg"));

    // finish has to look at the folder again: the copy result still lists v1, although the file is
    // gone.
    fs::remove(dir / "pkg/videos/G-v1.mp4");
    EXPECT_EQ(finish(*resumed, dir / "db", Metadata{}, Place::chosenLocation)->kind, Kind::missingFile);
    // The first place belongs to the source and the second to the target. The failure names the
    // source's place, since it is the source folder that can't be found.
    EXPECT_EQ(copyFiles({{dir / "gone/x.mp4", "videos/x.mp4"}}, dir / "pkg", Place::chosenLocation, Place::thisDevice,
                        nullptr, nullptr)
                  .error(),
              (Failure{Kind::disconnected, Place::chosenLocation, {}}));
}

} // namespace
} // namespace vantorel

#include "package/ProjectRowScope.h"

namespace vantorel {
namespace {

// Each condition leads from a table through its parents up to the project id, bound as ?1: labels
// by way of tags and games. The texts are compared whole, so a change of wording in the builder
// shows up here.
TEST(ProjectRowScope, ConditionsReachTheAnalysisThroughTheirParents) {
    using namespace ProjectRowScope;
    EXPECT_EQ(ownedTables().size(), 23u);
    EXPECT_EQ(scopeCondition(*ownedTable("projects"), "main"), "project_id = ?1");
    EXPECT_EQ(scopeCondition(*ownedTable("labels"), "main"),
              "tag_id IN (SELECT tag_id FROM main.tags WHERE game_id IN (SELECT game_id FROM main.games WHERE project_id = ?1))");
    // Shared rows such as categories belong to no project and are chosen by use: a name counts if
    // a tag or a timeline row of the analysis mentions it.
    EXPECT_EQ(referencedCondition(referencedTables()[0], "main"),
              "name IN (SELECT tag_category FROM main.tags WHERE game_id IN (SELECT game_id FROM main.games WHERE "
              "project_id = ?1) UNION SELECT category FROM main.timeline_row_order WHERE project_id = ?1)");
    EXPECT_EQ(referencedCondition(referencedTables()[1], "package"),
              "play_id IN (SELECT play_id FROM package.play_moment_links WHERE moment_id IN (SELECT tag_id FROM "
              "package.tags WHERE game_id IN (SELECT game_id FROM package.games WHERE project_id = ?1)))");
    // The schema name has to reach every nested SELECT; a "main." left at some level would pick
    // rows by the ids of the wrong database.
    for (const auto& table : ownedTables())
        EXPECT_EQ(scopeCondition(table, "package").find("main."), std::string::npos) << table.name;
    EXPECT_FALSE(ownedTable("project_chat_conversations")->copiedToSecondCopy);
}

} // namespace
} // namespace vantorel
