/*
 * Gives a derived test a new project database in its own temporary folder, already holding two
 * projects and three games. SetUp opens the manager first, which creates the file, and then seeds
 * it through the file path. The tests work through db() and check the stored rows with count() and
 * strings(), which query the file by its path and not through the manager.
 */
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "DatabaseTestSupport.h"
#include "testing/TempDir.h"

namespace vantorel::test {

// A real project database with two analyses: "P" with games "G1" and "G2", and "Q" with game "H1".
class StorageTest : public testing::Test {
protected:
    void SetUp() override {
        printedBy([&] { manager_.emplace(openProject(file_)); });
        execute(file_, "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES "
                       "('P', 'One', 0, 0), ('Q', 'Two', 0, 0)");
        execute(file_, "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) VALUES "
                       "('G1', 'P', 0, 0, 0), ('G2', 'P', 1, 0, 0), ('H1', 'Q', 0, 0, 0)");
    }
    void TearDown() override {
        // Connections are closed on the database queue, and before the members go, so that the
        // folder is not removed under an open file.
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file_.string()); });
    }

    DatabaseManager& db() { return *manager_; }
    int64_t count(const std::string& sql) { return queryInteger(file_, sql); }
    std::vector<std::string> strings(const std::string& sql) { return queryStrings(file_, sql); }

    // A finished moment written straight into `tags`.
    void insertMoment(const std::string& id, const std::string& game, int64_t start, std::optional<int64_t> end,
                      const std::string& category = "Offense") {
        execute(file_, "INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, end_timestamp_ms, "
                       "created_at) VALUES ('" +
                           id + "', '" + game + "', '" + category + "', " + std::to_string(start) + ", " +
                           (end ? std::to_string(*end) : "NULL") + ", 0)");
    }

    TempDir dir_;
    // Must stay below dir_, whose path its initializer reads.
    std::filesystem::path file_ = dir_ / "project.db";
    std::optional<DatabaseManager> manager_;
};

} // namespace vantorel::test
