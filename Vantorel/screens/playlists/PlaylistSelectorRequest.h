#pragma once

#include <set>
#include <string>
#include <vector>

#include "records/Moment.h"
#include "records/Playlist.h"

namespace vantorel {

// One showing of the playlist selector: the moments to add, the playlists offered in the order to
// show, and those of them that already hold one of the moments.
struct PlaylistSelectorRequest {
    std::string id; // fresh for every request
    std::string projectId;
    std::vector<Moment> moments;
    std::vector<Playlist> playlists;
    std::set<std::string> alreadyAdded;
};

} // namespace vantorel
