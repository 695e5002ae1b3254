#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QWidget>

#include "records/TimeRange.h"

class QToolButton;

namespace vantorel {

class CompareSession;
class SegmentedChoice;

// The colours that mark side A and side B.
const std::vector<QColor>& compareSideColours();

// Back one frame, play or pause, forward one frame.
class CompareTransportButtons final : public QWidget {
    Q_OBJECT
public:
    CompareTransportButtons(std::function<void()> back, std::function<void()> playPause,
                            std::function<void()> forward, QWidget* parent = nullptr);
    void setPlaying(bool playing);
    QToolButton* playButton() const { return play_; } // for tests
    QToolButton* backButton() const { return back_; }

private:
    QToolButton* back_;
    QToolButton* play_;
    QToolButton* forward_;
};

// A scrub bar with a progress fill, a knob and, for a linked pair, one thin lane per side showing
// where its clip lies. A press or drag reports the fraction 0 … 1 under the pointer.
class CompareScrubber final : public QWidget {
    Q_OBJECT
public:
    explicit CompareScrubber(std::function<void(double)> onScrub, QWidget* parent = nullptr);
    void setValues(double progress, std::vector<ClosedRange> lanes);
    double progress() const { return progress_; }
    const std::vector<ClosedRange>& lanes() const { return lanes_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void scrubAt(double x);

    std::function<void(double)> onScrub_;
    double progress_ = 0;
    std::vector<ClosedRange> lanes_;
};

// "Speed": 1×, 0.5× and 0.25× for both sides at once.
SegmentedChoice* makeCompareSpeedChoice(CompareSession& session, QWidget* parent);
void refreshCompareSpeedChoice(SegmentedChoice* choice, CompareSession& session);

} // namespace vantorel
