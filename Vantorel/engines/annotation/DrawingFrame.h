#pragma once

#include "engines/annotation/kinds/FloorMarker.h"
#include "support/Date.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace vantorel {

class Annotation;

// What the renderer needs to draw the drawings of one frame.
struct DrawingFrame {
    int64_t clockMs = 0;         // video time; keyframes are interpolated here
    Date date;                   // wall-clock time, for spinning markers and the closing flourish
    bool animateKeyframes = true;
    std::optional<ClosingLinkFlourish> closing;
    // The time each drawing is drawn at (a hold runtime follows its hold's own progress); the
    // clock when not given.
    std::function<double(const Annotation&)> drawTime;

    double drawTimeOf(const Annotation& annotation) const {
        return drawTime ? drawTime(annotation) : static_cast<double>(clockMs);
    }
};

// The time range in which a drawing moves by itself (a player move's run, a curve's draw-on);
// none for drawings that are still unless keyframes move them.
std::optional<std::pair<int64_t, int64_t>> animationSpan(const Annotation& annotation);
// How far a drawing with an animation span has come by `atMs` (a run's fraction, a curve's
// draw-on): its own picture follows the time only through this, so that it is one picture at every
// time before the span and one at every time after it. None for drawings without a span.
std::optional<double> animationProgress(const Annotation& annotation, double atMs);

} // namespace vantorel
