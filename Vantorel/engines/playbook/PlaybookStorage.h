#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QSettings;

namespace vantorel {

// Where one playbook manager keeps its own things: the folder of the playbooks the system creates,
// the recent list, the user-defaults store and the analyses' databases.
struct PlaybookStorage {
    static constexpr const char* kPlaybooksFolder = "Playbooks";
    static constexpr const char* kRecentFileName = "recent_playbooks.json";

    std::filesystem::path playbooksDirectory;
    std::filesystem::path recentPlaybooksFile;
    std::shared_ptr<QSettings> defaults;
    std::function<std::vector<std::filesystem::path>()> projectDatabases;

    // The container folder's "Playbooks" and "recent_playbooks.json", the application's settings
    // and the project registry. Creates no folder.
    static PlaybookStorage standard();
    // Both places inside `folder`, the given settings, no analyses: for a manager of its own.
    static PlaybookStorage inFolder(const std::filesystem::path& folder, std::shared_ptr<QSettings> defaults);
};

} // namespace vantorel
