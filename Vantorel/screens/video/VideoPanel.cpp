/*
 * Shows one camera tile as stacked children of the same size: the picture, an optional laser
 * layer, and a decoration layer on top that paints pills, overlay and outline. The setters for
 * angle, activity and overlay store their values and schedule a repaint, during which the
 * decoration reads them back from the panel. A click reaches onClick either through the event
 * filter on the picture or, while an unarmed laser layer exists, through that layer's tap
 * callback.
 */
#include "screens/video/VideoPanel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "screens/video/PausedFrameLaser.h"
#include "screens/video/VideoOverlayView.h"
#include "screens/video/VideoPlayerView.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr double kCorner = 10;

// The anchor is the pill's top left corner, or its bottom right corner when right is true. Text
// measuring 60 by 14 gives a 72 by 18 box with radius 9; anchored right at (392, 212) it starts at
// (320, 194).
void drawPill(QPainter& painter, const QString& text, const QFont& font, const QColor& colour, const QColor& fill,
              QPointF anchor, bool right) {
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
    const QRectF box(right ? anchor.x() - size.width() : anchor.x(), right ? anchor.y() - size.height() : anchor.y(),
                     size.width(), size.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, size.height() / 2, size.height() / 2);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, text);
}

} // namespace

// Pills, overlay and outline, drawn over the picture without taking the mouse.
class VideoPanel::Decor : public QWidget {
public:
    explicit Decor(VideoPanel* panel) : QWidget(panel), panel_(panel) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = ThemeColors::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        // The overlay is painted first, so the pills and the corner mask lie over it. It is
        // rebuilt from the panel's state on each paint, with no custom title, so the moment's
        // category serves as the title.
        if (panel_->isActive_) {
            VideoOverlayView overlay;
            overlay.moment = panel_->overlayMoment_;
            overlay.config = panel_->overlayConfig_;
            if (panel_->overlayMoment_) overlay.momentNotes = panel_->overlayMoment_->notes;
            overlay.paint(painter, area);
        }
        QColor nameColour = theme.secondaryText;
        nameColour.setAlphaF(0.85f);
        QColor fill = theme.primaryBackground;
        fill.setAlphaF(0.8f);
        drawPill(painter, panel_->namePill(), scaledSystemFont(11), nameColour, fill, {8, 8}, false);
        fill.setAlphaF(0.82f);
        drawPill(painter, panel_->timecodePill(), scaledSystemFont(10), theme.tertiaryText, fill,
                 {area.width() - 8, area.height() - 8}, true);
        // The corners are masked by the panel's background; the outline only changes colour.
        QPainterPath outside;
        outside.addRect(area);
        QPainterPath inside;
        inside.addRoundedRect(area.adjusted(1, 1, -1, -1), kCorner, kCorner);
        painter.fillPath(outside.subtracted(inside), theme.secondaryBackground);
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide is centred on its path, so the inset of 1 keeps the whole stroke within the
        // widget, from 0 to 2 in from the edge.
        painter.setPen(QPen(panel_->isActive_ && panel_->showBorder_ ? theme.accent : QColor(Qt::transparent), 2));
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), kCorner, kCorner);
    }

private:
    VideoPanel* panel_;
};

VideoPanel::VideoPanel(QWidget* parent) : QWidget(parent) {
    // The picture is created before the decoration because later siblings stack higher. The event
    // filter lets the panel notice clicks that go to the picture.
    view_ = new VideoPlayerView(this);
    view_->setBackground(ThemeColors::current().surfaceBackground);
    view_->installEventFilter(this);
    decor_ = new Decor(this);
}

void VideoPanel::setAngle(const video::VideoAngle& angle) {
    angle_ = angle;
    decor_->update();
}

// A laser layer that exists follows the new player at once; one created later takes the player
// from the view in setLaser. The two setters can therefore be called in either order.
void VideoPanel::setPlayer(MediaPlayer* player) {
    view_->setPlayer(player);
    if (laserView_) laserView_->setPausedPlayer(player);
}

void VideoPanel::setLaser(VelViewLaser laser) {
    laser_ = laser;
    if (laser == VelViewLaser::off) {
        // The member is cleared before the delete, so nothing that runs during destruction finds a
        // dangling pointer. Without a layer this deletes null, which does nothing.
        delete std::exchange(laserView_, nullptr);
        return;
    }
    if (!laserView_) {
        // A child added to a visible parent stays hidden until shown, and it has missed earlier
        // resizes, so both are done here. It also lands on top of the stack, hence the raise that
        // puts the decoration back above it. Later mode changes reuse the layer.
        laserView_ = new PausedFrameLaser(view_->player(), this);
        laserView_->setGeometry(rect());
        laserView_->show();
        decor_->raise();
    }
    // Armed, the laser keeps every press: a tap draws, it never makes this angle the active one.
    const bool armed = laser == VelViewLaser::armed;
    // onClick is looked up at the moment of the tap, so it may be assigned or replaced after this
    // call.
    laserView_->setOnTap(armed ? std::function<void()>() : std::function<void()>([this] {
        if (onClick) onClick();
    }));
    laserView_->setYieldsToTheScreen(!armed);
}

MediaPlayer* VideoPanel::player() const { return view_->player(); }

void VideoPanel::setActive(bool active, bool showBorder) {
    isActive_ = active;
    showBorder_ = showBorder;
    decor_->update();
}

// The overlay is kept even while the tile is inactive and appears once setActive turns it on.
void VideoPanel::setOverlay(std::optional<Moment> moment, OverlayConfig config) {
    overlayMoment_ = std::move(moment);
    overlayConfig_ = std::move(config);
    decor_->update();
}

QString VideoPanel::namePill() const { return QString::fromStdString(angle_.name + " \u00B7 " + angle_.description); }

// Timecode "00:12" with info "Wide" reads "00:12 · Wide"; with empty info the separator is left
// out too.
QString VideoPanel::timecodePill() const {
    std::string text = angle_.timecode;
    if (!angle_.additionalInfo.empty()) text += " \u00B7 " + angle_.additionalInfo;
    return QString::fromStdString(text);
}

// No layout manages the children, so their sizes are set by hand here.
void VideoPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    view_->setGeometry(rect());
    if (laserView_) laserView_->setGeometry(rect());
    decor_->setGeometry(rect());
    decor_->raise();
}

// A left release counts as a click only at identity zoom, so releasing the button over a zoomed
// picture does not select the tile. The event is passed on after onClick returns, so the view
// still receives the release.
bool VideoPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::MouseButtonRelease && onClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && view_->zoom().isIdentity()) onClick();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vantorel
