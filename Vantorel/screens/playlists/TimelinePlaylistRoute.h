#pragma once

namespace vantorel {

// Routes the timeline's "Add to Playlist…" and the clip player's "Add to Playlist" to the
// add-to-playlist modal over the active window. Once, at start-up.
void installTimelinePlaylistRoute();

} // namespace vantorel
