/*
 * Chooses the caption settings and text for one entry, branching on whether its override is marked
 * as coming from a roster.
 */
#include "playlist/PlaylistEntryOverlay.h"

namespace vantorel {

std::pair<OverlayConfig, std::string> entryOverlay(const PlaylistClipWithMetadata& entry,
                                                   const OverlayConfig& playlistOverlay) {
    if (!entry.override || !entry.override->fromRoster) return {playlistOverlay, entry.resolvedNotes()};
    std::string caption = entry.override->notesOverride.value_or("");
    if (playlistOverlay.fields.contains("notes") && !caption.empty())
        return {OverlayConfig{{"notes"}, playlistOverlay.position, false}, std::move(caption)};
    // No fields are listed here, so no caption shows, yet the text, possibly empty, is still
    // returned.
    return {OverlayConfig{{}, OverlayConfig::OverlayPosition::bottom, false}, std::move(caption)};
}

} // namespace vantorel
