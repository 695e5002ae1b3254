#pragma once

#include <cstdio>
#include <filesystem>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

#include "database/DatabaseManager.h"
#include "testing/TempDir.h"

namespace vantorel::bench {

// Sends the database layer's progress lines to /dev/null while a benchmark runs.
class QuietStdout {
public:
    QuietStdout() {
        std::cout.flush();
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int saved_ = -1;
};

// A private application container, so that no benchmark touches the user's own folder; removed
// again at exit.
inline const std::filesystem::path& benchContainer() {
    static test::TempDir folder;
    static const bool set = (DatabaseManager::setContainerDirectory(folder.path()), true);
    (void)set;
    return folder.path();
}

inline void openOnQueue(const std::filesystem::path& file, DatabaseManager::OpenMode mode) {
    auto opened = DatabaseManager::queue().sync(
        [&] { return DatabaseManager::openProjectConnectionInternal(file.string(), mode); });
    if (!opened) std::abort();
}

inline void closeOnQueue(const std::filesystem::path& file) {
    DatabaseManager::queue().sync([&] { DatabaseManager::closeConnectionInternal(file.string()); });
}

} // namespace vantorel::bench
