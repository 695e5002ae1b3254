#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QImage>

#include "engines/annotation/VideoFrameTiming.h"

class QObject;

namespace vantorel {

class MediaPlayer;
class SyncedVideoPlayerManager;

// What the hold runtime and the cut-out cache drive: the clock, exact seeks, pause and play,
// the frame on screen and exact still frames, and which player it is. Every function holds its
// player weakly and answers a neutral value once the player has gone. Main thread.
struct AnnotationHoldTransport {
    // The player driven, for telling transports apart and for cut-out keys.
    struct Target {
        const QObject* player = nullptr;
        int64_t offsetMs = 0;               // clock time of the player's media time 0
        std::optional<uint64_t> item;       // the load shown when the transport was made; none for the engine
        bool operator==(const Target&) const = default;
        size_t hash() const;
    };
    using Completion = std::function<void()>;
    using StillDone = std::function<void(QImage)>; // a null image when no frame could be had

    std::function<int64_t()> timeMs = [] { return int64_t(0); };
    std::function<bool()> isPlaying = [] { return false; };
    // Completes on the main thread, exactly once, also when the seek was replaced.
    std::function<void(int64_t ms, Completion done)> seek = [](int64_t, Completion done) {
        if (done) done();
    };
    std::function<void()> pause = [] {};
    std::function<void()> play = [] {};
    int64_t seekToleranceMs = 0;
    std::function<std::optional<MeasuredFrame>(const std::string& angleId)> displayedFrame = [](const std::string&) {
        return std::optional<MeasuredFrame>();
    };
    // The exact upright frame of the angle at a clock time; `done` runs later on the main thread.
    std::function<void(const std::string& angleId, int64_t ms, StillDone done)> stillImage =
        [](const std::string&, int64_t, StillDone done) { done(QImage()); };
    bool servesEveryAngle = false;
    std::optional<Target> target;

    // Over every angle of the synchronised engine.
    static AnnotationHoldTransport overEngine(SyncedVideoPlayerManager& engine);
    // Over one player whose media time 0 lies at `offsetMs` on the drawings' clock.
    static AnnotationHoldTransport overPlayer(MediaPlayer& player, int64_t offsetMs = 0);
};

// The exact frame of a file at a media time, grabbed off the main thread; `done` runs on the
// main thread while `receiver` lives (a null image when the grab failed).
void grabExactFrame(const QObject* receiver, std::filesystem::path file, double seconds,
                    std::function<void(QImage)> done);

} // namespace vantorel
