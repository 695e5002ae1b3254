/*
 * Holds the newest video frame while a magnifier is active and cuts from it the piece that lies
 * under a lens. On each tick the item time is read, a live frame is taken if its counter changed,
 * and the clock then decides whether the standing time needs an exact still. Both kinds of frame
 * pass through publish, which stores the picture with its time and announces a new revision. A
 * still arrives later, so a generation number ties it to the request that is still wanted.
 */
#include "screens/annotation/MagnifierFrameSampler.h"

#include <algorithm>
#include <cmath>

#include "engines/annotation/AnnotationHoldTransport.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "records/VideoGeometry.h"

namespace vantorel {

namespace MagnifierStillPolicy {

// Counts calls, not time, so it must be called once per tick. The first call with a new time only
// records it, and the ninth repeat of that time is the first that can ask. NaN never equals itself
// and so always counts as moved, while an infinite time is stopped by the finite check.
bool Clock::shouldRequestStill(double now, const std::optional<Shown>& shown) {
    if (previous != now) {
        moved = true;
        previous = now;
        unchangedTicks = 0;
        // Forgetting the request lets a pause at a time visited earlier ask again.
        requested.reset();
        return false;
    }
    moved = false;
    ++unchangedTicks;
    if (!std::isfinite(now) || unchangedTicks < kStillTicks) return false;
    // The span is half open: a frame shown at 12.00 for 0.04 covers 12.00 up to, but not
    // including, 12.04.
    if (shown && shown->presentationTime <= now && now < shown->presentationTime + shown->duration) return false;
    if (requested == now) return false;
    requested = now;
    return true;
}

} // namespace MagnifierStillPolicy

MagnifierFrameSampler::MagnifierFrameSampler(QObject* parent) : QObject(parent) {
    // The picture is drawn in software; its renderer holds the newest frame.
    liveFrame = [this]() -> std::pair<QImage, uint64_t> {
        // Without a player or renderer the result is a null image, which tick passes over.
        const SoftwareVideoRenderer* r = player_ ? SoftwareVideoRenderer::drawing(player_) : nullptr;
        if (!r) return {};
        return {r->image(), r->frameCount()};
    };
    itemTime = [this]() -> std::optional<double> {
        if (!player_ || !player_->isLoaded()) return std::nullopt;
        return player_->currentTime();
    };
    requestStill = [this](double seconds, std::function<void(QImage)> done) {
        // On this return `done` is never called. The clock has already noted the time as
        // requested, so it does not ask again until the time changes or the frames are cleared.
        if (!player_ || player_->loadedUrl().isEmpty() || player_->loadedUrl().startsWith("edl://")) return;
        grabExactFrame(this, player_->loadedUrl().toStdString(), seconds, std::move(done));
    };
}

MediaPlayer* MagnifierFrameSampler::player() const { return player_.data(); }

void MagnifierFrameSampler::bump() {
    ++frameRevision_;
    emit frameChanged(frameRevision_);
}

void MagnifierFrameSampler::attach(MediaPlayer* player) {
    if (player == player_.data()) return;
    ticker_.stop();
    // Clearing here is necessary because the new player may report the same load generation as the
    // old one, and tick would then see no change.
    clearFrames();
    player_ = player;
    bump(); // the canvas redraws and turns sampling back on if it still shows a magnifier
}

// May be called repeatedly: a running ticker is left alone. Asking for it without a player falls
// through to the switching-off part below.
void MagnifierFrameSampler::setActive(bool on) {
    if (on && player_) {
        if (!ticker_.isTracking()) {
            QPointer<MagnifierFrameSampler> self(this);
            ticker_.track(kTickSeconds, [self] {
                if (self) self->tick();
            });
        }
        return;
    }
    if (ticker_.isTracking() || !lastFrame_.isNull()) {
        ticker_.stop();
        clearFrames();
    }
}

void MagnifierFrameSampler::clearFrames() {
    lastFrame_ = QImage();
    shown_.reset();
    stillClock_ = {};
    // With no count remembered, the next live frame is taken even if its counter has not changed.
    lastLiveCount_.reset();
    ++stillGeneration_; // a still on its way is no longer wanted
}

double MagnifierFrameSampler::frameSeconds() const {
    const double rate = player_ ? player_->frameRate() : 0;
    return rate > 0 ? 1.0 / rate : kFallbackFrameSeconds;
}

// The frame and its span are stored before the signal goes out, so a slot that redraws at once
// gets the new picture. At 25 frames a second the span is 0.04 s.
void MagnifierFrameSampler::publish(QImage image, double at) {
    lastFrame_ = std::move(image);
    shown_ = MagnifierStillPolicy::Shown{at, frameSeconds()};
    bump();
}

void MagnifierFrameSampler::tick() {
    // A new item on the player: the old frame goes.
    if (player_ && player_->loadGeneration() != loadSeen_) {
        loadSeen_ = player_->loadGeneration();
        clearFrames();
    }
    const std::optional<double> now = itemTime();
    if (!now) return;
    auto [frame, count] = liveFrame();
    if (!frame.isNull() && lastLiveCount_ != count) {
        lastLiveCount_ = count;
        publish(std::move(frame), *now);
    }
    // Asked after the live frame was published, so a frame taken in this very tick can already
    // make the still unnecessary.
    const bool ask = stillClock_.shouldRequestStill(*now, shown_);
    if (stillClock_.moved) ++stillGeneration_; // the picture moved on: pending stills are dropped
    if (!ask) return;
    ++stillRequests_;
    const uint64_t generation = ++stillGeneration_;
    const double at = *now;
    requestStill(at, [this, generation, at](QImage still) {
        // Shown only if nothing superseded it and the picture still stands at that time.
        if (still.isNull() || generation != stillGeneration_ || itemTime() != at) return;
        // Publishing at the requested time makes shown_ cover it.
        publish(std::move(still), at);
    });
}

// Scales the lens to view units, shrinks it about its centre by the zoom, clips that to the
// picture and converts the rest to frame pixels. In a 960 × 540 view with a 1920 × 1080 frame, a
// lens at (800, 400) of 200 × 200 becomes (400, 200) of 100 × 100. Zoom 2 reads 50 × 50 at (425,
// 225), which is 100 × 100 pixels at (850, 450), drawn back over the whole lens.
std::optional<LensContent> MagnifierFrameSampler::lensContent(const QRectF& lens, double zoom, QSizeF viewSize) const {
    if (lastFrame_.isNull() || viewSize.width() <= 0 || viewSize.height() <= 0) return std::nullopt;
    if (lens.width() <= 1 || lens.height() <= 1) return std::nullopt;
    const double sx = viewSize.width() / 1920.0, sy = viewSize.height() / 1080.0;
    const QRectF r(lens.x() * sx, lens.y() * sy, lens.width() * sx, lens.height() * sy);
    const double z = std::max(zoom, 1.0);
    const VideoRect fit = videoFitRect({double(lastFrame_.width()), double(lastFrame_.height())},
                                       {0, 0, viewSize.width(), viewSize.height()});
    const QRectF v(fit.x, fit.y, fit.width, fit.height);
    const QPointF c = r.center();
    const QSizeF sourceSize = r.size() / z;
    const QRectF source(c - QPointF(sourceSize.width() / 2, sourceSize.height() / 2), sourceSize);
    const QRectF visible = source.intersected(v);
    if (visible.isEmpty() || visible.width() <= 0 || visible.height() <= 0) return std::nullopt;
    const double kx = lastFrame_.width() / v.width(), ky = lastFrame_.height() / v.height();
    const QRectF pixels((visible.left() - v.left()) * kx, (visible.top() - v.top()) * ky, visible.width() * kx,
                        visible.height() * ky);
    if (pixels.width() < 1 || pixels.height() < 1) return std::nullopt;
    // The clipped part is enlarged about the lens centre, not stretched over the lens. If 10 units
    // are cut off on the left at zoom 2, the drawing starts 20 units further right and the picture
    // stays in place.
    const QRectF destination(c + (visible.topLeft() - c) * z, visible.size() * z);
    const QRectF inCanvas(destination.x() / sx, destination.y() / sy, destination.width() / sx,
                          destination.height() / sy);
    return LensContent{lastFrame_.copy(pixels.toRect()), inCanvas};
}

} // namespace vantorel
