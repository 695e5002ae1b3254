#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QUuid>
#include <QWidget>

#include "records/Moment.h"

namespace vantorel {

// The moments being recorded, one row each over the top of the button canvas, with how long each
// has run in video time; a click anywhere on a row stops that moment. Takes no space when empty.
class ActiveMomentsStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 32;
    static constexpr int kRowSpacing = 4;

    explicit ActiveMomentsStrip(std::function<void(const Moment&)> onStop, QWidget* parent = nullptr);

    void setMoments(std::vector<Moment> moments);
    void setCurrentTime(double seconds);
    const std::vector<Moment>& moments() const { return moments_; }

    // The running time of a moment at the playhead: "00:55", "1:02:03"; 00:00 before its start.
    static std::string elapsedText(double currentSeconds, int64_t startMs);
    // The row under a point of the strip; -1 for none.
    int rowAt(QPoint point) const;
    // The text of a row's hover tip: "Stop “<category>”".
    QString stopTip(int row) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRect rowRect(int index) const;
    void updateHeight();
    // The hover tip of the row under the pointer, in the shared tooltip bubble.
    void hover(int row);

    std::function<void(const Moment&)> onStop_;
    std::vector<Moment> moments_;
    double currentTime_ = 0;
    int hoveredRow_ = -1;
    QUuid tipOwner_ = QUuid::createUuid();
};

} // namespace vantorel
