/*
 * Supplies the frame to show for a player and hides the gaps when the player changes. show()
 * builds a Layer through makeLayer(), which looks for a renderer already made for the player, then
 * mirrors another picture's renderer or creates one, and otherwise retries on a timer. Frames
 * arrive in takeFrame(): those of the current layer emit changed(), while the first of the
 * incoming layer promotes it. current_ is never null, so the accessors read it unchecked; an empty
 * Layer stands for no player.
 */
#include "screens/video/PlayerPicture.h"

#include <QTimer>

#include <algorithm>

#include <stdexcept>
#include <utility>

#include "support/DiagnosticEvent.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "ui/ScreenPresence.h"

namespace vantorel {

int PlayerPicture::swapFallbackMs = PlayerPicture::kSwapFallbackMs;

namespace {

// What a picture drew when its screen went during a rebuild: the screen built in its place picks
// it up, so a playing player needs no new renderer (mpv would show it only after opening its file
// again) and the last frame stays on screen.
struct HandedPicture {
    QPointer<MediaPlayer> player;
    std::unique_ptr<SoftwareVideoRenderer> renderer;
};

std::vector<HandedPicture>& handedPictures() {
    static std::vector<HandedPicture> handed;
    return handed;
}

// Moves the renderer out and removes the entry, so a second picture of the same player gets null
// and has to find its frames another way.
std::unique_ptr<SoftwareVideoRenderer> takeHanded(const MediaPlayer* player) {
    auto& handed = handedPictures();
    const auto it = std::ranges::find_if(handed, [player](const HandedPicture& h) { return h.player == player; });
    if (it == handed.end()) return nullptr;
    auto renderer = std::move(it->renderer);
    handed.erase(it);
    return renderer;
}

// Those no new picture took up are let go as any picture lets go of its renderer.
void releaseHanded() {
    // The list is emptied before the walk. An entry whose player has died is skipped, and its
    // renderer is destroyed with it.
    for (auto& h : std::exchange(handedPictures(), {}))
        if (h.player) SoftwareVideoRenderer::keepForNextPicture(std::move(h.renderer));
}

} // namespace

// The mirror connections capture the raw Layer pointer but have the longer-lived PlayerPicture as
// context, so they must be cut when the layer dies.
PlayerPicture::Layer::~Layer() {
    QObject::disconnect(mirrorFrames);
    QObject::disconnect(mirrorGone);
}

PlayerPicture::PlayerPicture(QObject* parent) : QObject(parent), current_(std::make_unique<Layer>()) {}

PlayerPicture::~PlayerPicture() {
    // Outside a rebuild the layers simply die with their renderers.
    if (!ScreenRebuild::isUnderWay()) return;
    for (Layer* layer : {current_.get(), incoming_.get()}) {
        if (!layer || !layer->player || !layer->renderer) continue;
        disconnect(layer->renderer.get(), nullptr, this, nullptr);
        // Registered when the list goes from empty to filled, so one call covers the pictures
        // handed over after it.
        if (handedPictures().empty()) ScreenRebuild::atEnd(releaseHanded);
        handedPictures().push_back({layer->player, std::move(layer->renderer)});
    }
}

MediaPlayer* PlayerPicture::currentPlayer() const { return current_->player; }

MediaPlayer* PlayerPicture::incomingPlayer() const { return incoming_ ? incoming_->player.data() : nullptr; }

QImage PlayerPicture::image() const { return current_->frame; }

void PlayerPicture::setTargetSize(QSize size) {
    // Remembered because adoptRenderer() applies it to renderers that come later. A mirrored
    // renderer keeps the size its own picture asked for.
    targetSize_ = size;
    for (Layer* layer : {current_.get(), incoming_.get()})
        if (layer && layer->renderer) layer->renderer->setTargetSize(size);
}

std::unique_ptr<PlayerPicture::Layer> PlayerPicture::makeLayer(MediaPlayer* player) {
    auto layer = std::make_unique<Layer>();
    layer->player = player;
    if (!player) return layer;
    if (auto handed = takeHanded(player)) {
        adoptRenderer(*layer, std::move(handed));
        layer->frame = layer->renderer->image();
        return layer;
    }
    if (auto kept = SoftwareVideoRenderer::takeKept(player)) {
        adoptRenderer(*layer, std::move(kept));
        // Its image is of the player's current load only: the frame to show, or none yet.
        layer->frame = layer->renderer->image();
        return layer;
    }
    const bool drawnElsewhere = SoftwareVideoRenderer::drawing(player) != nullptr;
    // Mirroring is tried only when a renderer already draws the player; otherwise one is created
    // here. Either may fail, and 30 retries at 100 ms give about three seconds.
    if (!(drawnElsewhere ? mirrorRenderer(*layer) : attachRenderer(*layer, true))) {
        // Nothing draws it and it cannot be drawn yet: ask again for a while, then say on
        // screen that this angle has no picture.
        layer->retriesLeft = kRendererRetries;
        scheduleRetry(layer.get());
    }
    return layer;
}

bool PlayerPicture::mirrorRenderer(Layer& layer) {
    SoftwareVideoRenderer* source = layer.player ? SoftwareVideoRenderer::drawing(layer.player) : nullptr;
    if (!source) return false;
    layer.mirror = source;
    Layer* raw = &layer;
    layer.mirrorFrames = connect(source, &SoftwareVideoRenderer::frameReady, this, [this, raw] {
        if (raw->mirror) takeFrame(raw, raw->mirror->image());
    });
    // The other picture lets go (its screen closes): draw the player here from the next turn.
    layer.mirrorGone = connect(source, &QObject::destroyed, this, [this, raw] {
        disconnect(raw->mirrorFrames);
        disconnect(raw->mirrorGone);
        QPointer<PlayerPicture> self(this);
        QTimer::singleShot(0, this, [self, raw] {
            if (!self || (raw != self->current_.get() && raw != self->incoming_.get())) return;
            if (!raw->player || raw->renderer || raw->mirror) return;
            if (self->attachRenderer(*raw, false) || self->mirrorRenderer(*raw)) return;
            raw->retriesLeft = kRendererRetries;
            self->scheduleRetry(raw);
        });
    });
    // A paused source may not send another frame soon, so its present one is taken. Called from
    // makeLayer(), the layer is in neither slot yet: the frame is stored without a signal, and
    // show() acts on it.
    if (!source->image().isNull()) takeFrame(raw, source->image());
    return true;
}

void PlayerPicture::takeFrame(Layer* layer, QImage frame) {
    layer->frame = layer->mirror && layer->player ? pictureInside(frame, layer->player->displaySize()) : std::move(frame);
    if (layer == current_.get()) emit changed();
    else if (layer == incoming_.get()) promoteIncoming(incomingGeneration_);
}

void PlayerPicture::scheduleRetry(Layer* layer) {
    // A newer call outdates the timers started before it. The layer pointer is only compared until
    // it is found in a slot, as the layer may have been destroyed meanwhile.
    const uint64_t attempt = ++retryGeneration_;
    QPointer<PlayerPicture> self(this);
    QTimer::singleShot(kRendererRetryMs, this, [self, layer, attempt] {
        if (!self || attempt != self->retryGeneration_) return;
        if (layer != self->current_.get() && layer != self->incoming_.get()) return;
        if (!layer->player || layer->renderer || layer->mirror) return;
        if (self->attachRenderer(*layer, false) || self->mirrorRenderer(*layer)) {
            emit self->changed();
            return;
        }
        if (--layer->retriesLeft > 0) {
            self->scheduleRetry(layer);
            return;
        }
        layer->hasNoPicture = true;
        CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::video,
                                "PlayerPicture: the player never let another picture go; the angle says so on screen");
        emit self->changed();
    });
}

bool PlayerPicture::attachRenderer(Layer& layer, bool first) {
    MediaPlayer* player = layer.player;
    // Read before the renderer exists, to tell whether the player had already left idle. On a
    // first attempt attachedLate is emitted while makeLayer() still runs, so the new layer is in
    // neither slot when receivers hear it.
    const bool late = player->status() != MediaPlayer::Status::idle;
    std::unique_ptr<SoftwareVideoRenderer> renderer;
    try {
        renderer = std::make_unique<SoftwareVideoRenderer>(player);
    } catch (const std::runtime_error& error) {
        // Retries fail silently; otherwise one stuck player could repeat this warning 30 times.
        if (first)
            CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                    std::string("PlayerPicture: no picture for this player: ") + error.what());
        return false;
    }
    adoptRenderer(layer, std::move(renderer));
    if (late) emit attachedLate(player);
    return true;
}

void PlayerPicture::adoptRenderer(Layer& layer, std::unique_ptr<SoftwareVideoRenderer> renderer) {
    // The address stays valid when the layer moves from incoming_ to current_, because only the
    // unique_ptr moves.
    Layer* raw = &layer;
    layer.renderer = std::move(renderer);
    layer.renderer->setTargetSize(targetSize_);
    connect(layer.renderer.get(), &SoftwareVideoRenderer::frameReady, this, [this, raw] { takeFrame(raw, raw->renderer->image()); });
}

// Accepts null. The frame connection is cut first, since the renderer may outlive the layer it
// points to. A mirroring layer has no renderer to keep and just ends here.
void PlayerPicture::letGo(std::unique_ptr<Layer> layer) {
    if (!layer || !layer->renderer) return;
    disconnect(layer->renderer.get(), nullptr, this, nullptr);
    SoftwareVideoRenderer::keepForNextPicture(std::move(layer->renderer));
}

bool PlayerPicture::hasNoPicture() const { return current_->hasNoPicture; }

bool PlayerPicture::isMirroring() const { return !current_->mirror.isNull(); }

void PlayerPicture::show(MediaPlayer* player, bool smoothly) {
    if (current_->player == player) {
        dropIncoming();
        return;
    }
    if (!player) {
        dropIncoming();
        clearCurrent();
        return;
    }
    // The same swap is already running; starting it again would restart its time-out.
    if (incoming_ && incoming_->player == player) return;
    dropIncoming();
    if (smoothly && !current_->frame.isNull()) {
        incoming_ = makeLayer(player);
        // A swap to A numbered 1 and then one to B numbered 2 leaves A's timer holding 1, which
        // promoteIncoming() ignores, so B gets its full time.
        const uint64_t generation = ++incomingGeneration_;
        QPointer<PlayerPicture> self(this);
        QTimer::singleShot(swapFallbackMs, this, [self, generation] {
            if (self) self->promoteIncoming(generation);
        });
        // A handed, kept or mirrored renderer may already have brought a frame, so there is
        // nothing to wait for.
        if (incoming_ && !incoming_->frame.isNull()) promoteIncoming(generation);
        return;
    }
    // The new layer is made before the old one is let go.
    letGo(std::exchange(current_, makeLayer(player)));
    emit changed();
}

void PlayerPicture::promoteIncoming(uint64_t generation) {
    if (!incoming_ || generation != incomingGeneration_) return;
    letGo(std::exchange(current_, std::move(incoming_)));
    emit changed();
}

void PlayerPicture::dropIncoming() { letGo(std::move(incoming_)); }

void PlayerPicture::clearCurrent() {
    letGo(std::exchange(current_, std::make_unique<Layer>()));
    emit changed();
}

} // namespace vantorel
