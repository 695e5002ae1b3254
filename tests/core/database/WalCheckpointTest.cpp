#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "StorageFixture.h"
#include "database/Statement.h"
#include "database/WalCheckpointer.h"

namespace vantorel::test {
namespace {

using WalCheckpointTest = StorageTest;

// About 4.4 MB of notes in one commit: more log pages than a commit may leave before a checkpoint.
void writeRound(DatabaseManager& db, int round) {
    const auto written = db.transaction("notes", [&](sqlite3* c) -> std::expected<void, DatabaseError> {
        Statement st(c, "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, notes, created_at) "
                        "VALUES (?, 'G1', 'Offense', ?, ?, 0)");
        for (int i = 0; i < 1100; ++i) {
            st.reset();
            st.bindText(1, "r" + std::to_string(round) + "-" + std::to_string(i));
            st.bindInt64(2, i);
            st.bindText(3, std::string(4000, static_cast<char>('a' + round)));
            if (st.step() != SQLITE_DONE) return std::unexpected(DatabaseError::executionFailed("insert"));
        }
        return {};
    });
    ASSERT_TRUE(written.has_value());
}

// The commits leave the log to the checkpoint thread: the rows reach the file itself, and the log
// starts over instead of growing with every round.
TEST_F(WalCheckpointTest, ALongLogIsMovedIntoTheFileOffTheQueueAndStartsOver) {
    const std::filesystem::path wal = file_.string() + "-wal";
    writeRound(db(), 0);
    WalCheckpointer::drain();
    EXPECT_GT(std::filesystem::file_size(file_), 4'000'000u);
    const auto oneRound = std::filesystem::file_size(wal);
    for (int round = 1; round < 4; ++round) {
        writeRound(db(), round);
        WalCheckpointer::drain();
    }
    EXPECT_GT(std::filesystem::file_size(file_), 16'000'000u);
    EXPECT_LT(std::filesystem::file_size(wal), 2 * oneRound);
    EXPECT_EQ(count("SELECT count(*) FROM tags"), 4400);

    // Closed, the file holds everything and nothing opens it again behind the closing.
    DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file_.string()); });
    WalCheckpointer::drain();
    EXPECT_FALSE(std::filesystem::exists(wal) && std::filesystem::file_size(wal) > 0);
    printedBy([&] { manager_.emplace(openProject(file_)); });
}

} // namespace
} // namespace vantorel::test
