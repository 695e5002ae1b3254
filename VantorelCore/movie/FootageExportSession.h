#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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

// Writes a span of footage into a QuickTime movie of its own: decoded and encoded again (H.264
// and AAC), so the movie starts on the exact frame of the span's start whatever the keyframes,
// and parts of different sizes or codecs join into one picture size. A span that runs past the
// footage's end stops at the end. Sound is kept when the footage has any and `keepsSound` is set.
//
// Set it up, then run() it on a worker thread; progress() and cancelExport() may be called from
// any other thread meanwhile.
class FootageExportSession {
public:
    enum class Status { waiting, exporting, completed, failed, cancelled };

    FootageExportSession(std::vector<ExportFootagePart> parts, bool keepsSound);

    std::filesystem::path outputURL;
    // The span on the footage's timeline.
    int64_t startMs = 0;
    int64_t durationMs = 0;

    // Blocks until the movie is written, failed or cancelled. A movie that did not complete is
    // removed. Runs once.
    void run();
    void cancelExport() { cancelled_ = true; }

    // 0…1 of the span written so far.
    double progress() const { return progress_.load(); }
    Status status() const { return status_.load(); }
    // English, names no path; set when the status is failed.
    std::optional<std::string> error() const;

private:
    struct Writer;

    bool writeMovie(Writer& writer);
    bool openWriter(Writer& writer, const AVCodecContext* decoder, const AVStream* inVideo, bool sound);
    void fail(std::string message);

    std::vector<ExportFootagePart> parts_;
    bool keepsSound_;
    std::atomic<bool> cancelled_ = false;
    std::atomic<double> progress_ = 0;
    std::atomic<Status> status_ = Status::waiting;
    mutable std::mutex errorMutex_;
    std::optional<std::string> error_;
};

} // namespace vantorel
