/*
 * Writes still pictures as movie frames through a MovieEncoder and removes the file unless
 * finish() succeeds. append() fits a picture into one frame, sends it the asked number of times
 * and keeps it in last_, which finish() repeats to reach a later end. A set encoder_ means the
 * movie is still open; finish() and cancel() both clear it, and later frames are refused.
 */
#include "movie/MovieFrameWriter.h"

#include <algorithm>
#include <atomic>
#include <cmath>

extern "C" {
#include <libswscale/swscale.h>
}

namespace vantorel {

MovieFrameWriter::MovieFrameWriter(std::filesystem::path url, int width, int height, bool quickTime,
                                   Placement placement)
    : url_(std::move(url)), width_(evenSide(width)), height_(evenSide(height)), placement_(placement) {
    std::error_code ignored;
    std::filesystem::remove(url_, ignored);
    // A constructor that throws gets no destructor call, so a file begun by the encoder has to be
    // removed here.
    try {
        encoder_ = std::make_unique<MovieEncoder>(url_, width_, height_, quickTime, false);
    } catch (...) {
        std::filesystem::remove(url_, ignored);
        throw;
    }
}

MovieFrameWriter::~MovieFrameWriter() {
    // After finish() the encoder is gone, so a completed movie keeps its file.
    if (encoder_) cancel();
}

RgbaImage MovieFrameWriter::placed(const RgbaImage& picture) const {
    RgbaImage frame = RgbaImage::black(width_, height_);
    if (picture.isEmpty()) return frame;
    int w = width_, h = height_;
    if (placement_ == Placement::fitOnBlack) {
        // The smaller ratio lets the whole picture fit: 4000 × 3000 in 1920 × 1080 gives 0.36, so
        // 1440 × 1080 with 240 black columns on each side. The clamp keeps a very thin picture
        // from rounding to 0.
        const double scale = std::min(double(width_) / picture.width, double(height_) / picture.height);
        w = std::clamp(static_cast<int>(std::lround(picture.width * scale)), 1, width_);
        h = std::clamp(static_cast<int>(std::lround(picture.height * scale)), 1, height_);
    }
    const int x = (width_ - w) / 2, y = (height_ - h) / 2;
    SwsContext* scaler = sws_getContext(picture.width, picture.height, AV_PIX_FMT_RGBA, w, h, AV_PIX_FMT_RGBA,
                                        SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler) throw MovieWriteFailure::classify(MediaError::ffmpeg(AVERROR(EINVAL)));
    const uint8_t* in[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
    const int inStrides[4] = {picture.stride(), 0, 0, 0};
    // Starts at the picture's top left inside the frame, four bytes a pixel; the stride stays the
    // frame's, so the margins are skipped.
    uint8_t* out[4] = {frame.row(y) + x * 4, nullptr, nullptr, nullptr};
    const int outStrides[4] = {frame.stride(), 0, 0, 0};
    sws_scale(scaler, in, inStrides, 0, picture.height, out, outStrides);
    sws_freeContext(scaler);
    // Whatever the picture's own transparency, the movie's frame is opaque.
    for (size_t i = 3; i < frame.pixels.size(); i += 4) frame.pixels[i] = 255;
    return frame;
}

void MovieFrameWriter::append(const RgbaImage& picture, int64_t count, const std::atomic<bool>* cancelled) {
    if (count < 1) return;
    if (!encoder_) throw MovieWriteFailure::failed(-1);
    try {
        last_ = placed(picture);
        for (int64_t i = 0; i < count; ++i) {
            // cancel() has cleared encoder_ by the time the catch below sees this, so it is not
            // called twice.
            if (cancelled && cancelled->load()) throw cancel();
            encoder_->writeFrame(last_);
            ++written_;
        }
    } catch (const MovieWriteFailure&) {
        if (encoder_) cancel();
        throw;
    }
}

void MovieFrameWriter::finish(std::optional<MediaTime> end) {
    if (!encoder_) throw MovieWriteFailure::failed(-1);
    try {
        // A movie's last frame lasts one frame; a longer end repeats the last picture up to it.
        if (end) {
            // An end of 5 s means 150 frames. If more are written already, none is cut.
            const int64_t frames = std::llround(end->seconds() * frameRate);
            // With nothing appended there is no picture to repeat, so the movie is filled with
            // black.
            if (last_.isEmpty() && frames > written_) last_ = RgbaImage::black(width_, height_);
            while (written_ < frames) {
                encoder_->writeFrame(last_);
                ++written_;
            }
        }
        // Cleared after it succeeds: if this throws, encoder_ is still set and the catch removes
        // the file.
        encoder_->finish();
        encoder_.reset();
    } catch (const MovieWriteFailure&) {
        if (encoder_) cancel();
        throw;
    }
}

MovieWriteFailure MovieFrameWriter::cancel() {
    // The encoder goes before its file is removed. The failure is returned, not thrown, so
    // append() can throw it and the destructor can drop it.
    encoder_.reset();
    std::error_code ignored;
    std::filesystem::remove(url_, ignored);
    return MovieWriteFailure::cancelled();
}

} // namespace vantorel
