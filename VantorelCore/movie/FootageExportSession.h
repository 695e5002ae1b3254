#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "movie/MovieExportSession.h"

struct AVCodecContext;
struct AVStream;

namespace vantorel {

// One file of the footage to cut from; parts play end to end, each starting where the previous
// one ended (its duration places it).
struct ExportFootagePart {
    std::filesystem::path file;
    double durationSeconds = 0;
    bool hasAudio = true;
};

// A span of one footage, on that footage's own timeline.
struct FootageSpan {
    std::vector<ExportFootagePart> parts;
    int64_t startMs = 0;
    int64_t durationMs = 0;
};

// The spans on the output's timeline: each one's length once cut to its footage (0 when it lies
// wholly outside, or within a frame's slack of it).
std::vector<double> spanLengths(const std::vector<FootageSpan>& spans);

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
class FootageExportSession : public MovieExportSession {
public:

    // One footage; the span is set through startMs and durationMs.
    FootageExportSession(std::vector<ExportFootagePart> parts, bool keepsSound);
    // Spans joined in order, each right after the one before.
    FootageExportSession(std::vector<FootageSpan> spans, bool keepsSound);

    std::filesystem::path outputURL;
    std::string container; // "mov" or "mp4"; empty: by outputURL's extension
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

    bool writeMovie(Writer& writer);
    bool writeSpan(Writer& writer, const FootageSpan& span, double outputStart, double spanLength, double totalLength,
                   bool sound);
    bool openWriter(Writer& writer, const AVCodecContext* decoder, const AVStream* inVideo, bool sound);
    bool write() override;

    std::filesystem::path writingURL_;
    std::vector<ExportFootagePart> parts_;
    std::vector<FootageSpan> spans_;
    bool keepsSound_;
};

} // namespace vantorel
