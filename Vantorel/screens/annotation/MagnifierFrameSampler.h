#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QImage>
#include <QObject>
#include <QPointer>

#include "engines/annotation/AnnotationPlayheadTracker.h"
#include "engines/annotation/DrawingSources.h"

namespace vantorel {

class MediaPlayer;

// When a paused picture needs an exact still: once the item time has stood for nine ticks and
// the frame on hand does not cover it, once per paused time. Times in media seconds.
namespace MagnifierStillPolicy {
struct Shown {
    double presentationTime = 0;
    double duration = 0;
    bool operator==(const Shown&) const = default;
};
struct Clock {
    static constexpr int64_t kStillTicks = 9; // about 150 ms at 60 ticks a second
    std::optional<double> previous;
    int64_t unchangedTicks = 0;
    std::optional<double> requested;
    bool moved = false;
    bool shouldRequestStill(double now, const std::optional<Shown>& shown);
};
} // namespace MagnifierStillPolicy

// The pixels under magnifier lenses: while a magnifier is drawn it keeps the newest frame of
// the player's picture, 60 times a second, and an exact still once the picture stands paused.
// Nothing runs while no magnifier is drawn. Main thread only.
class MagnifierFrameSampler : public QObject, public LensFrameSource {
    Q_OBJECT
public:
    static constexpr double kTickSeconds = 1.0 / 60;
    static constexpr double kFallbackFrameSeconds = 1.0 / 120;

    explicit MagnifierFrameSampler(QObject* parent = nullptr);

    void attach(MediaPlayer* player);
    MediaPlayer* player() const;
    // On while a magnifier is being drawn: the ticker runs and frames are taken.
    void setActive(bool on);
    bool isRunning() const { return ticker_.isTracking(); }
    void tick();
    int frameRevision() const { return frameRevision_; } // for tests
    const QImage& lastFrame() const { return lastFrame_; } // for tests

    // The frame's piece under the lens (canvas coordinates of the 1920 × 1080 space), enlarged by
    // `zoom` (below 1 counts as 1), and where to draw it; only the part that has picture.
    std::optional<LensContent> lensContent(const QRectF& lens, double zoom, QSizeF viewSize) const override;

    // Where frames come from; tests replace them. The live frame with a counter that changes
    // with every new frame; the item time; an exact still at a time (answers later).
    std::function<std::pair<QImage, uint64_t>()> liveFrame;
    std::function<std::optional<double>()> itemTime;
    std::function<void(double seconds, std::function<void(QImage)> done)> requestStill;

signals:
    void frameChanged(int revision);

private:
    void publish(QImage image, double at);
    void clearFrames();
    void bump();
    double frameSeconds() const;

    QPointer<MediaPlayer> player_;
    AnnotationPlayheadTracker ticker_;
    QImage lastFrame_;
    std::optional<MagnifierStillPolicy::Shown> shown_;
    MagnifierStillPolicy::Clock stillClock_;
    std::optional<uint64_t> lastLiveCount_;
    uint64_t loadSeen_ = 0;
    int frameRevision_ = 0;
    int stillRequests_ = 0;
    uint64_t stillGeneration_ = 0;
};

} // namespace vantorel
