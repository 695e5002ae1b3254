#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "playlist/ClipFacts.h"
#include "records/Game.h"
#include "records/LocalizedFailure.h"
#include "records/OverlayConfig.h"
#include "records/Playlist.h"
#include "records/PlaylistClipOverride.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/PlaylistCustomItem.h"
#include "records/VoiceNote.h"
#include "support/JsonReading.h"

namespace vantorel {

// A voice note kept beside a clip in a playbook's playlist folder.
struct PlaybookVoiceNote {
    std::string fileName;
    std::vector<VoiceNoteHold> holds;
    std::optional<int64_t> fromMs;
    bool operator==(const PlaybookVoiceNote&) const = default;
};

// The manifest of a playlist file: "manifest.json" of a standalone bundle folder, or the whole of a
// reference file. Playbooks keep their playlists in the same form.
struct PlaylistFileManifest {
    static constexpr const char* kFormat = "vantorel-playlist";
    static constexpr const char* kVersion = "1.0";
    static constexpr const char* kStandalone = "standalone";
    static constexpr const char* kReference = "reference";
    static constexpr const char* kExtension = "vantorel-playlist"; // of both forms
    static constexpr const char* kManifestName = "manifest.json";   // inside a bundle folder
    static constexpr const char* kClipsFolder = "clips";
    static constexpr const char* kMediaFolder = "media";

    struct PlaylistInfo {
        std::string name;
        std::string purpose; // "Teaching", "Development", "Scouting", "Situational"; never translated
        std::optional<std::string> description;
        bool operator==(const PlaylistInfo&) const = default;
    };

    struct ClipInfo {
        std::optional<std::string> id; // playbooks only
        std::string gameId;
        std::optional<std::string> gameName;
        int64_t startTimeMs = 0;
        int64_t endTimeMs = 0;
        std::string title;
        std::string notes;
        std::vector<std::string> tags;
        int64_t displayOrder = 0; // merged with the custom items' keys
        std::optional<std::string> mediaFilename; // in "clips"
        std::optional<int64_t> trimStartMs;
        std::optional<int64_t> trimEndMs;
        std::optional<std::string> colorLabel;
        std::optional<ClipFacts> facts;
        std::optional<PlaybookVoiceNote> voiceNote; // playbooks only
        bool operator==(const ClipInfo&) const = default;
    };

    struct CustomItemInfo {
        std::optional<std::string> id; // playbooks only
        std::string itemType;          // "video" or "slide"
        std::string title;
        std::optional<std::string> notes;
        double durationSeconds = 0;
        int64_t displayOrder = 0;
        std::optional<std::string> mediaFilename; // in "media"
        std::optional<int64_t> trimStartMs;
        std::optional<int64_t> trimEndMs;
        bool operator==(const CustomItemInfo&) const = default;
    };

    // What an exporter describes: the playlist as its screen shows it, and the project's games and
    // the playlist's override rows as stored.
    struct Sources {
        const Playlist& playlist;
        const std::vector<PlaylistClipWithMetadata>& clips; // in the order shown, each clip once
        const std::map<std::string, int64_t>& momentNumbers; // moment id → number in its game
        const std::vector<PlaylistCustomItem>& customItems;
        const std::vector<Game>& games;
        const std::vector<PlaylistClipOverride>& overrides;
    };

    std::string format = kFormat;
    std::string version = kVersion;
    std::string type = kReference;
    PlaylistInfo playlist;
    std::optional<OverlayConfig> overlayConfig;
    std::vector<ClipInfo> clips;
    std::vector<CustomItemInfo> customItems;

    bool operator==(const PlaylistFileManifest&) const = default;

    // The manifest of `type` for the playlist, without any media file names: the clips in the given
    // order with their game names, override titles, notes, orders, trims and colours, and facts.
    static PlaylistFileManifest describe(const std::string& type, const Sources& sources);

    // Pretty-printed UTF-8 JSON, keys sorted, absent members left out, "/" escaped. Throws
    // PlaylistFileFailure when a text is not valid UTF-8.
    std::string encoded() const;
    // Replaces `file` in one step; the folder must exist. Throws PlaylistFileFailure; a failure
    // leaves nothing behind.
    void write(const std::filesystem::path& file) const;

    // A whole manifest or a failure; the values of format, version and type are not judged here.
    static std::expected<PlaylistFileManifest, JsonReadFailure> decode(std::string_view text);
    static std::expected<PlaylistFileManifest, JsonReadFailure> read(const std::filesystem::path& file);
};

// A playlist file that could not be written; the second argument is the system's reason.
class PlaylistFileFailure : public LocalizedFailure {
public:
    static constexpr const char* kWriteFailed = "The playlist file “%@” could not be saved. %@";
    PlaylistFileFailure(const std::filesystem::path& file, const std::string& reason)
        : LocalizedFailure(kWriteFailed, {file.filename().string(), reason}) {}
};

void to_json(nlohmann::json& j, const PlaybookVoiceNote& note);
void from_json(const nlohmann::json& j, PlaybookVoiceNote& note);
void to_json(nlohmann::json& j, const PlaylistFileManifest::PlaylistInfo& info);
void from_json(const nlohmann::json& j, PlaylistFileManifest::PlaylistInfo& info);
void to_json(nlohmann::json& j, const PlaylistFileManifest::ClipInfo& info);
void from_json(const nlohmann::json& j, PlaylistFileManifest::ClipInfo& info);
void to_json(nlohmann::json& j, const PlaylistFileManifest::CustomItemInfo& info);
void from_json(const nlohmann::json& j, PlaylistFileManifest::CustomItemInfo& info);
void to_json(nlohmann::json& j, const PlaylistFileManifest& manifest);
void from_json(const nlohmann::json& j, PlaylistFileManifest& manifest);

} // namespace vantorel
