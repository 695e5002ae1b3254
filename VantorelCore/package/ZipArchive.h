#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// Unpacks a ZIP archive (stored and deflated entries, ZIP64) into a folder. Archives come from
// outside, so every entry must land inside the destination, checksums are verified, and inflating
// stops at each entry's declared size and at an archive-wide total. Before anything is written the
// directory must hold as many records as it declares, no two records may share data, no entry
// may claim more than its method can expand to, and the declared total must fit the limit and the
// destination's free space.
namespace ZipArchive {

struct Entry {
    std::string name; // UTF-8, invalid sequences replaced
    uint16_t method = 0;
    uint16_t flags = 0;
    uint32_t crc32 = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t localHeaderOffset = 0;
};

struct ArchiveError {
    enum class Kind { unreadable, unsupportedCompression, pathEscapesDestination, corrupt, notAnArchive, tooLarge };
    Kind kind = Kind::notAnArchive;
    std::string text; // unreadable: the detail; otherwise the entry name
    uint16_t method = 0;
    bool operator==(const ArchiveError&) const = default;

    std::string message(std::string_view locale) const;
};

struct Limits {
    // Bytes all entries may unpack to together; an archive declaring more is refused as too large,
    // one producing more than it declared counts as corrupt.
    uint64_t totalBytes = 64ull << 30;
};

// Results are plain optionals (none: success) so that the fuzzing build, whose clang has no
// std::expected, compiles this file as it stands.
std::optional<ArchiveError> extract(const std::filesystem::path& archive, const std::filesystem::path& destination,
                                    const Limits& limits = {});
// Packs a folder's contents (the folder itself is not an entry) into an archive of stored entries,
// with ZIP64 records wherever a size, an offset or the count needs them (always, with
// `alwaysZip64`). Symbolic links are left out. The archive is written as "<archive>.partial" and
// renamed into place once whole, replacing a file there; a failed or cancelled one leaves
// nothing. `cancelled` is asked between chunks; a cancelled run answers `unreadable` "cancelled".
struct WriteOptions {
    bool alwaysZip64 = false;
    std::function<bool()> cancelled;
};
std::optional<ArchiveError> create(const std::filesystem::path& folder, const std::filesystem::path& archive,
                                   const WriteOptions& options = {});

std::optional<ArchiveError> entries(std::FILE* file, uint64_t size, std::vector<Entry>& out);
bool isJunkEntry(std::string_view name);
// The destination joined with the entry name as text and normalised; none when it would leave
// the destination (or names no file inside it).
std::optional<std::filesystem::path> target(const std::filesystem::path& destination, std::string_view name);

uint16_t readUInt16(std::string_view buffer, size_t at);
uint32_t readUInt32(std::string_view buffer, size_t at);
uint64_t readUInt64(std::string_view buffer, size_t at);
std::optional<size_t> lastOffset(uint32_t signature, std::string_view buffer);

} // namespace ZipArchive
} // namespace vantorel
