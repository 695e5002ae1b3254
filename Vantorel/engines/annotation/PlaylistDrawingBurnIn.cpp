#include "engines/annotation/PlaylistDrawingBurnIn.h"

#include "engines/annotation/AnnotationDataText.h"
#include "engines/annotation/DrawingSources.h"
#include "engines/annotation/DrawingSpriteCache.h"
#include "engines/annotation/MeasurementLabels.h"
#include "engines/annotation/kinds/DrawingGeometry.h"
#include "engines/annotation/kinds/FloorMarker.h"
#include "engines/annotation/kinds/FrameDimmingAnnotation.h"
#include "engines/annotation/kinds/MagnifierAnnotation.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"

#include <cstring>

#include <QPainter>
#include <QPainterPath>

namespace vantorel {
namespace {

// Drawing units round a drawing's bounds that its caps, heads, shadows and labels may reach,
// per unit of stroke width and in all.
constexpr double kSpriteReachPerWidth = 4;
constexpr double kSpriteReach = 16;

// Appends values to a key as their bytes: two keys are alike only where every value is, and
// spelling numbers out would cost more than the lookup the key serves. Gathered first and
// appended in one go: a still drawing's key is written every frame.
template <typename... Values> void appendBytes(std::string& key, const Values&... values) {
    char bytes[(sizeof(Values) + ...)];
    char* to = bytes;
    ((std::memcpy(to, &values, sizeof(values)), to += sizeof(values)), ...);
    key.append(bytes, sizeof(bytes));
}

// Everything the drawing's own picture depends on at this frame: its data, how far it has moved
// by itself (the same before its span and after it, where its picture is still), and where and
// how the painter puts it. Written into a buffer kept for the next drawing: the cache copies it
// only where it keeps a picture.
const std::string& spriteKey(const Annotation& a, const QPainter& painter, double drawTime) {
    thread_local std::string key;
    key.assign(sizeof(size_t), '\0'); // the data's length first, so that no two keys run into each other
    AnnotationDataText::appendKey(key, a); // the stored data, then the row's own columns
    const size_t length = key.size() - sizeof(size_t);
    std::memcpy(key.data(), &length, sizeof(length));
    // The kind too: a ring and a box on the same corners store the same data.
    appendBytes(key, a.kind(), a.color.rgba64(), a.strokeWidth, a.opacity, a.startTimeMs, a.endTimeMs);
    const QTransform w = painter.worldTransform();
    appendBytes(key, w.m11(), w.m12(), w.m13(), w.m21(), w.m22(), w.m23(), w.m31(), w.m32(), w.m33(),
                painter.opacity(), static_cast<int>(painter.renderHints()));
    if (const auto progress = animationProgress(a, drawTime)) appendBytes(key, *progress);
    return key;
}

// Where a drawing's own picture lies, near enough: a highlight's beam comes down from the top.
QRectF spriteBounds(const Annotation& a) {
    const QRectF bounds = DrawingGeometry::bounds(a);
    if (a.kind() == AnnotationKind::highlight) return bounds.united(QRectF(bounds.left(), 0, bounds.width(), 1));
    return bounds;
}

void drawOwnPicture(const Annotation& a, QPainter& painter, const DrawingFrame& frame, const PlayerCutout* cutout,
                    double t) {
    switch (a.kind()) {
    case AnnotationKind::playerLink: {
        const auto& link = static_cast<const PlayerLinkAnnotation&>(a);
        const auto phases = floorMarkerPhases(a, frame.date, frame.closing);
        link.draw(painter, link.nodePoints(frame.animateKeyframes, static_cast<double>(frame.clockMs)), phases.spin,
                  phases.pulse, phases.closing);
        break;
    }
    case AnnotationKind::playerMove: static_cast<const PlayerMoveAnnotation&>(a).draw(painter, cutout, t); break;
    default:
        if (const FloorMarkedAnnotation* marked = a.floorMarked()) {
            const auto phases = floorMarkerPhases(a, frame.date, frame.closing);
            marked->drawFloorMarked(painter, t, phases.spin, phases.pulse, phases.closing);
        } else {
            a.draw(painter, t);
        }
    }
}

// A still link keeps two pictures, of what lies beneath its pulsing lead node and of what lies
// above it, and draws only the lead anew between them.
void drawStillLink(const PlayerLinkAnnotation& link, QPainter& painter, const DrawingFrame& frame, double t,
                   DrawingSpriteCache& sprites) {
    using Part = PlayerLinkAnnotation::Part;
    const auto nodes = link.nodePoints(frame.animateKeyframes, static_cast<double>(frame.clockMs));
    const auto phases = floorMarkerPhases(link, frame.date, frame.closing);
    std::string key = spriteKey(link, painter, t);
    for (const QPointF& p : nodes) appendBytes(key, p.x(), p.y());
    const double reach = kSpriteReach + kSpriteReachPerWidth * std::max(link.strokeWidth, 1.0);
    const QRectF bounds =
        PlayerLinkAnnotation::nodeMarkerBounds(nodes, link.iconSize).adjusted(-reach, -reach, reach, reach);
    const auto layer = [&](Part part, const char* name) {
        sprites.draw(painter, link.id() + name, key + name, bounds, [&](QPainter& p) {
            link.draw(p, nodes, phases.spin, phases.pulse, phases.closing, part);
        });
    };
    layer(Part::beneathLead, "|beneath");
    link.draw(painter, nodes, phases.spin, phases.pulse, phases.closing, Part::lead);
    layer(Part::aboveLead, "|above");
}

} // namespace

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
                                       const DrawingCutoutSource* cutouts, const LensFrameSource* lens, QSizeF viewSize,
                                       DrawingSpriteCache* sprites) {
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
            const auto content = lens->lensContent(circle.boundingRect(), magnifier.zoomFactor, viewSize);
            if (content && !drawLensPicture(painter, circle, content->image, content->rect)) {
                painter.save();
                painter.setClipPath(circle, Qt::IntersectClip);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(content->rect, content->image);
                painter.restore();
            }
        }
    }

    // The painter's state is saved only where something may change it: a still drawing put down
    // from its kept picture leaves it as it was, and a save costs an allocation.
    bool saved = false;
    const auto save = [&] {
        if (!saved) painter.save();
        saved = true;
    };
    if (keyframed) {
        save();
        painter.setTransform(transform, true);
        painter.setOpacity(painter.opacity() * keyframeOpacity);
    }
    const PlayerCutout* cutout = cutouts && a.kind() == AnnotationKind::playerMove
                                     ? cutouts->cutout(static_cast<const PlayerMoveAnnotation&>(a), frame.clockMs)
                                     : nullptr;
    const auto* link = a.kind() == AnnotationKind::playerLink ? static_cast<const PlayerLinkAnnotation*>(&a) : nullptr;
    const bool closing = frame.closing && frame.closing->linkId == a.id();
    // A drawing placed otherwise than the frame before is moving: drawn directly, it needs no key.
    const bool still = sprites && sprites->placedAsBefore(a.id(), painter.worldTransform());
    const FloorMarkerLayersUnkept unkept(sprites && !still);
    if (still && link && link->spin() == FloorMarkerSpin::off && !closing) {
        save();
        drawStillLink(*link, painter, frame, t, *sprites);
    } else if (still && !cutout && !needsContinuousRedraw(a, frame.closing)) {
        // Turning markers, links and cut-outs change every frame: they are always drawn anew.
        const auto bounds = [&a] {
            const double reach = kSpriteReach + kSpriteReachPerWidth * std::max(a.strokeWidth, 1.0);
            return spriteBounds(a).adjusted(-reach, -reach, reach, reach);
        };
        sprites->draw(painter, a.id(), spriteKey(a, painter, t), bounds,
                      [&](QPainter& p) {
                          if (&p == &painter) save(); // drawn directly, not into a picture of its own
                          drawOwnPicture(a, p, frame, nullptr, t);
                      });
    } else {
        save();
        drawOwnPicture(a, painter, frame, cutout, t);
    }
    if (saved) painter.restore();

    if (a.measurable())
        drawMeasurementLabel(measurementLabels(a, frame.animateKeyframes, transform, static_cast<double>(frame.clockMs)),
                             painter);
    return transform;
}

} // namespace vantorel
