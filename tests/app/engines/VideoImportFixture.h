#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "database/DatabaseManager.h"
#include "project/ProjectManager.h"
#include "testing/TempDir.h"
#include "testing/TestMedia.h"

namespace vantorel::test {

// An analysis made by a real project manager in a temporary container, with small videos made by
// FFmpeg at test time. The database is closed and drained before the folder goes.
struct VideoImportFixture : ::testing::Test {
    TempDir root;
    std::filesystem::path container = root / "Support" / "Vantorel";
    ProjectManager manager{root / "Support", container};
    ProjectBundle bundle;
    std::unique_ptr<DatabaseManager> database;

    void SetUp() override {
        auto made = manager.createProject("Import", "Basketball", std::nullopt);
        ASSERT_TRUE(made.has_value()) << made.error().what();
        bundle = *made;
        database = std::make_unique<DatabaseManager>(bundle.databasePath.string());
    }
    void TearDown() override {
        database.reset();
        closeAll();
    }
    void closeAll() {
        for (const auto& path : manager.registeredDatabasePaths())
            DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(path.string()); });
        DatabaseManager::queue().sync([] {});
    }

    // A picture-only clip of `seconds` at a tiny size, made once per build folder.
    static std::filesystem::path clip(double seconds, const std::string& tag = "") {
        const std::string name = "import-" + std::to_string(int(seconds * 10)) + tag + ".mp4";
        return TestMedia::make(name, "-f lavfi -i color=c=" + std::string(tag.empty() ? "blue" : "red") +
                                         ":size=64x36:rate=2:duration=" + std::to_string(seconds) +
                                         " -c:v libx264 -g 20");
    }
    // A copy of `file` in the user's own folder, as a user would choose it.
    std::filesystem::path userFile(const std::filesystem::path& file, const std::string& name) {
        std::filesystem::create_directories(root / "User");
        const auto to = root / "User" / name;
        std::filesystem::copy_file(file, to, std::filesystem::copy_options::overwrite_existing);
        return to;
    }
    std::string gameId(const std::string& name = "Game 1") {
        auto id = database->createGame(bundle.projectId, name, 0, Date::now(), GameVideoMode::angles);
        EXPECT_TRUE(id.has_value());
        return id.value_or("");
    }

    // Runs the event loop until `done` holds (at most a minute).
    static bool waitUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
};

} // namespace vantorel::test
