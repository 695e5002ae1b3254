#pragma once

#include <functional>

#include <QTimer>
#include <QWidget>

namespace vantorel {

// The one player a time bar follows: its time in seconds and a plain seek.
struct TimeBarPlayer {
    const void* identity = nullptr; // tells one player from another
    std::function<double()> currentTime;
    std::function<void(double)> seek;
};

// A thin seek bar with elapsed and total time over one player's range [start, end]. It reads the
// player ten times a second while shown, and seeks on click and drag.
class CustomVideoTimeBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kObserverMs = 100;

    CustomVideoTimeBar(TimeBarPlayer player, double startSeconds, double endSeconds, QWidget* parent = nullptr);

    void setPlayer(TimeBarPlayer player);
    void setRange(double startSeconds, double endSeconds);
    double currentTime() const { return currentTime_; }
    bool isObserving() const { return observer_.isActive(); } // for tests
    QString elapsedText() const;
    QString spanText() const;
    double progress() const;
    // Seeks to a fraction of the range.
    void seekToFraction(double fraction);
    // Reads the player's time now (what the observer does each tick).
    void observe();

    QSize sizeHint() const override { return {300, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TimeBarPlayer player_;
    double start_;
    double end_;
    double currentTime_ = 0;
    bool dragging_ = false; // pressed on the track
    QTimer observer_;
};

} // namespace vantorel
