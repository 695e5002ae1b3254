#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "movie/RgbaImage.h"

struct AVFrame;

namespace vantorel {

// How hard the encoder works and how much it keeps: libx264 at a constant quality.
struct MovieEncoding {
    std::string x264Preset = "fast";
    int crf = 18;
    int threads = 0; // libx264's own threads; 0: as many as it finds cores
};

// The one writer of movies made frame by frame: H.264 pictures at a fixed 30 frames per second
// (YUV 4:2:0, BT.709), and, when asked, AAC sound at 48 kHz stereo. QuickTime or MPEG-4 by the
// caller's choice; a movie of sound alone for a picture written elsewhere. Not thread-safe: one
// thread feeds it.
class MovieEncoder {
public:
    static constexpr int kFramesPerSecond = 30;
    static constexpr int kSampleRate = 48000;

    // Throws MovieWriteFailure when the file cannot be made or an encoder cannot start.
    MovieEncoder(const std::filesystem::path& file, int width, int height, bool quickTime, bool withSound,
                 const MovieEncoding& encoding = {});
    // Sound alone: AAC at 48 kHz stereo, no picture.
    static std::unique_ptr<MovieEncoder> soundOnly(const std::filesystem::path& file, bool quickTime);
    ~MovieEncoder();
    MovieEncoder(const MovieEncoder&) = delete;
    MovieEncoder& operator=(const MovieEncoder&) = delete;

    int width() const;
    int height() const;
    bool hasSound() const;
    int64_t samplesWritten() const;

    // The next picture; it must be the encoder's size. A YUV420P frame is sent as it is.
    void writeFrame(const AVFrame* yuv420p);
    void writeFrame(const RgbaImage& rgba);
    // A YUV frame of the encoder's size for the caller to fill (black to start with).
    AVFrame* blankFrame();
    // Planar float samples, left and right.
    void writeSound(const float* left, const float* right, int count);
    // Flushes the encoders and closes the file. Throws MovieWriteFailure.
    void finish();

private:
    MovieEncoder(const std::filesystem::path& file, int width, int height, bool quickTime, bool withSound,
                 const MovieEncoding& encoding, bool withPicture);
    void openPicture(int width, int height, const MovieEncoding& encoding);
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace vantorel
