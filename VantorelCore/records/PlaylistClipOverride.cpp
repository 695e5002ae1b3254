/*
 * Stores and restores what a playlist changes about one clip. Only the ids, the order, the roster
 * flag and the creation date are required; the replacements themselves are optional members, so
 * that "not overridden" stays distinct from an empty text or a zero trim.
 */
#include "records/PlaylistClipOverride.h"

#include <nlohmann/json.hpp>

#include "records/RecordJson.h"

namespace vantorel {

// Values are written as held: a trim start after its end is neither swapped nor rejected here.
void to_json(nlohmann::json& j, const PlaylistClipOverride& o) {
    using recordjson::put;
    j = nlohmann::json::object();
    j["id"] = o.id;
    j["playlistId"] = o.playlistId;
    j["clipId"] = o.clipId;
    j["displayOrder"] = o.displayOrder;
    put(j, "notesOverride", o.notesOverride);
    put(j, "customTitle", o.customTitle);
    put(j, "embeddedMediaPath", o.embeddedMediaPath);
    put(j, "trimStartMs", o.trimStartMs);
    put(j, "trimEndMs", o.trimEndMs);
    put(j, "rowColorHex", o.rowColorHex);
    put(j, "playerId", o.playerId);
    j["fromRoster"] = o.fromRoster;
    put(j, "voiceNote", o.voiceNote);
    j["createdAt"] = o.createdAt;
    put(j, "modifiedAt", o.modifiedAt);
}

void from_json(const nlohmann::json& j, PlaylistClipOverride& out) {
    using recordjson::optional;
    using recordjson::required;
    PlaylistClipOverride o;
    o.id = required<std::string>(j, "id");
    o.playlistId = required<std::string>(j, "playlistId");
    o.clipId = required<std::string>(j, "clipId");
    o.displayOrder = required<int64_t>(j, "displayOrder");
    o.notesOverride = optional<std::string>(j, "notesOverride");
    o.customTitle = optional<std::string>(j, "customTitle");
    o.embeddedMediaPath = optional<std::string>(j, "embeddedMediaPath");
    o.trimStartMs = optional<int64_t>(j, "trimStartMs");
    o.trimEndMs = optional<int64_t>(j, "trimEndMs");
    o.rowColorHex = optional<std::string>(j, "rowColorHex");
    o.playerId = optional<std::string>(j, "playerId");
    // Required although the struct defaults it to false, so that default does not stand in for a
    // missing key.
    o.fromRoster = required<bool>(j, "fromRoster");
    o.voiceNote = optional<VoiceNote>(j, "voiceNote");
    o.createdAt = required<Date>(j, "createdAt");
    o.modifiedAt = optional<Date>(j, "modifiedAt");
    // The finished local record replaces the caller's in one step, so a read that throws midway
    // leaves no half-filled override.
    out = std::move(o);
}

} // namespace vantorel
