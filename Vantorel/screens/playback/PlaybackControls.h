#pragma once

#include <functional>

#include <QWidget>

namespace vantorel {

// The bar under the video: progress through the clip, a thumb, and the two time labels. A click
// or drag anywhere on it seeks.
class PlaybackProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit PlaybackProgressBar(QWidget* parent = nullptr);

    void setTimes(double current, double duration);
    // Receives the fraction of the bar the pointer is at.
    std::function<void(double fraction)> onSeek;

    QSize sizeHint() const override { return {200, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void seekAt(double x);

    double current_ = 0;
    double duration_ = 0;
};

// A slim slider over a range; dragging past either end gives exactly that end.
class PlaybackVolumeSlider : public QWidget {
    Q_OBJECT
public:
    explicit PlaybackVolumeSlider(QWidget* parent = nullptr);

    void setRange(double lower, double upper);
    void setValue(double value);
    double value() const { return value_; }
    bool isDragging() const { return dragging_; }
    std::function<void(double value)> onChange;

    QSize sizeHint() const override { return {90, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragTo(double x);

    double lower_ = 0;
    double upper_ = 1;
    double value_ = 1;
    bool dragging_ = false;
};

} // namespace vantorel
