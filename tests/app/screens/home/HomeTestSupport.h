#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include "database/DatabaseManager.h"
#include "support/DiagnosticEvent.h"
#include "project/ProjectManager.h"
#include "ui/Alerts.h"

namespace vantorel::test {

// A clean registry, recorded alerts answered from a script, and the analyses a test made removed
// afterwards, also when it fails.
struct HomeFixture : testing::Test {
    struct Shown {
        QString title;
        QString text;
    };
    std::vector<Shown> alerts;
    std::vector<int> answers; // taken in order; 0 once they run out
    std::vector<std::string> logLines;
    std::vector<std::filesystem::path> made;
    std::function<int(const Alert&)> previousAlerts = Alerts::present;
    std::function<void(const DiagnosticEvent&)> previousSink = CoreDiagnostics::sink;

    void SetUp() override {
        ProjectManager::shared().saveProjectRegistry({});
        Alerts::present = [this](const Alert& alert) {
            alerts.push_back({alert.title, alert.text});
            if (answers.empty()) return 0;
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
        // The sink is read on the database queue too, where an earlier test's connections may
        // still be closing: it changes only while that queue is idle.
        DatabaseManager::queue().sync([] {});
        CoreDiagnostics::sink = [this](const DiagnosticEvent& event) { logLines.push_back(event.message); };
    }
    void TearDown() override {
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (!window->parentWidget()) windows.emplace_back(window);
        for (auto& window : windows) delete window.data();
        Alerts::present = previousAlerts;
        DatabaseManager::queue().sync([] {}); // the closed windows' connections close there
        CoreDiagnostics::sink = previousSink;
        for (const auto& entry : ProjectManager::shared().readRegistry()) made.push_back(entry.bundlePath);
        ProjectManager::shared().saveProjectRegistry({});
        std::error_code ignored;
        for (const auto& path : made) std::filesystem::remove_all(path, ignored);
        std::filesystem::remove_all(ProjectManager::shared().projectsDirectory(), ignored);
    }

    // A registered analysis with a real database.
    ProjectBundle makeAnalysis(const std::string& name) {
        auto bundle = ProjectManager::shared().createProject(name, "Basketball", std::nullopt);
        EXPECT_TRUE(bundle.has_value()) << name;
        made.push_back(bundle->bundlePath);
        return *bundle;
    }
    bool hasLine(const std::string& line) const {
        return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
    }
};

} // namespace vantorel::test
