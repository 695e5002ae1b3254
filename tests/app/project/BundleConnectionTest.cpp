/*
 * Checks that leasing and opening both refuse a path with no file behind it, and that an opened
 * connection can be moved and still share its file with a lease.
 */
#include <gtest/gtest.h>

#include "database/DatabaseManager.h"
#include "project/BundleConnection.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

TEST(BundleConnection, OpensAnExistingFileAndRefusesAMissingOne) {
    test::TempDir root;
    EXPECT_FALSE(BundleConnection::leasing(root / "missing.db"));
    EXPECT_FALSE(BundleConnection::opening(root / "missing.db"));
    {
        const auto path = root / "project.db";
        test::makeAnalysisDatabase(path);
        auto opened = BundleConnection::opening(path);
        ASSERT_TRUE(opened);
        const auto project = opened->database().createProject("Review", "basketball", std::nullopt);
        ASSERT_TRUE(project);
        opened->checkpoint();
        // The path is read back through the moved-to object at the end, after the lease has been
        // taken and used beside it.
        BundleConnection moved = std::move(*opened); // the instance stays where it was
        auto leased = BundleConnection::leasing(path);
        ASSERT_TRUE(leased);
        EXPECT_TRUE(leased->database().holdsLease());
        EXPECT_EQ(leased->database().getProject(*project)->name, "Review");
        EXPECT_EQ(moved.database().databasePath(), path.string());
    }
    // Both connections have left their block by here, while root, declared first, still keeps the
    // directory.
    DatabaseManager::queue().sync([] {});
}

} // namespace
} // namespace vantorel
