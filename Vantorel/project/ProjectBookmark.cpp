/*
 * Writes down where a bundle is as JSON and finds it again later. make() stores the absolute path,
 * the device and inode, and the project id. resolve() tries the cheapest match first, the same
 * file identity at the same path, then reads the project id there, and only then looks through
 * folders. The id is what survives a copy or a move to another disk, where the inode changes.
 */
#include "project/ProjectBookmark.h"

#include <system_error>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "project/ProjectBundle.h"
#include "support/JsonReading.h"
#include "support/PathText.h"
#include "support/Uuid.h"

namespace vantorel {

namespace fs = std::filesystem;

namespace {

struct Identity {
    uint64_t device = 0;
    uint64_t inode = 0;
};

// Symbolic links are followed, so the identity is that of the folder a link points to.
std::optional<Identity> identityOf(const fs::path& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return Identity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

bool holdsProject(const fs::path& bundle, const std::string& projectId) {
    const auto id = ProjectBookmark::bundleProjectId(bundle);
    return id && idsEqual(*id, projectId);
}

std::optional<fs::path> findBundle(const fs::path& folder, const std::string& projectId) {
    std::error_code error;
    // Looks only at the folder's direct entries, in the order the system lists them; the first
    // match wins. A missing or unreadable folder sets the error and ends the loop instead of
    // throwing.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& candidate = it->path();
        // The extension is checked first, so metadata is read only for entries that look like
        // bundles.
        if (candidate.extension() != ProjectBundle::extension) continue;
        if (holdsProject(candidate, projectId)) return candidate;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ProjectBookmark::bundleProjectId(const fs::path& bundle) {
    const auto json = readJsonFile(bundle / ProjectBundle::metadataFileName);
    if (!json || !json->is_object()) return std::nullopt;
    const auto id = json->find("project_id");
    if (id == json->end() || !id->is_string()) return std::nullopt;
    return id->get<std::string>();
}

std::optional<std::string> ProjectBookmark::make(const fs::path& bundle, const std::string& projectId,
                                                 std::error_code& error) {
    // stat() would stop at the NUL and examine a different, shorter path.
    if (bundle.native().find('\0') != std::string::npos) {
        error = std::make_error_code(std::errc::invalid_argument);
        return std::nullopt;
    }
    // A relative path would mean another place once the working directory changed.
    const fs::path absolute = fs::absolute(bundle, error);
    if (error) return std::nullopt;
    const auto identity = identityOf(absolute);
    if (!identity) {
        // errno still holds stat()'s reason here; a system call placed in between could overwrite
        // it.
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    nlohmann::json json = {{"device", identity->device}, {"inode", identity->inode}, {"projectId", projectId}};
    // A folder named on another system need not be UTF-8; its exact bytes still go in.
    setPathText(json, "path", absolute.lexically_normal().native());
    try {
        return json.dump();
    } catch (const nlohmann::json::exception&) { // a project id that is not UTF-8
        error = std::make_error_code(std::errc::illegal_byte_sequence);
        return std::nullopt;
    }
}

std::optional<ProjectBookmark::Resolved> ProjectBookmark::resolve(const std::string& bytes,
                                                                  const std::vector<fs::path>& searchFolders) {
    const auto parsed = parseJson(bytes);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const nlohmann::json& json = *parsed;
    const auto path = pathText(json, "path");
    const auto device = json.find("device");
    const auto inode = json.find("inode");
    const auto projectId = json.find("projectId");
    // make() writes both numbers as unsigned, so a negative, fractional or missing one means these
    // bytes are no bookmark.
    if (!path || device == json.end() || !device->is_number_unsigned() || inode == json.end() ||
        !inode->is_number_unsigned() || projectId == json.end() || !projectId->is_string())
        return std::nullopt;
    // The system reads a path only up to a NUL: "/tmp\0/etc" would be taken for "/tmp".
    if (path->empty() || path->find('\0') != std::string::npos) return std::nullopt;

    const fs::path remembered = *path;
    const std::string id = projectId->get<std::string>();
    // A path that no longer exists has no identity and falls through to the searches by project
    // id.
    if (const auto identity = identityOf(remembered);
        identity && identity->device == device->get<uint64_t>() && identity->inode == inode->get<uint64_t>())
        return Resolved{remembered, false};
    // Replaced in place (a copy restored over it): the same analysis at the same path.
    if (holdsProject(remembered, id)) return Resolved{remembered, true};

    // The old parent folder comes first, so a bundle renamed from /a/X to /a/Y is found there
    // before any copy in the search folders.
    std::vector<fs::path> folders{remembered.parent_path()};
    folders.insert(folders.end(), searchFolders.begin(), searchFolders.end());
    for (const auto& folder : folders)
        if (auto found = findBundle(folder, id)) return Resolved{*found, true};
    return std::nullopt;
}

bool ProjectBookmark::startAccessing(const fs::path& url) {
    // Taking the error code keeps exists() from throwing; a path that cannot be examined counts as
    // not accessible.
    std::error_code error;
    return fs::exists(url, error);
}

// startAccessing() acquires nothing, so there is nothing to release.
void ProjectBookmark::stopAccessing(const fs::path&) {}

} // namespace vantorel
