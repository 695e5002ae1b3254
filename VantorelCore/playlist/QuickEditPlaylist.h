#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "records/Playlist.h"

namespace vantorel {

// The project's one playlist that VelView files its In/Out quick clips into.
struct QuickEditPlaylist {
    static constexpr const char* kName = "VelView Quick Edit";
    static constexpr const char* kDescription = "Quick clips created in VelView using I/O markers";

    // The earliest created playlist of exactly that name; equal times keep the first in the list.
    static std::optional<Playlist> oldest(const std::string& name, const std::vector<Playlist>& playlists);
    static size_t count(const std::string& name, const std::vector<Playlist>& playlists);
};

} // namespace vantorel
