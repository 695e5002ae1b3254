#include "screens/video/PlayerPicture.h"

#include <QTimer>

#include <stdexcept>

#include "support/DiagnosticEvent.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"

namespace vantorel {

int PlayerPicture::swapFallbackMs = PlayerPicture::kSwapFallbackMs;

PlayerPicture::PlayerPicture(QObject* parent) : QObject(parent), current_(std::make_unique<Layer>()) {}

PlayerPicture::~PlayerPicture() = default;

MediaPlayer* PlayerPicture::currentPlayer() const { return current_->player; }

MediaPlayer* PlayerPicture::incomingPlayer() const { return incoming_ ? incoming_->player.data() : nullptr; }

QImage PlayerPicture::image() const { return current_->frame; }

void PlayerPicture::setTargetSize(QSize size) {
    targetSize_ = size;
    for (Layer* layer : {current_.get(), incoming_.get()})
        if (layer && layer->renderer) layer->renderer->setTargetSize(size);
}

std::unique_ptr<PlayerPicture::Layer> PlayerPicture::makeLayer(MediaPlayer* player) {
    auto layer = std::make_unique<Layer>();
    layer->player = player;
    if (!player) return layer;
    const bool late = player->status() != MediaPlayer::Status::idle;
    try {
        layer->renderer = std::make_unique<SoftwareVideoRenderer>(player);
    } catch (const std::runtime_error& error) {
        // Another picture draws this player already; this one stays on its background.
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                std::string("PlayerPicture: no picture for this player: ") + error.what());
        return layer;
    }
    layer->renderer->setTargetSize(targetSize_);
    Layer* raw = layer.get();
    connect(layer->renderer.get(), &SoftwareVideoRenderer::frameReady, this, [this, raw] {
        raw->frame = raw->renderer->image();
        if (raw == current_.get()) emit changed();
        else if (raw == incoming_.get()) promoteIncoming(incomingGeneration_);
    });
    if (late) emit attachedLate(player);
    return layer;
}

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
    if (incoming_ && incoming_->player == player) return;
    dropIncoming();
    if (smoothly && !current_->frame.isNull()) {
        incoming_ = makeLayer(player);
        const uint64_t generation = ++incomingGeneration_;
        QPointer<PlayerPicture> self(this);
        QTimer::singleShot(swapFallbackMs, this, [self, generation] {
            if (self) self->promoteIncoming(generation);
        });
        if (incoming_ && !incoming_->frame.isNull()) promoteIncoming(generation);
        return;
    }
    current_ = makeLayer(player);
    emit changed();
}

void PlayerPicture::promoteIncoming(uint64_t generation) {
    if (!incoming_ || generation != incomingGeneration_) return;
    // The old layer goes with its renderer and its player's picture.
    current_ = std::move(incoming_);
    emit changed();
}

void PlayerPicture::dropIncoming() { incoming_.reset(); }

void PlayerPicture::clearCurrent() {
    current_ = std::make_unique<Layer>();
    emit changed();
}

} // namespace vantorel
