/*
 * Turns the export's items into timed segments, each naming a file, the range to take from it and
 * what is laid over it. Files are probed for size, turn, length and sound, windows are cut to the
 * footage that exists, and text and image slides become small movies in the work folder. The same
 * planning serves the length estimate, which passes an empty work folder so that slides are only
 * counted in frames and not written. Faults in single items are collected by title and thrown
 * after the whole list has been walked, so one error can name several items.
 */
#include "engines/export/PlaylistVideoExporter.h"

#include <cmath>

#include <QImage>

#include "engines/export/ClipFootage.h"
#include "engines/export/PlaylistBurnIn.h"
#include "engines/export/PlaylistSlideMovie.h"
#include "movie/MediaProbe.h"
#include "records/TimeFormat.h"
#include "records/TimeMath.h"
#include "services/AppLanguage.h"

namespace vantorel {

namespace {

// naturalSize is the size as stored, before any turn; transform turns the picture upright and
// shifts it back so that its corner lies at the origin.
struct PlannedTrack {
    MediaInfo info;
    Size naturalSize;
    AffineTransform transform;
};

// The first video track's size and turn; none without one.
std::optional<PlannedTrack> plannedTrack(const std::filesystem::path& asset) {
    std::error_code missing;
    if (asset.empty() || !std::filesystem::is_regular_file(asset, missing)) return std::nullopt;
    auto info = probeMedia(asset);
    if (!info || !info->hasVideo || info->width <= 0 || info->height <= 0) return std::nullopt;
    PlannedTrack track{*info, {double(info->width), double(info->height)}, {}};
    const double w = info->width, h = info->height;
    // A 1920 × 1080 file with a turn of 90 maps x to 1080 - y and y to x, so the result fills 1080
    // × 1920 from the origin. The shift by h or w is needed because the turn alone would leave the
    // picture at negative coordinates. Other angles keep the untouched transform.
    switch (info->rotationDegrees) {
    case 90: track.transform = {0, 1, -1, 0, h, 0}; break;
    case 180: track.transform = {-1, 0, 0, -1, w, h}; break;
    case 270: track.transform = {0, -1, 1, 0, 0, w}; break;
    default: break;
    }
    return track;
}

// A quarter turn swaps the sides: 1920 × 1080 at 90 or 270 is shown as 1080 × 1920, while 0 and
// 180 keep the stored order.
Size shownSize(const PlannedTrack& track) {
    const bool sideways = track.info.rotationDegrees % 180 != 0;
    return {sideways ? track.naturalSize.height : track.naturalSize.width,
            sideways ? track.naturalSize.width : track.naturalSize.height};
}

// No slide of a real playlist lasts a day; a longer one is a damaged record, refused by name.
constexpr double kLongestSlideSeconds = 24.0 * 60 * 60;

// The voice note's clip start against the entry's, or none when the difference leaves 64 bits.
std::optional<int64_t> voiceOffsetMs(const VideoExportItem::Footage& footage) {
    // A note without a start of its own begins with the entry. Otherwise an entry at 12000 ms and
    // a note from 10000 ms give an offset of 2000 ms.
    if (!footage.voiceNote->fromMs) return 0;
    int64_t offset = 0;
    if (__builtin_sub_overflow(footage.entryStartMs, *footage.voiceNote->fromMs, &offset)) return std::nullopt;
    return offset;
}

// Whether the planned movie stays within the longest one an export writes; a sum that leaves 64
// bits (stored holds of the largest numbers) is past it too.
bool withinLongestMovie(const std::vector<PlaylistVideoExporter::Segment>& segments) {
    int64_t total = 0;
    for (const auto& segment : segments) {
        // A negative length is refused like an overlong one. The limit is tested after each
        // addition, so the sum stops at the first segment that passes it.
        const int64_t length = PlaylistBurnIn::outputLengthMs(segment);
        if (length < 0 || __builtin_add_overflow(total, length, &total) || total > PlaylistVideoExporter::kLongestMovieMs)
            return false;
    }
    return true;
}

// The start is rounded down to the timescale: rounded to the nearest, a start of 1001 ms lands
// at 1001.67 ms, past a drawing made on the clip's first millisecond, which then counts as
// starting before the clip and loses its hold.
MediaTimeRange secondsRange(double from, double to) {
    // At 1.001 s the product is 600.6, which floors to tick 600, exactly 1000 ms. The added 1e-6
    // keeps a start that lies on a tick from dropping to the tick below when the multiplication
    // comes out a hair low.
    const MediaTime start{static_cast<int64_t>(std::floor(from * 600 + 1e-6)), 600};
    // The length is measured from the rounded start, so what the start lost is added to the length
    // and the end stays where it was asked for.
    return {start, mediaTimeSubtract(mediaTimeFromSeconds(to, 600), start)};
}


} // namespace

// The first footage or video item with a readable picture decides, measured as shown and not as
// stored. Slides are skipped, and so is unreadable media, which planSegments reports later.
std::optional<Size> PlaylistVideoExporter::referenceVideoSize(const std::vector<VideoExportItem>& items) {
    for (const auto& item : items) {
        std::filesystem::path asset;
        if (const auto* footage = std::get_if<VideoExportItem::Footage>(&item.kind)) asset = footage->asset;
        else if (const auto* video = std::get_if<VideoExportItem::Video>(&item.kind)) asset = video->path.value_or("");
        else continue;
        if (const auto track = plannedTrack(asset)) {
            const Size size = shownSize(*track);
            if (size.width > 0) return size;
        }
    }
    return std::nullopt;
}

// Plans the movie as the export would but writes nothing, then adds up the output lengths. No
// items give 0, while any plan that planSegments refuses gives none. Unreadable voice notes are
// collected and dropped here, so their clips count without them.
std::optional<int64_t> PlaylistVideoExporter::movieLengthMs(const std::vector<VideoExportItem>& items,
                                                           const Choices& choices) {
    std::vector<std::string> missingVoiceNotes;
    try {
        const auto segments =
            planSegments(items, choices, renderSize(choices.quality, referenceVideoSize(items)), {}, missingVoiceNotes, {});
        int64_t total = 0;
        // The plain sum cannot overflow, since planSegments has already held the same total to the
        // longest movie.
        for (const auto& segment : segments) total += PlaylistBurnIn::outputLengthMs(segment);
        return total;
    } catch (const PlaylistVideoExportError&) {
        return std::nullopt;
    }
}

// Walks the items in playlist order and appends at most one segment for each. Missing media and
// overlong slides are gathered to fail the plan at the end, whereas an unreadable voice note only
// adds its clip's title to missingVoiceNotes. An empty workFolder means measuring only: rendered
// segments then have a frame count but no file, so they must not be handed to a writer.
std::vector<PlaylistVideoExporter::Segment> PlaylistVideoExporter::planSegments(
    const std::vector<VideoExportItem>& items, const Choices& choices, Size renderSize,
    const std::filesystem::path& workFolder, std::vector<std::string>& missingVoiceNotes, const Progress& progress,
    TaskCancellation* cancellation) {
    // Nothing to plan is no failure; the run refuses an export of no items before it plans.
    if (items.empty()) return {};
    std::vector<Segment> segments;
    std::vector<std::string> missing, tooLong;
    const size_t n = items.size();
    const auto overlay = [&](const std::optional<std::string>& text) {
        return choices.includeOverlays ? text : std::nullopt;
    };
    const auto rendered = [&](const std::string& title, const RgbaImage& picture, double seconds,
                              const std::string& name) {
        // Rendered segments are timed in whole frames at 30 per second, so 90 frames make 3
        // seconds. With a work folder the count comes from the movie just written, without one
        // from slideMovieFrames.
        const auto file = workFolder.empty() ? std::filesystem::path() : workFolder / name;
        const int64_t frames = workFolder.empty() ? slideMovieFrames(seconds)
                                                  : renderSlideMovie(picture, title, file, seconds, renderSize, cancellation);
        Segment segment;
        segment.title = title;
        segment.asset = file;
        segment.sourceRange = {MediaTime{0, 30}, MediaTime{frames, 30}};
        segment.naturalSize = renderSize;
        return segment;
    };

    for (size_t i = 0; i < n; ++i) {
        if (const auto* footage = std::get_if<VideoExportItem::Footage>(&items[i].kind)) {
            const auto track = plannedTrack(footage->asset);
            if (!track) {
                missing.push_back(footage->title);
                continue;
            }
            double duration = track->info.durationSeconds;
            bool footageHasAudio = track->info.hasAudio;
            // For footage in several parts the probe of asset still supplies size and turn, but
            // the length is the sum of the parts, with negative lengths counted as 0. One part
            // with sound is enough for the whole to count as having sound.
            if (!footage->parts.empty()) {
                duration = 0;
                footageHasAudio = false;
                for (const auto& part : footage->parts) {
                    duration += std::max(0.0, part.durationSeconds);
                    footageHasAudio = footageHasAudio || part.hasAudio;
                }
            }
            Segment segment;
            segment.title = footage->title;
            segment.asset = footage->asset;
            segment.parts = footage->parts;
            if (const auto* clip = std::get_if<VideoExportWindow::ClipFile>(&footage->window.source)) {
                // The clamp keeps the conversion within 64 bits, since casting a larger double to
                // an integer is undefined. An infinite or NaN length becomes 0.
                const int64_t d = std::isfinite(duration)
                                      ? static_cast<int64_t>(std::clamp(duration * 1000.0, -9e18, 9e18))
                                      : 0;
                // Trim points share the clip's clock, so clipStartMs is taken off to get positions
                // in the file. A clip from 10000 ms trimmed to 12000 and 15000, in a file of 8000
                // ms, gives 2000 to 5000. A trim start before the clip becomes 0, and one past the
                // file becomes its length.
                const int64_t start =
                    clip->trimStartMs ? std::min(std::max<int64_t>(*clip->trimStartMs - clip->clipStartMs, 0), d) : 0;
                const int64_t end = clip->trimEndMs ? std::min(*clip->trimEndMs - clip->clipStartMs, d) : d;
                // A trim that leaves nothing plays the whole file: in the same 8000 ms file a trim
                // start of 19000 is held to 8000, which is not before the end, so the range
                // becomes 0 to 8000.
                segment.sourceRange = end < 0 || start >= end
                                          ? MediaTimeRange{mediaTimeFromMs(0), mediaTimeFromMs(std::max<int64_t>(d, 0))}
                                          : MediaTimeRange{mediaTimeFromMs(start), mediaTimeFromMs(end - start)};
            } else {
                // Here the window's times are used directly as positions in the footage, with no
                // clip start to take off.
                const auto& clock = std::get<VideoExportWindow::GameClock>(footage->window.source);
                const double s = clock.startMs / 1000.0, e = clock.endMs / 1000.0;
                if (std::isfinite(duration) && duration > 0) {
                    if (s >= duration) {
                        if (!(e > s)) continue; // an empty window past its footage shows nothing
                        // A window wholly past its footage shows black for its length.
                        Segment black = rendered(footage->title, RgbaImage::black(2, 2), std::max(0.0, e - s),
                                                 "no-footage-" + std::to_string(i) + ".mov");
                        black.overlayText = overlay(footage->overlayText);
                        segments.push_back(std::move(black));
                        continue;
                    }
                    // A window that runs over the end is cut there: 50 to 70 s of a 60 s file
                    // becomes 50 to 60 s.
                    segment.sourceRange = secondsRange(s, std::min(e, duration));
                } else {
                    // With no usable length to cut against, the window is taken as it stands.
                    segment.sourceRange = secondsRange(s, e);
                }
            }
            segment.naturalSize = track->naturalSize;
            segment.preferredTransform = track->transform;
            segment.carriesSound = choices.includesSound && footageHasAudio;
            segment.overlayText = overlay(footage->overlayText);
            if (!footage->drawings.empty())
                segment.drawings = SegmentDrawings{footage->drawings, footage->drawingsClockOffsetMs, choices.animateKeyframes};
            if (choices.includesVoiceNotes && footage->voiceNote) {
                std::optional<SegmentVoiceOver> voice;
                std::error_code missingVoice;
                const std::filesystem::path file = footage->voiceNote->path;
                // The note must be an existing file that has sound and lasts at least 1 ms after
                // rounding. Anything less leaves voice unset, and the clip is exported without it.
                if (!file.empty() && std::filesystem::is_regular_file(file, missingVoice)) {
                    const auto info = probeMedia(file);
                    const int64_t voiceMs = info && info->hasAudio ? roundedMilliseconds(info->durationSeconds) : 0;
                    if (voiceMs >= 1) {
                        // The clip's length is read back from the range already cut, so the holds
                        // are laid out over what is really exported and not over the window that
                        // was asked for.
                        const int64_t clipMs = roundedMilliseconds(segment.sourceRange.duration.seconds());
                        const auto offset = voiceOffsetMs(*footage);
                        // Unlike an unreadable note, an offset outside 64 bits ends the planning
                        // at once.
                        if (!offset) throw PlaylistVideoExportError::tooLong();
                        voice = SegmentVoiceOver{file, ClipPresentation(clipMs, footage->voiceNote->holds, voiceMs, *offset)};
                    }
                }
                if (voice) segment.voiceOver = std::move(voice);
                else missingVoiceNotes.push_back(footage->title);
            }
            segments.push_back(std::move(segment));
        } else if (const auto* video = std::get_if<VideoExportItem::Video>(&items[i].kind)) {
            const auto track = video->path ? plannedTrack(*video->path) : std::nullopt;
            double length = track ? track->info.durationSeconds : 0;
            // Written as a negated comparison so that NaN also falls back to the recorded length.
            // The limit of 9e15 ms tested next lies below 2^53, where a double still holds every
            // whole millisecond.
            if (!(length > 0)) length = video->recordedSeconds;
            // A video without a finite length has no window to cut: its media counts as missing.
            if (!track || !std::isfinite(length) || length * 1000.0 > 9e15) {
                missing.push_back(video->title);
                continue;
            }
            const auto [startMs, endMs] = MediaPlaybackWindow::clampedRange(video->trimStartMs, video->trimEndMs, length);
            Segment segment;
            segment.title = video->title;
            segment.asset = *video->path;
            segment.sourceRange = secondsRange(startMs / 1000.0, endMs / 1000.0);
            segment.naturalSize = track->naturalSize;
            segment.preferredTransform = track->transform;
            segment.carriesSound = choices.includesSound && track->info.hasAudio;
            segment.overlayText = overlay(video->overlayText);
            // Drawings on a video get a clock offset of 0, while footage passes the offset of its
            // own.
            if (!video->drawings.empty()) segment.drawings = SegmentDrawings{video->drawings, 0, choices.animateKeyframes};
            segments.push_back(std::move(segment));
        } else {
            const auto& still = std::get<VideoExportItem::Still>(items[i].kind);
            RgbaImage picture;
            if (const auto* text = std::get_if<VideoExportItem::Still::Text>(&still.content)) {
                // Text is painted only when there is a folder to write to, since measuring never
                // looks at the picture.
                if (!workFolder.empty()) picture = slideTextImage(still.title, text->body, renderSize);
            } else {
                const auto& image = std::get<VideoExportItem::Still::Image>(still.content);
                // Images are read even when only measuring, so a lost file is noticed there too.
                // An item without a path leaves the picture empty and is treated like an
                // unreadable file.
                if (image.path) picture = rgbaOfImageFile(*image.path);
                if (picture.isEmpty()) {
                    missing.push_back(still.title);
                    continue;
                }
            }
            // Planning fills the progress from 0.1 to 0.2: the third of four items reports 0.1 +
            // 0.1 × 2/4 = 0.15.
            if (progress)
                progress(localized("Rendering slide \"%@\"...", {still.title}).toStdString(),
                         0.1 + 0.1 * static_cast<double>(i) / static_cast<double>(n));
            // NaN needs its own test because std::max would return it unchanged. Negative and very
            // short lengths are raised to half a second, and an infinite one is caught by the
            // limit below.
            const double seconds = std::isnan(still.durationSeconds) ? 0.5 : std::max(still.durationSeconds, 0.5);
            if (seconds > kLongestSlideSeconds) {
                tooLong.push_back(still.title);
                continue;
            }
            Segment segment = rendered(still.title, picture, seconds, "slide-" + std::to_string(i) + ".mov");
            segment.overlayText = overlay(still.overlayText);
            segments.push_back(std::move(segment));
        }
    }
    // Missing media goes first: when a playlist has both faults, the overlong slides are named
    // only once the media is back.
    if (!missing.empty()) throw PlaylistVideoExportError(std::move(missing));
    if (!tooLong.empty()) throw PlaylistVideoExportError::itemsFailed(std::move(tooLong));
    // A window that ends before it starts, or where it starts, has nothing to show.
    std::erase_if(segments, [](const Segment& segment) { return !(segment.sourceRange.duration.seconds() > 0); });
    if (segments.empty()) throw PlaylistVideoExportError::nothingToShow();
    // Measured after the empty segments are gone, with the length each segment has in the output
    // and not just its source range.
    if (!withinLongestMovie(segments)) throw PlaylistVideoExportError::tooLong();
    return segments;
}

} // namespace vantorel
