#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// Media of playlist entries (slides, imported videos, voice notes) is stored as
// "media/<id>-<file name>", relative to the bundle folder that holds the project database, so a
// bundle can move. Pure text functions; nothing touches the disk.
//
// Stored texts also arrive in packages from other machines, so the relative form is confined: a
// "media/" text whose components would climb out of the media folder resolves to nothing.
struct BundleMediaPath {
    static constexpr std::string_view folder = "media";

    // "media/<id>-<file name>".
    static std::string storedPath(std::string_view id, std::string_view fileName);
    // Whether the text names a file relative to the bundle (begins with "media/", case-sensitive).
    static bool isBundleRelative(std::string_view stored);
    // The stored form of an absolute path: relative when it lies inside the media folder of the
    // bundle holding `databasePath`, else the path unchanged. An empty database path changes nothing.
    static std::string stored(std::string_view absolutePath, std::string_view databasePath);
    // The absolute path to open: a bundle-relative text joined to the bundle folder, anything else
    // unchanged. Absent for a relative text that leaves the media folder.
    static std::optional<std::string> resolve(std::string_view stored, std::string_view databasePath);
    // Whether `stored` may be written as a media column: an absolute path, or a relative text that
    // stays inside the media folder. Empty text and other relative texts are refused.
    static bool isStorable(std::string_view stored);
};

} // namespace vantorel
