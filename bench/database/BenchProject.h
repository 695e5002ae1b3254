/*
 * Gives a benchmark its own project database, already seeded and open for the object's lifetime.
 * The constructor points DatabaseManager at the temporary folder before it opens the file, and the
 * destructor closes the connection before the folder member is destroyed. Opening, closing and raw
 * SQL all go through the database queue, while db() hands out a manager for the same file.
 */
#pragma once

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include "BenchSupport.h"
#include "database/DatabaseManager.h"
#include "testing/TempDir.h"

namespace vantorel::bench {

// A project database in a temporary folder with analysis "P" and game "G".
class BenchProject {
public:
    BenchProject() {
        DatabaseManager::setContainerDirectory(dir_.path());
        DatabaseManager::queue().sync(
            [&] { (void)DatabaseManager::openProjectConnectionInternal(file_, DatabaseManager::OpenMode::create); });
        run("INSERT INTO projects (project_id, name, created_at, modified_at) VALUES ('P', 'Bench', 0, 0);"
            "INSERT INTO games (game_id, project_id, game_date, created_at, modified_at) VALUES ('G', 'P', 0, 0, 0);");
    }
    ~BenchProject() {
        DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file_); });
    }

    DatabaseManager& db() { return manager_; }
    const std::string& file() const { return file_; }

    // Runs statements on the project's connection, inside one transaction.
    void run(const std::string& sql) {
        // COMMIT is appended directly to the text, so the last statement passed in must end with
        // its own semicolon.
        DatabaseManager::queue().sync([&] {
            sqlite3* db = DatabaseManager::openConnection(file_);
            (void)Connection::execute(db, "BEGIN; " + sql + " COMMIT;");
        });
    }
    template <typename F>
    void onConnection(F&& f) {
        DatabaseManager::queue().sync([&] { f(DatabaseManager::openConnection(file_)); });
    }

private:
    // The order matters: file_ is built from dir_, and manager_ from file_.
    test::TempDir dir_;
    std::string file_ = (dir_ / "project.db").string();
    DatabaseManager manager_{file_};
};

} // namespace vantorel::bench
