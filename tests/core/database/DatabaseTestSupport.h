#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "database/DatabaseManager.h"
#include "support/DiagnosticEvent.h"

namespace vantorel::test {

// The application container of this test program (a temporary folder, set before any database use).
const std::filesystem::path& testContainer();

// Collects the core's events and notices while it lives; events may come from the database queue.
class EventRecorder {
public:
    EventRecorder();
    ~EventRecorder();
    std::vector<DiagnosticEvent> events() const; // drains the database queue first
    std::vector<std::string> notices() const;
    std::vector<std::string> messages() const;
    bool contains(std::string_view fragment) const;

private:
    mutable std::mutex mutex_;
    std::vector<DiagnosticEvent> events_;
    std::vector<std::string> notices_;
};

// Creates (or opens) a project database fully and returns an instance bound to it.
DatabaseManager openProject(const std::filesystem::path& file,
                            DatabaseManager::OpenMode mode = DatabaseManager::OpenMode::create);
// Runs `f(db)` on the database queue with the open connection of `path`.
template <typename F>
auto onConnection(const std::filesystem::path& path, F&& f) {
    return DatabaseManager::queue().sync([&] { return f(DatabaseManager::openConnection(path.string())); });
}
bool isOpen(const std::filesystem::path& path);
int64_t queryInteger(const std::filesystem::path& path, const std::string& sql);
std::vector<std::string> queryStrings(const std::filesystem::path& path, const std::string& sql);
void execute(const std::filesystem::path& path, const std::string& sql);
std::vector<std::string> columnsOf(const std::filesystem::path& path, const std::string& table);
// Runs `f` with standard output captured and returns what was printed.
template <typename F>
std::string printedBy(F&& f);

} // namespace vantorel::test

#include <gtest/gtest.h>

template <typename F>
std::string vantorel::test::printedBy(F&& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}
