#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

inline constexpr std::string_view kVideosFolder = "videos";

// The file a stored video path names. An absolute path is the user's own file and is used as
// it stands; a relative one lives in the bundle ("videos/<id>-<name>", or a bare name inside
// "videos"). A relative path that climbs out of the bundle ("../…") names nothing: a database
// that came from elsewhere must not make us open files outside its bundle.
std::optional<std::filesystem::path> resolveStoredVideoPath(std::string_view stored,
                                                            const std::filesystem::path& bundle);

// The name shown to the user: the last path component without a leading "<UUID>-".
std::string videoDisplayName(std::string_view pathOrName);

// `child` lexically inside `folder` (after removing "." and ".." components).
bool isLexicallyInside(const std::filesystem::path& child, const std::filesystem::path& folder);

} // namespace vantorel
