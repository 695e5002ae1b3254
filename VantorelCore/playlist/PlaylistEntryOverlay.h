#pragma once

#include <string>
#include <utility>

#include "records/OverlayConfig.h"
#include "records/PlaylistClipWithMetadata.h"

namespace vantorel {

// The captions one entry shows over its video, and their text. An entry made for a roster player
// shows only its own notes (at the playlist's place, when the playlist shows notes and there are
// any); every other entry shows the playlist's captions with its effective notes.
std::pair<OverlayConfig, std::string> entryOverlay(const PlaylistClipWithMetadata& entry,
                                                   const OverlayConfig& playlistOverlay);

} // namespace vantorel
