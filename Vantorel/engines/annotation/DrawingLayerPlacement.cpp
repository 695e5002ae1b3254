#include "engines/annotation/DrawingLayerPlacement.h"

#include "platform/media/MediaPlayer.h"

namespace vantorel {

QRectF videoFitRect(QSizeF video, const QRectF& container) {
    if (!(video.width() > 0 && video.height() > 0) || !(container.width() > 0 && container.height() > 0)) return container;
    const double videoAspect = video.width() / video.height();
    const double containerAspect = container.width() / container.height();
    if (videoAspect > containerAspect) {
        const double height = container.width() / videoAspect;
        return {container.x(), container.y() + (container.height() - height) / 2, container.width(), height};
    }
    const double width = container.height() * videoAspect;
    return {container.x() + (container.width() - width) / 2, container.y(), width, container.height()};
}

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
    offer(QSizeF(player->displaySize()));
}

void VideoPresentationSize::offer(QSizeF size) {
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
    return videoFitRect(picture_.size().value_or(QSizeF(0, 0)), QRectF(QPointF(0, 0), QSizeF(size())));
}

void DrawingLayerPlacement::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void DrawingLayerPlacement::place() {
    if (content_) content_->setGeometry(contentRect().toRect());
}

} // namespace vantorel
