#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

namespace vantorel {

// A thin horizontal slider: a 4-point track, its filled part in an accent colour and a white knob
// that grows while dragged. A press sets the value under the pointer and every movement of the drag
// writes again; there is no separate end-of-edit signal.
class ValueSlider : public QWidget {
    Q_OBJECT
public:
    double value() const { return value_; }
    double lowest() const { return lowest_; }
    double highest() const { return highest_; }
    bool isDragging() const { return dragging_; }
    // Shown as given; the slider itself only ever writes values inside its range.
    void setValue(double value);
    void setRange(double lowest, double highest);
    void setAccentColor(const QColor& color);
    // Where the knob's leading edge sits on a track `width` wide: clamped to the track, 0 when the
    // track is narrower than the knob.
    static double knobOffset(double fraction, double width, double knobSize);
    // The value under `x` on a track `width` wide, rounded to whole steps when asked.
    static double valueAt(double x, double width, double lowest, double highest, bool wholeSteps);

signals:
    void valueChanged(double value);

protected:
    ValueSlider(double knobSize, bool wholeSteps, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragTo(double x);

    double knobSize_;
    bool wholeSteps_;
    double value_ = 0;
    double lowest_ = 0;
    double highest_ = 1;
    QColor accent_;
    bool dragging_ = false;
};

// The volume slider of the transports: 0 … 1 by default, values as dragged.
class CustomVolumeSlider final : public ValueSlider {
    Q_OBJECT
public:
    explicit CustomVolumeSlider(QWidget* parent = nullptr);
};

// Whole seconds, such as a slide's showing time or a filter's duration bounds.
class CustomDurationSlider final : public ValueSlider {
    Q_OBJECT
public:
    explicit CustomDurationSlider(QWidget* parent = nullptr);
};

} // namespace vantorel
