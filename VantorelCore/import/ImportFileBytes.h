#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace vantorel {

// The largest file an importer reads: a tagging export of a whole season is a few megabytes,
// and parsing holds several times the file in memory.
inline constexpr uintmax_t kLargestImportFileBytes = 256ull << 20;

// The bytes of a file chosen for import, for every importer alike: regular files only (a pipe or
// a device named like a data file would block or never end), refused at once past
// kLargestImportFileBytes, before anything is read.
std::expected<std::string, std::error_code> readImportFile(const std::filesystem::path& file);

// Why such a read failed, in English, for the importers' own messages.
std::string importFileReadReason(const std::error_code& error);

} // namespace vantorel
