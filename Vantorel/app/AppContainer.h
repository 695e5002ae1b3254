#pragma once

#include <filesystem>
#include <optional>

namespace vantorel {

// The application's own support folder (QStandardPaths::AppDataLocation).
struct AppContainer {
    // Created with any missing parents on each ask (a failure to create it is ignored);
    // none when the platform names no such folder.
    static std::optional<std::filesystem::path> directory();
};

} // namespace vantorel
