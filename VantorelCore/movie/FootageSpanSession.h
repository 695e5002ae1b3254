#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "movie/MovieExportSession.h"

struct AVFormatContext;
struct AVPacket;

namespace vantorel {

namespace footage {
struct OpenedFootage;
}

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

// A movie of spans of footage laid end to end. The session walks the spans and the parts each
// one covers; the way of writing them (copied or encoded again) supplies the steps for a part:
// open its footage, open the output after the first part's streams, map the part's streams onto
// it, take its packets, finish the part; and, once every span is in, finish the movie.
class FootageSpanSession : public MovieExportSession {
public:
    std::filesystem::path outputURL;
    std::string container; // "mov" or "mp4"; empty: by outputURL's extension

protected:
    explicit FootageSpanSession(bool keepsSound) : keepsSound_(keepsSound) {}

    // What one part holds of a span.
    struct PartCut {
        const ExportFootagePart* source = nullptr;
        double spanStart = 0; // where the span starts on the output's timeline
        double spanEnd = 0;
        double offset = 0;     // where the part starts on the output's timeline (may be negative)
        double localStart = 0; // the span inside the part
        double localEnd = 0;
    };

    // Writes the spans one after the other; `nothing` is the failure when none holds any footage.
    bool writeSpans(const std::vector<FootageSpan>& spans, const std::string& nothing);
    // Hands writePart each part that holds some of the span, laid from `outputStart` on the
    // output's timeline for `length` seconds.
    bool writeSpan(const FootageSpan& span, double outputStart, double length);

    // The steps each way of writing supplies.
    // Where the span's footage ends on its own timeline, `length` being its length on the output's.
    virtual double footageEnd(const FootageSpan& span, double length) const = 0;
    // Writes what the part holds of its span; the first part also opens the movie.
    virtual bool writePart(const PartCut& cut) = 0;
    // After a span's last part, `outputEnd` being where the span ends on the output's timeline.
    virtual void endSpan(double /*outputEnd*/) {}
    // Whether the spans gave the movie any picture.
    virtual bool holdsPicture() const = 0;
    // Closes the movie once every span is in.
    virtual bool finish() = 0;

    // The steps' shared pieces; each fails the session when it answers false.
    // Opens the part's footage file.
    bool openFootage(const PartCut& cut, footage::OpenedFootage& into);
    // Places `input` at the picture's keyframe at or before the part's start.
    bool seekToStart(AVFormatContext* input, int videoIndex, const PartCut& cut);
    // Hands `take` every packet read until `done` or the end of the file. False when cancelled or
    // when reading or `take` failed (the failure as "<failure>: <reason>").
    bool readPackets(AVFormatContext* input, const std::function<bool()>& done,
                     const std::function<int(AVPacket*)>& take, const char* failure);
    // The muxer by `container`, else by outputURL's extension.
    std::string muxer() const;
    // Makes the movie's context for writing `file` with muxer().
    bool makeMovie(AVFormatContext*& output, const std::filesystem::path& file);
    // Opens the file and writes the movie's header, once its tracks are in.
    bool startMovie(AVFormatContext* output, const std::filesystem::path& file);

    bool keepsSound_;
    double totalLength_ = 0; // seconds of the whole movie
};

} // namespace vantorel
