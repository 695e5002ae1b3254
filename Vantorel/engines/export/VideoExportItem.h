#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engines/export/PlaylistVideoExportError.h"
#include "movie/FootageExportSession.h"
#include "project/ProjectBundle.h"
#include "records/OverlayConfig.h"
#include "records/PlaylistClipWithMetadata.h"
#include "records/VoiceNote.h"

namespace vantorel {

class Annotation;
class DatabaseManager;

// Where a footage item's time line comes from: a clip's own movie, which begins at the clip's start
// in game time, or a span of the game's own footage.
// (No member initialisers in the cases: the variant value-initialises them, and with initialisers it
// could not default-construct them inside this class.)
struct VideoExportWindow {
    struct ClipFile {
        int64_t clipStartMs;
        std::optional<int64_t> trimStartMs;
        std::optional<int64_t> trimEndMs;
        bool operator==(const ClipFile&) const = default;
    };
    struct GameClock {
        int64_t startMs;
        int64_t endMs;
        bool operator==(const GameClock&) const = default;
    };
    std::variant<ClipFile, GameClock> source;
    bool operator==(const VideoExportWindow&) const = default;
};

// One item of a movie export: a clip's footage, a still (a picture or a text card) or a video.
struct VideoExportItem {
    using Window = VideoExportWindow;
    struct Footage {
        std::string title;
        std::filesystem::path asset; // the movie file
        // Footage of several files played end to end: every file with its length, `asset` among
        // them (its picture sizes the item); empty when `asset` is the whole footage.
        std::vector<ExportFootagePart> parts;
        Window window;
        std::optional<std::string> overlayText;
        std::vector<std::shared_ptr<Annotation>> drawings;
        int64_t drawingsClockOffsetMs = 0;
        std::optional<VoiceNote> voiceNote;
        int64_t entryStartMs = 0;
    };
    struct Still {
        struct Image {
            std::optional<std::filesystem::path> path;
            bool operator==(const Image&) const = default;
        };
        struct Text {
            std::string body;
            bool operator==(const Text&) const = default;
        };
        std::string title;
        std::variant<Image, Text> content;
        double durationSeconds = 0;
        std::optional<std::string> overlayText;
    };
    struct Video {
        std::string title;
        std::optional<std::filesystem::path> path;
        std::optional<int64_t> trimStartMs;
        std::optional<int64_t> trimEndMs;
        double recordedSeconds = 0;
        std::optional<std::string> overlayText;
        std::vector<std::shared_ptr<Annotation>> drawings;
    };
    std::variant<Footage, Still, Video> kind;

    // The title, a newline and the notes; either alone when the other is empty; none when both are.
    static std::optional<std::string> overlayText(const std::string& title, const std::optional<std::string>& notes);

    // The items of a playlist's rows, in row order: a clip plays from its own extracted file when
    // that plays, else from its game's footage; slides and videos keep their media paths (a
    // missing file shows when the export plans them). `drawings` none: none exported. Throws
    // PlaylistVideoExportError naming every clip without media. Blocks on the database and disk.
    static std::vector<VideoExportItem> items(const std::vector<PlaylistItemKind>& entries,
                                              const std::optional<OverlayConfig>& overlay,
                                              const std::optional<std::vector<std::shared_ptr<Annotation>>>& drawings,
                                              const std::optional<ProjectBundle>& bundle, DatabaseManager* database);
    // A clip row's caption: its overlay line and its notes, as the playlist's overlay asks.
    static std::optional<std::string> overlayText(const PlaylistClipWithMetadata& row,
                                                  const std::optional<OverlayConfig>& overlay);
};

} // namespace vantorel
