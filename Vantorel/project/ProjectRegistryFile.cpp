/*
 * Turns the project list into a JSON array on disk and back, keeping the entries that decode.
 * Reading goes from raw bytes through decodeLeniently to decodeEntry, one element at a time; if
 * the whole or a part is rejected, the same bytes are copied beside the file before the shorter
 * list is returned. Saving first asks canReplace, then writes the complete list as one text. A
 * save carries just the entries it is given, so read has to come first for rejected content to
 * survive in the copy. removeEntry does no file work itself and runs the two steps handed to it.
 */
#include "project/ProjectRegistryFile.h"

#include <system_error>

#include <QByteArray>
#include <QCryptographicHash>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "support/AtomicFile.h"
#include "support/JsonReading.h"
#include "support/PathText.h"
#include "project/ProjectLog.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUnreadableHint =
    "A copy of the file as it was is kept beside it, named project_registry.unreadable-\u2026.json.";

// Missing and null both mean absent and leave wrongType alone; another non-string value sets it.
// The flag is not cleared here, so one variable can gather the outcome of several calls, as in
// decodeEntry.
std::optional<std::string> optionalString(const nlohmann::json& element, const char* key, bool& wrongType) {
    const auto it = element.find(key);
    if (it == element.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) {
        wrongType = true;
        return std::nullopt;
    }
    return it->get<std::string>();
}

} // namespace

void to_json(nlohmann::json& j, const ProjectRegistryEntry& entry) {
    j = nlohmann::json{{"projectId", entry.projectId},
                       {"name", entry.name},
                       {"lastModified", entry.lastModified.referenceSeconds()}};
    // A folder named on another system need not be UTF-8; its exact bytes still go in.
    setPathText(j, "bundlePath", entry.bundlePath);
    if (entry.bookmarkData) {
        // Bookmark bytes need not be UTF-8, which JSON text must be, so they go in as Base64: the
        // three bytes "ABC" become "QUJD".
        const QByteArray raw = QByteArray::fromStdString(*entry.bookmarkData);
        j["bookmarkData"] = raw.toBase64().toStdString();
    }
    if (entry.cachedDuration) j["cachedDuration"] = *entry.cachedDuration;
}

// All or nothing: one bad field rejects the element, so decodeLeniently counts a damaged entry
// instead of listing it half filled. An absent bookmark or duration is no damage.
std::optional<ProjectRegistryEntry> ProjectRegistryFile::decodeEntry(const nlohmann::json& element) {
    if (!element.is_object()) return std::nullopt;
    ProjectRegistryEntry entry;
    for (auto [key, field] : {std::pair{"projectId", &entry.projectId}, std::pair{"name", &entry.name}}) {
        const auto it = element.find(key);
        if (it == element.end() || !it->is_string()) return std::nullopt;
        *field = it->get<std::string>();
    }
    auto bundlePath = pathText(element, "bundlePath");
    // The system reads a path only up to a NUL, so such a path would name another folder.
    if (!bundlePath || bundlePath->find('\0') != std::string::npos) return std::nullopt;
    entry.bundlePath = std::move(*bundlePath);
    const auto modified = element.find("lastModified");
    // is_number also accepts an integer, so 700000000 and 700000000.0 give the same date.
    if (modified == element.end() || !modified->is_number()) return std::nullopt;
    entry.lastModified = Date::fromReferenceSeconds(modified->get<double>());

    bool wrongType = false;
    if (auto bookmark = optionalString(element, "bookmarkData", wrongType)) {
        // Without the abort option Qt skips invalid characters and would return bytes that differ
        // from the saved bookmark.
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(*bookmark),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        entry.bookmarkData = (*decoded).toStdString();
    }
    entry.cachedDuration = optionalString(element, "cachedDuration", wrongType);
    // Tested once for both optional fields: a cachedDuration of 90 instead of "90" ends here and
    // costs the whole entry, not just the duration.
    if (wrongType) return std::nullopt;
    return entry;
}

// For [valid, 5, valid] the result is two entries in file order and skipped = 1. An empty array
// gives no entries and nothing skipped, which read accepts without a log line or a copy.
std::optional<ProjectRegistryFile::Decoded> ProjectRegistryFile::decodeLeniently(std::string_view bytes) {
    const auto json = parseJson(bytes);
    if (!json || !json->is_array()) return std::nullopt;
    Decoded decoded;
    for (const auto& element : *json) {
        if (auto entry = decodeEntry(element))
            decoded.entries.push_back(std::move(*entry));
        else
            ++decoded.skipped;
    }
    return decoded;
}

std::vector<ProjectRegistryEntry> ProjectRegistryFile::read(const fs::path& registry) {
    const auto bytes = readFileBytes(registry);
    if (!bytes) {
        std::error_code error;
        // A missing file stays silent; one that exists but could not be read is logged. The caller
        // gets an empty list either way, which is why save checks the file again through
        // canReplace.
        if (fs::exists(registry, error))
            ProjectLog::log(DiagnosticSeverity::critical, DiagnosticSubsystem::project,
                            "Project list: the file is there but could not be opened \u2014 " +
                                logSafeDescription(bytes.error()));
        return {};
    }
    auto decoded = decodeLeniently(*bytes);
    if (!decoded || decoded->skipped > 0) {
        const std::string what = decoded ? fmt::format("{} entr(ies)", decoded->skipped) : "the whole file";
        ProjectLog::log(DiagnosticSeverity::critical, DiagnosticSubsystem::project,
                        "Project list: " + what + " could not be read", kUnreadableHint);
        // Copied now, because a later save of the returned list would erase what was rejected.
        keepAside(*bytes, registry);
    }
    return decoded ? std::move(decoded->entries) : std::vector<ProjectRegistryEntry>{};
}

// Derived from the content alone, so reading the same damaged file again gives the same name. Six
// bytes of digest make twelve hex digits.
std::string ProjectRegistryFile::keepAsideName(std::string_view bytes) {
    const QByteArray digest = QCryptographicHash::hash(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                                       QCryptographicHash::Sha256);
    return "project_registry.unreadable-" + digest.left(6).toHex().toStdString() + ".json";
}

void ProjectRegistryFile::keepAside(std::string_view bytes, const fs::path& registry) {
    const fs::path copy = registry.parent_path() / keepAsideName(bytes);
    std::error_code error;
    // A file of this name is taken to hold these very bytes, so repeated reads leave one copy.
    if (fs::exists(copy, error)) return;
    if (const auto failed = writeFileReplacing(copy, bytes))
        ProjectLog::log(DiagnosticSeverity::critical, DiagnosticSubsystem::project,
                        "Project list: the copy of the unreadable file could not be kept \u2014 " +
                            logSafeDescription(failed));
}

bool ProjectRegistryFile::canReplace(const fs::path& registry) {
    std::error_code error;
    if (!fs::exists(registry, error)) return true;
    // The test is whether the bytes can be read, not whether they decode. An undecodable file
    // passes, since read can copy its bytes aside; one that cannot be read has no such copy, and
    // replacing it would lose its entries.
    return readFileBytes(registry).has_value();
}

bool ProjectRegistryFile::save(const std::vector<ProjectRegistryEntry>& entries, const fs::path& registry) {
    if (!canReplace(registry)) {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::project,
                        "project registry not written \u2014 the file there could not be opened");
        return false;
    }
    // Paths keep their exact bytes (to_json); a name that is not UTF-8 is shown with U+FFFD
    // rather than leave the list unwritable for good.
    const std::string bytes = nlohmann::json(entries).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (const auto failed = writeFileReplacing(registry, bytes)) {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::project,
                        "project registry not written \u2014 " + logSafeDescription(failed));
        return false;
    }
    return true;
}

std::expected<void, ProjectError> ProjectRegistryFile::removeEntry(const std::string& projectId,
                                                                   const std::vector<ProjectRegistryEntry>& entries,
                                                                   const SaveStep& save, const DeleteStep& remove) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const auto& entry) { return entry.projectId == projectId; });
    if (found == entries.end()) return std::unexpected(ProjectError::projectNotFound());
    // A copy, because the save step may change the list that entries refers to before remove runs.
    const ProjectRegistryEntry removed = *found;
    std::vector<ProjectRegistryEntry> remaining;
    // If two entries share the id, both leave the list, while remove receives the first of them.
    for (const auto& entry : entries)
        if (entry.projectId != projectId) remaining.push_back(entry);
    // A failed save stops here, before remove has run. If remove fails instead, the entry is
    // already off the saved list and the caller gets that error.
    if (!save(remaining)) return std::unexpected(ProjectError::registryNotWritten());
    return remove(removed);
}

} // namespace vantorel
