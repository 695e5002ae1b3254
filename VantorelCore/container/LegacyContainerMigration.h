#pragma once

#include <filesystem>
#include <string_view>

namespace vantorel {

// Brings what the older container folder holds, and the container lacks, into the container.
// The older folder is only read; nothing in the container is ever overwritten or removed.
struct LegacyContainerMigration {
    static constexpr std::string_view legacyFolderName = "com.vantorel.vantorel-v1";

    // Counted per file.
    struct Outcome {
        int copied = 0;
        int skipped = 0;
        int failed = 0;
        bool operator==(const Outcome&) const = default;
    };

    // All zeros when `legacy` is not an existing folder.
    static Outcome migrate(const std::filesystem::path& legacy, const std::filesystem::path& container);

    // Copies `source` to `destination` through a staging file in the destination's folder, kept only
    // when its size matches the source's. An existing destination is skipped.
    static void copyFile(const std::filesystem::path& source, const std::filesystem::path& destination,
                         Outcome& outcome);
};

} // namespace vantorel
