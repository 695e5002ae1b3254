/*
 * Paints a software renderer's current image centred on black with its proportions kept, and
 * schedules a repaint on each frameReady.
 */
#include "screens/playback/AnglePicture.h"

#include <QPainter>

#include "platform/media/MediaPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"

namespace vantorel {

AnglePicture::AnglePicture(MediaPlayer* player, QWidget* parent)
    : QWidget(parent), renderer_(new SoftwareVideoRenderer(player, this)) {
    // Holds because paintEvent() fills the whole rect before anything else, even with no image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(renderer_, &SoftwareVideoRenderer::frameReady, this, qOverload<>(&QWidget::update));
}

void AnglePicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage& image = renderer_->image();
    if (image.isNull()) return;
    // A 1920x1080 image in an 800x600 widget becomes 800x450, leaving bars of 75 above and below.
    QSizeF shown = image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRectF target((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
}

} // namespace vantorel
