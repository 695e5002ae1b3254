/*
 * Draws a seek bar and turns pointer presses and drags into seeks on the player it was given. A
 * repeating timer, running while the widget is shown, copies the player's time into one cached
 * value. Painting, progress and both texts work from that cache and the range, never from the
 * player directly. Seeking does not touch the cache, so the bar follows at the next tick.
 */
#include "screens/timeline/CustomVideoTimeBar.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "screens/timeline/TransportMath.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
constexpr double kTrackHeight = 10;
}

CustomVideoTimeBar::CustomVideoTimeBar(TimeBarPlayer player, double startSeconds, double endSeconds, QWidget* parent)
    : QWidget(parent), player_(std::move(player)), start_(startSeconds), end_(endSeconds) {
    observer_.setInterval(kObserverMs);
    connect(&observer_, &QTimer::timeout, this, &CustomVideoTimeBar::observe);
}

void CustomVideoTimeBar::setPlayer(TimeBarPlayer player) {
    // Only a different identity counts as another player; new callbacks for the same one leave the
    // timer's rhythm alone.
    const bool moved = player.identity != player_.identity;
    player_ = std::move(player);
    // Restarting gives the new player a full interval before its first reading; until then the old
    // time stays. A hidden bar is left to showEvent().
    if (moved && isVisible()) observer_.start(); // the observer now reads the new player
}

void CustomVideoTimeBar::setRange(double startSeconds, double endSeconds) {
    start_ = startSeconds;
    end_ = endSeconds;
    update();
}

void CustomVideoTimeBar::observe() {
    // Without a time callback the last value is kept and only the repaint happens.
    if (player_.currentTime) currentTime_ = player_.currentTime();
    update();
}

double CustomVideoTimeBar::progress() const { return TransportMath::rangeProgress(currentTime_, start_, end_).progress; }

QString CustomVideoTimeBar::elapsedText() const {
    return QString::fromStdString(TransportMath::minutesSeconds(TransportMath::rangeProgress(currentTime_, start_, end_).elapsed));
}

QString CustomVideoTimeBar::spanText() const {
    return QString::fromStdString(TransportMath::minutesSeconds(TransportMath::rangeProgress(currentTime_, start_, end_).span));
}

void CustomVideoTimeBar::seekToFraction(double fraction) {
    if (player_.seek) player_.seek(TransportMath::rangeSeekTarget(fraction, start_, end_));
}

void CustomVideoTimeBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& theme = ThemeManager::shared().colors();
    const double W = width();
    const double p = progress();
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.secondaryBorder);
    painter.drawRoundedRect(QRectF(0, 3, W, 4), 2, 2);
    painter.setBrush(theme.accent);
    painter.drawRoundedRect(QRectF(0, 3, std::max(0.0, W * p), 4), 2, 2);
    // Centres the 10-wide knob on the progress point but keeps it inside the bar. At width 300,
    // progress 0.5 gives 145, progress 1 gives 290 rather than 295, and progress 0 gives 0 rather
    // than -5. The outer max also holds it at 0 when the bar is narrower than the knob.
    const double knob = std::max(0.0, std::min(W - 10, W * p - 5));
    // The shadow is the same circle one pixel lower, so it must be painted before the white knob.
    painter.setBrush(QColor(0, 0, 0, 77));
    painter.drawEllipse(QRectF(knob, 1, 10, 10));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(knob, 0, 10, 10));
    QFont font = scaledSystemFont(10, QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    painter.setFont(font);
    painter.setPen(theme.tertiaryText);
    const QRectF texts(0, kTrackHeight + 4, W, height() - kTrackHeight - 4);
    painter.drawText(texts, Qt::AlignLeft | Qt::AlignTop, elapsedText());
    painter.drawText(texts, Qt::AlignRight | Qt::AlignTop, spanText());
}

void CustomVideoTimeBar::mousePressEvent(QMouseEvent* event) {
    // Only the track takes the pointer; a press on the times below starts no drag.
    dragging_ = event->button() == Qt::LeftButton && event->position().y() <= kTrackHeight;
    if (dragging_) seekToFraction(TransportMath::fraction(event->position().x(), width()));
}

void CustomVideoTimeBar::mouseMoveEvent(QMouseEvent* event) {
    // Height is not checked here, so a drag begun on the track goes on when the pointer leaves it.
    if (dragging_ && (event->buttons() & Qt::LeftButton))
        seekToFraction(TransportMath::fraction(event->position().x(), width()));
}

void CustomVideoTimeBar::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

void CustomVideoTimeBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    observer_.start();
}

void CustomVideoTimeBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden bar stops polling its player; showEvent() starts it again.
    observer_.stop();
}

} // namespace vantorel
