#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace vantorel {

// Game videos are stored as "<folder>/<video id>-<file name>", normally under "videos/",
// relative to the bundle folder; a text beginning with "/" is absolute. Pure text functions.
struct BundleVideoPath {
    static constexpr std::string_view videosFolder = "videos";
    static constexpr std::string_view incomingFolder = "Incoming";

    static std::string relativePath(std::string_view folder, std::string_view id, std::string_view name);
    // The first of "<folder>/<id>-<name>", then "<base> (2).<ext>", "(3)" … whose lower-cased form
    // is not in `taken` (which holds lower-cased paths).
    static std::string uniquePath(std::string_view folder, std::string_view id, std::string_view name,
                                  const std::unordered_set<std::string>& taken);
    // The same walk, asking `isTaken` about each candidate as built.
    static std::string uniquePath(std::string_view folder, std::string_view id, std::string_view name,
                                  const std::function<bool(const std::string&)>& isTaken);
    // The file name without a leading "<UUID>-".
    static std::string displayName(std::string_view path);
    // Where to open a stored text: an absolute path as it stands, "<folder>/…" under the bundle,
    // a bare name inside the folder. A relative text that climbs out of the bundle ("../…")
    // names nothing: a database from elsewhere must not make us open files outside its bundle.
    static std::optional<std::filesystem::path> resolve(std::string_view stored, const std::filesystem::path& bundle,
                                                        std::string_view folder = videosFolder);
};

} // namespace vantorel
