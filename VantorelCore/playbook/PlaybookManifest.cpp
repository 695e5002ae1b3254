/*
 * Converts a playbook's manifest to and from JSON, reads and writes it in the playbook's folder,
 * and makes or checks the names of folders and files. Reading goes through small accessors that
 * throw std::invalid_argument on a missing key or a wrong type, so no field is silently defaulted.
 * Names pass through withoutControlCharacters on the way in and on the way out. The name functions
 * work on text alone and do not look at the disk.
 */
#include "playbook/PlaybookManifest.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "support/AtomicFile.h"
#include "support/TextDecoding.h"

namespace vantorel {

namespace {

// The reference points into `j`, which must outlive it. A key whose value is null counts as
// present and is refused by the caller's type check.
const nlohmann::json& member(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) throw std::invalid_argument("not an object");
    const auto found = j.find(key);
    if (found == j.end()) throw std::invalid_argument(std::string("missing key ") + key);
    return *found;
}

std::string stringMember(const nlohmann::json& j, const char* key) {
    const auto& value = member(j, key);
    if (!value.is_string()) throw std::invalid_argument(std::string("not a string: ") + key);
    return value.get<std::string>();
}

// Positions and counts of a playbook's lists: rows of the interface's models, which count in int.
constexpr int64_t kLargestCount = std::numeric_limits<int32_t>::max();

// A count or position from 0 to kLargestCount; anything else (a negative, or an unsigned past
// int64 that would wrap when read as signed) is refused rather than read as another number.
int64_t countMember(const nlohmann::json& j, const char* key) {
    const auto& value = member(j, key);
    // True for signed and unsigned integers but not for floating-point ones, so 3.0 is refused.
    if (!value.is_number_integer()) throw std::invalid_argument(std::string("not an integer: ") + key);
    // The parser stores non-negative integers as unsigned and negative ones as signed, so each is
    // compared in its own type. 2147483647 passes, 2147483648 does not.
    if (value.is_number_unsigned() ? value.get<uint64_t>() > static_cast<uint64_t>(kLargestCount)
                                   : value.get<int64_t>() < 0 || value.get<int64_t>() > kLargestCount)
        throw std::invalid_argument(std::string("out of range: ") + key);
    return value.get<int64_t>();
}

// An internet date-time with whole seconds; fractions are refused, as the writers never make them.
Date dateMember(const nlohmann::json& j, const char* key) {
    const auto text = stringMember(j, key);
    const auto date = text.find('.') == std::string::npos ? Date::fromIso8601(text) : std::nullopt;
    if (!date) throw std::invalid_argument(std::string("not a date: ") + key);
    return *date;
}

// Counts bytes; a shorter id is used whole.
std::string firstEight(std::string_view id) { return std::string(id.substr(0, 8)); }

} // namespace

// nlohmann finds these functions by argument-dependent lookup, so they must stay in the namespace
// of their types.
void to_json(nlohmann::json& j, const PlaybookPlaylistEntry& entry) {
    j = nlohmann::json{{"id", entry.id},
                       {"name", withoutControlCharacters(entry.name)},
                       {"purpose", entry.purpose},
                       {"bundleDirectoryName", entry.bundleDirectoryName},
                       {"displayOrder", entry.displayOrder},
                       {"importedAt", entry.importedAt.iso8601()},
                       {"clipCount", entry.clipCount}};
}

// Fields are assigned one after another, so a throw leaves the entry partly overwritten.
// displayOrder and clipCount are written unchecked, and callers must keep them from 0 to
// 2147483647 for the file to read back.
void from_json(const nlohmann::json& j, PlaybookPlaylistEntry& entry) {
    entry.id = stringMember(j, "id");
    entry.name = withoutControlCharacters(stringMember(j, "name"));
    entry.purpose = stringMember(j, "purpose");
    entry.bundleDirectoryName = stringMember(j, "bundleDirectoryName");
    entry.displayOrder = countMember(j, "displayOrder");
    entry.importedAt = dateMember(j, "importedAt");
    entry.clipCount = countMember(j, "clipCount");
}

void to_json(nlohmann::json& j, const PlaybookManifest& manifest) {
    j = nlohmann::json{{"id", manifest.id},
                       {"name", withoutControlCharacters(manifest.name)},
                       {"createdAt", manifest.createdAt.iso8601()},
                       {"modifiedAt", manifest.modifiedAt.iso8601()},
                       {"playlists", manifest.playlists}};
}

void from_json(const nlohmann::json& j, PlaybookManifest& manifest) {
    manifest.id = stringMember(j, "id");
    manifest.name = withoutControlCharacters(stringMember(j, "name"));
    manifest.createdAt = dateMember(j, "createdAt");
    manifest.modifiedAt = dateMember(j, "modifiedAt");
    const auto& playlists = member(j, "playlists");
    if (!playlists.is_array()) throw std::invalid_argument("not an array: playlists");
    // Without this, reading into a manifest already filled would append to its playlists.
    manifest.playlists.clear();
    // One bad entry throws and refuses the whole manifest. Entries keep the order of the file;
    // sorting by displayOrder is left to sortEntries.
    for (const auto& entry : playlists) manifest.playlists.push_back(entry.get<PlaybookPlaylistEntry>());
}

// By default dump throws on a string that is not valid UTF-8.
std::string PlaybookManifest::encoded() const {
    // nlohmann's objects keep their keys sorted, which is the order the file promises.
    return nlohmann::json(*this).dump(2);
}

std::expected<PlaybookManifest, JsonReadFailure> PlaybookManifest::decode(std::string_view text) {
    return decodeJson<PlaybookManifest>(text);
}

std::expected<PlaybookManifest, JsonReadFailure> PlaybookManifest::read(const std::filesystem::path& playbookFolder) {
    return readJsonFileAs<PlaybookManifest>(playbookFolder / kFileName);
}

// The text is complete before the file function is called, so a throw while encoding leaves the
// file on disk untouched.
std::error_code PlaybookManifest::write(const std::filesystem::path& playbookFolder) const {
    return writeFileReplacing(playbookFolder / kFileName, encoded());
}

// The sort is stable: entries with equal displayOrder keep their relative order.
void sortEntries(std::vector<PlaybookPlaylistEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.displayOrder < b.displayOrder; });
}

// Each listed character becomes one dash, so "Set: A/B" turns into "Set- A-B". The result can be
// empty.
std::string safeFolderName(std::string_view name) {
    std::string safe;
    safe.reserve(std::min(name.size(), kMaxSafeNameBytes));
    // A NUL would cut the name the system sees.
    for (const char c : withoutControlCharacters(name))
        safe += std::string_view("/\\:?\"<>|").find(c) != std::string_view::npos ? '-' : c;
    if (safe.size() > kMaxSafeNameBytes) {
        // If the first byte to drop is a UTF-8 continuation byte (10xxxxxx), the cut moves back to
        // the start of that character, which is then dropped whole. The size check above keeps
        // safe[cut] in range.
        size_t cut = kMaxSafeNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut; // whole characters
        safe.resize(cut);
    }
    return safe;
}

std::string defaultPlaybookFolderName(std::string_view name, std::string_view id) {
    return playlistFolderName(name, id) + "." + PlaybookManifest::kExtension;
}

// The byte limit covers only the name part; the underscore and id add up to 9 bytes. Equal names
// stay apart as long as the first eight bytes of their ids differ.
std::string playlistFolderName(std::string_view name, std::string_view id) {
    return safeFolderName(name) + "_" + firstEight(id);
}

std::filesystem::path withPlaybookExtension(const std::filesystem::path& chosen) {
    std::string extension = chosen.extension().string();
    // The parameter is unsigned char because std::tolower is undefined for negative values. The
    // comparison below ignores case only if kExtension itself is lower case.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == std::string(".") + PlaybookManifest::kExtension) return chosen;
    auto named = chosen;
    // Appends to the name and does not replace an ending, so the ".v2" of "Set.v2" is kept.
    named += std::string(".") + PlaybookManifest::kExtension;
    return named;
}

// The leading-dot test refuses ".", ".." and hidden files at once.
bool isPlainFileName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.find('/') != std::string_view::npos) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    // Catches whatever else the platform treats as a separator or root: on Windows "a\b" has the
    // file name "b", which differs from the input.
    return std::filesystem::path(name).filename().string() == name;
}

// Looser than isPlainFileName: a leading dot is allowed, and only "." and ".." are refused, as
// they would name the folder itself or its parent.
bool isSingleFolderName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    return true;
}

} // namespace vantorel
