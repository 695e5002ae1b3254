#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vantorel {

// A long movie written as runs of frames side by side: where the runs fall, and the join of their
// files into one movie without re-encoding.

// A run of output frames, [first, end).
struct MovieFrameRun {
    int64_t first = 0;
    int64_t end = 0;
    bool operator==(const MovieFrameRun&) const = default;
};

// The processor cores this process may run on (its affinity, not the machine's count).
int availableCores();

// `frameCount` frames cut into up to `writers` runs of near-equal length, none shorter than
// `shortest`; a cut moves to a piece's first frame (`pieceStarts`, ascending) when one lies
// within a quarter of a run of it, since the pictures are sought there anyway.
std::vector<MovieFrameRun> movieFrameRuns(int64_t frameCount, const std::vector<int64_t>& pieceStarts, int writers,
                                          int64_t shortest);

// Lays the pictures of `runs` (H.264 movies of one encoder's settings, in order) end to end with
// the sound of `sound` beside them, copying both, into `output` (QuickTime or MPEG-4). Throws
// MovieWriteFailure.
void joinMovieRuns(const std::vector<std::filesystem::path>& runs, const std::optional<std::filesystem::path>& sound,
                   const std::filesystem::path& output, bool quickTime);

} // namespace vantorel
