/*
 * Fakes and helpers for tests of the project code. The two fakes implement the window interfaces
 * with plain public members: a test sets the answers it wants, passes the fakes to the code under
 * test and afterwards reads what was called. The log capture holds the project log's one static
 * observer for as long as it lives. The file functions put a small project bundle on disk and read
 * files back unchanged.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "database/DatabaseManager.h"
#include "testing/AnalysisDatabase.h"
#include "support/DiagnosticEvent.h"
#include "window/ProjectContext.h"
#include "project/ProjectLog.h"

namespace vantorel::test {

// The navigation state of a window, as far as the context and routing look at it.
class FakeNavigation : public WindowNavigation {
public:
    std::optional<std::string> projectId;
    std::optional<std::string> projectName;
    std::optional<std::string> gameId;
    bool onHome = false;
    bool severalGames = false;
    std::vector<std::string> opened;
    int returnedToProject = 0;
    int cleared = 0;

    std::optional<std::string> currentProjectId() const override { return projectId; }
    std::optional<std::string> currentProjectName() const override { return projectName; }
    bool isOnHomeScreen() const override { return onHome; }
    void openProject(const std::string& id) override { opened.push_back(id); }
    void returnToLastProjectScreen() override { ++returnedToProject; }
    // Besides being counted, this drops the project and game ids, so later reads answer nullopt as
    // after a real close. The project's name stays as it was set.
    void clearProject() override {
        ++cleared;
        projectId.reset();
        gameId.reset();
    }
    std::optional<std::string> currentGameId() const override { return gameId; }
    bool hasSeveralGames() const override { return severalGames; }
};

// Records what the context asked of the window's managers, in order.
class FakeServices : public WindowServices {
public:
    // Not owned: the list must outlive this fake. Because it belongs to the test, other recorders
    // can write to it too and one order covers them all.
    std::vector<std::string>* calls;
    bool take = false;
    explicit FakeServices(std::vector<std::string>* record) : calls(record) {}
    void flushPendingSaves() override { calls->push_back("flush"); }
    void resetPlaylists() override { calls->push_back("resetPlaylists"); }
    void tearDownScreens() override { calls->push_back("tearDownScreens"); }
    void clearUndo() override { calls->push_back("clearUndo"); }
    void clearTimeline() override { calls->push_back("clearTimeline"); }
    void useDatabase(DatabaseManager&, const std::optional<ProjectBundle>& bundle) override {
        // Only the presence of a bundle is recorded, not which one it is.
        calls->push_back(bundle ? "useDatabase(bundle)" : "useDatabase");
    }
    void loadProject(const std::string& id) override { calls->push_back("load " + id); }
    bool takeIsUnderWay() const override { return take; }
};

// The project code's log lines for the duration of a test.
struct CapturedLog {
    std::vector<DiagnosticEvent> events;
    CapturedLog() {
        // The observer keeps this object's address, so a capture must stay where it was made. The
        // slot is single: a second capture would take it from the first, and the end of either
        // would leave it empty.
        ProjectLog::observer = [this](const DiagnosticEvent& event) { events.push_back(event); };
    }
    ~CapturedLog() { ProjectLog::observer = nullptr; }
    bool has(const std::string& message) const {
        for (const auto& event : events)
            if (event.message == message) return true;
        return false;
    }
    int count(const std::string& message) const {
        int n = 0;
        for (const auto& event : events) n += event.message == message ? 1 : 0;
        return n;
    }
};

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream closes at the end of the statement, so the text is on disk on return.
    // Binary mode keeps line ends as given.
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}


// A bundle with the two files opening needs, and no real database.
inline void writeBundle(const std::filesystem::path& bundle, const std::string& projectId,
                        const std::string& name = "Game") {
    // The id and name go into the JSON unescaped, so they must hold no quotes or backslashes.
    writeFile(bundle / "metadata.json",
              R"({"project_id":")" + projectId + R"(","name":")" + name + R"(","sport":"basketball"})");
    writeFile(bundle / "project.db", "");
}

} // namespace vantorel::test
