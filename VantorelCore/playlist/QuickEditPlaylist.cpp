/*
 * Looks up playlists by exact name: one function copies out the earliest created match, or gives
 * none, and the other counts how many share the name, zero included.
 */
#include "playlist/QuickEditPlaylist.h"

#include <algorithm>

namespace vantorel {

std::optional<Playlist> QuickEditPlaylist::oldest(const std::string& name, const std::vector<Playlist>& playlists) {
    const Playlist* found = nullptr;
    for (const Playlist& p : playlists)
        if (p.name == name && (!found || p.createdAt < found->createdAt)) found = &p;
    return found ? std::optional(*found) : std::nullopt;
}

size_t QuickEditPlaylist::count(const std::string& name, const std::vector<Playlist>& playlists) {
    return static_cast<size_t>(std::ranges::count(playlists, name, &Playlist::name));
}

} // namespace vantorel
