#pragma once

#include <cstddef>
#include <filesystem>
#include <system_error>

namespace vantorel {

struct FolderCopyResult {
    std::error_code error;
    size_t skipped = 0; // links, pipes, sockets and devices found in the source and left behind
};

// Copies the folders and regular files under `from` into `to` (created, with any missing parent).
// A symbolic link is never followed nor copied: a folder brought in from outside must not reach,
// or later let a writer of ours reach, a file outside itself. Stops at the first failure.
FolderCopyResult copyRegularTree(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace vantorel
