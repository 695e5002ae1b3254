#pragma once

namespace vantorel {

// Routes the timeline's "Add to Playlist…" to the playlist selector over the active window, for
// the moment the timeline's clip was made from. Once, at start-up.
void installTimelinePlaylistRoute();

} // namespace vantorel
