/*
 * Paints the scrub bar and turns mouse gestures on it into seeks on the player. Position and
 * length are read from the player while painting, so its time and duration signals need only
 * schedule a repaint. A press inside the track arms a gesture, movement past a small threshold
 * makes it a drag that seeks as it goes, and the release either seeks once or just ends the drag.
 * Drawing and hit testing both take their horizontal span from trackRect(), which keeps the knob
 * under the pointer.
 */
#include "screens/timeline/PlaybackTimelineBar.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "engines/playback/PlaybackTime.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "records/TimeMath.h"
#include "screens/timeline/TransportMath.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {
// Manhattan distance in pixels that a pressed pointer must travel to become a drag; a move of 1
// right and 1 down gives 2 and is enough.
constexpr int kDragStart = 2;
}

PlaybackTimelineBar::PlaybackTimelineBar(SyncedVideoPlayerManager& player, QWidget* parent)
    : QWidget(parent), player_(&player) {
    // Without tracking, Qt sends move events only while a button is held, and the hover time would
    // not follow the pointer.
    setMouseTracking(true);
    connect(&player, &SyncedVideoPlayerManager::timeChanged, this, qOverload<>(&QWidget::update));
    connect(&player, &SyncedVideoPlayerManager::durationChanged, this, qOverload<>(&QWidget::update));
}

void PlaybackTimelineBar::setMarks(std::optional<double> inPoint, std::optional<double> outPoint) {
    inPoint_ = inPoint;
    outPoint_ = outPoint;
    // sizeHint() depends on whether a mark is set, so the layout has to be told to ask again;
    // update() alone would repaint at the old height.
    updateGeometry();
    update();
}

// A set mark needs the taller bar: at height 44 the line sits at y 34 and the IN and OUT flags
// start 26 above it, at y 8.
QSize PlaybackTimelineBar::sizeHint() const { return {400, inPoint_ || outPoint_ ? 44 : 20}; }

namespace {
QFont timeFont() {
    QFont font = scaledSystemFont(11, QFont::Medium);
    font.setStyleHint(QFont::Monospace);
    return font;
}
} // namespace

// Measured in the same font paintEvent uses for the times, so a wider font widens both boxes and
// shortens the track by twice that amount.
int PlaybackTimelineBar::timeBoxWidth() const {
    return std::max(kTimeBoxWidth, QFontMetrics(timeFont()).horizontalAdvance(QStringLiteral("00:00:00:00")) + 4);
}

// The same margin is taken on both sides: with a time box of 80 and spacing of 12, a bar 400 wide
// leaves 400 - 184 = 216 for the track. A bar too narrow for both margins gets width 0, not a
// negative one.
QRectF PlaybackTimelineBar::trackRect() const {
    const double left = timeBoxWidth() + kSpacing;
    return {left, 0, std::max(0.0, width() - 2.0 * left), static_cast<double>(height())};
}

// The player is held through a QPointer, so once it is destroyed this reads 0 and seeking and the
// hover label switch off.
double PlaybackTimelineBar::duration() const { return player_ ? player_->duration() : 0; }

double PlaybackTimelineBar::progress() const {
    return TransportMath::scrubProgress(player_ ? player_->currentTime() : 0, duration(), scrubProgress_);
}

QString PlaybackTimelineBar::currentTimeText() const {
    const double shown = TransportMath::displayedCurrentTime(player_ ? player_->currentTime() : 0, duration());
    // Counted in the footage's own frames: a step of one frame moves the label by one.
    return QString::fromStdString(
        timecodeText(roundedMilliseconds(shown), player_ ? player_->detectedFrameRate() : 30));
}

QString PlaybackTimelineBar::durationText() const {
    return QString::fromStdString(timecodeText(roundedMilliseconds(duration())));
}

double PlaybackTimelineBar::trackFraction(double x) const {
    const QRectF track = trackRect();
    return TransportMath::fraction(x - track.left(), track.width());
}

void PlaybackTimelineBar::seekToFraction(double fraction) {
    const double d = duration();
    // A NaN, infinite or zero duration has no position to scale. Otherwise a fraction of 0.25 with
    // a duration of 80 seeks to 20.
    if (player_ && std::isfinite(d) && d > 0) player_->seek(fraction * d);
}

void PlaybackTimelineBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors& theme = ThemeManager::shared().colors();
    const QRectF track = trackRect();
    const double W = track.width();
    // With a mark set the line moves down to 10 px above the bottom, which frees the space above
    // it for the flags; without one it is centred.
    const double centre = (inPoint_ || outPoint_) ? height() - 10.0 : height() / 2.0;
    const int box = timeBoxWidth();
    painter.setFont(timeFont());
    painter.setPen(theme.tertiaryText);
    painter.drawText(QRectF(0, centre - 10, box, 20), Qt::AlignRight | Qt::AlignVCenter, currentTimeText());
    painter.drawText(QRectF(track.right() + kSpacing, centre - 10, box, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     durationText());
    const double p = progress();
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.primaryBorder);
    painter.drawRoundedRect(QRectF(track.left(), centre - 2, W, 4), 2, 2);
    painter.setBrush(theme.accent);
    painter.drawRoundedRect(QRectF(track.left(), centre - 2, p * W, 4), 2, 2);
    const double d = duration();
    const auto markX = [&](double mark) { return track.left() + TransportMath::markerX(mark, W, d); };
    if (inPoint_ && outPoint_) {
        QColor span = theme.accent;
        span.setAlphaF(0.2);
        // Ordering the two ends keeps the rectangle's width positive even when the Out mark lies
        // before the In mark.
        const double a = markX(*inPoint_), b = markX(*outPoint_);
        painter.fillRect(QRectF(std::min(a, b), centre - 2, std::fabs(b - a), 4), span);
    }
    auto marker = [&](double x, const QString& label, const QColor& colour) {
        painter.fillRect(QRectF(x - 1, centre - 8, 2, 16), colour);
        QFont small = scaledSystemFont(9, QFont::Bold);
        painter.setFont(small);
        const double w = painter.fontMetrics().horizontalAdvance(label) + 8;
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(x - w / 2, centre - 26, w, 14), 3, 3);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(x - w / 2, centre - 26, w, 14), Qt::AlignCenter, label);
        // Takes the pen away again, or the knob drawn afterwards would get a white outline.
        painter.setPen(Qt::NoPen);
    };
    if (inPoint_) marker(markX(*inPoint_), QStringLiteral("IN"), theme.accent);
    if (outPoint_) marker(markX(*outPoint_), QStringLiteral("OUT"), HexColor::color("ff5252"));
    // The shadow goes first and 1 px lower, so the knob painted over it leaves just a thin lower
    // edge visible.
    QColor shadow(0, 0, 0, 77);
    painter.setBrush(shadow);
    painter.drawEllipse(QPointF(track.left() + p * W, centre + 1), 6, 6);
    painter.setBrush(theme.primaryText);
    painter.drawEllipse(QPointF(track.left() + p * W, centre), 6, 6);
    if (hoverProgress_ && d > 0) {
        const double x = track.left() + W * *hoverProgress_;
        QColor line = theme.primaryText;
        line.setAlphaF(0.4);
        painter.fillRect(QRectF(x - 0.5, centre - 7, 1, 14), line);
        QFont label;
        label.setPixelSize(10);
        label.setWeight(QFont::DemiBold);
        painter.setFont(label);
        const QString text =
            QString::fromStdString(timecodeText(roundedMilliseconds(d * *hoverProgress_)));
        const double w = painter.fontMetrics().horizontalAdvance(text) + 12;
        const QRectF box(x - w / 2, centre - 10 - 17, w, 17);
        painter.setBrush(QColor(0, 0, 0, 217));
        painter.drawRoundedRect(box, 4, 4);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

void PlaybackTimelineBar::mousePressEvent(QMouseEvent* event) {
    // A press on one of the time boxes arms nothing, so the release that follows does not seek.
    if (event->button() != Qt::LeftButton || !trackRect().contains(event->position())) return;
    pressed_ = true;
    pressAt_ = event->position();
}

void PlaybackTimelineBar::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // Once scrubProgress_ is set the distance no longer matters: dragging back to the press point
    // keeps scrubbing. While dragging, x alone decides the position, even with the pointer above
    // or below the bar.
    if (pressed_ && (scrubProgress_ || (p - pressAt_).manhattanLength() >= kDragStart)) {
        scrubProgress_ = trackFraction(p.x());
        seekToFraction(*scrubProgress_);
    }
    const QRectF track = trackRect();
    hoverProgress_ = track.width() > 0 && track.contains(p) ? std::optional(trackFraction(p.x())) : std::nullopt;
    update();
}

void PlaybackTimelineBar::mouseReleaseEvent(QMouseEvent* event) {
    // A drag has already sought during its moves, so this covers the plain click, using the
    // position of the release.
    if (pressed_ && !scrubProgress_) seekToFraction(trackFraction(event->position().x()));
    pressed_ = false;
    scrubProgress_.reset();
    update();
}

void PlaybackTimelineBar::leaveEvent(QEvent*) {
    // Only the hover is cleared. The press and scrub state stay, because Qt keeps delivering moves
    // to the pressed widget and a drag may continue outside it.
    hoverProgress_.reset();
    update();
}

} // namespace vantorel
