/*
 * Builds the description of a playlist from project records and converts it to and from JSON text.
 * describe fills the struct from its sources; encoded and write share one encode helper, which
 * serialises through the to_json overloads, while decode and read hand over to the general JSON
 * readers, instantiated for this struct. describe leaves ids, media file names and voice notes
 * unset, so a caller that wants them in the output has to set them before encoding.
 */
#include "playlist/PlaylistFileManifest.h"

#include <cmath>
#include <tuple>

#include <nlohmann/json.hpp>

#include "records/RecordJson.h"
#include "support/AtomicFile.h"

namespace vantorel {

namespace {

using nlohmann::json;
using recordjson::optional;
using recordjson::put;
using recordjson::required;

// Whole seconds are written as integers ("5", not "5.0"), as every reader of the format expects.
json durationNumber(double seconds) {
    // Below this limit a double holds each whole number exactly and the cast cannot overflow: 5.0
    // becomes 5, while 2.5 and 1e300 stay doubles. The finite test is needed because infinity also
    // equals its own truncation.
    constexpr double kExactIntegerLimit = 9007199254740992.0; // 2^53
    if (std::isfinite(seconds) && std::trunc(seconds) == seconds && std::fabs(seconds) < kExactIntegerLimit)
        return static_cast<int64_t>(seconds);
    return seconds;
}

// A slash only ever occurs inside strings in JSON text, so escaping every one is exact.
std::string escapingSlashes(const std::string& text) {
    // The text clips/a becomes clips\/a, which a JSON parser reads back as the same string. This
    // has to run on the finished dump, since a backslash put into a value beforehand would itself
    // be escaped.
    std::string out;
    out.reserve(text.size() + 16);
    for (const char c : text) {
        if (c == '/') out += '\\';
        out += c;
    }
    return out;
}

// Each from_json here calls this before it looks up a member, so an array or a bare number is
// handled as a wrong type first.
void requireObject(const json& j) {
    if (!j.is_object()) recordjson::wrongType(j, "object");
}

template <typename T>
std::vector<T> listOrEmpty(const json& j, const char* key) {
    return optional<std::vector<T>>(j, key).value_or(std::vector<T>{});
}

} // namespace

PlaylistFileManifest PlaylistFileManifest::describe(const std::string& type, const Sources& sources) {
    // Both maps keep the first entry of a repeated id, because emplace does not overwrite. The
    // override map points into the caller's rows, which stay in place for the whole call.
    std::map<std::string, std::string> gameNames;
    for (const Game& game : sources.games) gameNames.emplace(game.id, game.displayName());
    std::map<std::string, const PlaylistClipOverride*> overrides;
    for (const auto& row : sources.overrides) overrides.emplace(row.clipId, &row);
    const auto facts = ClipFacts::byClipId(sources.clips, sources.momentNumbers);

    PlaylistFileManifest manifest;
    manifest.type = type;
    manifest.playlist = {sources.playlist.name, toString(sources.playlist.purpose), sources.playlist.description};
    manifest.overlayConfig = sources.playlist.overlayConfig;
    for (size_t i = 0; i < sources.clips.size(); ++i) {
        const Clip& clip = sources.clips[i].clip;
        const auto found = overrides.find(clip.id);
        const PlaylistClipOverride* row = found == overrides.end() ? nullptr : found->second;
        ClipInfo info;
        info.gameId = clip.gameId;
        if (const auto name = gameNames.find(clip.gameId); name != gameNames.end()) info.gameName = name->second;
        info.startTimeMs = clip.startTimeMs;
        info.endTimeMs = clip.endTimeMs;
        // Presence decides, not content: an override title or note set to an empty string still
        // replaces the clip's text.
        info.title = row && row->customTitle ? *row->customTitle : clip.title;
        info.notes = row && row->notesOverride ? *row->notesOverride : clip.notes;
        info.tags = clip.tags;
        // A clip without a row takes its place in the list, counted from 0: the third clip gets 2,
        // while a row holding 7 gives 7. The clips are not sorted by this value here, so list
        // position and displayOrder can disagree.
        info.displayOrder = row ? row->displayOrder : static_cast<int64_t>(i);
        if (row) {
            info.trimStartMs = row->trimStartMs;
            info.trimEndMs = row->trimEndMs;
            info.colorLabel = row->rowColorHex;
        }
        // This relies on byClipId having made an entry for the id, which is why it is given the
        // same clips that this loop walks.
        info.facts = facts.at(clip.id);
        manifest.clips.push_back(std::move(info));
    }
    // Custom items keep their stored display order, and their list stays separate from the clips;
    // the shared order exists only in the displayOrder values.
    for (const PlaylistCustomItem& item : sources.customItems) {
        CustomItemInfo info;
        info.itemType = item.itemType == PlaylistItemType::video ? "video" : "slide";
        info.title = item.title;
        info.notes = item.notes;
        info.durationSeconds = item.durationSeconds;
        info.displayOrder = item.displayOrder;
        info.trimStartMs = item.trimStartMs;
        info.trimEndMs = item.trimEndMs;
        manifest.customItems.push_back(std::move(info));
    }
    return manifest;
}

namespace {

// Text that is not UTF-8 cannot be written as JSON; the failure names the file being written.
std::string encode(const PlaylistFileManifest& manifest, const std::filesystem::path& file) {
    try {
        return escapingSlashes(json(manifest).dump(2)) + '\n';
    } catch (const json::exception& failure) {
        throw PlaylistFileFailure(file, failure.what());
    }
}

} // namespace

// There is no target file here, so a failure names the usual manifest file instead.
std::string PlaylistFileManifest::encoded() const { return encode(*this, kManifestName); }

void PlaylistFileManifest::write(const std::filesystem::path& file) const {
    // The text is complete before the file is touched, so an encoding failure leaves an existing
    // file as it was.
    const std::string bytes = encode(*this, file);
    if (const auto error = writeFileReplacing(file, bytes)) throw PlaylistFileFailure(file, error.message());
}

std::expected<PlaylistFileManifest, JsonReadFailure> PlaylistFileManifest::decode(std::string_view text) {
    return decodeJson<PlaylistFileManifest>(text);
}

std::expected<PlaylistFileManifest, JsonReadFailure> PlaylistFileManifest::read(const std::filesystem::path& file) {
    return readJsonFileAs<PlaylistFileManifest>(file);
}

void to_json(json& j, const PlaybookVoiceNote& note) {
    // A braced list of pairs that each begin with a string becomes a JSON object, and put then
    // adds the optional member to it.
    j = json{{"fileName", note.fileName}, {"holds", note.holds}};
    put(j, "fromMs", note.fromMs);
}

void from_json(const json& j, PlaybookVoiceNote& note) {
    requireObject(j);
    note.fileName = required<std::string>(j, "fileName");
    // The bounds of the project's own voice notes: a package's timing is as foreign as theirs.
    std::tie(note.fromMs, note.holds) =
        VoiceNote::bounded(optional<int64_t>(j, "fromMs"), required<std::vector<VoiceNoteHold>>(j, "holds"));
}

void to_json(json& j, const PlaylistFileManifest::PlaylistInfo& info) {
    j = json{{"name", info.name}, {"purpose", info.purpose}};
    put(j, "description", info.description);
}

void from_json(const json& j, PlaylistFileManifest::PlaylistInfo& info) {
    requireObject(j);
    info.name = required<std::string>(j, "name");
    info.purpose = required<std::string>(j, "purpose");
    info.description = optional<std::string>(j, "description");
}

void to_json(json& j, const PlaylistFileManifest::ClipInfo& info) {
    j = json{{"gameId", info.gameId},       {"startTimeMs", info.startTimeMs}, {"endTimeMs", info.endTimeMs},
             {"title", info.title},         {"notes", info.notes},             {"tags", info.tags},
             {"displayOrder", info.displayOrder}};
    // Optional members stay out of the braced list above, because a pair listed there is written
    // whatever its value.
    put(j, "id", info.id);
    put(j, "gameName", info.gameName);
    put(j, "mediaFilename", info.mediaFilename);
    put(j, "trimStartMs", info.trimStartMs);
    put(j, "trimEndMs", info.trimEndMs);
    put(j, "colorLabel", info.colorLabel);
    put(j, "facts", info.facts);
    put(j, "voiceNote", info.voiceNote);
}

void from_json(const json& j, PlaylistFileManifest::ClipInfo& info) {
    requireObject(j);
    // Required and optional members mirror to_json: what it writes unconditionally must be present
    // here. Making a new member required would therefore reject manifests written before that
    // member existed.
    info.id = optional<std::string>(j, "id");
    info.gameId = required<std::string>(j, "gameId");
    info.gameName = optional<std::string>(j, "gameName");
    info.startTimeMs = required<int64_t>(j, "startTimeMs");
    info.endTimeMs = required<int64_t>(j, "endTimeMs");
    info.title = required<std::string>(j, "title");
    info.notes = required<std::string>(j, "notes");
    info.tags = required<std::vector<std::string>>(j, "tags");
    info.displayOrder = required<int64_t>(j, "displayOrder");
    info.mediaFilename = optional<std::string>(j, "mediaFilename");
    info.trimStartMs = optional<int64_t>(j, "trimStartMs");
    info.trimEndMs = optional<int64_t>(j, "trimEndMs");
    info.colorLabel = optional<std::string>(j, "colorLabel");
    info.facts = optional<ClipFacts>(j, "facts");
    info.voiceNote = optional<PlaybookVoiceNote>(j, "voiceNote");
}

void to_json(json& j, const PlaylistFileManifest::CustomItemInfo& info) {
    j = json{{"itemType", info.itemType},
             {"title", info.title},
             {"durationSeconds", durationNumber(info.durationSeconds)},
             {"displayOrder", info.displayOrder}};
    put(j, "id", info.id);
    put(j, "notes", info.notes);
    put(j, "mediaFilename", info.mediaFilename);
    put(j, "trimStartMs", info.trimStartMs);
    put(j, "trimEndMs", info.trimEndMs);
}

void from_json(const json& j, PlaylistFileManifest::CustomItemInfo& info) {
    requireObject(j);
    info.id = optional<std::string>(j, "id");
    info.itemType = required<std::string>(j, "itemType");
    info.title = required<std::string>(j, "title");
    info.notes = optional<std::string>(j, "notes");
    info.durationSeconds = required<double>(j, "durationSeconds");
    info.displayOrder = required<int64_t>(j, "displayOrder");
    info.mediaFilename = optional<std::string>(j, "mediaFilename");
    info.trimStartMs = optional<int64_t>(j, "trimStartMs");
    info.trimEndMs = optional<int64_t>(j, "trimEndMs");
}

void to_json(json& j, const PlaylistFileManifest& manifest) {
    j = json{{"format", manifest.format},       {"version", manifest.version},
             {"type", manifest.type},           {"playlist", manifest.playlist},
             {"clips", manifest.clips},         {"customItems", manifest.customItems}};
    put(j, "overlayConfig", manifest.overlayConfig);
}

void from_json(const json& j, PlaylistFileManifest& manifest) {
    requireObject(j);
    // Filled as a local and moved over at the end, so a failure thrown halfway leaves the caller's
    // manifest unchanged.
    PlaylistFileManifest decoded;
    decoded.format = required<std::string>(j, "format");
    decoded.version = required<std::string>(j, "version");
    decoded.type = required<std::string>(j, "type");
    decoded.playlist = required<PlaylistFileManifest::PlaylistInfo>(j, "playlist");
    decoded.overlayConfig = optional<OverlayConfig>(j, "overlayConfig");
    // to_json writes both lists even when they are empty, but reading also accepts a manifest that
    // lacks them.
    decoded.clips = listOrEmpty<PlaylistFileManifest::ClipInfo>(j, "clips");
    decoded.customItems = listOrEmpty<PlaylistFileManifest::CustomItemInfo>(j, "customItems");
    manifest = std::move(decoded);
}

} // namespace vantorel
