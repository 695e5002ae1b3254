/*
 * Builds the annotation focus for one entry from the open playlist's order and moment numbers, or
 * nothing when none is open.
 */
#include "engines/playlist/PlaylistManager.h"

#include "engines/annotation/AnnotationClipFocus.h"

namespace vantorel {

std::optional<AnnotationClipFocus> PlaylistManager::annotationFocus(const PlaylistClipWithMetadata& entry) const {
    if (!currentPlaylist.get()) return std::nullopt;
    return AnnotationClipFocus::make(entry, *currentPlaylist.get(), orderedItems(), originalMomentNumbers.get());
}

} // namespace vantorel
