/*
 * Supplies the container folder, the event recorder and the helpers that reach a connection by its
 * path. A global GoogleTest environment sets the container before the first test runs. The query
 * helpers go through onConnection and so run on the database queue after earlier jobs.
 * EventRecorder takes over the process-wide sink and notice, so only one can usefully live at a
 * time.
 */
#include "DatabaseTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/SQLiteQuery.h"
#include "testing/TempDir.h"

namespace vantorel::test {

namespace {

class ContainerEnvironment : public testing::Environment {
public:
    void SetUp() override { DatabaseManager::setContainerDirectory(testContainer()); }
};

// Registered during static initialisation, before the tests start. GoogleTest takes ownership of
// the environment and deletes it.
[[maybe_unused]] const auto* kEnvironment = testing::AddGlobalTestEnvironment(new ContainerEnvironment);

} // namespace

const std::filesystem::path& testContainer() { return programTempDir(); }

EventRecorder::EventRecorder() {
    // Both callbacks capture this and may run on another thread, hence the lock here and their
    // replacement in the destructor.
    CoreDiagnostics::sink = [this](const DiagnosticEvent& event) {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    };
    CoreDiagnostics::notice = [this](const std::string& text) {
        std::lock_guard lock(mutex_);
        notices_.push_back(text);
    };
}

EventRecorder::~EventRecorder() {
    // Draining comes first so that jobs already queued still find a living recorder; only then are
    // the callbacks cut off.
    DatabaseManager::queue().sync([] {});
    CoreDiagnostics::sink = [](const DiagnosticEvent&) {};
    CoreDiagnostics::notice = [](const std::string&) {};
}

std::vector<DiagnosticEvent> EventRecorder::events() const {
    // Must come before the lock: a queued job that records an event needs mutex_, and waiting for
    // it with the mutex held would deadlock.
    DatabaseManager::queue().sync([] {});
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> EventRecorder::notices() const {
    std::lock_guard lock(mutex_);
    return notices_;
}

std::vector<std::string> EventRecorder::messages() const {
    std::vector<std::string> result;
    for (const auto& event : events()) result.push_back(event.message);
    return result;
}

bool EventRecorder::contains(std::string_view fragment) const {
    for (const auto& message : messages())
        if (message.find(fragment) != std::string::npos) return true;
    return false;
}

DatabaseManager openProject(const std::filesystem::path& file, DatabaseManager::OpenMode mode) {
    DatabaseManager manager(file.string());
    const auto opened = DatabaseManager::queue().sync(
        [&] { return DatabaseManager::openProjectConnectionInternal(file.string(), mode); });
    // The error is read only on failure, because error() is not valid on a success.
    EXPECT_TRUE(opened.has_value()) << (opened ? "" : opened.error().message());
    return manager;
}

bool isOpen(const std::filesystem::path& path) {
    return onConnection(path, [](sqlite3* db) { return db != nullptr; });
}

int64_t queryInteger(const std::filesystem::path& path, const std::string& sql) {
    // A failed query gives -1, which a count cannot be mistaken for.
    return onConnection(path, [&](sqlite3* db) { return SQLiteQuery::integer(db, sql).value_or(-1); });
}

std::vector<std::string> queryStrings(const std::filesystem::path& path, const std::string& sql) {
    return onConnection(path, [&](sqlite3* db) { return SQLiteQuery::strings(db, sql).value_or(std::vector<std::string>{}); });
}

void execute(const std::filesystem::path& path, const std::string& sql) {
    const auto done = onConnection(path, [&](sqlite3* db) { return Connection::execute(db, sql); });
    ASSERT_TRUE(done.has_value()) << done.error();
}

std::vector<std::string> columnsOf(const std::filesystem::path& path, const std::string& table) {
    return queryStrings(path, "SELECT name FROM pragma_table_info('" + table + "')");
}

} // namespace vantorel::test
