#pragma once

#include <optional>
#include <string>

#include "records/OverlayConfig.h"
#include "records/PlaylistClipWithMetadata.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/video/VideoOverlayView.h"

namespace vantorel {

// What the audience sees over the picture while a playlist presents item by item: a clip's moment
// overlay, or a slide's or video's notes in their bubble, or nothing.
struct PlaylistAudienceOverlay {
    enum class Kind { none, clip, notes };

    // `item` is the presented one; none outside presentation mode.
    static Kind of(const std::optional<PlaylistItemKind>& item, const OverlayConfig& config);
    // The moment an entry's overlay tells of: its covering moment (or one made from the clip),
    // carrying the entry's layers when it has none of its own.
    static std::optional<Moment> overlayMoment(const PlaylistClipWithMetadata& entry);
    // The notes bubble as the stage shows it, painted over the audience picture.
    static AudienceOverlayHost::Painter notesPainter(const std::string& notes);
    static AudienceOverlayHost::Painter clipPainter(VideoOverlayView overlay);
};

} // namespace vantorel
