#pragma once

#include <filesystem>
#include <optional>

namespace vantorel {

// The application's container folder: every application-wide file (databases, project registry,
// default projects folder, logs) lives in it. On Linux it is QStandardPaths::AppDataLocation, whose
// parent stands in for the platform's Application Support folder.
struct AppContainer {
    static constexpr const char* folderName = "Vantorel";

    // Created with any missing parents on each ask (a failure to create it is ignored); none when the
    // platform names no such folder. The first ask brings in, once per process, what the older
    // container folder holds and the container lacks, and tells the database engine where it is.
    static std::optional<std::filesystem::path> directory();
    // The folder that holds the container, its backups and the older container folder.
    static std::optional<std::filesystem::path> applicationSupportDirectory();
};

} // namespace vantorel
