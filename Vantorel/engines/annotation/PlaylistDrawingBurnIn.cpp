#include "engines/annotation/PlaylistDrawingBurnIn.h"

#include "engines/annotation/DrawingGeometry.h"
#include "engines/annotation/DrawingSources.h"
#include "engines/annotation/FrameDimmingAnnotation.h"
#include "engines/annotation/MagnifierAnnotation.h"
#include "engines/annotation/MeasurementLabels.h"
#include "engines/annotation/PlayerLinkAnnotation.h"
#include "engines/annotation/PlayerMoveAnnotation.h"

#include <QPainter>
#include <QPainterPath>

namespace vantorel {

std::optional<std::pair<QTransform, double>> PlaylistDrawingBurnIn::keyframeTransform(const Annotation& a,
                                                                                       const DrawingFrame& frame) {
    if (!frame.animateKeyframes || a.keyframes.empty()) return std::nullopt;
    const auto anchor = DrawingGeometry::anchorPoint(a);
    if (!anchor) return std::nullopt;
    const auto state = DrawingGeometry::interpolatedProperties(a.keyframes, *anchor, static_cast<double>(frame.clockMs));
    if (!state) return std::nullopt;
    QTransform t;
    t.translate(anchor->x() + state->position.x(), anchor->y() + state->position.y());
    t.rotate(state->rotation); // clockwise on screen, y growing downwards
    t.scale(state->scale, state->scale);
    t.translate(-anchor->x(), -anchor->y());
    return std::pair{t, state->opacity};
}

QTransform PlaylistDrawingBurnIn::draw(const Annotation& a, QPainter& painter, const DrawingFrame& frame,
                                       const DrawingCutoutSource* cutouts, const LensFrameSource* lens, QSizeF viewSize) {
    if (!a.isVisible) return {};
    const double t = frame.drawTimeOf(a);
    const auto keyframed = keyframeTransform(a, frame);
    const QTransform transform = keyframed ? keyframed->first : QTransform();
    const double keyframeOpacity = keyframed ? keyframed->second : 1;

    if (a.frameDimming()) {
        // The hole moves with the drawing and the keyframe fade dims the darkening too.
        painter.save();
        painter.setOpacity(painter.opacity() * keyframeOpacity);
        drawFrameDimming(a, painter, transform);
        painter.restore();
    }
    if (a.kind() == AnnotationKind::magnifier && lens) {
        const auto& magnifier = static_cast<const MagnifierAnnotation&>(a);
        if (!magnifier.corners.empty()) {
            const QPainterPath circle = transform.map(magnifier.dimmingCutout());
            if (const auto content = lens->lensContent(circle.boundingRect(), magnifier.zoomFactor, viewSize)) {
                painter.save();
                painter.setClipPath(circle, Qt::IntersectClip);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(content->rect, content->image);
                painter.restore();
            }
        }
    }

    painter.save();
    if (keyframed) {
        painter.setTransform(transform, true);
        painter.setOpacity(painter.opacity() * keyframeOpacity);
    }
    switch (a.kind()) {
    case AnnotationKind::playerLink: {
        const auto& link = static_cast<const PlayerLinkAnnotation&>(a);
        const auto phases = floorMarkerPhases(a, frame.date, frame.closing);
        link.draw(painter, link.nodePoints(frame.animateKeyframes, static_cast<double>(frame.clockMs)), phases.spin,
                  phases.pulse, phases.closing);
        break;
    }
    case AnnotationKind::playerMove: {
        const auto& move = static_cast<const PlayerMoveAnnotation&>(a);
        move.draw(painter, cutouts ? cutouts->cutout(move, frame.clockMs) : nullptr, t);
        break;
    }
    default:
        if (const FloorMarkedAnnotation* marked = a.floorMarked()) {
            const auto phases = floorMarkerPhases(a, frame.date, frame.closing);
            marked->drawFloorMarked(painter, t, phases.spin, phases.pulse, phases.closing);
        } else {
            a.draw(painter, t);
        }
    }
    painter.restore();

    if (a.measurable())
        drawMeasurementLabel(measurementLabels(a, frame.animateKeyframes, transform, static_cast<double>(frame.clockMs)),
                             painter);
    return transform;
}

} // namespace vantorel
