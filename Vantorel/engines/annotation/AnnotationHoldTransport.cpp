/*
 * Builds the set of functions through which holds drive playback, either over the synchronised
 * engine or over a single player. The functions capture a QPointer and test it on each call, so
 * they can outlive their player. Times come in and go out as whole ms on the drawings' clock and
 * are turned into media seconds at the player's edge, with the offset taken off or added for a
 * single player. Stills from both go through grabExactFrame, which decodes on a worker thread.
 */
#include "engines/annotation/AnnotationHoldTransport.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "movie/VideoThumbnail.h"
#include "platform/media/MediaPlayer.h"

namespace vantorel {

namespace {

// Media seconds as whole ms, truncated toward zero; 0 when not finite.
int64_t wholeMs(double seconds) {
    // Converting NaN or infinity to an integer is undefined behaviour, so they are caught first.
    if (!std::isfinite(seconds)) return 0;
    return static_cast<int64_t>(seconds * 1000.0);
}

// The angle's player of "angle_<index>", else the active one.
AnglePlayer* anglePlayer(const SyncedVideoPlayerManager& engine, const std::string& angleId) {
    constexpr std::string_view prefix = "angle_";
    if (angleId.starts_with(prefix)) {
        try {
            size_t used = 0;
            const int index = std::stoi(angleId.substr(prefix.size()), &used);
            // The whole rest must be the number: "angle_2" gives player 2, while "angle_2x" parses
            // as 2 with one character used and falls through to the active player. Text that is no
            // number, or one too large for int, makes stoi throw and ends there too.
            if (used == angleId.size() - prefix.size())
                if (AnglePlayer* p = engine.player(index)) return p;
        } catch (const std::exception&) {
        }
    }
    return engine.player(engine.activePlayerIndex());
}

std::optional<MeasuredFrame> frameAt(double seconds, double rate, double fallbackRate) {
    VideoTrackTiming track;
    track.nominalFrameRate = rate;
    return videoFrameTiming(seconds, track, fallbackRate);
}

} // namespace

// Mixes the same three fields that == compares, so equal targets hash alike. The flag for `item`
// goes in before its value, to keep no item apart from item 0.
size_t AnnotationHoldTransport::Target::hash() const {
    size_t h = std::hash<const void*>()(player);
    h = h * 31 + std::hash<int64_t>()(offsetMs);
    h = h * 31 + (item ? 1 : 0);
    if (item) h = h * 31 + std::hash<uint64_t>()(*item);
    return h;
}

void grabExactFrame(const QObject* receiver, std::filesystem::path file, double seconds,
                    std::function<void(QImage)> done) {
    QPointer<const QObject> guard(receiver);
    // The task owns its copy of the path and touches no QObject, since it runs on a pool thread
    // while the receiver may be destroyed.
    auto future = QtConcurrent::run([file = std::move(file), seconds] {
        const auto grabbed = VideoThumbnail::grabExact(file, std::max(0.0, seconds));
        if (!grabbed) return QImage();
        QImage image(grabbed->width, grabbed->height, QImage::Format_RGBA8888);
        // Copied row by row because the source rows are packed at width * 4 bytes, while the
        // image's own row start is asked from scanLine.
        for (int y = 0; y < grabbed->height; ++y)
            std::copy_n(grabbed->pixels.data() + size_t(y) * grabbed->width * 4, size_t(grabbed->width) * 4,
                        image.scanLine(y));
        return image;
    });
    // The result comes back by a queued call to the receiver's thread, dropped once it has gone.
    future.then(const_cast<QObject*>(receiver), [guard, done = std::move(done)](QImage image) {
        if (guard) done(std::move(image));
    });
}

AnnotationHoldTransport AnnotationHoldTransport::overEngine(SyncedVideoPlayerManager& engine) {
    QPointer<SyncedVideoPlayerManager> weak(&engine);
    AnnotationHoldTransport t;
    t.timeMs = [weak] { return weak ? wholeMs(weak->currentTime()) : int64_t(0); };
    t.isPlaying = [weak] { return weak && weak->isPlaying(); };
    t.seek = [weak](int64_t ms, Completion done) {
        if (!weak) {
            // Completion still runs when the engine has gone, so a caller waiting for the seek is
            // not left hanging.
            if (done) done();
            return;
        }
        weak->seek(static_cast<double>(ms) / 1000.0, true, [done](bool) {
            if (done) done();
        });
    };
    t.pause = [weak] {
        if (weak) weak->pause();
    };
    t.play = [weak] {
        // A play request during a game switch is dropped, not queued.
        if (weak && !weak->isSwitchingGame()) weak->play();
    };
    t.displayedFrame = [weak](const std::string& angleId) -> std::optional<MeasuredFrame> {
        if (!weak) return std::nullopt;
        AnglePlayer* p = anglePlayer(*weak, angleId);
        if (!p || !p->hasItem()) return std::nullopt;
        return frameAt(p->currentTime(), p->frameRate(), weak->detectedFrameRate());
    };
    t.stillImage = [weak](const std::string& angleId, int64_t ms, StillDone done) {
        AnglePlayer* p = weak ? anglePlayer(*weak, angleId) : nullptr;
        const auto file = p && p->asset() ? p->asset()->singleFile() : std::nullopt;
        if (!file) {
            done(QImage());
            return;
        }
        // The engine is the receiver, so a still that arrives after its end is discarded.
        grabExactFrame(weak.data(), *file, static_cast<double>(ms) / 1000.0, std::move(done));
    };
    t.servesEveryAngle = true;
    t.target = Target{&engine, 0, std::nullopt};
    return t;
}

// Clock time is the offset plus media time: with an offset of 5000, clock 7250 seeks to 2.25 s,
// and a clock time before 5000 is clamped to media time 0. The frame rate is read once here for
// the seek tolerance, so 25 frames a second gives 40 ms for the life of this transport.
AnnotationHoldTransport AnnotationHoldTransport::overPlayer(MediaPlayer& player, int64_t offsetMs) {
    QPointer<MediaPlayer> weak(&player);
    AnnotationHoldTransport t;
    const int64_t o = offsetMs;
    t.timeMs = [weak, o] { return weak ? o + wholeMs(weak->currentTime()) : o; };
    t.isPlaying = [weak] { return weak && weak->isLoaded() && !weak->isPaused() && weak->rate() > 0; };
    t.seek = [weak, o](int64_t ms, Completion done) {
        if (!weak) {
            if (done) done();
            return;
        }
        const uint64_t id = weak->seek(static_cast<double>(std::max<int64_t>(ms - o, 0)) / 1000.0);
        // One answer per seek, whether it landed or was replaced.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(weak.data(), &MediaPlayer::seekFinished, weak.data(),
                                       [connection, id, done](quint64 finished, bool) {
                                           // Reports of earlier seeks are passed over; a later id
                                           // means this seek was replaced, which also completes
                                           // it. For id 7, a report of 6 is ignored and 7 or 8
                                           // ends the wait.
                                           if (finished < id) return;
                                           // Disconnected before `done` runs, so a new seek
                                           // started from `done` cannot complete this one twice.
                                           QObject::disconnect(*connection);
                                           if (done) done();
                                       });
    };
    t.pause = [weak] {
        if (weak) weak->pause();
    };
    t.play = [weak] {
        if (weak) weak->play();
    };
    t.displayedFrame = [weak, o](const std::string&) -> std::optional<MeasuredFrame> {
        if (!weak || !weak->isLoaded()) return std::nullopt;
        auto frame = frameAt(weak->currentTime(), weak->frameRate(), 30);
        // The timing is in media time; the shift puts the frame's start on the drawings' clock,
        // where holds compare it.
        if (frame) frame->startMs += o;
        return frame;
    };
    t.stillImage = [weak, o](const std::string&, int64_t ms, StillDone done) {
        if (!weak || !weak->isLoaded() || weak->loadedUrl().startsWith("edl://")) {
            done(QImage());
            return;
        }
        const std::filesystem::path file(weak->loadedUrl().toStdString());
        grabExactFrame(weak.data(), file, static_cast<double>(std::max<int64_t>(ms - o, 0)) / 1000.0, std::move(done));
    };
    // An exact seek shows the first frame at or after the time asked and reports that frame's
    // time, up to one frame later: a hold landing there has not been moved away.
    if (const double rate = player.frameRate(); rate > 0 && std::isfinite(rate))
        t.seekToleranceMs = static_cast<int64_t>(std::ceil(1000.0 / rate));
    t.servesEveryAngle = false;
    // The load generation makes transports over the same player differ once it has loaded
    // something else.
    t.target = Target{&player, o, player.loadGeneration()};
    return t;
}

} // namespace vantorel
