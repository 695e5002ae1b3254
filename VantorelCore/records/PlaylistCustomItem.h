#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "support/Date.h"

namespace vantorel {

enum class PlaylistItemType { slide, video };

std::string toString(PlaylistItemType type);
// The localisation key of the type's label ("playlist.item.slide").
std::string labelKey(PlaylistItemType type);
void to_json(nlohmann::json& j, PlaylistItemType type);
void from_json(const nlohmann::json& j, PlaylistItemType& type);

// A slide or a video placed between the clips of a playlist.
struct PlaylistCustomItem {
    std::string id;
    std::string playlistId;
    PlaylistItemType itemType = PlaylistItemType::slide;
    std::string title; // empty shows the type's label
    std::optional<std::string> notes;
    std::optional<std::string> mediaPath;
    std::optional<std::string> mediaThumbnailPath;
    double durationSeconds = 0; // showing time of a slide, length of a video
    int64_t displayOrder = 0;
    std::optional<int64_t> trimStartMs; // media time
    std::optional<int64_t> trimEndMs;
    Date createdAt;
    std::optional<Date> modifiedAt;

    // The part of the media that plays, trims clamped into the media; the whole media when the
    // trims leave nothing.
    std::pair<int64_t, int64_t> playbackWindow() const;
    double effectiveDurationSeconds() const;
    bool isTrimmed() const { return trimStartMs.has_value() || trimEndMs.has_value(); }
    bool hasMedia() const { return mediaPath && !mediaPath->empty(); }
    // The untrimmed duration as "m:ss", cut to whole seconds.
    std::string formattedDuration() const;
};

void to_json(nlohmann::json& j, const PlaylistCustomItem& item);
void from_json(const nlohmann::json& j, PlaylistCustomItem& item);

} // namespace vantorel
