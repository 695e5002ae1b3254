#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "movie/FootageExportSession.h"
#include "movie/MovieEncoder.h"
#include "movie/MovieExportSession.h"
#include "records/MovieWriteFailure.h"

namespace vantorel {

// One stretch of a composed movie, in output order.
struct ComposerPiece {
    enum class Kind { play, hold, black, still };
    Kind kind = Kind::black;
    std::filesystem::path source; // play, hold
    double sourceSeconds = 0;     // play: where it starts in the source; hold: the frame held
    double seconds = 0;           // its length in the movie
    bool sound = false;           // play: the source's own sound goes in
    RgbaImage still;              // still: shown fitted on black
    int segment = 0;              // the caller's grouping, handed to the frame hook
};

// A play or hold piece of footage made of `parts` laid end to end, as pieces of the parts' own
// files: a play crossing a join becomes one piece per part, each part's sound kept only when it
// has some. With no parts, the piece itself. A play running past the last part keeps playing it
// (its end shows frozen), as the single file would.
std::vector<ComposerPiece> piecesOverParts(const ComposerPiece& piece, const std::vector<ExportFootagePart>& parts);

// A sound laid over the movie from `outputStart`, `skipSeconds` into its file, for `seconds`.
struct ComposerVoice {
    std::filesystem::path file;
    double skipSeconds = 0;
    double outputStart = 0;
    double seconds = 0;
};

// The pieces' own sound at `volume` over a stretch of the movie (ducked under a voice).
struct ComposerVolume {
    double start = 0;
    double end = 0;
    double volume = 1;
};

// The pieces' sound at `volume` while any of the ranges (start, end in output seconds) plays:
// touching or overlapping ranges make one dip.
std::vector<ComposerVolume> volumeDips(std::vector<std::pair<double, double>> ranges, double volume);

// What the frame hook is handed: the finished picture (black, the upright source fitted in it),
// which it may paint over.
struct ComposedFrame {
    RgbaImage& canvas;
    int segment = 0;
    size_t piece = 0;
    double outputSeconds = 0;
    double pieceSeconds = 0; // since the piece began
    // Where the source picture sits in the canvas (the whole canvas for black).
    double pictureX = 0, pictureY = 0, pictureWidth = 0, pictureHeight = 0;
};

struct MovieComposition {
    std::vector<ComposerPiece> pieces;
    std::vector<ComposerVoice> voices;
    std::vector<ComposerVolume> clipVolume;
    int width = 1920;
    int height = 1080;
    bool quickTime = false;
    bool withSound = false;
    MovieEncoding encoding;
    // Called for every frame of the segments it is wanted for (none: every segment), on the
    // writing thread.
    std::function<void(ComposedFrame&)> frameHook;
    std::function<bool(int segment)> hookWanted; // called from every writing thread
    // The processor cores the movie may use. Above one, a movie long enough is written as runs of
    // frames side by side and joined without re-encoding; a movie with a frame hook only when
    // `workerHook` gives each writing thread a hook of its own.
    int cores = 1;
    std::function<std::function<void(ComposedFrame&)>()> workerHook;
    // Where the runs and the sound are written before they are joined; empty: beside the movie.
    std::filesystem::path piecesFolder;
};

struct ComposerSchedule;
struct MovieFrameRun;

// The movie engine: pieces of footage played or frozen, black and stills, at a fixed 30 frames
// per second, each picture turned upright and fitted into the frame; the pieces' sound (or
// silence) with its volume changes and the voices mixed over it. Written to "<output>.partial"
// and renamed once whole; a failed or cancelled movie leaves nothing.
class MovieComposer : public MovieExportSession {
public:
    MovieComposer(MovieComposition composition, std::filesystem::path output);

    // Why it failed, as the movie writer classes failures; none unless failed or cancelled.
    std::optional<MovieWriteFailure> failure() const;

    // Length of the movie in seconds: every piece.
    static double totalSeconds(const std::vector<ComposerPiece>& pieces);

private:
    bool write() override;
    void compose(const std::filesystem::path& file);
    void composeRuns(const std::filesystem::path& file, const ComposerSchedule& schedule,
                   const std::vector<MovieFrameRun>& runs, int cores);

    MovieComposition composition_;
    std::filesystem::path output_;
    mutable std::mutex failureMutex_;
    std::optional<MovieWriteFailure> failure_;
};

} // namespace vantorel
