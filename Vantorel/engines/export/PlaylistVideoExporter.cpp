/*
 * Writes planned playlist segments either as one movie or as a folder with one file per item.
 * Segments are planned first, with slides rendered into a temporary work folder that has to
 * outlive the writing. Original quality with no drawings, voice-over or caption tries to copy the
 * streams, and everything else, or a copy the files do not allow, is composed and encoded again.
 * Both ways run a movie session under the same cancellation and turn its failure into a
 * PlaylistVideoExportError. In a folder export a failed item does not stop the others, while
 * cancelling stops the loop.
 */
#include "engines/export/PlaylistVideoExporter.h"

#include <cmath>

#include "log/DiagnosticLog.h"
#include "engines/export/ClipFootage.h"
#include "engines/export/ExportManager.h"
#include "engines/export/PlaylistBurnIn.h"
#include "movie/FootageExportSession.h"
#include "movie/FootageRemux.h"
#include "movie/MovieRuns.h"
#include "platform/power/KeepAwake.h"
#include "services/AppLanguage.h"
#include "support/Uuid.h"
#include "support/Leftovers.h"

namespace vantorel {

namespace {

// The run's own folder for rendered slides and the movie's pieces, gone on every way out.
class ExportWorkFolder {
public:
    // The folder is noted before it is created, so a run killed between the two steps leaves
    // nothing unrecorded.
    ExportWorkFolder()
        : path_(std::filesystem::temp_directory_path() / ("playlist-export-" + newUuidString())), noted_(path_) {
        std::error_code ignored;
        std::filesystem::create_directories(path_, ignored);
    }
    ~ExportWorkFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    // path_ has to stay declared before noted_: members are initialised in the order of
    // declaration, and the note is made from the path.
    std::filesystem::path path_;
    Leftovers::Note noted_; // a killed run's folder goes at the next start
};

// libx264 at a constant quality per quality; the original keeps the most.
MovieEncoding encodingFor(VideoQuality quality) {
    // On this scale a lower number keeps more detail and gives a larger file, so the steps run
    // from 18 for the original to 23 for low.
    switch (quality) {
    case VideoQuality::high: return {"fast", 20};
    case VideoQuality::medium: return {"fast", 21};
    case VideoQuality::low: return {"fast", 23};
    case VideoQuality::original: return {"fast", 18};
    }
    return {};
}

// The size the movie is written at: the render size within the quality's preset, as every export
// writes it (the low quality renders and writes 854 × 480).
Size frameSizeFor(VideoQuality quality, Size render) {
    // The preset works in whole pixels, so the render size is rounded first. The result is
    // therefore whole too, and the later casts to int lose nothing.
    const PictureSize source{static_cast<int>(std::lround(render.width)), static_cast<int>(std::lround(render.height))};
    const PictureSize written = presetPictureSize(moviePreset(quality), source);
    return {static_cast<double>(written.width), static_cast<double>(written.height)};
}

// Runs a movie session under the export's cancellation; a session that did not complete fails
// the export with its reason in the chosen language.
void runCancellable(MovieExportSession& session, const std::string& label, double from, double to,
                    const PlaylistVideoExportProgress& progress, TaskCancellation* cancellation) {
    // The handler holds a reference to the session and is destroyed when this function returns,
    // before the caller's session goes away. Without a cancellation object nothing is registered.
    std::optional<TaskCancellation::Handler> stop;
    if (cancellation) stop.emplace(cancellation, [&session] { session.cancelExport(); });
    try {
        runExportSession(session, label, from, to, progress);
    } catch (const ExportSessionRunnerError& error) {
        // A cancelled session may arrive here as a failure like any other, so a caller that must
        // tell the two apart has to ask the cancellation object, as exportItemFiles does.
        throw PlaylistVideoExportError::exportFailed(AppLanguage::message(error));
    }
}

// A composed movie of `segments` at `frameSize`, with the overlays they need painted per frame.
// Its pieces (runs and sound) are written in `workFolder`, so only the one staged movie stands
// beside the destination.
void writeComposed(const std::vector<PlaylistVideoExporter::Segment>& segments,
                   const PlaylistVideoExportChoices& choices, const std::optional<OverlayConfig>& overlay,
                   Size renderSize, const std::filesystem::path& destination, const std::filesystem::path& workFolder,
                   const std::string& label, double from, double to, const PlaylistVideoExportProgress& progress,
                   TaskCancellation* cancellation) {
    // Composes the timeline first, because it also yields the placement of each segment, which the
    // overlays need in order to know what to paint when. Size, container and encoding are then
    // filled in from the quality.
    auto composed = PlaylistBurnIn::compose(segments, choices.soundUnderVoice);
    const Size frame = frameSizeFor(choices.quality, renderSize);
    MovieComposition composition = std::move(composed.composition);
    composition.width = static_cast<int>(frame.width);
    composition.height = static_cast<int>(frame.height);
    composition.quickTime = usesMovContainer(choices.quality);
    composition.encoding = encodingFor(choices.quality);
    composition.withSound = !composition.voices.empty();
    // The movie gets sound as soon as one piece or one voice-over has any; a single silent slide
    // does not take it away.
    for (const auto& piece : composition.pieces) composition.withSound = composition.withSound || piece.sound;
    // Held by a shared pointer because the hooks below keep it alive inside the composition, which
    // is moved into the composer.
    auto overlays = std::make_shared<PlaylistBurnIn::Overlays>(std::move(composed.placed), overlay, renderSize, frame);
    bool anyPainted = false;
    // The hooks are set only when at least one segment is painted, so a movie without overlays is
    // composed with no painting step.
    for (size_t i = 0; i < segments.size(); ++i) anyPainted = anyPainted || overlays->paints(static_cast<int>(i));
    if (anyPainted) {
        composition.hookWanted = [overlays](int segment) { return overlays->paints(segment); };
        composition.frameHook = [overlays](ComposedFrame& frame) { overlays->render(frame); };
        // Each call builds a separate set of overlays with its own drawings, so hooks working at
        // the same time do not paint from the same drawing objects.
        composition.workerHook = [overlays]() -> std::function<void(ComposedFrame&)> {
            auto own = std::make_shared<PlaylistBurnIn::Overlays>(overlays->withOwnDrawings());
            return [own](ComposedFrame& frame) { own->render(frame); };
        };
    }
    composition.cores = availableCores();
    composition.piecesFolder = workFolder;
    MovieComposer composer(std::move(composition), destination);
    try {
        runCancellable(composer, label, from, to, progress, cancellation);
    } catch (const PlaylistVideoExportError&) {
        // After a failure the source files, parts included, are checked for footage that cannot be
        // decoded, because that gives a more useful message than the session's own. If none is
        // found, the first error goes on unchanged.
        std::vector<std::filesystem::path> files;
        for (const auto& segment : segments) {
            files.push_back(segment.asset);
            for (const auto& part : segment.parts) files.push_back(part.file);
        }
        if (const auto undecodable = undecodableFootageText(files)) throw PlaylistVideoExportError::exportFailed(*undecodable);
        throw;
    }
}

// Whether a plain movie of the segment shows its caption bar.
bool showsCaption(const PlaylistVideoExporter::Segment& segment, const std::optional<OverlayConfig>& overlay) {
    // Both halves are needed: an overlay configuration with something in it, and a text for this
    // segment that is not empty.
    return overlay && !overlay->isEmpty() && segment.overlayText && !segment.overlayText->empty();
}

// The segments as spans of their files; a lone file's length is left for the copy to find.
std::vector<FootageSpan> copiedSpans(const std::vector<PlaylistVideoExporter::Segment>& segments) {
    std::vector<FootageSpan> spans;
    for (const auto& segment : segments) {
        FootageSpan span;
        span.parts = segment.parts;
        // Footage without parts is treated as a single part, so the copy deals with one shape of
        // input.
        if (span.parts.empty()) span.parts.push_back({segment.asset, 0, segment.carriesSound});
        // A part keeps its sound only if it has some and the segment carries sound. Switching
        // sound off for the export thus silences every part, while a silent part stays silent.
        for (auto& part : span.parts) part.hasAudio = part.hasAudio && segment.carriesSound;
        span.startMs = std::llround(segment.sourceRange.start.seconds() * 1000.0);
        span.durationMs = std::llround(segment.sourceRange.duration.seconds() * 1000.0);
        spans.push_back(std::move(span));
    }
    return spans;
}

// The original quality without a caption needs no new picture: the segments' streams are copied
// as they are when their files allow it. False, with nothing written, when they do not.
bool writeCopied(const std::vector<PlaylistVideoExporter::Segment>& segments, const std::filesystem::path& destination,
                 const std::string& label, double from, double to, const PlaylistVideoExportProgress& progress,
                 TaskCancellation* cancellation) {
    auto spans = copiedSpans(segments);
    // Asked before anything is staged, so a refusal leaves no file behind and the caller can go on
    // to compose. The extension is passed because the container has a say in which streams can be
    // copied.
    if (!FootageRemux::copyable(spans, true, destination.extension().string())) return false;
    FootageRemux remux(std::move(spans), true);
    const auto staged = stageMovie(remux, destination);
    const Leftovers::Note noted(staged); // a killed run's file goes at the next start
    runCancellable(remux, label, from, to, progress, cancellation);
    // The destination is touched only here, after the whole copy has succeeded. A failed or
    // cancelled session throws on the line before and never gets this far.
    if (!installStagedMovie(staged, destination)) throw PlaylistVideoExportError::exportFailed("the export produced no video");
    return true;
}

std::string phase(const char* key) { return AppLanguage::utf8(key); }

// Drawings and voice-overs rule out a plain copy. A caption does too, but it depends on the
// overlay configuration and is tested separately with showsCaption.
bool isComposed(const PlaylistVideoExporter::Segment& segment) { return segment.drawings || segment.voiceOver; }

// Writes the segments one after another into folder. A failing item is logged and its title kept,
// and the loop goes on; cancelling throws at once and leaves the files already written in place.
void exportItemFiles(const std::vector<PlaylistVideoExporter::Segment>& segments,
                     const PlaylistVideoExportChoices& choices, const std::filesystem::path& folder,
                     const std::filesystem::path& workFolder, const PlaylistVideoExportProgress& progress,
                     TaskCancellation* cancellation) {
    std::filesystem::create_directories(folder);
    const bool mov = usesMovContainer(choices.quality);
    // The files share the progress from 0.2 to 1.0. With four segments each gets 0.2, so the third
    // starts at 0.6. The division relies on a list that is not empty, which planSegments ensures
    // by throwing when nothing is left to show.
    const double share = 0.8 / static_cast<double>(segments.size());
    std::vector<std::string> failed;
    for (size_t i = 0; i < segments.size(); ++i) {
        // Cancelling ends the export before its next item, whatever the items left.
        if (cancellation && cancellation->isCancelled()) throw ExportError(ExportError::Kind::cancelled);
        const double begin = 0.2 + static_cast<double>(i) * share;
        const auto& segment = segments[i];
        if (progress)
            progress(localized("Exporting %lld/%lld...", {static_cast<long long>(i + 1), static_cast<long long>(segments.size())})
                         .toStdString(),
                     begin);
        // The number is the position among the planned segments, not in the playlist, so items
        // dropped for an empty window leave no gap. It also keeps two items with the same title
        // from sharing a file name.
        const auto file = folder / PlaylistVideoExporter::itemFileName(static_cast<int>(i + 1), segment.title, mov);
        const bool composed = isComposed(segment);
        if (composed && progress) progress(phase("Preparing drawings..."), begin);
        // Each item keeps its own shape.
        const Size own = PlaylistVideoExporter::exportRenderSize(segment.naturalSize, segment.preferredTransform);
        const auto overlay = choices.includeOverlays ? choices.overlayConfig : std::nullopt;
        try {
            // The tests run from left to right, so the copy is tried only when no new picture is
            // needed. It gets an empty progress, which leaves the "Exporting 3/4..." line standing
            // while it runs.
            const bool copied = !composed && choices.quality == VideoQuality::original &&
                                !showsCaption(segment, overlay) &&
                                writeCopied({segment}, file, phase("Exporting video..."), begin, begin + share, {},
                                            cancellation);
            // Reached both when a copy was ruled out and when writeCopied refused the files. Only
            // items with drawings or a voice-over pass progress on, as plain ones keep the
            // counting line.
            if (!copied)
                writeComposed({segment}, choices, overlay, own, file, workFolder, phase("Exporting video..."),
                              begin + 0.1 * share, begin + share, composed ? progress : PlaylistVideoExportProgress{},
                              cancellation);
        } catch (const std::exception& error) {
            // A session stopped by the user also ends in an exception, so the flag is asked first.
            // Otherwise the cancelled item would be listed as failed and the loop would go on.
            if (cancellation && cancellation->isCancelled()) throw ExportError(ExportError::Kind::cancelled);
            DiagnosticLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::exporting,
                               "playlist video export: item \"" + segment.title + "\" failed: " + error.what());
            failed.push_back(segment.title);
        }
    }
    if (progress) progress(phase("Complete"), 1.0);
    // Thrown only after every item has had its turn, so the files that worked are already in the
    // folder and the error names just the others.
    if (!failed.empty()) throw PlaylistVideoExportError::itemsFailed(std::move(failed));
}

} // namespace

// Only the original quality looks at the reference size. A playlist of slides alone has none and
// falls back to 1920 × 1080.
Size PlaylistVideoExporter::renderSize(VideoQuality quality, std::optional<Size> reference) {
    switch (quality) {
    case VideoQuality::high: return {1920, 1080};
    case VideoQuality::medium: return {1280, 720};
    case VideoQuality::low: return {854, 480};
    case VideoQuality::original:
        if (reference && reference->width > 0 && reference->height > 0) return *reference;
        return {1920, 1080};
    }
    return {1920, 1080};
}

// Applies the transform to the size and ignores its shift, which moves the picture without
// resizing it. For 1920 × 1080 with a quarter turn (a 0, b 1, c -1, d 0) the width is |-1080| =
// 1080 and the height 1920. The absolute value is needed because a turn can make a side negative.
// A width of zero or NaN gives 1920 × 1080.
Size PlaylistVideoExporter::exportRenderSize(Size naturalSize, const AffineTransform& transform) {
    const double w = std::abs(naturalSize.width * transform.a + naturalSize.height * transform.c);
    const double h = std::abs(naturalSize.width * transform.b + naturalSize.height * transform.d);
    if (!(w > 0)) return {1920, 1080};
    return {w, h};
}

// Replaces characters that file systems reject or read as separators: a slash becomes a dash, the
// others an underscore. Number 7 with the title "Goal 1/2: replay" gives "007_Goal 1-2_
// replay.mp4". The padding to three digits keeps up to 999 files in playlist order when sorted by
// name.
std::string PlaylistVideoExporter::itemFileName(int number, const std::string& title, bool usesMov) {
    std::string cleaned;
    for (const char c : title) {
        if (c == '/') cleaned += '-';
        else if (ExportManager::isControlInFileName(c) || std::string_view(":\\?*|\"<>").find(c) != std::string_view::npos)
            cleaned += '_';
        else cleaned += c;
    }
    char digits[32];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return std::string(digits) + "_" + cleaned + (usesMov ? ".mov" : ".mp4");
}

// Returns the titles of clips exported without their voice note, which is no failure. Everything
// else that goes wrong is thrown.
std::vector<std::string> PlaylistVideoExporter::exportItems(const std::vector<VideoExportItem>& items,
                                                            const Choices& choices,
                                                            const std::filesystem::path& destination,
                                                            const Progress& progress, TaskCancellation* cancellation) {
    if (items.empty()) throw PlaylistVideoExportError::noExportableItems();
    const KeepAwake awake(QStringLiteral("Exporting a playlist video"));
    // The size has to be known before planning, because the slides are rendered at it.
    const Size render = renderSize(choices.quality, referenceVideoSize(items));
    if (progress) progress(phase("Preparing slides..."), 0.1);
    // Must stay in scope until the last write: the rendered slides that the segments point to lie
    // in this folder, and its destructor deletes them.
    const ExportWorkFolder work;
    std::vector<std::string> missingVoiceNotes;
    const auto segments = planSegments(items, choices, render, work.path(), missingVoiceNotes, progress, cancellation);

    if (!choices.mergeIntoSingle) {
        // For separate files the destination's name without its extension becomes the folder, so
        // "Final.mp4" gives "Final" beside it.
        std::filesystem::path folder = destination;
        folder.replace_extension();
        exportItemFiles(segments, choices, folder, work.path(), progress, cancellation);
        return missingVoiceNotes;
    }
    // One segment with drawings or a voice-over is enough to have the whole movie composed, since
    // a merged movie is either copied as a whole or encoded as a whole.
    const bool burnIn = std::ranges::any_of(segments, isComposed);
    const auto overlay = choices.includeOverlays ? choices.overlayConfig : std::nullopt;
    if (progress) progress(phase(burnIn ? "Preparing drawings..." : "Creating composition..."), 0.2);
    const bool copyable = !burnIn && choices.quality == VideoQuality::original &&
                          std::ranges::none_of(segments, [&](const Segment& s) { return showsCaption(s, overlay); });
    // A false answer means the files cannot be joined as they are, and the export goes on to
    // compose them.
    if (copyable && writeCopied(segments, destination, phase("Exporting video..."), 0.3, 1.0, progress, cancellation))
        return missingVoiceNotes;
    writeComposed(segments, choices, overlay, render, destination, work.path(), phase("Exporting video..."),
                  burnIn ? 0.28 : 0.3, 1.0, progress, cancellation);
    return missingVoiceNotes;
}

// Gives the neighbouring position, or 0 with the flag set when there is none in that direction.
// With a count of 5, forward from 3 gives 4, and forward from 4 sets the flag. An empty list sets
// it for any position from 0 up. Because from is below count - 1 when 1 is added, the sum cannot
// overflow.
PlaylistStepTarget::Answer PlaylistStepTarget::next(int64_t from, Direction direction, int64_t count) {
    switch (direction) {
    case Direction::forward:
        if (from >= count - 1) return {0, true};
        return {from + 1, false};
    case Direction::backward:
        // Going backward never looks at count, so a position past the end just steps down by one.
        if (from <= 0) return {0, true};
        return {from - 1, false};
    case Direction::none: return {0, true};
    }
    return {0, true};
}

} // namespace vantorel
