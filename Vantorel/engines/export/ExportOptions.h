#pragma once

#include <array>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/LocalizedFailure.h"

class QSettings;

namespace vantorel {

enum class MoviePreset;

// What an export writes; the raw values are also the choices' labels.
enum class VideoExportFormat { video, playlistFile, xml, csv, json, pdf };
// Which clips and moments an export covers.
enum class ExportContent { selectedClips, allClips, currentMoments, allMoments, timeline, fullGame };
// The movie preset; the raw value is what the quality setting stores.
enum class VideoQuality { high, medium, low, original };

inline constexpr std::array kAllVideoExportFormats{VideoExportFormat::video, VideoExportFormat::playlistFile,
                                                   VideoExportFormat::xml,   VideoExportFormat::csv,
                                                   VideoExportFormat::json,  VideoExportFormat::pdf};
inline constexpr std::array kAllExportContents{ExportContent::selectedClips,  ExportContent::allClips,
                                               ExportContent::currentMoments, ExportContent::allMoments,
                                               ExportContent::timeline,       ExportContent::fullGame};
inline constexpr std::array kAllVideoQualities{VideoQuality::high, VideoQuality::medium, VideoQuality::low,
                                               VideoQuality::original};

std::string toString(VideoExportFormat format); // "Video Files", "XML Data" …
std::string toString(ExportContent content);    // "Selected Clips", "Full Game" …
std::string toString(VideoQuality quality);     // "High (1080p)" …
std::optional<VideoQuality> videoQualityFromString(std::string_view raw);

// The movie size every export writes at a quality: the one table of the presets.
MoviePreset moviePreset(VideoQuality quality);

// The extension of the file a data format writes ("xml", "csv", "json", "pdf"); empty for the
// video format (its container follows the quality) and the playlist file (nothing is written).
std::string fileExtension(VideoExportFormat format);

// The setting that picks MOV or MP4 for every quality but the original's.
inline constexpr const char* kDefaultExportFormatKey = "defaultExportFormat";
// The setting the export sheets start their quality from.
inline constexpr const char* kDefaultExportQualityKey = "defaultExportQuality";

// True for a QuickTime movie (".mov"), false for MPEG-4 (".mp4"); reads the setting every time.
bool usesMovContainer(VideoQuality quality);
bool usesMovContainer(VideoQuality quality, const QSettings& settings);
// "mov" or "mp4" by the rule above.
std::string movieExtension(VideoQuality quality);
// The stored default quality; a text that is no raw value reads as high.
VideoQuality defaultExportQuality();

// The export sheet's choices.
struct ExportOptions {
    VideoExportFormat format = VideoExportFormat::video;
    ExportContent content = ExportContent::allMoments;
    VideoQuality videoQuality = VideoQuality::high;
    std::vector<int> selectedAngles{0};
    bool includeOverlays = true;
    bool includeTimecodes = true;
    bool includeNotes = true;
    bool mergeClips = false;
    bool includesSound = true;
    std::optional<std::filesystem::path> destinationFolder; // the save panel's first folder

    bool operator==(const ExportOptions&) const = default;
};

// The choices of a playlist or playbook video export.
struct VideoExportSettings {
    VideoQuality quality = VideoQuality::high;
    bool mergeIntoSingle = true;
    bool includeOverlays = true;
    bool includeDrawings = true;
    bool includeCustomItems = true;
    bool includesSound = true;
    bool includesVoiceNotes = true;

    // The stored default quality and every switch on.
    static VideoExportSettings defaults();
    bool operator==(const VideoExportSettings&) const = default;
};

// How an export job ended when it failed.
class ExportError : public LocalizedFailure {
public:
    enum class Kind {
        cancelled,
        videoNotFound,
        exportFailed,
        noClipsSelected,
        noPlayerClips,
        noFootageInRange,
        tooManyCsvColumns
    };

    explicit ExportError(Kind kind);
    Kind kind() const { return kind_; }
    // The English description, also the localisation key.
    static const char* text(Kind kind);

    static ExportError cancelled() { return ExportError(Kind::cancelled); }
    static ExportError videoNotFound() { return ExportError(Kind::videoNotFound); }
    static ExportError exportFailed() { return ExportError(Kind::exportFailed); }
    static ExportError noClipsSelected() { return ExportError(Kind::noClipsSelected); }
    static ExportError noPlayerClips() { return ExportError(Kind::noPlayerClips); }
    static ExportError noFootageInRange() { return ExportError(Kind::noFootageInRange); }
    static ExportError tooManyCsvColumns() { return ExportError(Kind::tooManyCsvColumns); }

private:
    Kind kind_;
};

// Progress of the current or the last export job.
struct ExportProgress {
    int currentItem = 0;
    int totalItems = 0;
    std::string currentPhase; // localised
    double percentage = 0.0;  // 0…1
    bool isComplete = false;
    std::exception_ptr error; // the failure the job ended with; none after success

    // The job ended as cancelled (the recorded error is ExportError::cancelled).
    bool wasCancelled() const;
    // The recorded error's user-facing text in the chosen language; empty without one.
    std::string errorMessage() const;
};

} // namespace vantorel
