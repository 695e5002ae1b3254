#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "support/Date.h"

namespace vantorel {

// An analysis on disk: a ".vantorel" folder holding "project.db", "metadata.json" and the folders
// "videos", "thumbnails" and "exports" (with "clips" inside).
struct ProjectBundle {
    static constexpr const char* extension = ".vantorel";
    static constexpr const char* databaseFileName = "project.db";
    static constexpr const char* metadataFileName = "metadata.json";

    std::string projectId;
    std::string name;
    std::string sport;
    std::optional<std::string> season;
    std::filesystem::path bundlePath;
    std::filesystem::path databasePath;
    std::filesystem::path videosPath;
    std::filesystem::path thumbnailsPath;
    std::filesystem::path exportsPath;
    Date createdDate;      // the folder's own creation date
    Date lastModifiedDate; // the folder's own modification date

    bool operator==(const ProjectBundle&) const = default;
};

} // namespace vantorel
