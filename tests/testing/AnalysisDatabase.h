#pragma once

#include <filesystem>

#include "database/DatabaseManager.h"

namespace vantorel::test {

// An analysis database as creating an analysis makes it, closed again: opening refuses an empty
// file, so fixtures start from this.
inline void makeAnalysisDatabase(const std::filesystem::path& path) {
    DatabaseManager::queue().sync([&] {
        (void)DatabaseManager::openProjectConnectionInternal(path.string(), DatabaseManager::OpenMode::create);
        DatabaseManager::closeConnectionInternal(path.string());
    });
}

} // namespace vantorel::test
