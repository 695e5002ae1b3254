#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "records/OverlayConfig.h"
#include "records/PlaylistFilters.h"
#include "support/Date.h"

namespace vantorel {

// Whether a playlist's clips play from the game footage or from copies kept with the playlist.
enum class PlaylistType { reference, standalone };
inline constexpr PlaylistType kAllPlaylistTypes[] = {PlaylistType::reference, PlaylistType::standalone};

std::string toString(PlaylistType type);
std::optional<PlaylistType> playlistTypeFromString(std::string_view raw);
std::string localizedName(PlaylistType type, std::string_view locale);
std::string localizedName(PlaylistType type);
std::string localizedDescription(PlaylistType type, std::string_view locale);
std::string localizedDescription(PlaylistType type);
std::string iconName(PlaylistType type);
void to_json(nlohmann::json& j, PlaylistType type);
void from_json(const nlohmann::json& j, PlaylistType& type);

// What a playlist is for; stored as capitalised words.
enum class PlaylistPurpose { teaching, development, scouting, situational };
inline constexpr PlaylistPurpose kAllPlaylistPurposes[] = {PlaylistPurpose::teaching, PlaylistPurpose::development,
                                                           PlaylistPurpose::scouting, PlaylistPurpose::situational};

std::string toString(PlaylistPurpose purpose);
std::optional<PlaylistPurpose> playlistPurposeFromString(std::string_view raw);
std::string localizedName(PlaylistPurpose purpose, std::string_view locale);
std::string localizedName(PlaylistPurpose purpose);
std::string colorHex(PlaylistPurpose purpose);
std::string iconName(PlaylistPurpose purpose);
void to_json(nlohmann::json& j, PlaylistPurpose purpose);
void from_json(const nlohmann::json& j, PlaylistPurpose& purpose);

// A named selection of clips of one analysis.
struct Playlist {
    std::string id;
    std::string projectId;
    std::string name;
    PlaylistPurpose purpose = PlaylistPurpose::teaching;
    PlaylistType playlistType = PlaylistType::reference;
    std::optional<std::string> description;
    std::optional<PlaylistFilters> filterCriteria; // absent for a playlist assembled by hand
    std::vector<std::string> clipIds;
    std::optional<OverlayConfig> overlayConfig; // absent when never set
    int64_t sortOrder = 0;
    Date createdAt;
    std::optional<Date> modifiedAt;
};

void to_json(nlohmann::json& j, const Playlist& playlist);
void from_json(const nlohmann::json& j, Playlist& playlist);

} // namespace vantorel
