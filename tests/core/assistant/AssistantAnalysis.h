/*
 * Gives the assistant tests a seeded analysis database on disk, ready to query before the test
 * body starts. SetUp prepares the file, leases it through DatabaseManager and then inserts the
 * rows, and derived tests reach the lease through db(). Tests can change rows afterwards with
 * run(), which executes SQL on the manager's queue just as the seeding does.
 */
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "database/Connection.h"
#include "database/DatabaseManager.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

namespace vantorel::test {

// A real analysis database: analysis "PA" with the games "Opener" and "Final", four moments with
// layers, a star, a note and player links (one to a player missing from every roster), the
// analysis's own roster, and a second analysis "PB" whose moments must never show up in PA's answers.
inline constexpr const char* kAssistantAnalysis = R"sql(
INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('PA', 'Season', 0, 0), ('PB', 'Other', 0, 0),
  ('EMPTY', 'Nothing yet', 0, 0);
INSERT INTO games (game_id, project_id, name, display_order, game_date, created_at, modified_at) VALUES
  ('G1', 'PA', 'Opener', 0, 0, 0, 0), ('G2', 'PA', 'Final', 1, 0, 0, 0), ('GB', 'PB', 'Theirs', 0, 0, 0, 0);
INSERT INTO teams (team_id, project_id, name, created_at) VALUES ('T1', 'PA', 'Us', 0);
INSERT INTO players (player_id, team_id, first_name, last_name, jersey_number, is_active, created_at) VALUES
  ('00000000-0000-0000-0000-0000000000AA', 'T1', 'Jo', 'Smith', 7, 1, 0),
  ('00000000-0000-0000-0000-0000000000BB', 'T1', 'Al', 'Ray', 23, 1, 0);
INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, notes, is_starred, created_at)
VALUES
  ('M1', 'G1', 'Offense', 1000, 9000, 'Full-court Press', 1, 0),
  ('M2', 'G1', 'Defense', 65000, 70000, NULL, 0, 0),
  ('M3', 'G2', 'Offense', 4505000, 4510000, NULL, 0, 0),
  ('M4', 'G2', 'Offense', 3000, NULL, NULL, 0, 0),
  ('MB', 'GB', 'Offense', 0, 1000, NULL, 0, 0);
INSERT INTO labels (label_id, tag_id, label_type, value, created_at) VALUES
  ('L1', 'M1', 'Result', 'Made', 1), ('L2', 'M1', 'Screen', NULL, 2),
  ('L3', 'M2', 'Result', 'Missed', 1),
  ('L4', 'M3', 'Result', 'Made', 1), ('L5', 'M3', 'Result', 'And-one', 2),
  ('LB', 'MB', 'Result', 'Made', 1);
INSERT INTO moment_players (moment_id, player_id, created_at) VALUES
  ('M1', '00000000-0000-0000-0000-0000000000aa', 0), ('M1', '00000000-0000-0000-0000-0000000000BB', 1),
  ('M2', '00000000-0000-0000-0000-0000000000AA', 0), ('M4', 'not-on-any-roster', 0);
)sql";

class AssistantAnalysisTest : public ::testing::Test {
protected:
    // The order matters: the seed SQL inserts rows but creates no tables, so the file has to be
    // prepared and leased before it runs. A failed lease leaves SetUp at the assertion, before the
    // optional is filled.
    void SetUp() override {
        DatabaseManager::setContainerDirectory(programTempDir());
        makeAnalysisDatabase(file_);
        auto leased = DatabaseManager::leasing(file_.string());
        ASSERT_TRUE(leased.has_value()) << leased.error().detail;
        database_.emplace(std::move(*leased));
        run(kAssistantAnalysis);
    }

    // A fatal assertion inside the lambda returns from the lambda alone, so a failing statement
    // marks the test as failed while the caller carries on.
    void run(const std::string& sql) {
        DatabaseManager::queue().sync([&] { ASSERT_TRUE(Connection::execute(database_->connection(), sql)) << sql; });
    }

    DatabaseManager& db() { return *database_; }

    // Declaration order is relied on: file_ is built from dir_, and destruction runs in reverse,
    // so the lease goes before the directory object does.
    TempDir dir_;
    std::filesystem::path file_ = dir_ / "project.db";
    std::optional<DatabaseManager> database_;
};

} // namespace vantorel::test
