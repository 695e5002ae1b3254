#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engines/export/ClipBatchProgress.h"
#include "engines/export/ClipFootage.h"
#include "playlist/PlaylistFileManifest.h"

namespace vantorel {

// Project clips and custom items made into a playlist folder's own files: each clip cut from its
// game's footage into "clips", each slide's picture or video copied into "media".
namespace PlaybookPlaylistFiller {

struct PlannedClip {
    std::string gameId;
    std::optional<std::string> gameName;
    int64_t startTimeMs = 0;
    int64_t endTimeMs = 0;
    std::optional<int64_t> trimStartMs;
    std::optional<int64_t> trimEndMs;
    std::string title;
    std::string notes;
    std::vector<std::string> tags;
    int64_t displayOrder = 0;
    std::optional<ClipMediaSource> source; // none: nothing to cut from
    std::string destFilename;
    std::optional<ClipFacts> facts;
    std::optional<std::string> colorLabel;
    std::optional<VoiceNote> voiceNote;
    // The voice note's recording as found now; none when the file is gone.
    std::optional<std::filesystem::path> voiceNoteFile;
};

struct PlannedCustomItem {
    std::string itemType; // "slide" or "video"
    std::string title;
    std::optional<std::string> notes;
    double durationSeconds = 0;
    int64_t displayOrder = 0;
    std::optional<std::string> sourceMediaPath;
    std::optional<std::string> destFilename;
    std::optional<int64_t> trimStartMs;
    std::optional<int64_t> trimEndMs;
};

struct Plan {
    std::vector<PlannedClip> clips;
    std::vector<PlannedCustomItem> customItems;
};

struct Outcome {
    std::vector<PlaylistFileManifest::ClipInfo> clips;
    std::vector<PlaylistFileManifest::CustomItemInfo> customItems;
    std::vector<std::string> failedClipTitles;
    std::vector<std::string> noFootageClipTitles;
    std::vector<std::string> missingMediaTitles;
};

// The file of a clip's media already extracted in the analysis, or of its voice note; none when gone.
using ExistingFile = std::function<std::optional<std::filesystem::path>(const std::optional<std::string>& storedPath)>;

// Touches no file. Clips keep their input order ("clip_<n>.mov"); custom items come by display order.
Plan plan(const std::vector<PlaylistClipWithMetadata>& clips, const std::vector<PlaylistCustomItem>& customItems,
          const std::map<std::string, std::string>& gameNames, const std::map<std::string, int64_t>& momentNumbers,
          const ExistingFile& existingFile, const std::map<std::string, GameFootage>& footage);
PlannedCustomItem plannedCustomItem(const PlaylistCustomItem& item, size_t index,
                                    const std::map<std::string, int64_t>& positions, size_t clipCount);

// Blocking, on a worker thread: at most `limit` cuts at once. `progress` is called on the main
// thread. A cancellation starts no further cut and stops the running ones; what ran is returned.
Outcome fill(const std::vector<PlannedClip>& clips, const std::vector<PlannedCustomItem>& customItems,
             const std::filesystem::path& clipsDirectory, const std::filesystem::path& mediaDirectory, int limit,
             std::function<void(const ClipBatchProgress&)> progress, TaskCancellation* cancellation = nullptr,
             GameFootageAssets* assets = nullptr);

struct CopiedMedia {
    std::vector<PlaylistFileManifest::CustomItemInfo> items;
    std::vector<std::string> missingTitles;
};
CopiedMedia copyCustomItemMedia(const std::vector<PlannedCustomItem>& items, const std::filesystem::path& mediaDirectory);

} // namespace PlaybookPlaylistFiller

} // namespace vantorel
