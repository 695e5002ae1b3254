/*
 * Chooses the kind of overlay for the presented item, prepares a clip's moment and turns notes or
 * a clip overlay into a painter for the audience picture.
 */
#include "screens/playlists/PlaylistAudienceOverlay.h"

#include <memory>

#include "screens/playlists/CustomItemStage.h"

namespace vantorel {

PlaylistAudienceOverlay::Kind PlaylistAudienceOverlay::of(const std::optional<PlaylistItemKind>& item,
                                                          const OverlayConfig& config) {
    if (!item) return Kind::none;
    if (item->isClip()) return Kind::clip;
    return CustomItemNotesOverlay::shows(item->customItem()->notes, config) ? Kind::notes : Kind::none;
}

std::optional<Moment> PlaylistAudienceOverlay::overlayMoment(const PlaylistClipWithMetadata& entry) {
    std::optional<Moment> moment = entry.resolvedMoment();
    // Fills in the local copy only: the entry stays as it is, and a moment with layers of its own
    // keeps them.
    if (moment && moment->layers.empty()) moment->layers = entry.layers;
    return moment;
}

AudienceOverlayHost::Painter PlaylistAudienceOverlay::notesPainter(const std::string& notes) {
    return AudienceOverlayHost::painterOf(std::make_shared<CustomItemNotesOverlay>(QString::fromStdString(notes)));
}

AudienceOverlayHost::Painter PlaylistAudienceOverlay::clipPainter(VideoOverlayView overlay) {
    // The closure holds the overlay by value, so the painter can be called after this function has
    // returned.
    return [overlay = std::move(overlay)](QPainter& painter, const QRectF& area) { overlay.paint(painter, area); };
}

} // namespace vantorel
