/*
 * Draws a horizontal slider and turns pointer positions into values. Presses and left-button moves
 * go through dragTo, which maps the position with valueAt, stores the result and emits
 * valueChanged if it differs. Painting goes the other way, from the stored value to a fraction of
 * the range and then, through knobOffset, to the knob's place.
 */
#include "ui/ValueSlider.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr double kTrackHeight = 4;
constexpr double kTrackRadius = 2;
constexpr double kDraggedKnobScale = 1.2;

} // namespace

ValueSlider::ValueSlider(double knobSize, bool wholeSteps, QWidget* parent)
    : QWidget(parent), knobSize_(knobSize), wholeSteps_(wholeSteps), accent_(ThemeColors::current().accent) {
    setMinimumHeight(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void ValueSlider::setValue(double value) {
    // No signal is emitted here, so a valueChanged handler can write the value back without
    // looping.
    if (value == value_) return;
    value_ = value;
    update();
}

void ValueSlider::setRange(double lowest, double highest) {
    lowest_ = lowest;
    highest_ = highest;
    update();
}

void ValueSlider::setAccentColor(const QColor& color) {
    accent_ = color;
    update();
}

double ValueSlider::knobOffset(double fraction, double width, double knobSize) {
    // On a width of 100 with a knob of 12, a fraction of 0.5 gives 44, 0 gives -6 raised to 0, and
    // 1 gives 94 lowered to 88. The inner max keeps the upper bound from falling below 0 on a
    // narrow track.
    return std::clamp(width * fraction - knobSize / 2, 0.0, std::max(0.0, width - knobSize));
}

// At x 50 of 200 in a range of 1 to 10, the fraction 0.25 gives 3.25, or 3 in whole steps.
// Positions beyond either end give that end's value, and a track without width gives the lowest.
double ValueSlider::valueAt(double x, double width, double lowest, double highest, bool wholeSteps) {
    const double fraction = width > 0 ? std::clamp(x / width, 0.0, 1.0) : 0.0;
    const double value = lowest + (highest - lowest) * fraction;
    return wholeSteps ? std::round(value) : value;
}

void ValueSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = this->width(), middle = height() / 2.0;
    const double span = highest_ - lowest_;
    // An empty range would divide by zero, so its knob rests at the start.
    const double fraction = span != 0 ? (value_ - lowest_) / span : 0;
    const QRectF track(0, middle - kTrackHeight / 2, width, kTrackHeight);
    QColor grey(Qt::gray);
    grey.setAlphaF(0.3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(grey);
    painter.drawRoundedRect(track, kTrackRadius, kTrackRadius);
    painter.setBrush(accent_);
    painter.drawRoundedRect(QRectF(track.left(), track.top(), std::clamp(width * fraction, 0.0, width), kTrackHeight),
                            kTrackRadius, kTrackRadius);
    const double size = knobSize_ * (dragging_ ? kDraggedKnobScale : 1.0);
    // The centre comes from the unscaled size, so the knob grows in place when dragged: 12 becomes
    // 14.4 around the same point.
    const double centre = knobOffset(fraction, width, knobSize_) + knobSize_ / 2;
    const QRectF knob(centre - size / 2, middle - size / 2, size, size);
    painter.setBrush(QColor(0, 0, 0, 51));
    painter.drawEllipse(knob.translated(0, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);
}

void ValueSlider::dragTo(double x) {
    dragging_ = true;
    const double next = valueAt(x, width(), lowest_, highest_, wholeSteps_);
    // Repaints even when the value stays the same, since a press must still show the enlarged
    // knob.
    update();
    if (next == value_) return;
    value_ = next;
    emit valueChanged(value_);
}

void ValueSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragTo(event->position().x());
}

void ValueSlider::mouseMoveEvent(QMouseEvent* event) {
    // A move event names no single button, so the held buttons are tested.
    if (event->buttons() & Qt::LeftButton) dragTo(event->position().x());
}

void ValueSlider::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    update();
}

CustomVolumeSlider::CustomVolumeSlider(QWidget* parent) : ValueSlider(12, false, parent) {
    setObjectName(QStringLiteral("customVolumeSlider"));
}

// With whole steps, dragging from 3.1 to 3.4 stays at 3 and emits nothing.
CustomDurationSlider::CustomDurationSlider(QWidget* parent) : ValueSlider(14, true, parent) {
    setObjectName(QStringLiteral("customDurationSlider"));
}

} // namespace vantorel
