#pragma once

#include <filesystem>
#include <string>

namespace vantorel::test {

// A fresh folder under the temporary directory, removed with everything in it on destruction, so
// a fixture holding one leaves nothing behind whether its test passes, fails or is skipped.
class TempDir {
public:
    enum class DatabaseQueue { drain, leave };
    explicit TempDir(DatabaseQueue queue = DatabaseQueue::drain);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& child) const { return path_ / child; }

private:
    std::filesystem::path path_;
    bool drainsDatabaseQueue_ = true;
};

// A folder shared by the whole test program (the application container of its tests), made on first
// use and removed when the program ends. Never a heap object that nothing deletes: ctest runs every
// test in a process of its own, so each such leak leaves one folder per test.
const std::filesystem::path& programTempDir();

// The application's container pointed at `folder` for a scope, and at the program's shared folder
// after it: a removed folder left as the container would be made again, and left behind, by the
// next test that reaches the application database.
class ContainerScope {
public:
    explicit ContainerScope(const std::filesystem::path& folder);
    ~ContainerScope();
    ContainerScope(const ContainerScope&) = delete;
    ContainerScope& operator=(const ContainerScope&) = delete;
};

// Runs this test program again with only the tests `filter` selects and with `temporaryDirectory`
// as its temporary directory (TMPDIR), its output discarded; returns its exit code, -1 when it
// did not exit by itself.
int runThisProgram(const std::string& filter, const std::filesystem::path& temporaryDirectory);

} // namespace vantorel::test
