/*
 * Checks, against a real database, that the global blueprint store keeps its rows, its default and
 * its change notices in step. The suite points DatabaseManager at a private folder before a test
 * runs; SetUp then empties the blueprint table on the database queue and starts counting posted
 * notices. Each test changes the store and compares `notices` with the number of changes that
 * succeeded, so a missing or doubled announcement shows as a wrong count.
 */
#include <gmock/gmock.h>

#include "services/NotificationCenter.h"
#include "database/Connection.h"
#include "database/DatabaseManager.h"
#include "engines/blueprints/BlueprintChangeNotifier.h"
#include "engines/blueprints/BlueprintStore.h"
#include "testing/TempDir.h"

namespace vantorel {
namespace {

// The real library: the global blueprint store of a private container folder, emptied per test.
struct BlueprintStoreTest : ::testing::Test {
    // One per program, like the store itself.
    static const std::filesystem::path& container() { return test::programTempDir(); }
    static void SetUpTestSuite() { DatabaseManager::setContainerDirectory(container()); }
    void SetUp() override {
        DatabaseManager::queue().sync([] {
            // ASSERT_* leaves just this block, so the connection below is still made after a
            // failure.
            ASSERT_NE(DatabaseManager::globalBlueprintStore(), nullptr);
            ASSERT_TRUE(Connection::execute(DatabaseManager::globalBlueprintStore(), "DELETE FROM blueprints"));
        });
        QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &receiver,
                         [this](const QString& name) { notices += name == BlueprintChangeNotifier::kName; });
    }

    static Blueprint make(const std::string& id, const std::string& name) {
        Blueprint b;
        b.id = id;
        b.name = name;
        b.createdAt = Date::fromUnixMilliseconds(1'700'000'000'000);
        return b;
    }

    QObject receiver;
    int notices = 0;
    // Must stay above `store`, which is built from it: members are initialised in the order they
    // are declared.
    DatabaseManager db{std::string("/nowhere/project.db")};
    BlueprintStore store = BlueprintStore::standard(db);
};

TEST_F(BlueprintStoreTest, EverySuccessfulChangeIsAnnouncedOnce) {
    ASSERT_TRUE(store.save(make("A", "Alpha")));
    EXPECT_EQ(notices, 1);
    ASSERT_TRUE(store.save(make("B", "Beta")));
    // B becomes the default first and loses it to A on the next line; with the two saves that
    // makes four notices.
    ASSERT_TRUE(store.setDefault("B"));
    ASSERT_TRUE(store.setDefault("A"));
    EXPECT_EQ(notices, 4);
    const auto library = store.read();
    ASSERT_EQ(library.size(), 2u);
    EXPECT_EQ(library[0].id, "A");
    EXPECT_TRUE(library[0].isDefault);
    EXPECT_FALSE(library[1].isDefault);
    EXPECT_EQ(store.entry("B")->name, "Beta");

    ASSERT_TRUE(store.remove("B"));
    EXPECT_EQ(store.read().size(), 1u);
    EXPECT_FALSE(store.entry("B"));
}

TEST_F(BlueprintStoreTest, UpdatingABlueprintDeletedElsewhereFailsAndAnnouncesNothing) {
    const auto updated = store.update(make("gone", "Gone"));
    EXPECT_FALSE(updated);
    EXPECT_FALSE(store.setDefault("gone"));
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(store.read().empty());
}

} // namespace
} // namespace vantorel
