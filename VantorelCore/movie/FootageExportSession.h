#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "movie/FootageSpanSession.h"

struct AVCodecContext;
struct AVFrame;
struct AVStream;

namespace vantorel {

// How big the written picture may be. The sized presets scale the picture down to fit their box
// (turned to the picture's own orientation, so portrait footage fits it on its side), keeping its
// aspect ratio and never scaling up; the others keep the footage's size.
enum class MoviePreset { highestQuality, size1920x1080, size1280x720, size854x480, passthrough };

struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

// The size a picture of `source` is written at under `preset`: even, at least 2×2.
PictureSize presetPictureSize(MoviePreset preset, PictureSize source);

// Writes spans of footage end to end into a movie of their own: decoded and encoded again (H.264
// and AAC), so each span starts on its exact frame whatever the keyframes, and parts of different
// sizes or codecs join into one picture size (a picture of another shape is letterboxed). A span
// that runs past its footage's end stops at the end; a span wholly outside it adds nothing. Sound
// is kept when some footage has any and `keepsSound` is set; footage without sound is silent.
// The container follows the output's extension: MPEG-4 for ".mp4" and ".m4v", else QuickTime.
//
// Set it up, then run() it on a worker thread; progress() and cancelExport() may be called from
// any other thread meanwhile.
class FootageExportSession : public FootageSpanSession {
public:

    // One footage; the span is set through startMs and durationMs.
    FootageExportSession(std::vector<ExportFootagePart> parts, bool keepsSound);
    // Spans joined in order, each right after the one before.
    FootageExportSession(std::vector<FootageSpan> spans, bool keepsSound);
    ~FootageExportSession() override;

    // outputURL is already a temporary name beside the caller's target: the movie is written
    // straight there rather than through a second temporary file.
    bool writesStraight = false;
    // The span on the footage's timeline, for a session of one footage.
    int64_t startMs = 0;
    int64_t durationMs = 0;
    MoviePreset preset = MoviePreset::highestQuality;
    // run() writes the movie to "<outputURL>.partial" (outputURL itself with writesStraight) and
    // renames it to outputURL once whole; progress() is the part of the span written so far.

private:
    struct Writer;
    struct PartReader;

    bool write() override;
    bool writeMovie();
    // The steps, in the order a part goes through them.
    double footageEnd(const FootageSpan& span, double length) const override;
    bool writePart(const PartCut& cut) override;
    bool openPart(PartReader& part, const PartCut& cut);
    bool openWriter(const AVCodecContext* decoder, const AVStream* inVideo);
    bool openVideoEncoder(const AVCodecContext* decoder, const AVStream* inVideo);
    bool openSoundEncoder();
    int decodePacket(PartReader& part, AVPacket* packet);
    int drain(PartReader& part, AVCodecContext* decoder, bool isVideo);
    int takePicture(PartReader& part, AVFrame* frame);
    int encodeOpening(PartReader& part);
    int encodePicture(PartReader& part, AVFrame* frame, double t);
    int takeSound(PartReader& part, AVFrame* frame);
    int queueSound(PartReader& part, const AVFrame* frame, int skip, int count);
    bool finishPart(PartReader& part);
    void endSpan(double outputEnd) override;
    bool holdsPicture() const override;
    bool finish() override;

    std::unique_ptr<Writer> writer_;
    bool sound_ = false;
    std::filesystem::path writingURL_;
    std::vector<ExportFootagePart> parts_;
    std::vector<FootageSpan> spans_;
};

} // namespace vantorel
