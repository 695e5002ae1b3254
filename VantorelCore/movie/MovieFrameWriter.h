#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "movie/MovieEncoder.h"
#include "movie/RgbaImage.h"
#include "records/MediaTime.h"
#include "records/MovieWriteFailure.h"

namespace vantorel {


// Still pictures written as the frames of an H.264 movie at 30 frames per second; the one
// still-to-movie writer of slides and black filler. A movie that is not finished (a failure, a
// cancellation, the writer dropped) leaves no file behind. Throws MovieWriteFailure.
class MovieFrameWriter {
public:
    enum class Placement { stretch, fitOnBlack };

    // Sizes go down to even, at least 2 (1081 → 1080, 1 → 2). The file is removed first.
    MovieFrameWriter(std::filesystem::path url, int width, int height, bool quickTime = false,
                     Placement placement = Placement::stretch);
    ~MovieFrameWriter();
    MovieFrameWriter(const MovieFrameWriter&) = delete;
    MovieFrameWriter& operator=(const MovieFrameWriter&) = delete;

    // Every movie the writer makes runs at this rate; frame n is shown at n / frameRate seconds.
    static constexpr int frameRate = MovieEncoder::kFramesPerSecond;

    int width() const { return width_; }
    int height() const { return height_; }
    int64_t written() const { return written_; }
    // Where the next appended frame is shown, and the length of what is written so far.
    MediaTime nextFrameTime() const { return {written_, frameRate}; }

    // One picture as `count` frames; nothing below 1. `cancelled`, when given, is read before
    // every frame.
    void append(const RgbaImage& picture, int64_t count, const std::atomic<bool>* cancelled = nullptr);
    // Ends the movie at `end` (the last picture shown until then), else after the frames written.
    void finish(std::optional<MediaTime> end = std::nullopt);
    // Abandons the movie: the file goes.
    MovieWriteFailure cancel();

    static int evenSide(int64_t side) { return side - side % 2 < 3 ? 2 : static_cast<int>(side - side % 2); }

private:
    RgbaImage placed(const RgbaImage& picture) const;

    std::filesystem::path url_;
    int width_;
    int height_;
    Placement placement_;
    std::unique_ptr<MovieEncoder> encoder_;
    RgbaImage last_;
    int64_t written_ = 0;
};

} // namespace vantorel
