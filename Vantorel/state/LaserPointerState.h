#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QPointF>
#include <QTimer>
#include <QUuid>

#include "services/Published.h"

namespace vantorel {

class SettingsManager;

// A point of a laser stroke, normalised to the video picture (0…1 across and down; outside
// over the bars), with when it was drawn (seconds on `LaserPointerState::now`'s clock).
struct LaserTrailPoint {
    QPointF position;
    double timestamp = 0;
    bool operator==(const LaserTrailPoint&) const = default;
};

struct LaserStroke {
    QUuid id = QUuid::createUuid();
    std::vector<LaserTrailPoint> points;
    double createdAt = 0;
    std::optional<double> releasedAt; // none while being drawn
    bool operator==(const LaserStroke&) const = default;
};

// The laser pointer's strokes: the one being drawn and the released ones fading out, in
// positions normalised to the picture so one state draws on views of any size and on the
// audience display at once. A 60 Hz timer runs only while something is drawn or fading.
// Main thread only.
class LaserPointerState : public SessionObject {
    Q_OBJECT
public:
    static constexpr double kFadeSeconds = 0.3;
    static constexpr double kShortestHold = 0.1;
    static constexpr int kFadeTickMs = 1000 / 60;

    // Reads the trail length from `settings` at every use.
    explicit LaserPointerState(SettingsManager& settings, QObject* parent = nullptr);
    // With the shared settings.
    explicit LaserPointerState(QObject* parent = nullptr);

    Published<bool> isDrawing{this, false};
    Published<std::optional<QPointF>> currentPosition{this};
    Published<std::optional<LaserStroke>> activeStroke{this};
    Published<std::vector<LaserStroke>> fadingStrokes{this};

    // Seconds on a steady clock; tests replace it.
    std::function<double()> now;
    // The trail length in seconds as the settings hold it now.
    std::function<double()> trailDuration;

    void beginStroke(QPointF at);
    void continueStroke(QPointF at);
    void endStroke();
    void clear();
    void startFadeTimerIfNeeded();
    // Retires strokes that have faded out; stops the timer when nothing is left.
    void fadeTick();

    bool isFadeTimerRunning() const { return fadeTimer_.isActive(); } // for tests
    // How long a released stroke stays at full strength: the trail length, at least 0.1 s.
    double holdSeconds() const;
    // 1 while drawn or within the hold, then falling to 0 over 0.3 s; 0 or less is not drawn.
    double strength(const LaserStroke& stroke, double at) const;

private:
    QTimer fadeTimer_;
};

} // namespace vantorel
