/*
 * Keeps a laser stroke from its first point until it has faded. beginStroke opens it and starts
 * the timer, continueStroke adds points, and endStroke stamps a release time and moves it to
 * fadingStrokes, where fadeTick later drops it. Times are read through now, so a release time and
 * the age worked out from it share one clock.
 */
#include "state/LaserPointerState.h"

#include <algorithm>
#include <chrono>

#include "services/SettingsManager.h"

namespace vantorel {

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

LaserPointerState::LaserPointerState(SettingsManager& settings, QObject* parent)
    : SessionObject(parent), now(steadySeconds), trailDuration([&settings] { return settings.laserTrailDuration(); }) {
    fadeTimer_.setInterval(kFadeTickMs);
    fadeTimer_.setTimerType(Qt::PreciseTimer);
    // A member timer: releasing the state ends all activity.
    connect(&fadeTimer_, &QTimer::timeout, this, &LaserPointerState::fadeTick);
}

LaserPointerState::LaserPointerState(QObject* parent) : LaserPointerState(SettingsManager::shared(), parent) {}

// An empty trailDuration counts as zero, which the lower bound then lifts to kShortestHold.
double LaserPointerState::holdSeconds() const { return std::max(trailDuration ? trailDuration() : 0.0, kShortestHold); }

// With a hold of 1 s, a stroke released at 10 s still gives 1 at 11 s and 0.5 at 11.15 s. The
// result is not clamped, so it drops below zero once the fade is over.
double LaserPointerState::strength(const LaserStroke& stroke, double at) const {
    if (!stroke.releasedAt) return 1.0;
    const double age = at - *stroke.releasedAt;
    const double hold = holdSeconds();
    return age <= hold ? 1.0 : 1.0 - (age - hold) / kFadeSeconds;
}

void LaserPointerState::beginStroke(QPointF at) {
    const double t = now();
    isDrawing = true;
    currentPosition = at;
    // A stroke still being drawn is dropped, not faded.
    LaserStroke stroke;
    stroke.points = {{at, t}};
    stroke.createdAt = t;
    activeStroke = std::move(stroke);
    startFadeTimerIfNeeded();
}

void LaserPointerState::continueStroke(QPointF at) {
    if (!isDrawing) return;
    currentPosition = at;
    if (activeStroke->has_value()) activeStroke.modify([&](auto& s) { s->points.push_back({at, now()}); });
}

void LaserPointerState::endStroke() {
    isDrawing = false;
    currentPosition = std::nullopt;
    if (activeStroke->has_value() && !activeStroke.get()->points.empty()) {
        // Copied out before activeStroke is emptied below. The timer beginStroke started is still
        // running, so the fade needs no start here.
        LaserStroke released = *activeStroke.get();
        released.releasedAt = now();
        fadingStrokes.modify([&](auto& list) { list.push_back(std::move(released)); });
    }
    activeStroke = std::nullopt;
}

void LaserPointerState::clear() {
    isDrawing = false;
    currentPosition = std::nullopt;
    activeStroke = std::nullopt;
    fadingStrokes = {};
    fadeTimer_.stop();
}

void LaserPointerState::startFadeTimerIfNeeded() {
    if (!fadeTimer_.isActive()) fadeTimer_.start();
}

void LaserPointerState::fadeTick() {
    const double t = now();
    // The same hold and fade as in strength, so a released stroke goes only once its strength is
    // below zero.
    const double gone = holdSeconds() + kFadeSeconds;
    // Written back on every tick even when nothing went: each announcement animates the fade.
    fadingStrokes.modify([&](auto& list) {
        std::erase_if(list, [&](const LaserStroke& s) { return !s.releasedAt || t - *s.releasedAt > gone; });
    });
    if (fadingStrokes->empty() && !isDrawing) fadeTimer_.stop();
}

} // namespace vantorel
