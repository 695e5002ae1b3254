/*
 * Picks a text card, or none, from the item's type and its render plan's content kind; where media
 * is neither unset nor missing, the stage's busy state decides for a video and a readability test
 * for a slide.
 */
#include "screens/playlists/PlaylistAudienceCard.h"

#include <QImageReader>

#include "engines/export/PlaylistSlideMovie.h"

namespace vantorel {

std::optional<PlaylistAudienceCard> PlaylistAudienceCard::of(const PlaylistCustomItem& item, bool videoStageBusy) {
    const SlideRenderPlan plan = SlideRenderPlan::of(item);
    using Case = SlideRenderPlan::Content::Case;
    const auto card = [&](const char* text) { return PlaylistAudienceCard{plan.displayTitle(), text}; };
    if (item.itemType == PlaylistItemType::video) {
        switch (plan.content.kind) {
        case Case::noMedia: return card("Video unavailable — no file has been chosen yet.");
        case Case::missingMedia: return card("Video unavailable — the file couldn't be found.");
        default:
            if (videoStageBusy) return std::nullopt;
            return card("Video unavailable — nothing is loaded to play.");
        }
    }
    switch (plan.content.kind) {
    // A slide without media is no error: its own title and notes become the card, with an empty
    // text when it has no notes.
    case Case::noMedia: return PlaylistAudienceCard{item.title, item.notes.value_or("")};
    case Case::missingMedia: return card("Image unavailable — the file couldn't be found.");
    default:
        // canRead only probes the file; it doesn't decode the whole picture.
        if (QImageReader(QString::fromStdString(plan.content.url.string())).canRead()) return std::nullopt;
        return card("Image unavailable — the file couldn't be read.");
    }
}

} // namespace vantorel
