#pragma once

#include <string>
#include <vector>

#include "playlist/PlaylistAddSummary.h"
#include "records/Moment.h"
#include "records/Playlist.h"

namespace vantorel {

class PlaylistManager;

// Adds the moments to the playlist through the window's manager (none: every moment fails) and
// logs the summary of the batch, which the caller shows as its toast.
PlaylistAddSummary::Message addMomentBatch(PlaylistManager* manager, const std::vector<Moment>& moments,
                                           const Playlist& playlist, const std::string& projectId,
                                           bool duplicateConfirmed);

} // namespace vantorel
