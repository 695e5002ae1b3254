/*
 * Builds a log label from the path's hash, so the same path always gets the same name.
 */
#include "database/DatabaseDiagnostics.h"

#include <array>
#include <cstdint>

#include <fmt/format.h>

namespace vantorel {

namespace {

// Where desktop Linux mounts external and removable drives.
constexpr std::array<std::string_view, 3> kExternalMountRoots = {"/media/", "/run/media/", "/mnt/"};

uint32_t fnv1a32(std::string_view bytes) {
    uint32_t hash = 0x811c9dc5u;
    for (unsigned char byte : bytes) {
        // FNV-1a takes the xor before the multiply; the unsigned product wraps modulo 2^32.
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

} // namespace

std::string DatabaseDiagnostics::logName(std::string_view path) {
    std::string name = fmt::format("project database {:08x}", fnv1a32(path));
    for (std::string_view root : kExternalMountRoots) {
        // Compares text only: "/mnt/a.db" matches, "/data/mnt/a.db" does not.
        if (path.starts_with(root)) {
            name += " (external drive)";
            break;
        }
    }
    return name;
}

} // namespace vantorel
