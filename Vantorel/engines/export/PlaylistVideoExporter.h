#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engines/export/ExportOptions.h"
#include "engines/export/PlaylistVideoExportError.h"
#include "engines/export/VideoExportItem.h"
#include "engines/playback/VoiceOverPicture.h"
#include "movie/AffineTransform.h"
#include "records/ClipPresentation.h"
#include "records/MediaTimeRange.h"
#include "records/OverlayConfig.h"

namespace vantorel {

class Annotation;
class TaskCancellation;

// The choices of one playlist video export; every caller states them all.
struct PlaylistVideoExportChoices {
    VideoQuality quality = VideoQuality::high;
    bool mergeIntoSingle = true;
    bool includeOverlays = true;
    std::optional<OverlayConfig> overlayConfig; // the source playlist's; none when it has none
    bool animateKeyframes = false;
    bool includesSound = true;
    bool includesVoiceNotes = true;
    ClipSoundUnderVoice soundUnderVoice = ClipSoundUnderVoice::lower;
};

// A phase text already in the chosen language and the fraction of the whole export, 0…1. Called
// from the export's worker threads.
using PlaylistVideoExportProgress = std::function<void(const std::string& text, double fraction)>;

// The drawings burnt over one segment and the clock they are timed on: source milliseconds plus
// the offset.
struct SegmentDrawings {
    std::vector<std::shared_ptr<Annotation>> drawings;
    int64_t clockOffsetMs = 0;
    bool animateKeyframes = false;
};

// A voice note laid over a segment.
struct SegmentVoiceOver {
    std::filesystem::path file;
    ClipPresentation presentation;
};

// Turns an ordered list of export items into movies: one merged movie, or one file per item, with
// slides, caption bars, voice notes and drawings burnt in.
struct PlaylistVideoExporter {
    using Choices = PlaylistVideoExportChoices;
    using Progress = PlaylistVideoExportProgress;

    // The longest movie an export writes, holds and slides included: a plan past it is refused
    // before anything is written.
    static constexpr int64_t kLongestMovieMs = 24LL * 60 * 60 * 1000;

    // One timed piece of the output.
    struct Segment {
        std::string title;
        std::filesystem::path asset;  // footage, an imported video, or a movie rendered for the export
        std::vector<ExportFootagePart> parts; // footage of several files end to end; empty: `asset` alone
        MediaTimeRange sourceRange;   // in the asset's own time
        Size naturalSize;             // of its first video track, before the transform
        AffineTransform preferredTransform;
        bool carriesSound = false;
        std::optional<std::string> overlayText;
        std::optional<SegmentDrawings> drawings;
        std::optional<SegmentVoiceOver> voiceOver;
    };

    // The run. Keeps the machine awake, plans the items in a work folder of its own (removed on
    // every way out) and writes the movie at `destination`, or, when not merging, one file per
    // item into the folder named after `destination` without its extension. An existing movie
    // is replaced only once its new one is whole. Returns the titles of the items whose voice
    // note could not be read. Throws PlaylistVideoExportError (or a file-system error for an
    // output folder that cannot be made). Blocking: run it on a worker thread; `cancellation`
    // stops it at the next frame.
    static std::vector<std::string> exportItems(const std::vector<VideoExportItem>& items, const Choices& choices,
                                                const std::filesystem::path& destination, const Progress& progress,
                                                TaskCancellation* cancellation = nullptr);

    // The render size of a quality: 1920×1080, 1280×720, 854×480, or for the original the
    // reference size when there is one.
    static Size renderSize(VideoQuality quality, std::optional<Size> reference);
    // The shown size of the first usable video among the items; none when none has one.
    static std::optional<Size> referenceVideoSize(const std::vector<VideoExportItem>& items);

    // The length the movie of the items will have, ms: their footage with the holds of their
    // drawings and voice notes, and their slides. None when some item's media is missing. Reads
    // the footage's lengths from disk.
    static std::optional<int64_t> movieLengthMs(const std::vector<VideoExportItem>& items, const Choices& choices);

    // One segment per item, in item order; slides and game-clock windows beyond their footage are
    // rendered into `workFolder` (none: only measured, nothing written). Unreadable voice notes are appended to `missingVoiceNotes`.
    // Throws PlaylistVideoExportError::missingMedia naming every item whose media is missing, and
    // PlaylistVideoExportError::tooLong when the movie would pass kLongestMovieMs.
    static std::vector<Segment> planSegments(const std::vector<VideoExportItem>& items, const Choices& choices,
                                             Size renderSize, const std::filesystem::path& workFolder,
                                             std::vector<std::string>& missingVoiceNotes, const Progress& progress,
                                             TaskCancellation* cancellation = nullptr);

    // The shown size of a picture under its transform; 1920 × 1080 when that has no width.
    static Size exportRenderSize(Size naturalSize, const AffineTransform& transform);
    // "001_Q1_ Fast-Break.mp4": the number, "_", the title with "/" as "-" and each of :\?*|"<> as "_".
    static std::string itemFileName(int number, const std::string& title, bool usesMov);
};

// Which item a playlist steps to from the current one.
struct PlaylistStepTarget {
    enum class Direction { forward, backward, none };
    struct Answer {
        int64_t index = 0;
        bool stop = true; // stay on the current item
        bool operator==(const Answer&) const = default;
    };
    static Answer next(int64_t from, Direction direction, int64_t count);
};

} // namespace vantorel
