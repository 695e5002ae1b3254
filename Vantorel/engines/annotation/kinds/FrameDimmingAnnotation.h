#pragma once

#include <QPainterPath>
#include <QTransform>

class QPainter;

namespace vantorel {

class Annotation;

// A drawing that darkens the whole frame except one region: the spotlight and the magnifier.
class FrameDimmingAnnotation {
public:
    virtual ~FrameDimmingAnnotation() = default;
    virtual QPainterPath dimmingCutout() const = 0; // left undimmed, drawing coordinates
    virtual double dimmingOpacity() const = 0;      // of the black over the rest
};

// Black at the drawing's dimming opacity over the drawing area (200 to spare on every side),
// except the cut-out moved by the drawing's keyframe transform. `painter` has no keyframe
// transform; the darkened rectangle stays put while the hole moves with the drawing.
void drawFrameDimming(const Annotation& annotation, QPainter& painter, const QTransform& keyframeTransform);

} // namespace vantorel
