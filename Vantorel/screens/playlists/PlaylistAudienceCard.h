#pragma once

#include <optional>
#include <string>

#include "records/PlaylistCustomItem.h"

namespace vantorel {

// The text card the audience sees in place of a slide's or video's media, when that media cannot
// show: its title and what is wrong, drawn in English as written. None when the media itself
// shows (the picture file, or the stage's player once it is busy with the video).
struct PlaylistAudienceCard {
    std::string title;
    std::string text;
    bool operator==(const PlaylistAudienceCard&) const = default;

    static std::optional<PlaylistAudienceCard> of(const PlaylistCustomItem& item, bool videoStageBusy);
};

} // namespace vantorel
