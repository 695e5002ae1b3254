/*
 * Darkens the frame around a drawing's cut-out, doing nothing for an invisible drawing or one
 * without dimming.
 */
#include "engines/annotation/kinds/FrameDimmingAnnotation.h"

#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/base/FamilyStroke.h"
#include "engines/annotation/raster/FrameDimming.h"

#include <QPainter>

namespace vantorel {

namespace {

// The darkened area: the drawing space with room to spare for keyframe moves.
constexpr QRectF kDimmedArea(-200, -200, 2320, 1480);

} // namespace

void drawFrameDimming(const Annotation& annotation, QPainter& painter, const QTransform& keyframeTransform) {
    const FrameDimmingAnnotation* dimming = annotation.frameDimming();
    if (!dimming || !annotation.isVisible) return;
    const QPainterPath hole = keyframeTransform.map(dimming->dimmingCutout());
    const QColor black = FamilyStroke::black(dimming->dimmingOpacity());
    // A true result ends the work here; otherwise the path below does the fill.
    if (fillAroundHole(painter, kDimmedArea, hole, black)) return;
    QPainterPath dimmed;
    dimmed.addRect(kDimmedArea);
    dimmed.addPath(hole);
    // A point in both rectangle and hole counts two crossings, which is even, so it stays
    // unpainted whichever way the hole's outline runs.
    dimmed.setFillRule(Qt::OddEvenFill);
    painter.fillPath(dimmed, black);
}

} // namespace vantorel
