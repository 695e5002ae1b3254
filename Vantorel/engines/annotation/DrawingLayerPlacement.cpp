/*
 * Keeps a canvas laid over the video picture while the widget or the video changes size. Sizes
 * from the player pass through offer, which drops unusable and repeated ones and announces the
 * rest. That signal, a resize or a new canvas each run place, which works the rectangle out
 * afresh.
 */
#include "engines/annotation/DrawingLayerPlacement.h"

#include "platform/media/MediaPlayer.h"
#include "records/VideoGeometry.h"

namespace vantorel {

void VideoPresentationSize::observe(MediaPlayer* player) {
    if (!player) {
        if (player_) QObject::disconnect(subscription_);
        player_ = nullptr;
        return;
    }
    if (player == player_ && subscription_) return;
    QObject::disconnect(subscription_);
    player_ = player;
    subscription_ = connect(player, &MediaPlayer::displaySizeChanged, this, [this](QSize size) { offer(QSizeF(size)); });
    // The signal tells only of later changes, so the size the player already has is taken here.
    offer(QSizeF(player->displaySize()));
}

void VideoPresentationSize::offer(QSizeF size) {
    // Put as a negation so that a NaN side is refused too.
    if (!(size.width() > 0 && size.height() > 0) || size_ == size) return;
    size_ = size;
    emit sizeChanged(size);
}

DrawingLayerPlacement::DrawingLayerPlacement(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    connect(&picture_, &VideoPresentationSize::sizeChanged, this, [this] { place(); });
}

void DrawingLayerPlacement::setContent(QWidget* canvas) {
    content_ = canvas;
    if (canvas) canvas->setParent(this);
    place();
}

QRectF DrawingLayerPlacement::contentRect() const {
    const QSizeF video = picture_.size().value_or(QSizeF(0, 0));
    const VideoRect fit = videoFitRect({video.width(), video.height()}, {0, 0, double(width()), double(height())});
    return {fit.x, fit.y, fit.width, fit.height};
}

void DrawingLayerPlacement::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void DrawingLayerPlacement::place() {
    if (content_) content_->setGeometry(contentRect().toRect());
}

} // namespace vantorel
