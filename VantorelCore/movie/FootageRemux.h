#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "movie/FootageSpanSession.h"

namespace vantorel {

// Writes spans of footage end to end into a movie without decoding them: the packets are copied
// from the keyframe at or before each span's start, and an edit list per track shows exactly the
// span, so every span starts and ends on its exact frame. Possible only when every part holds the
// same video (and, when sound is kept, the same sound) in a form the container takes; `copyable`
// says so, and callers re-encode with FootageExportSession otherwise. A span that runs past its
// footage's end stops at the end; a span wholly outside it adds nothing.
//
// The container follows the output's extension (MPEG-4 for ".mp4" and ".m4v", else QuickTime)
// unless `container` names one. The movie is written straight to outputURL (callers stage it
// beside their target); one that did not complete is removed. Set it up, then run() it on a
// worker thread; progress() and cancelExport() may be called from any other thread meanwhile.
class FootageRemux : public FootageSpanSession {
public:
    FootageRemux(std::vector<FootageSpan> spans, bool keepsSound);
    ~FootageRemux() override;

    // Whether the spans' parts can be joined by copying into a container of `extension`'s kind.
    // Opens each part's header: call it off the main thread.
    static bool copyable(const std::vector<FootageSpan>& spans, bool keepsSound, const std::string& extension);

private:
    struct Writer;
    struct Track;
    struct PartCopy;

    bool write() override;
    // The steps, in the order a part goes through them.
    double footageEnd(const FootageSpan& span, double length) const override;
    bool writePart(const PartCut& cut) override;
    bool openOutput(const PartCopy& part);
    void mapStreams(PartCopy& part);
    int copyPacket(PartCopy& part, AVPacket* packet);
    int copyPicture(PartCopy& part, AVPacket* packet);
    int copySound(PartCopy& part, size_t which, AVPacket* packet);
    int place(PartCopy& part, Track& track, AVPacket* packet);
    void addEdits(const PartCopy& part);
    bool holdsPicture() const override;
    bool finish() override;

    std::unique_ptr<Writer> writer_;
    std::vector<FootageSpan> spans_;
};

struct StreamCopyRemuxError {
    int code = 0;        // -1 for a cancelled rewrite
    std::string message; // English, names no path
};

// Rewrites the whole of `source` into `destination` with its picture and sound copied as they are
// (no re-encoding) into the container `muxer` ("mov", "mp4"): a fragmented recording becomes one
// ordinary movie. `progress` receives 0 … 1 (from a second thread while it runs, 1 at the end on
// the calling thread); `cancel`, when set, stops it. A failed or cancelled rewrite removes what it
// wrote. Blocks on disk: call it off the main thread.
std::expected<void, StreamCopyRemuxError> remuxStreamCopy(const std::filesystem::path& source,
                                                          const std::filesystem::path& destination,
                                                          const std::string& muxer,
                                                          const std::function<void(double)>& progress = {},
                                                          const std::atomic<bool>* cancel = nullptr);

// One entry of a track's edit list: `durationMs` of the movie shows the track's media from
// `mediaTime` (in the track's own time scale) on.
struct MovieEdit {
    int64_t durationMs = 0;
    int64_t mediaTime = 0;
};

// Replaces the edit lists of a finished QuickTime or MPEG-4 file whose movie header comes last,
// one list per track in track order, and sets the movie's and the tracks' lengths to match.
// False (the file untouched) when its layout is not that.
bool rewriteEditLists(const std::filesystem::path& file, const std::vector<std::vector<MovieEdit>>& editsByTrack);

} // namespace vantorel
