/*
 * Makes and removes the temporary folders, moves the application's container in and out of them,
 * and reruns the test program as a child process. The database queue ties the first two together:
 * both destructors can wait on it, so that pending closes finish before a folder goes or the
 * container moves.
 */
#include "testing/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/DatabaseManager.h"

extern char** environ;

namespace vantorel::test {

TempDir::TempDir(DatabaseQueue queue) : drainsDatabaseQueue_(queue == DatabaseQueue::drain) {
    // mkdtemp replaces the six X's in place, so `pattern` holds the real folder name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "vantorel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Released project databases close on the database queue a moment later; an open one would
    // write its journal back into the folder after it is gone.
    if (drainsDatabaseQueue_) DatabaseManager::queue().sync([] {});
    // With an error code remove_all reports a failed removal without throwing a filesystem error
    // out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

const std::filesystem::path& programTempDir() {
    // Destroyed at exit, after every test has run and possibly after the database queue.
    static const TempDir folder(TempDir::DatabaseQueue::leave);
    return folder.path();
}

ContainerScope::ContainerScope(const std::filesystem::path& folder) { DatabaseManager::setContainerDirectory(folder); }

ContainerScope::~ContainerScope() {
    DatabaseManager::queue().sync([] {});
    DatabaseManager::setContainerDirectory(programTempDir());
}

int runThisProgram(const std::string& filter, const std::filesystem::path& temporaryDirectory) {
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filterArgument = "--gtest_filter=" + filter;
    std::vector<char*> arguments = {const_cast<char*>(program.c_str()), filterArgument.data(), nullptr};

    std::string tmpdir = "TMPDIR=" + temporaryDirectory.string();
    std::vector<char*> environment;
    // The inherited TMPDIR is left out, so the child sees just the one appended below.
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "TMPDIR=", 7) != 0) environment.push_back(*entry);
    environment.push_back(tmpdir.data());
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Must follow the open: stderr copies whatever stdout is at that moment, by then /dev/null.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = 0;
    const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    int status = 0;
    // A child ended by a signal has no exit code and gives -1, so a crash cannot pass for a test
    // result.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace vantorel::test
