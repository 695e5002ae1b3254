#pragma once

// What the movie files share in reading footage and writing movies over the FFmpeg libraries;
// only the movie files include it.

#include <expected>
#include <filesystem>
#include <string>

#include "movie/FFmpegHandles.h"

namespace vantorel::footage {

// "<what>: <FFmpeg's reason>".
std::string avText(const char* what, int code);

// The first picture track that is not a cover picture; -1 when there is none.
int videoStreamOf(const AVFormatContext* input);

// A footage file opened with its tracks known, and its picture track.
struct OpenedFootage {
    ffmpeg::Input input;
    int videoIndex = -1;
};

// Opens a footage file; the failure says why (in English, naming no path).
std::expected<OpenedFootage, std::string> openFootage(const std::filesystem::path& file);

// The muxer a file of `extension` is written with: MPEG-4 for ".mp4" and ".m4v", else QuickTime.
const char* muxerFor(const std::string& extension);

// The picture's frame rate as the container gives it (0/0 when it does not).
AVRational frameRateOf(const AVStream* video);

// Gives `to` the turn of `from`'s picture (its display matrix), if it has one.
void copyDisplayMatrix(const AVStream* from, AVStream* to);

// A resampler from the frame's sound (at `rate`) to stereo planar floats at `outRate`; null when
// the frame's sound cannot be converted.
ffmpeg::Resampler stereoResampler(const AVFrame* frame, int rate, int outRate);

// The frame's samples from `skip` on, plane by plane, as swr_convert reads them.
void soundFrom(const AVFrame* frame, int skip, const uint8_t* planes[AV_NUM_DATA_POINTERS]);

// Flushes a written file to the disk.
bool syncedToDisk(const std::filesystem::path& file);

} // namespace vantorel::footage
