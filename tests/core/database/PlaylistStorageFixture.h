/*
 * Gives playlist storage tests a temporary project database that is migrated, seeded with projects
 * and a game, and open for a test's whole lifetime. Rows are written and read through plain SQL on
 * the same file that the DatabaseManager under test is bound to, so a test can set up or check
 * stored values without going through the methods it tests. Construction creates the folder, opens
 * the database and then seeds it; destruction closes the connection before the folder goes.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "DatabaseTestSupport.h"
#include "testing/TempDir.h"

namespace vantorel::test {

// A project bundle folder with a fully opened project.db holding project "P1" and game "G1",
// and an instance bound to it; the connection is closed again at the end.
class StorageFixture {
public:
    // Members initialize in declaration order, so file_ must already be set when open() reads it.
    StorageFixture() : file_(dir_ / "Game.vantorel" / "project.db"), db_(open()) {
        execute(file_, "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P1', 'One', 0, 0);"
                       "INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P2', 'Two', 0, 0);"
                       "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) "
                       "VALUES ('G1', 'P1', 0, 0, 0);");
    }
    // This body runs before any member is destroyed, so the connection is closed, on the database
    // queue, while dir_ still exists.
    ~StorageFixture() {
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file_.string()); });
    }

    DatabaseManager& db() { return db_; }
    const std::filesystem::path& file() const { return file_; }
    std::filesystem::path bundle() const { return file_.parent_path(); }

    void addClip(const std::string& id, int64_t startMs, int64_t endMs, const std::string& gameId = "G1") {
        execute(file_, fmt::format("INSERT INTO clips (clip_id, game_id, start_time_ms, end_time_ms, title, created_at) "
                                   "VALUES ('{}', '{}', {}, {}, 'Clip {}', 1000)",
                                   id, gameId, startMs, endMs, id));
    }
    // Without an end time the bare word NULL goes into the SQL, leaving the end column null.
    void addMoment(const std::string& id, int64_t startMs, std::optional<int64_t> endMs,
                   const std::string& category = "Shot", const std::string& gameId = "G1") {
        execute(file_, fmt::format("INSERT INTO tags (tag_id, game_id, tag_category, start_timestamp_ms, "
                                   "end_timestamp_ms, created_at, modified_at) VALUES ('{}', '{}', '{}', {}, {}, 1000, 1000)",
                                   id, gameId, category, startMs, endMs ? std::to_string(*endMs) : "NULL"));
    }
    void addLayer(const std::string& id, const std::string& momentId, const std::string& type, int64_t createdAt) {
        execute(file_, fmt::format("INSERT INTO labels (label_id, tag_id, label_type, timestamp_ms, value, created_at) "
                                   "VALUES ('{}', '{}', '{}', 0, 'v', {})",
                                   id, momentId, type, createdAt));
    }
    // The tail follows FROM directly, so it may carry a condition, as in "playlists WHERE name =
    // 'U'".
    int64_t count(const std::string& sqlTail) { return queryInteger(file_, "SELECT count(*) FROM " + sqlTail); }
    std::vector<std::string> queryIds(const std::string& sql) { return queryStrings(file_, sql); }
    std::string text(const std::string& sql) {
        const auto values = queryStrings(file_, sql);
        return values.empty() ? std::string("<none>") : values.front();
    }

private:
    DatabaseManager open() {
        std::filesystem::create_directories(file_.parent_path());
        return openProject(file_);
    }

    // Keep this order: file_ is built from dir_, and open() needs file_.
    TempDir dir_;
    std::filesystem::path file_;
    DatabaseManager db_;
};

} // namespace vantorel::test
