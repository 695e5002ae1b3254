/*
 * Takes an analysis through a package on disk and back, and checks how an import settles a clash
 * with an analysis that is already registered. The fixture builds a small analysis in a real
 * project database and swaps the static conflict question for one that records the name it is
 * asked about and plays back scripted answers. The tests export, import by path, then read the
 * registry and the project databases to see what landed. An import that clashes uses up one
 * scripted answer, so choices must be filled before it runs.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "../home/HomeTestSupport.h"
#include "database/DatabaseManager.h"
#include "database/SQLiteQuery.h"
#include "engines/tagging/ImportStore.h"
#include "package/AnalysisPackage.h"
#include "screens/import/AnalysisPackageFlow.h"
#include "testing/TempDir.h"

using namespace vantorel;
using namespace vantorel::test;
namespace fs = std::filesystem;

namespace {

// An analysis of this computer with one game, one moment and a video, exported to a package,
// then brought back as a new user does it: once beside itself, once more, then replacing itself.
struct PackageRoundTrip : HomeFixture {
    TempDir dir;
    ProjectBundle bundle;
    std::vector<AnalysisPackageFlow::Conflict> choices;
    std::vector<QString> asked;
    // Read while the fixture is constructed, before SetUp replaces the static, so TearDown can
    // hand the earlier question back to later tests.
    decltype(AnalysisPackageFlow::askAboutConflict) previousAsk = AnalysisPackageFlow::askAboutConflict;

    void SetUp() override {
        HomeFixture::SetUp();
        AnalysisPackageFlow::askAboutConflict = [this](const QString& name, QWidget*) {
            asked.push_back(name);
            const auto choice = choices.front();
            choices.erase(choices.begin());
            return choice;
        };
        bundle = makeAnalysis("Practice");
        auto database = DatabaseManager::leasing(bundle.databasePath.string());
        ASSERT_TRUE(database);
        const auto game = database->createGame(bundle.projectId, "Game 1", 0, Date::now(), GameVideoMode::angles);
        ASSERT_TRUE(game);
        std::ofstream(bundle.bundlePath / "videos" / (*game + "-clip.mp4")) << std::string(4096, 'v');
        // The inserts run on the database queue. ASSERT_TRUE in here returns from the lambda
        // alone, so a failed insert is recorded but does not stop SetUp at that point.
        DatabaseManager::queue().sync([&] {
            ASSERT_TRUE(SQLiteQuery::rows(
                database->connection(),
                "INSERT INTO videos (video_id, game_id, file_path, camera_angle, duration_ms, frame_rate, resolution_width,"
                " resolution_height, codec, import_date) VALUES ('V1', ?1, ?2, 'baseline', 1000, 30, 64, 64, 'h264', 1);"
                "",
                {*game, "videos/" + *game + "-clip.mp4"}));
            ASSERT_TRUE(SQLiteQuery::rows(database->connection(),
                                          "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, created_at)"
                                          " VALUES ('T1', ?1, 'Drive', 1000, 1)",
                                          {*game}));
        });
    }
    void TearDown() override {
        AnalysisPackageFlow::askAboutConflict = previousAsk;
        HomeFixture::TearDown();
    }
    std::vector<std::string> registeredNames() {
        std::vector<std::string> names;
        for (const auto& entry : ProjectManager::shared().readRegistry()) names.push_back(entry.name);
        return names;
    }
    // Counts the tags of every game in the project. It gives -1 when the query yields no value, so
    // a failed read can't pass for an empty analysis. The project must be registered, because the
    // found path is dereferenced at once.
    int64_t moments(const std::string& projectId) {
        const auto path = *ProjectManager::shared().findProjectBundlePath(projectId) / "project.db";
        auto database = DatabaseManager::leasing(path.string());
        return DatabaseManager::queue().sync([&] {
            return SQLiteQuery::integer(database->connection(),
                                        "SELECT COUNT(*) FROM tags WHERE game_id IN "
                                        "(SELECT game_id FROM games WHERE project_id = ?1)",
                                        {projectId})
                .value_or(-1);
        });
    }
};

TEST_F(PackageRoundTrip, ExportThenImportBesideItselfTwiceThenReplacing) {
    // The lambda lets go of its lease on return, so the test holds none on the source analysis
    // while the imports run.
    const auto package = [&] {
        auto database = DatabaseManager::leasing(bundle.databasePath.string());
        return AnalysisPackageFlow::exportAnalysisTo(ImportStore(&*database), bundle.projectId, "Practice", dir.path(), nullptr);
    }();
    ASSERT_TRUE(package) << package.error().toStdString();
    EXPECT_EQ(*package, dir / "Practice.vantorel");
    EXPECT_TRUE(fs::exists(*package / "metadata.json"));

    choices = {AnalysisPackageFlow::Conflict::keepBoth, AnalysisPackageFlow::Conflict::keepBoth,
               AnalysisPackageFlow::Conflict::replace, AnalysisPackageFlow::Conflict::cancel};
    const auto first = AnalysisPackageFlow::importPackageFrom(*package, nullptr);
    ASSERT_TRUE(first && *first) << (first ? "" : first.error().toStdString());
    EXPECT_NE(**first, bundle.projectId);
    const auto second = AnalysisPackageFlow::importPackageFrom(*package, nullptr);
    ASSERT_TRUE(second && *second);
    // The second copy becomes (3) because the first already took (2).
    EXPECT_EQ(registeredNames(), (std::vector<std::string>{"Practice", "Practice (2)", "Practice (3)"}));
    EXPECT_EQ(moments(**second), 1);
    EXPECT_TRUE(fs::exists(*ProjectManager::shared().findProjectBundlePath(**second) / "videos"));

    // Replacing keeps the original id and leaves three registered analyses. A count of 1, not 2,
    // shows the old moment was replaced and not added to.
    const auto replaced = AnalysisPackageFlow::importPackageFrom(*package, nullptr);
    ASSERT_TRUE(replaced && *replaced);
    EXPECT_EQ(**replaced, bundle.projectId);
    EXPECT_EQ(registeredNames().size(), 3u);
    EXPECT_EQ(moments(bundle.projectId), 1);

    // Cancelling is no failure: the outer result succeeds and the optional inside it is empty.
    const auto cancelled = AnalysisPackageFlow::importPackageFrom(*package, nullptr);
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(cancelled->has_value());
    EXPECT_EQ(asked, (std::vector<QString>(4, "Practice")));
}

TEST_F(PackageRoundTrip, AFolderThatIsNoPackageIsRefusedWithItsReason) {
    fs::create_directories(dir / "plain");
    const auto result = AnalysisPackageFlow::importPackageFrom(dir / "plain", nullptr);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "This folder isn’t an analysis package.");
    EXPECT_EQ(registeredNames(), std::vector<std::string>{"Practice"});
}

} // namespace
