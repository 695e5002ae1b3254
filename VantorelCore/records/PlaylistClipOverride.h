#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "records/VoiceNote.h"
#include "support/Date.h"

namespace vantorel {

// What one playlist changes about one of its clips; the clip itself stays untouched.
// Present-but-empty titles and notes still replace the clip's.
struct PlaylistClipOverride {
    std::string id;
    std::string playlistId;
    std::string clipId;
    int64_t displayOrder = 0;
    std::optional<std::string> notesOverride;
    std::optional<std::string> customTitle;
    std::optional<std::string> embeddedMediaPath; // the playlist's own copy of the clip's video
    std::optional<int64_t> trimStartMs;           // game video time
    std::optional<int64_t> trimEndMs;
    std::optional<std::string> rowColorHex;
    std::optional<std::string> playerId;
    bool fromRoster = false;
    std::optional<VoiceNote> voiceNote; // recorded over this entry
    Date createdAt;
    std::optional<Date> modifiedAt;
};

void to_json(nlohmann::json& j, const PlaylistClipOverride& entry);
void from_json(const nlohmann::json& j, PlaylistClipOverride& entry);

} // namespace vantorel
