#include "screens/playback/PlaybackControls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "screens/playback/PlaybackRules.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr double kBarHeight = 10;
constexpr double kTrackHeight = 4;
constexpr double kProgressThumb = 10;
constexpr double kVolumeThumb = 12;

void roundedBar(QPainter& painter, const QRectF& rect, const QColor& colour) {
    QPainterPath path;
    path.addRoundedRect(rect, 2, 2);
    painter.fillPath(path, colour);
}

} // namespace

PlaybackProgressBar::PlaybackProgressBar(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(28);
    setCursor(Qt::PointingHandCursor);
}

void PlaybackProgressBar::setTimes(double current, double duration) {
    if (current == current_ && duration == duration_) return;
    current_ = current;
    duration_ = duration;
    update();
}

void PlaybackProgressBar::paintEvent(QPaintEvent*) {
    const auto theme = ThemeColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double f = progressFraction(current_, duration_);
    const double trackY = (kBarHeight - kTrackHeight) / 2;
    roundedBar(painter, {0, trackY, w, kTrackHeight}, theme.secondaryBorder);
    roundedBar(painter, {0, trackY, std::max(0.0, w * f), kTrackHeight}, theme.accent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 77));
    const double x = thumbOffset(w, f, kProgressThumb);
    painter.drawEllipse(QRectF(x, 1, kProgressThumb, kProgressThumb));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, 0, kProgressThumb, kProgressThumb));
    painter.setFont(scaledSystemFont(10, QFont::Medium));
    painter.setPen(theme.tertiaryText);
    const QRectF labels(0, kBarHeight + 2, w, height() - kBarHeight - 2);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(progressTimeText(current_)));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(progressTimeText(duration_)));
}

void PlaybackProgressBar::mousePressEvent(QMouseEvent* event) { seekAt(event->position().x()); }
void PlaybackProgressBar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) seekAt(event->position().x());
}

void PlaybackProgressBar::seekAt(double x) {
    if (onSeek) onSeek(barFraction(x, width()));
}

PlaybackVolumeSlider::PlaybackVolumeSlider(QWidget* parent) : QWidget(parent) { setMinimumWidth(60); }

void PlaybackVolumeSlider::setRange(double lower, double upper) {
    lower_ = lower;
    upper_ = upper;
    update();
}

void PlaybackVolumeSlider::setValue(double value) {
    value_ = value;
    update();
}

void PlaybackVolumeSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double span = upper_ - lower_;
    const double f = span > 0 ? std::clamp((value_ - lower_) / span, 0.0, 1.0) : 0;
    const double y = (height() - kTrackHeight) / 2;
    roundedBar(painter, {0, y, w, kTrackHeight}, QColor(128, 128, 128, 77));
    roundedBar(painter, {0, y, w * f, kTrackHeight}, ThemeColors::current().accent);
    const double scale = dragging_ ? 1.2 : 1.0;
    const double d = kVolumeThumb * scale;
    const double cx = thumbOffset(w, f, kVolumeThumb) + kVolumeThumb / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 51));
    painter.drawEllipse(QRectF(cx - d / 2, height() / 2.0 - d / 2 + 1, d, d));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(cx - d / 2, height() / 2.0 - d / 2, d, d));
}

void PlaybackVolumeSlider::mousePressEvent(QMouseEvent* event) { dragTo(event->position().x()); }
void PlaybackVolumeSlider::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) dragTo(event->position().x());
}
void PlaybackVolumeSlider::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
    update();
}

void PlaybackVolumeSlider::dragTo(double x) {
    dragging_ = true;
    value_ = lower_ + (upper_ - lower_) * barFraction(x, width());
    update();
    if (onChange) onChange(value_);
}

} // namespace vantorel
