#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

namespace vantorel {

class SyncedVideoPlayerManager;

// The scrub bar over a window's player: current time, the track with played part, knob, In/Out
// marks and a hover time, and the duration. A click seeks; a drag scrubs.
class PlaybackTimelineBar : public QWidget {
    Q_OBJECT
public:
    // The narrowest a time box gets; wider where the font needs it for a full timecode.
    static constexpr int kTimeBoxWidth = 80;
    static constexpr int kSpacing = 12;

    explicit PlaybackTimelineBar(SyncedVideoPlayerManager& player, QWidget* parent = nullptr);

    void setMarks(std::optional<double> inPoint, std::optional<double> outPoint);
    // The track's rectangle inside the bar.
    QRectF trackRect() const;
    double progress() const;
    QString currentTimeText() const;
    QString durationText() const;
    // Seeks to a fraction of the duration; nothing without a usable duration.
    void seekToFraction(double fraction);

    QSize sizeHint() const override;
    int timeBoxWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    double duration() const;
    double trackFraction(double x) const;

    QPointer<SyncedVideoPlayerManager> player_;
    std::optional<double> inPoint_, outPoint_;
    std::optional<double> hoverProgress_;
    std::optional<double> scrubProgress_;
    QPointF pressAt_;
    bool pressed_ = false;
};

} // namespace vantorel
