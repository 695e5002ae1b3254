/*
 * Builds, moves, restyles, resizes, times and animates the drawings held in annotations_. The
 * usual path of an edit is to find the drawing by id, leave if it is missing or locked, call
 * takeSnapshot, change it in place, then pass its index to commit; the snapshot has to come before
 * the change or it would hold the edited state. Style edits funnel through editSelectedAnnotation,
 * where styleCoalescer lets a run of related changes share one snapshot. Keyframes store the
 * absolute position of a drawing's anchor, while interpolatedProperties yields offsets from that
 * anchor, so the code adds the anchor whenever it goes from the second to the first.
 */
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/kinds/DrawingGeometry.h"
#include "services/MainThread.h"

#include "engines/annotation/kinds/CircleAnnotation.h"
#include "engines/annotation/kinds/CurveAnnotation.h"
#include "engines/annotation/kinds/FreehandAnnotation.h"
#include "engines/annotation/kinds/GridAnnotation.h"
#include "engines/annotation/kinds/HighlightAnnotation.h"
#include "engines/annotation/kinds/LineOfSightAnnotation.h"
#include "engines/annotation/kinds/MagnifierAnnotation.h"
#include "engines/annotation/kinds/MeasurableAnnotation.h"
#include "engines/annotation/kinds/PlayerIconAnnotation.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/PolygonAnnotation.h"
#include "engines/annotation/kinds/RectangleAnnotation.h"
#include "engines/annotation/kinds/RulerAnnotation.h"
#include "engines/annotation/kinds/SpotlightAnnotation.h"
#include "engines/annotation/kinds/TextAnnotation.h"
#include "geometry/ShapeRecognizer.h"
#include "support/Uuid.h"

#include <cassert>
#include <cmath>

#include <QTransform>

namespace vantorel {

namespace {

// Geometry holding a non-finite number has no stored form; such input is refused at the edit.
std::vector<QPointF> spanCorners(QPointF a, QPointF b) {
    // Sorting the coordinates makes the result independent of the drag direction: (90,10) to
    // (20,60) gives (20,10), (90,10), (90,60), (20,60). The order top-left, top-right,
    // bottom-right, bottom-left is the one dragHandle relies on when it turns a corner handle into
    // an index.
    const double left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
    const double top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

QPointF qt(GeoPoint p) { return {p.x, p.y}; }

void movePoints(std::vector<QPointF>& points, QPointF d) {
    for (QPointF& p : points) p += d;
}

// Turns an offset about the origin, then scales it. With 90 degrees and scale 2, (10,0) becomes
// (0,20), up to rounding. Angles are in degrees, as QTransform::rotate takes them in drawingPoint.
QPointF rotatedScaled(QPointF d, double degrees, double scale) {
    const double r = degrees * M_PI / 180;
    return QPointF(d.x() * std::cos(r) - d.y() * std::sin(r), d.x() * std::sin(r) + d.y() * std::cos(r)) * scale;
}

} // namespace

// ---- Creation ----

AnnotationPtr AnnotationManager::createAnnotation(const std::string& angleId, QPointF start, QPointF end) const {
    // Checked before anything is built, since both points flow straight into the geometry of the
    // new drawing.
    if (!finite(start) || !finite(end)) return nullptr;
    // The number comes from the length of the whole list, not from a count per kind: with three
    // drawings present, the first arrow is named "Arrow 4". After a deletion a number can come up
    // again, so names are not unique; ids identify a drawing.
    const std::string number = " " + std::to_string(annotations_.size() + 1);
    // Fields shared by the kinds, built afresh in the chosen case so that each drawing gets its
    // own id. The drawing starts at the current time, and its end follows from the default
    // duration.
    auto common = [&](const char* word) {
        return AnnotationCommon{newUuidString(),  word + number,   angleId,        selectedColor,
                                strokeWidth,      opacity,         currentTimeMs_, endTimeMs(currentTimeMs_, annotationDurationSeconds)};
    };
    // Length of the drag, used as a radius or half size by kinds centred on the start point. A
    // click without a drag gives 0, which is why several cases below impose a minimum.
    const double r = distance(start, end);
    using T = AnnotationToolType;
    switch (currentTool_) {
    case T::select: return nullptr;
    case T::arrow: return std::make_shared<ArrowAnnotation>(common("Arrow"), start, end, endCapStyle);
    case T::pen: {
        // Works on a copy, because this const method must leave the points of the drawing in
        // progress alone. A stroke over the limit loses its tail and keeps its beginning.
        auto points = currentDrawingPoints;
        if (points.size() > FreehandAnnotation::kMaxPoints) points.resize(FreehandAnnotation::kMaxPoints);
        return std::make_shared<FreehandAnnotation>(common("Freehand"), std::move(points));
    }
    case T::circle: return std::make_shared<CircleAnnotation>(common("Circle"), squareAround(start, r));
    case T::rectangle: return std::make_shared<RectangleAnnotation>(common("Rectangle"), spanCorners(start, end));
    case T::ruler: return std::make_shared<RulerAnnotation>(common("Ruler"), start, end);
    case T::grid1:
        return std::make_shared<GridAnnotation>(common("Grid 2x2"), spanCorners(start, end), GridAnnotation::GridType::grid2x2);
    case T::grid2:
        return std::make_shared<GridAnnotation>(common("Grid 3x3"), spanCorners(start, end), GridAnnotation::GridType::grid3x3);
    case T::grid3:
        return std::make_shared<GridAnnotation>(common("Grid 4x4"), spanCorners(start, end), GridAnnotation::GridType::grid4x4);
    case T::polygon:
        return std::make_shared<PolygonAnnotation>(common("Polygon"), currentDrawingPoints, true,
                                                   PolygonAnnotation::kDefaultFillOpacity);
    case T::curve:
        // The drag supplies only the two ends, so the first control point is derived from them and
        // the second is left empty.
        return std::make_shared<CurveAnnotation>(common("Curve"), start, end, CurveAnnotation::defaultControlPoint(start, end),
                                                 std::nullopt, false, true);
    case T::text: {
        auto c = common("Text");
        // Text is created without a stroke width, whatever the current default is. Only the start
        // point matters here; the length of the drag is ignored.
        c.strokeWidth = 0;
        return std::make_shared<TextAnnotation>(std::move(c), start, "Text", TextAnnotation::kDefaultFontSize);
    }
    // The tool and class names cross over: this tool builds a HighlightAnnotation, and
    // T::highlight below builds a SpotlightAnnotation. Keep the pairs as they are when editing
    // either case, because code elsewhere in these methods switches on the kind of the class.
    case T::spotlight: return std::make_shared<HighlightAnnotation>(common("Spotlight"), start, std::max(r, 50.0));
    case T::playerIcon: {
        // Half the width of the icon's box, which is centred on the start point and is 2e wide and
        // 0.8e high. A plain click gives e = 75, so a box of 150 by 60.
        const double e = std::max(r, 75.0);
        return std::make_shared<PlayerIconAnnotation>(
            common("Player"),
            std::vector<QPointF>{{start.x() - e, start.y() - 0.4 * e}, {start.x() + e, start.y() - 0.4 * e},
                                 {start.x() + e, start.y() + 0.4 * e}, {start.x() - e, start.y() + 0.4 * e}},
            "", FloorMarkerShape::ring, FloorMarkerSpin::off);
    }
    case T::playerLink: {
        // The nodes come from pendingNodes_ and not from the drag, and a link needs two of them.
        // The labels start out empty.
        if (pendingNodes_.size() < 2) return nullptr;
        std::vector<PlayerLinkAnnotation::LinkNode> nodes;
        for (QPointF p : pendingNodes_) nodes.push_back({p, ""});
        return std::make_shared<PlayerLinkAnnotation>(common("Player Link"), std::move(nodes),
                                                      PlayerLinkAnnotation::kNewIconSize, false, 0,
                                                      FloorMarkerShape::ring, FloorMarkerSpin::off);
    }
    case T::magnifier:
        return std::make_shared<MagnifierAnnotation>(common("Magnifier"), squareAround(start, std::max(r, 50.0)),
                                                     MagnifierAnnotation::kDefaultZoom);
    case T::lineOfSight:
        return std::make_shared<LineOfSightAnnotation>(common("Line of Sight"), start, end, LineOfSightAnnotation::kNewSpread);
    case T::playerMove:
        // As with links, the path is taken from pendingNodes_, and a single node gives no movement
        // to show.
        if (pendingNodes_.size() < 2) return nullptr;
        return std::make_shared<PlayerMoveAnnotation>(common("Player Move"), pendingNodes_,
                                                      PlayerMoveAnnotation::kDefaultRunMs, std::nullopt);
    case T::highlight: {
        auto c = common("Highlight");
        // This kind starts with a fixed white colour and a stroke of 2 in place of the current
        // defaults; opacity and timing still come from common.
        c.color = Qt::white;
        c.strokeWidth = 2;
        return std::make_shared<SpotlightAnnotation>(std::move(c), start, std::max(r, 50.0));
    }
    }
    // Reached only when the tool value matches none of the cases, since each case returns.
    return nullptr;
}

// Counterpart of createAnnotation for a shape found by the recognizer: the same naming and
// defaults, but geometry taken from the shape. The result is not added to the list, and it is null
// when no drawing can be made.
AnnotationPtr AnnotationManager::makeAnnotation(const RecognizedShape& shape, const std::string& angleId) const {
    const std::string number = " " + std::to_string(annotations_.size() + 1);
    auto common = [&](const char* word) {
        return AnnotationCommon{newUuidString(), word + number, angleId, selectedColor, strokeWidth, opacity,
                                currentTimeMs_,  endTimeMs(currentTimeMs_, annotationDurationSeconds)};
    };
    using K = RecognizedShape::Kind;
    switch (shape.kind) {
    case K::none: return nullptr;
    // A recognized straight line becomes an arrow with the current end cap, the same class the
    // arrow tool creates.
    case K::line: return std::make_shared<ArrowAnnotation>(common("Arrow"), qt(shape.start), qt(shape.end), endCapStyle);
    case K::circle:
        return std::make_shared<CircleAnnotation>(common("Circle"), squareAround(qt(shape.center), shape.radius));
    case K::rectangle:
        // Points 0 and 2 are taken as opposite corners, so at least three points must exist.
        // spanCorners then yields an upright box, and any tilt in the recognized points is not
        // kept.
        if (shape.points.size() < 3) return nullptr;
        return std::make_shared<RectangleAnnotation>(common("Rectangle"), spanCorners(qt(shape.points[0]), qt(shape.points[2])));
    case K::polygon: {
        std::vector<QPointF> vertices;
        for (GeoPoint p : shape.points) vertices.push_back(qt(p));
        return std::make_shared<PolygonAnnotation>(common("Polygon"), vertices, true, PolygonAnnotation::kDefaultFillOpacity);
    }
    case K::curve: {
        // The second control point is optional in the shape and stays optional in the drawing, so
        // an absent one is passed on as empty and not as the point (0,0).
        std::optional<QPointF> control2;
        if (shape.controlPoint2) control2 = qt(*shape.controlPoint2);
        return std::make_shared<CurveAnnotation>(common("Curve"), qt(shape.start), qt(shape.end),
                                                 qt(shape.controlPoint1), control2, false, true);
    }
    }
    return nullptr;
}

AnnotationPtr AnnotationManager::annotation(const RecognizedShape& shape, const std::string& angleId,
                                            const std::optional<std::string>& gameId) const {
    // makeAnnotation leaves the hold time and the game id unset, so both are filled in here. The
    // caller still has to pass the result to addAnnotation for it to enter the list.
    AnnotationPtr a = makeAnnotation(shape, angleId);
    if (!a) return nullptr;
    a->holdMs = defaultHoldMs();
    a->gameId = gameId;
    return a;
}

void AnnotationManager::returnToSelectToolUnlessLocked() {
    // Testing for the select tool first avoids calling setCurrentTool when there is nothing to
    // switch.
    if (!toolLocked && currentTool_ != AnnotationToolType::select) setCurrentTool(AnnotationToolType::select);
}

// ---- Moving ----

void AnnotationManager::translate(Annotation& a, double dx, double dy) {
    // Moves the base geometry only. It does not check the lock, take a snapshot or commit, so
    // callers do that around it. Anchor positions in keyframes stay where they are, which is why
    // duplicateAnnotation shifts them separately. A new kind needs a case here, or moving it will
    // silently do nothing.
    const QPointF d(dx, dy);
    switch (a.kind()) {
    case AnnotationKind::arrow: {
        auto& x = static_cast<ArrowAnnotation&>(a);
        x.startPoint += d;
        x.endPoint += d;
        break;
    }
    case AnnotationKind::ruler: {
        auto& x = static_cast<RulerAnnotation&>(a);
        x.startPoint += d;
        x.endPoint += d;
        break;
    }
    case AnnotationKind::lineOfSight: {
        auto& x = static_cast<LineOfSightAnnotation&>(a);
        x.origin += d;
        x.target += d;
        break;
    }
    case AnnotationKind::circle: movePoints(static_cast<CircleAnnotation&>(a).corners, d); break;
    case AnnotationKind::rectangle: movePoints(static_cast<RectangleAnnotation&>(a).corners, d); break;
    case AnnotationKind::grid: movePoints(static_cast<GridAnnotation&>(a).corners, d); break;
    case AnnotationKind::playerIcon: movePoints(static_cast<PlayerIconAnnotation&>(a).corners, d); break;
    case AnnotationKind::magnifier: movePoints(static_cast<MagnifierAnnotation&>(a).corners, d); break;
    case AnnotationKind::polygon: movePoints(static_cast<PolygonAnnotation&>(a).vertices, d); break;
    case AnnotationKind::freehand: movePoints(static_cast<FreehandAnnotation&>(a).points, d); break;
    case AnnotationKind::playerMove: movePoints(static_cast<PlayerMoveAnnotation&>(a).pathPoints, d); break;
    case AnnotationKind::curve: {
        auto& x = static_cast<CurveAnnotation&>(a);
        x.startPoint += d;
        x.endPoint += d;
        // Control points are absolute, so they must travel with the ends or the curve would change
        // shape as it moves.
        x.controlPoint1 += d;
        if (x.controlPoint2) *x.controlPoint2 += d;
        break;
    }
    case AnnotationKind::text: static_cast<TextAnnotation&>(a).position += d; break;
    case AnnotationKind::spotlight: static_cast<SpotlightAnnotation&>(a).center += d; break;
    case AnnotationKind::highlight: static_cast<HighlightAnnotation&>(a).center += d; break;
    case AnnotationKind::playerLink: {
        auto& x = static_cast<PlayerLinkAnnotation&>(a);
        for (auto& node : x.nodes) node.position += d;
        // Keyframes of a link can hold their own absolute node positions. Left behind, they would
        // draw the link at its old place as soon as the animation is shown.
        for (auto& k : x.keyframes)
            if (k.properties.players) movePoints(*k.properties.players, d);
        break;
    }
    }
}

// Shifts the stored anchor positions by a plain offset, for the case where the whole drawing moves
// by that same offset. Scale and rotation play no part, unlike in shiftKeyframes. The input is
// left unchanged.
std::vector<Keyframe> AnnotationManager::offsetKeyframes(const std::vector<Keyframe>& keyframes, QPointF by) {
    auto result = keyframes;
    for (auto& k : result) k.properties.position += by;
    return result;
}

// Compensates for an anchor that moved inside the drawing, for example after a resize. Drawn
// points are placed relative to the anchor and then rotated and scaled, so each keyframe must
// absorb the anchor's move after the same rotation and scale. With a move of (10,0), a rotation of
// 90 degrees and scale 2, the position gains (0,20), and geometry that was not resized stays where
// it was.
std::vector<Keyframe> AnnotationManager::shiftKeyframes(const std::vector<Keyframe>& keyframes, QPointF anchorMove) {
    auto result = keyframes;
    for (auto& k : result)
        k.properties.position += rotatedScaled(anchorMove, k.properties.rotation, k.properties.scale);
    return result;
}

// Converts a point on the animated picture into the coordinates of the stored geometry, so that a
// pointer position can be compared with or written to the unanimated points. Without keyframes, or
// with animation switched off, the two coincide.
QPointF AnnotationManager::drawingPoint(QPointF point, const Annotation& a) const {
    if (!animateKeyframes || a.keyframes.empty()) return point;
    const auto anchor = DrawingGeometry::anchorPoint(a);
    if (!anchor) return point;
    const auto s = DrawingGeometry::interpolatedProperties(a.keyframes, *anchor, static_cast<double>(currentTimeMs_));
    // With no offset, scaling or rotation the mapping would be the identity, so the point is
    // returned without building and inverting a matrix.
    if (!s || (s->position == QPointF() && s->scale == 1 && s->rotation == 0 && s->opacity == 1)) return point;
    QTransform t;
    // QTransform applies these calls to a point in reverse: the anchor goes to the origin, then
    // scale, rotation, and placement at the animated position. The inverse undoes that: with
    // anchor (100,100), offset (50,0) and scale 2, the shown point (170,100) maps back to
    // (110,100).
    t.translate(anchor->x() + s->position.x(), anchor->y() + s->position.y());
    t.rotate(s->rotation);
    t.scale(s->scale, s->scale);
    t.translate(-anchor->x(), -anchor->y());
    bool invertible = false;
    const QTransform inverse = t.inverted(&invertible);
    // A scale of 0 collapses the drawing to a point and has no inverse; the input is then returned
    // as it came.
    return invertible ? inverse.map(point) : point;
}

// ---- List edits ----

void AnnotationManager::addAnnotation(AnnotationPtr annotation) {
    assert(onMainThread());
    // A null drawing, such as createAnnotation returns for the select tool, is dropped before the
    // snapshot, so no empty step is recorded.
    if (!annotation) return;
    takeSnapshot();
    annotations_.push_back(std::move(annotation));
    // The new drawing is last in the list, so its index is the size less one. The pointer itself
    // was moved from on the line above and can no longer be used.
    commit(annotations_.size() - 1);
}

void AnnotationManager::deleteAnnotation(const Annotation& annotation) {
    assert(onMainThread());
    // Locked drawings stay. The check reads the object passed in, whereas the removal below
    // matches by id.
    if (annotation.isLocked) return;
    const std::string id = annotation.id(); // the drawing may be one of those removed
    takeSnapshot();
    std::erase_if(annotations_, [&](const AnnotationPtr& a) { return a->id() == id; });
    // Calibration refers to its shape by id, so it has to end when that shape goes.
    if (calibrating_ && calibrating_->shapeId == id) setCalibrating(std::nullopt);
    // With the drawing gone there is no index to give to commit, so the change signal and finish
    // are called directly.
    emit annotationsChanged();
    finish();
}

void AnnotationManager::toggleVisibility(const Annotation& annotation) {
    assert(onMainThread());
    // The drawing is looked up by id and the flag is flipped on the stored object, so the argument
    // may be a copy. The lock is not consulted: a locked drawing can still be hidden or shown.
    const auto index = indexOf(annotation.id());
    if (!index) return;
    takeSnapshot();
    annotations_[*index]->isVisible = !annotations_[*index]->isVisible;
    commit(*index);
}

// Must not refuse locked drawings as other edits do, since this is the call that unlocks them.
void AnnotationManager::toggleLock(const Annotation& annotation) {
    assert(onMainThread());
    const auto index = indexOf(annotation.id());
    if (!index) return;
    takeSnapshot();
    annotations_[*index]->isLocked = !annotations_[*index]->isLocked;
    commit(*index);
}

void AnnotationManager::moveSelected(double dx, double dy) {
    assert(onMainThread());
    // A non-finite offset would spoil each coordinate it is added to, so it is refused before
    // either branch.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    const AnnotationPtr a = selectedAnnotation();
    if (!a || a->isLocked) return;
    // An animated drawing is moved by recording a keyframe at the current time, and its base
    // geometry stays put. The new position is the one shown now plus the offset: with anchor
    // (100,100), an animated offset of (20,0) and a move of (5,5), the keyframe gets (125,105).
    // setKeyframe takes its own snapshot, so this branch takes none.
    if (!a->keyframes.empty() && animateKeyframes) {
        const auto anchor = DrawingGeometry::anchorPoint(*a);
        if (!anchor) return;
        const auto s = DrawingGeometry::interpolatedProperties(a->keyframes, *anchor, static_cast<double>(currentTimeMs_));
        if (!s) return;
        setKeyframe(a->id(), static_cast<double>(currentTimeMs_), *anchor + s->position + QPointF(dx, dy));
        return;
    }
    takeSnapshot();
    translate(*a, dx, dy);
    commit(*indexOf(a->id()));
}

void AnnotationManager::duplicateAnnotation(const Annotation& annotation) {
    assert(onMainThread());
    // Copying goes through the stored form, so it works for each kind that can be encoded without
    // a switch over the classes, and the copy shares no geometry with the source. If encoding
    // yields nothing, no copy is made.
    auto row = encodeAnnotation(annotation);
    if (!row) return;
    (*row)["id"] = newUuidString();
    // Ids already in use are handed to the decoder along with the row, which has just been given a
    // new id.
    std::set<std::string> taken;
    for (const auto& a : annotations_) taken.insert(a->id());
    // The flag is saved and put back around the call, so decoding this single row leaves it as it
    // was.
    const bool legacy = sawLegacyHold_;
    auto copies = decodeAnnotations({*row}, std::move(taken));
    sawLegacyHold_ = legacy;
    if (copies.empty()) return;
    AnnotationPtr copy = copies.front();
    // The copy starts unlocked and visible even if its source was not, so it can be seen and moved
    // at once.
    copy->name = annotation.name + " Copy";
    copy->isLocked = false;
    copy->isVisible = true;
    // A shift of 20 in both directions keeps the copy from covering its source exactly. The
    // anchors in the keyframes need the same shift on the next line, or the copy would jump back
    // over the source when animated.
    translate(*copy, 20, 20);
    copy->keyframes = offsetKeyframes(copy->keyframes, QPointF(20, 20));
    // Added before it is selected, so that the selected id already belongs to a drawing in the
    // list. The snapshot is taken inside addAnnotation.
    addAnnotation(copy);
    setSelectedAnnotationId(copy->id());
}

void AnnotationManager::assignGameId(const std::optional<std::string>& gameId, const std::string& annotationId) {
    const auto index = indexOf(annotationId);
    if (!index) return;
    Annotation& a = *annotations_[*index];
    // Only fills in a missing game id; a drawing that already has one keeps it.
    if (a.gameId || a.isLocked) return;
    takeSnapshot();
    a.gameId = gameId;
    commit(*index);
}

// Lets one drawing use the calibration of another on the same surface, as long as the given time
// falls within the frame on which that calibration was made. A drawing does not borrow from
// itself.
std::optional<CourtCalibration> AnnotationManager::borrowedCalibration(const Annotation& measured,
                                                                       const Annotation& other, int64_t atMs) const {
    if (other.id() == measured.id() || !sameSurface(measured, other)) return std::nullopt;
    const MeasurableAnnotation* m = other.measurable();
    if (!m || !m->calibration()) return std::nullopt;
    const auto& c = *m->calibration();
    // The window opens one millisecond before the frame and lasts frameMs. With frameStartMs 1000
    // and frameMs 40 it covers 999 to 1038, and 1039 is already outside. The lower bound is tested
    // first, so the difference is not negative.
    const int64_t from = c.frameStartMs - 1;
    if (from <= atMs && static_cast<double>(atMs - from) < c.frameMs) return c;
    return std::nullopt;
}

// ---- Style edits ----

void AnnotationManager::editSelectedAnnotation(StyleEditCoalescer::Property property, bool coalesce,
                                               const std::function<void(Annotation&)>& edit) {
    // The common path of style edits: it resolves the selection, honours the lock, decides whether
    // a snapshot is due, runs the edit on the stored drawing and commits. The callback must change
    // only the drawing it is given and must not take snapshots of its own.
    if (!selectedAnnotationId_) return;
    const auto index = indexOf(*selectedAnnotationId_);
    if (!index) return;
    Annotation& a = *annotations_[*index];
    if (a.isLocked) return;
    // Asked before the test and stored in a variable, so the coalescer is told of each edit that
    // gets this far, including those for which coalescing is off. Written inside the condition,
    // the call would be skipped for them.
    const bool continues = styleCoalescer.shouldCoalesce(a.id(), property, now());
    if (!coalesce || !continues) takeSnapshot();
    edit(a);
    commit(*index);
}

// Maps a property and a value to the matching field. A value of the wrong type, or a property the
// selected kind lacks, leaves the drawing's fields unchanged in the cases that test for it.
void AnnotationManager::applyStyleEdit(StyleEditCoalescer::Property property, const StyleValue& value) {
    using P = StyleEditCoalescer::Property;
    // Yields 0 when the value holds something other than a double, so a numeric case given another
    // type writes its result for 0.
    const auto real = [&] { return std::holds_alternative<double>(value) ? std::get<double>(value) : 0.0; };
    // Non-finite numbers have no stored form; the edit is refused before it starts a step.
    if (std::holds_alternative<double>(value) && !std::isfinite(real()) && property != P::zoom &&
        property != P::linkFill)
        return;
    // Measurement edits never coalesce: each calibration gets its own snapshot, even when several
    // follow quickly.
    editSelectedAnnotation(property, property != P::measurement, [&](Annotation& a) {
        switch (property) {
        case P::strokeWidth: a.strokeWidth = real(); break;
        case P::opacity: a.opacity = real(); break;
        case P::strokeStyle:
            if (auto* s = std::get_if<AnnotationStrokeStyle>(&value)) a.strokeStyle = *s;
            break;
        case P::endCap:
            if (auto* cap = std::get_if<EndCapStyle>(&value); cap && a.kind() == AnnotationKind::arrow)
                static_cast<ArrowAnnotation&>(a).endCapStyle = *cap;
            break;
        // Negative holds become 0. The upper bound lies just under the largest int64_t, because
        // converting a double outside that range is undefined.
        case P::hold: a.holdMs = static_cast<int64_t>(std::clamp(real(), 0.0, 9e18)); break;
        // Exempt from the finite check above because it handles NaN itself: NaN and factors under
        // 1 both end up as 1, so a magnifier never shrinks its content.
        case P::zoom:
            if (a.kind() == AnnotationKind::magnifier)
                static_cast<MagnifierAnnotation&>(a).zoomFactor = std::isnan(real()) ? 1.0 : std::max(real(), 1.0);
            break;
        case P::runTime:
            // The value is in seconds and is stored in milliseconds, so 1.5 becomes 1500. Clamping
            // comes after the multiplication, which could itself exceed the integer range.
            if (auto* move = a.runTimed()) move->setRunMs(static_cast<int64_t>(std::clamp(real() * 1000, -9e18, 9e18)));
            break;
        case P::markerShape:
            if (auto* shape = std::get_if<FloorMarkerShape>(&value); shape && a.floorMarked())
                a.floorMarked()->setMarkerShape(*shape);
            break;
        case P::markerSpin:
            if (auto* spin = std::get_if<FloorMarkerSpin>(&value); spin && a.floorMarked()) a.floorMarked()->setSpin(*spin);
            break;
        case P::linkClosed:
            if (auto* closed = std::get_if<bool>(&value)) setLinkClosed(a, *closed);
            break;
        // Kept within 0 and 1, with NaN read as 0. std::clamp would return NaN unchanged, hence
        // the separate test.
        case P::linkFill:
            if (a.kind() == AnnotationKind::playerLink)
                static_cast<PlayerLinkAnnotation&>(a).fillOpacity = std::isnan(real()) ? 0 : std::clamp(real(), 0.0, 1.0);
            break;
        // The value is ignored here. A move that starts on its cutout frame gets the end of that
        // frame as its own end; other drawings are left alone. applyLifetime is the path that sets
        // an end from a number of seconds.
        case P::lifetime:
            if (a.kind() == AnnotationKind::playerMove) {
                const auto& move = static_cast<PlayerMoveAnnotation&>(a);
                if (move.startsOnCutoutFrame())
                    if (const auto end = move.cutoutFrameEndMs()) a.endTimeMs = *end;
            }
            break;
        case P::measurement:
            // An empty optional is a valid value and is passed on as such. get_if tells it apart
            // from a value of another type, which is ignored.
            if (auto* c = std::get_if<std::optional<CourtCalibration>>(&value); c && a.measurable())
                a.measurable()->setCalibration(*c);
            break;
        default: break;
        }
    });
}

void AnnotationManager::applyColor(const QColor& color) {
    editSelectedAnnotation(StyleEditCoalescer::Property::color, true, [&](Annotation& a) { a.color = color; });
}

void AnnotationManager::applyLifetime(double seconds) {
    // The end is recomputed from the drawing's own start, not from the current time, so changing
    // the lifetime does not move the start.
    editSelectedAnnotation(StyleEditCoalescer::Property::lifetime, true,
                           [&](Annotation& a) { a.endTimeMs = endTimeMs(a.startTimeMs, seconds); });
}

// Takes a snapshot for each call, like the measurement case in applyStyleEdit. Drawings that
// cannot be measured keep their state.
void AnnotationManager::applyCalibration(std::optional<CourtCalibration> calibration) {
    editSelectedAnnotation(StyleEditCoalescer::Property::measurement, false, [&](Annotation& a) {
        if (auto* m = a.measurable()) m->setCalibration(calibration);
    });
}

void AnnotationManager::applyPlayerNumber(const std::string& number) {
    editSelectedAnnotation(StyleEditCoalescer::Property::playerNumber, true, [&](Annotation& a) {
        if (a.kind() == AnnotationKind::playerIcon) static_cast<PlayerIconAnnotation&>(a).playerNumber = number;
    });
}

void AnnotationManager::applyText(const std::string& text) {
    editSelectedAnnotation(StyleEditCoalescer::Property::text, true, [&](Annotation& a) {
        if (a.kind() == AnnotationKind::text) static_cast<TextAnnotation&>(a).text = text;
    });
}

void AnnotationManager::applyZoom(double zoom) { applyStyleEdit(StyleEditCoalescer::Property::zoom, zoom); }

void AnnotationManager::applyRunTime(double seconds) {
    applyStyleEdit(StyleEditCoalescer::Property::runTime, seconds);
}

void AnnotationManager::setLinkClosed(Annotation& a, bool closed) {
    if (a.kind() != AnnotationKind::playerLink) return;
    auto& link = static_cast<PlayerLinkAnnotation&>(a);
    // Closing needs at least three nodes, since with two the closing edge would run back over the
    // only one. A request to close a shorter link leaves it open.
    link.isClosed = closed && link.nodes.size() > 2;
}

// The active getters show the selected drawing's value, or the default for new drawings when
// nothing is selected. The setters write the default first and then the selection, so the next
// drawing matches the last choice.
QColor AnnotationManager::activeColor() const {
    const auto a = selectedAnnotation();
    return a ? a->color : selectedColor;
}
void AnnotationManager::setActiveColor(const QColor& color) {
    // The default changes even when nothing is selected or the selection is locked; in those cases
    // applyColor has no effect.
    selectedColor = color;
    applyColor(color);
}
double AnnotationManager::activeStrokeWidth() const {
    const auto a = selectedAnnotation();
    return a ? a->strokeWidth : strokeWidth;
}
void AnnotationManager::setActiveStrokeWidth(double width) {
    // applyStyleEdit would refuse the value too, but by then the default would already hold it and
    // pass it on to new drawings.
    if (!std::isfinite(width)) return;
    strokeWidth = width;
    applyStyleEdit(StyleEditCoalescer::Property::strokeWidth, width);
}
double AnnotationManager::activeOpacity() const {
    const auto a = selectedAnnotation();
    return a ? a->opacity : opacity;
}
void AnnotationManager::setActiveOpacity(double value) {
    if (!std::isfinite(value)) return;
    opacity = value;
    applyStyleEdit(StyleEditCoalescer::Property::opacity, value);
}
EndCapStyle AnnotationManager::activeEndCapStyle() const {
    const auto a = selectedAnnotation();
    return a && a->kind() == AnnotationKind::arrow ? static_cast<const ArrowAnnotation&>(*a).endCapStyle : endCapStyle;
}
void AnnotationManager::setActiveEndCapStyle(EndCapStyle style) {
    endCapStyle = style;
    const auto a = selectedAnnotation();
    // The kind is tested before the call, so that picking a cap while another kind is selected
    // changes only the default and takes no snapshot.
    if (a && a->kind() == AnnotationKind::arrow) applyStyleEdit(StyleEditCoalescer::Property::endCap, style);
}
double AnnotationManager::activeHoldSeconds() const {
    const auto a = selectedAnnotation();
    return a ? static_cast<double>(a->holdMs) / 1000 : holdSecondsDefault;
}
void AnnotationManager::setActiveHoldSeconds(double seconds) {
    // NaN and negative values become 0. NaN needs its own test, as std::max with NaN as its first
    // argument returns NaN.
    const double clamped = std::isnan(seconds) ? 0 : std::max(seconds, 0.0);
    holdSecondsDefault = clamped;
    // Holds are whole milliseconds and the fraction is cut off, so 1.2345 seconds is stored as
    // 1234. The default keeps the untruncated seconds.
    applyStyleEdit(StyleEditCoalescer::Property::hold, std::trunc(std::min(clamped * 1000, 9e18)));
}
// Stroke style has no default member of its own here: without a selection solid is reported, and
// the setter affects only the selected drawing.
AnnotationStrokeStyle AnnotationManager::activeStrokeStyle() const {
    const auto a = selectedAnnotation();
    return a ? a->strokeStyle : AnnotationStrokeStyle::solid;
}
void AnnotationManager::setActiveStrokeStyle(AnnotationStrokeStyle style) {
    applyStyleEdit(StyleEditCoalescer::Property::strokeStyle, style);
}

double AnnotationManager::selectedZoomFactor() const {
    const auto a = selectedAnnotation();
    // The 2.0 is what callers see while no magnifier is selected; it is not written to a drawing.
    return a && a->kind() == AnnotationKind::magnifier ? static_cast<const MagnifierAnnotation&>(*a).zoomFactor : 2.0;
}
void AnnotationManager::setSelectedZoomFactor(double zoom) { applyZoom(zoom); }
std::string AnnotationManager::selectedPlayerNumber() const {
    const auto a = selectedAnnotation();
    return a && a->kind() == AnnotationKind::playerIcon ? static_cast<const PlayerIconAnnotation&>(*a).playerNumber
                                                        : std::string();
}
void AnnotationManager::setSelectedPlayerNumber(const std::string& number) {
    // At most three user-perceived characters.
    const QString text = QString::fromStdString(number);
    QString cut;
    int characters = 0;
    for (int i = 0; i < text.size() && characters < 3; ++characters) {
        // A surrogate pair is two QChars but one step of this loop, so the cut cannot fall inside
        // a pair. Four emoji of two units each, 8 units in all, are cut to the first three, 6
        // units.
        const int next = text.at(i).isHighSurrogate() && i + 1 < text.size() ? i + 2 : i + 1;
        cut += text.mid(i, next - i);
        i = next;
    }
    applyPlayerNumber(cut.toStdString());
}
std::string AnnotationManager::selectedText() const {
    const auto a = selectedAnnotation();
    return a && a->kind() == AnnotationKind::text ? static_cast<const TextAnnotation&>(*a).text : std::string();
}
void AnnotationManager::setSelectedText(const std::string& text) {
    // Blank text is refused, so a text drawing keeps its last visible content. The trimmed string
    // serves only for the test; the text is stored with its spaces.
    if (QString::fromStdString(text).trimmed().isEmpty()) return;
    applyText(text);
}
double AnnotationManager::selectedRunSeconds() const {
    const auto a = selectedAnnotation();
    return a && a->runTimed() ? static_cast<double>(a->runTimed()->runMs()) / 1000 : 1.5;
}
void AnnotationManager::setSelectedRunSeconds(double seconds) {
    // std::clamp returns NaN unchanged, so NaN is turned away first. Other values, infinities
    // included, end up between 0.5 and 4 seconds.
    if (std::isnan(seconds)) return;
    applyRunTime(std::clamp(seconds, 0.5, 4.0));
}

// ---- Handles ----

void AnnotationManager::dragHandle(const ResizeHandle& handle, QPointF point) {
    // Moves one handle of the selected drawing to the given point. Each kind gives its own meaning
    // to the handles, and a handle the kind does not use leaves its geometry alone. Once the shape
    // has changed, the keyframes are adjusted to the new anchor.
    if (!finite(point) || !selectedAnnotationId_) return;
    const auto found = indexOf(*selectedAnnotationId_);
    if (!found) return;
    const size_t index = *found;
    Annotation& a = *annotations_[index];
    if (a.isLocked) return;
    takeSnapshot();
    // Read before the geometry changes; reanchorKeyframes needs the old anchor to work out how far
    // it moved.
    const auto oldAnchor = DrawingGeometry::anchorPoint(a);
    using H = ResizeHandle::Kind;
    const H h = handle.kind;
    // The indices follow the corner order that spanCorners produces. Handles that are not corners
    // give an empty result, and setCorner then does nothing.
    const auto cornerIndex = [&]() -> std::optional<size_t> {
        switch (h) {
        case H::topLeft: return 0;
        case H::topRight: return 1;
        case H::bottomRight: return 2;
        case H::bottomLeft: return 3;
        default: return std::nullopt;
        }
    }();
    // Moves one corner and leaves the other three, so a box may become any four-sided shape. The
    // size check covers point lists with fewer than four entries.
    const auto setCorner = [&](std::vector<QPointF>& corners) {
        if (cornerIndex && *cornerIndex < corners.size()) corners[*cornerIndex] = point;
    };
    // Resizes a free list of points by mapping its old bounding box onto a new one. A flat or
    // empty box has no extent to divide by, so it is refused and the points stay as they are.
    const auto rescale = [&](std::vector<QPointF>& pts) -> bool {
        const QRectF old = DrawingGeometry::pointsBounds(pts);
        if (!(old.width() > 0) || !(old.height() > 0)) return false;
        // Only the sides next to the grabbed corner move; the opposite corner stays fixed.
        QPointF newMin = old.topLeft(), newMax = old.bottomRight();
        switch (h) {
        case H::topLeft: newMin = point; break;
        case H::topRight: newMin.setY(point.y()); newMax.setX(point.x()); break;
        case H::bottomLeft: newMin.setX(point.x()); newMax.setY(point.y()); break;
        case H::bottomRight: newMax = point; break;
        default: break;
        }
        // A minimum of 1 in each direction stops the box from collapsing or mirroring when the
        // handle passes the opposite side. Example: for a box from 0 to 100 with the right edge
        // dragged to 200, w is 200 and a point at x = 25 moves to 50.
        const double w = std::max(newMax.x() - newMin.x(), 1.0), hgt = std::max(newMax.y() - newMin.y(), 1.0);
        for (QPointF& q : pts)
            q = QPointF(newMin.x() + w * (q.x() - old.x()) / old.width(), newMin.y() + hgt * (q.y() - old.y()) / old.height());
        return true;
    };
    switch (a.kind()) {
    case AnnotationKind::arrow: {
        auto& x = static_cast<ArrowAnnotation&>(a);
        if (h == H::start) x.startPoint = point;
        if (h == H::end) x.endPoint = point;
        break;
    }
    case AnnotationKind::ruler: {
        auto& x = static_cast<RulerAnnotation&>(a);
        if (h == H::start) x.startPoint = point;
        if (h == H::end) x.endPoint = point;
        break;
    }
    case AnnotationKind::curve: {
        auto& x = static_cast<CurveAnnotation&>(a);
        if (h == H::start) x.startPoint = point;
        if (h == H::end) x.endPoint = point;
        // The corner handles stand for control points on a curve. Dragging the second one on a
        // curve that has none creates it.
        if (h == H::topLeft) x.controlPoint1 = point;
        if (h == H::topRight) x.controlPoint2 = point;
        break;
    }
    case AnnotationKind::circle: setCorner(static_cast<CircleAnnotation&>(a).corners); break;
    case AnnotationKind::rectangle: setCorner(static_cast<RectangleAnnotation&>(a).corners); break;
    case AnnotationKind::grid: setCorner(static_cast<GridAnnotation&>(a).corners); break;
    case AnnotationKind::magnifier: setCorner(static_cast<MagnifierAnnotation&>(a).corners); break;
    case AnnotationKind::playerIcon: setCorner(static_cast<PlayerIconAnnotation&>(a).corners); break;
    case AnnotationKind::polygon: {
        auto& vertices = static_cast<PolygonAnnotation&>(a).vertices;
        // Vertices past the fourth are grabbed as nodes, keeping the offset of the grab.
        if (h == H::node) {
            if (handle.nodeIndex < 0 || static_cast<size_t>(handle.nodeIndex) >= vertices.size()) return;
            vertices[static_cast<size_t>(handle.nodeIndex)] = point + handle.offset;
        } else {
            // The first four vertices answer to the corner handles, in the same index order as a
            // box, even when the polygon is not a rectangle.
            setCorner(vertices);
        }
        break;
    }
    case AnnotationKind::lineOfSight: {
        auto& x = static_cast<LineOfSightAnnotation&>(a);
        if (h == H::start) x.origin = point;
        if (h == H::end) x.target = point;
        if (h == H::spreadLeft || h == H::spreadRight) {
            const double axis = std::atan2(x.target.y() - x.origin.y(), x.target.x() - x.origin.x());
            const double pointer = std::atan2(point.y() - x.origin.y(), point.x() - x.origin.x());
            double d = std::abs(pointer - axis);
            // atan2 jumps from pi to -pi, so a small gap can look like nearly a full turn. An axis
            // at 170 degrees and a pointer at -170 differ by 340, which folds to the true 20. The
            // cone is symmetric about its axis, so the spread becomes twice that, 40 degrees, kept
            // between 0.1 radians and half a turn.
            if (d > M_PI) d = 2 * M_PI - d;
            x.spreadAngle = std::max(std::min(2 * d, M_PI), 0.1);
        }
        break;
    }
    case AnnotationKind::spotlight: {
        auto& x = static_cast<SpotlightAnnotation&>(a);
        // The whole pointer distance becomes the radius, whichever handle was grabbed. The floor
        // of 20 keeps the circle large enough to grab again.
        x.radius = std::max(distance(x.center, point), 20.0);
        break;
    }
    case AnnotationKind::highlight: {
        auto& x = static_cast<HighlightAnnotation&>(a);
        x.radius = std::max(distance(x.center, point), 20.0);
        break;
    }
    case AnnotationKind::text: {
        auto& x = static_cast<TextAnnotation&>(a);
        // The font size is a fifth of the distance from the text's position: 100 away gives 20.
        // The limits are reached at distances of 50 and 1000.
        x.fontSize = std::clamp(distance(x.position, point) * 0.2, 10.0, 200.0);
        break;
    }
    case AnnotationKind::freehand:
        if (!rescale(static_cast<FreehandAnnotation&>(a).points)) return;
        break;
    case AnnotationKind::playerMove:
        if (!rescale(static_cast<PlayerMoveAnnotation&>(a).pathPoints)) return;
        break;
    case AnnotationKind::playerLink: dragLinkHandle(static_cast<PlayerLinkAnnotation&>(a), handle, point); break;
    }
    storeBack(index);
    // The index is looked up again by id after storeBack, not assumed to be the same. Re-anchoring
    // keeps the rest of an animated drawing from shifting when a resize moves its anchor.
    if (const auto now = indexOf(a.id())) reanchorKeyframes(*now, oldAnchor);
    finish();
}

// Decides whether dragging a node writes a keyframe or the base nodes: animation must be on, and
// the link must either have keyframes already or be recording.
bool AnnotationManager::recordsLinkKeyframes(const PlayerLinkAnnotation& link) const {
    return animateKeyframes && (!link.keyframes.empty() || isRecordingArmed);
}

void AnnotationManager::dragLinkHandle(PlayerLinkAnnotation& link, const ResizeHandle& handle, QPointF point) {
    // Starts from the nodes as shown at the current time, since those are what the user grabs;
    // they can differ from the base nodes in link.nodes.
    const auto shown = link.nodePoints(animateKeyframes, static_cast<double>(currentTimeMs_));
    const auto moved = PlayerLinkAnnotation::movedNodes(shown, handle, point, link.iconSize);
    if (handle.kind == ResizeHandle::Kind::node && recordsLinkKeyframes(link)) {
        setLinkKeyframe(link.id(), moved, static_cast<double>(currentTimeMs_));
        return;
    }
    // Outside keyframe recording only the movement is applied, not the shown position. A node
    // shown at (50,50), stored at (20,20) and dragged to (60,50) is stored at (30,20), so the
    // animated offset does not leak into the base geometry.
    std::vector<QPointF> shifts;
    for (size_t i = 0; i < std::min(shown.size(), moved.size()); ++i) shifts.push_back(moved[i] - shown[i]);
    shiftLinkNodes(link, shifts);
}

// Applies one shift per node to the base nodes and to the keyframes alike, so the edit shows at
// each time and not just the current one. Labels stay with their nodes.
void AnnotationManager::shiftLinkNodes(PlayerLinkAnnotation& link, const std::vector<QPointF>& shifts) {
    std::vector<PlayerLinkAnnotation::LinkNode> nodes;
    for (size_t i = 0; i < std::min(link.nodes.size(), shifts.size()); ++i)
        nodes.push_back({link.nodes[i].position + shifts[i], link.nodes[i].label});
    link.nodes = std::move(nodes);
    // Shifts are matched by index, so a keyframe with a different number of nodes is left as it
    // is.
    for (auto& k : link.keyframes)
        if (k.properties.players && k.properties.players->size() == shifts.size())
            for (size_t i = 0; i < shifts.size(); ++i) (*k.properties.players)[i] += shifts[i];
}

void AnnotationManager::reanchorKeyframes(size_t index, std::optional<QPointF> oldAnchor) {
    if (index >= annotations_.size()) return;
    Annotation& a = *annotations_[index];
    if (a.keyframes.empty() || !oldAnchor) return;
    const auto now = DrawingGeometry::anchorPoint(a);
    // An anchor that did not move, or cannot be found, leaves the keyframes as they are. No
    // snapshot is taken here, because dragHandle took one before the geometry changed.
    if (!now || *now == *oldAnchor) return;
    a.keyframes = shiftKeyframes(a.keyframes, *now - *oldAnchor);
    storeBack(index);
}

// ---- Time ranges ----

void AnnotationManager::setTimeRange(const std::string& annotationId, int64_t startMs, int64_t endMs) {
    const auto index = indexOf(annotationId);
    if (!index) return;
    Annotation& a = *annotations_[*index];
    // An unchanged range returns before the snapshot, so a drag that ends where it began leaves no
    // step. The two times are stored as given, without checking their order; an end of 0 marks a
    // drawing with no end.
    if (a.isLocked || (a.startTimeMs == startMs && a.endTimeMs == endMs)) return;
    takeSnapshot();
    a.startTimeMs = startMs;
    a.endTimeMs = endMs;
    commit(*index);
}

// Slides a drawing along the timeline without changing its length, held between 0 and the end of
// the clip, and takes its keyframes along.
void AnnotationManager::shiftTimeRange(const std::string& annotationId, double byMs, double clipDurationMs) {
    if (!std::isfinite(byMs) || !std::isfinite(clipDurationMs)) return;
    const auto index = indexOf(annotationId);
    if (!index) return;
    Annotation& a = *annotations_[*index];
    if (a.isLocked) return;
    // An open drawing has no length to fit in, so its start may go up to the end of the clip. A
    // closed one must start early enough to finish inside it, or at 0 if it is longer than the
    // clip.
    const bool open = a.endTimeMs == 0;
    const double length = open ? 0 : static_cast<double>(a.endTimeMs - a.startTimeMs);
    const double latest = open ? clipDurationMs : std::max(clipDurationMs - length, 0.0);
    double start = static_cast<double>(a.startTimeMs) + byMs;
    if (start < 0) start = 0;
    if (start > latest) start = latest;
    // The shift after limiting, not the one asked for, is what the keyframes get. For a range of
    // 2000 to 5000 in a clip of 10000, a move by 9000 stops at a start of 7000, so the shift is
    // 5000 and the end becomes 10000.
    const double shift = start - static_cast<double>(a.startTimeMs);
    if (shift == 0) return;
    takeSnapshot();
    a.startTimeMs = static_cast<int64_t>(std::trunc(std::clamp(start, -9e18, 9e18)));
    if (!open) a.endTimeMs = a.startTimeMs + static_cast<int64_t>(length);
    for (auto& k : a.keyframes) k.timestamp += shift;
    commit(*index);
}

double AnnotationManager::selectedLifetimeSeconds() const {
    const auto a = selectedAnnotation();
    if (!a) return annotationDurationSeconds;
    // Reports 0 for a drawing without an end, because the subtraction would otherwise give a
    // negative length.
    return a->endTimeMs == 0 ? 0 : static_cast<double>(a->endTimeMs - a->startTimeMs) / 1000;
}

void AnnotationManager::setSelectedLifetimeSeconds(double seconds) {
    annotationDurationSeconds = seconds < 0 ? 0 : seconds;
    applyLifetime(annotationDurationSeconds);
}

// ---- Keyframes ----

void AnnotationManager::sortByTimestamp(std::vector<Keyframe>& keyframes) {
    // A stable sort keeps keyframes with equal times in the order they were added.
    std::stable_sort(keyframes.begin(), keyframes.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.timestamp < b.timestamp; });
}

// State of a drawing at a time, with the position as an absolute point like the ones stored in
// keyframes. The keyframes are a parameter so that recordKeyframe can ask about a list it has not
// yet stored. If interpolation gives nothing, the result is the neutral state at the anchor.
AnnotationProperties AnnotationManager::animatedProperties(const Annotation& a, const std::vector<Keyframe>& keyframes,
                                                           double atMs) const {
    const QPointF pivot = DrawingGeometry::anchorPoint(a).value_or(QPointF());
    AnnotationProperties result = AnnotationProperties::neutral(pivot);
    if (const auto s = DrawingGeometry::interpolatedProperties(keyframes, pivot, atMs))
        result = {pivot + s->position, s->scale, s->rotation, s->opacity, std::nullopt};
    if (a.kind() == AnnotationKind::playerLink) {
        const auto& link = static_cast<const PlayerLinkAnnotation&>(a);
        std::vector<QPointF> nodes;
        for (const auto& n : link.nodes) nodes.push_back(n.position);
        // Links also report where their nodes are; when the keyframes say nothing about nodes, the
        // base positions stand in.
        result.players = DrawingGeometry::applyKeyframes(keyframes, nodes, atMs).value_or(nodes);
    }
    return result;
}

namespace {

// The keyframe step both recordings share; `make` builds the new keyframe from the replaced one
// and the state shown before the change.
template <typename Make>
void recordKeyframe(Annotation& a, double t, double tolerance, const AnnotationManager& manager, Make make) {
    // Edits a copy and assigns it at the end, so the drawing keeps its old keyframes while the new
    // one is being worked out.
    auto keyframes = a.keyframes;
    // The first keyframe of a drawing, if set after its start, is preceded by a neutral one at the
    // start. Without it there would be nothing to animate from: for a start of 1000 and a keyframe
    // at 3000, the drawing moves from its resting state over those two seconds.
    if (keyframes.empty() && t > static_cast<double>(a.startTimeMs))
        if (const auto pivot = DrawingGeometry::anchorPoint(a))
            keyframes.push_back({newUuidString(), static_cast<double>(a.startTimeMs), AnnotationProperties::neutral(*pivot)});
    std::optional<Keyframe> replaced;
    for (const auto& k : keyframes)
        if (std::abs(k.timestamp - t) < tolerance) {
            replaced = k;
            break;
        }
    // Must be computed before the erase below, which may remove the very keyframe that defines the
    // state at this time.
    const AnnotationProperties shown = manager.animatedProperties(a, keyframes, t);
    std::erase_if(keyframes, [&](const Keyframe& k) { return std::abs(k.timestamp - t) < tolerance; });
    keyframes.push_back({newUuidString(), t, make(replaced, shown)});
    AnnotationManager::sortByTimestamp(keyframes);
    // The drawing's range grows to include the keyframe, rounding outwards for the end: with an
    // end of 2000, a keyframe at 2500.4 moves it to 2501. An end of 0 stays 0, because it means no
    // end.
    a.startTimeMs = std::min(a.startTimeMs, static_cast<int64_t>(std::trunc(t)));
    if (a.endTimeMs != 0) a.endTimeMs = std::max(a.endTimeMs, static_cast<int64_t>(std::ceil(t)));
    a.keyframes = std::move(keyframes);
}

// Keeps times within what recordKeyframe can convert to int64_t; the test for finite values also
// rejects NaN.
bool usableTime(double t) { return std::isfinite(t) && std::abs(t) < 9e18; }

} // namespace

// Records an anchor position at a time; the position is absolute, not an offset. A keyframe
// already within the tolerance is replaced.
void AnnotationManager::setKeyframe(const std::string& annotationId, double atMs, QPointF position) {
    if (!usableTime(atMs) || !finite(position)) return;
    const auto index = indexOf(annotationId);
    if (!index) return;
    Annotation& a = *annotations_[*index];
    if (a.isLocked) return;
    takeSnapshot();
    recordKeyframe(a, atMs, keyframeToleranceMs, *this,
                   [&](const std::optional<Keyframe>& old, const AnnotationProperties& shown) {
                       // A new keyframe starts at scale 1, rotation 0 and full opacity, not at the
                       // interpolated values; only a keyframe being replaced passes its own on.
                       // Nodes differ: without a replaced keyframe that holds them, they come from
                       // the state shown at this time.
                       AnnotationProperties p{position, 1, 0, 1, std::nullopt};
                       if (old) {
                           p.scale = old->properties.scale;
                           p.rotation = old->properties.rotation;
                           p.opacity = old->properties.opacity;
                       }
                       p.players = old && old->properties.players ? old->properties.players : shown.players;
                       return p;
                   });
    commit(*index);
}

void AnnotationManager::setLinkKeyframe(const std::string& linkId, const std::vector<QPointF>& nodes, double atMs) {
    if (!usableTime(atMs) || !std::all_of(nodes.begin(), nodes.end(), finite)) return;
    const auto index = indexOf(linkId);
    if (!index) return;
    Annotation& a = *annotations_[*index];
    if (a.isLocked) return;
    takeSnapshot();
    recordKeyframe(a, atMs, keyframeToleranceMs, *this,
                   [&](const std::optional<Keyframe>& old, const AnnotationProperties& shown) {
                       // Unlike setKeyframe, this falls back on the whole state shown at this
                       // time, so recording nodes does not alter the link's position, scale or
                       // rotation.
                       AnnotationProperties p = old ? old->properties : shown;
                       p.players = nodes;
                       return p;
                   });
    commit(*index);
}

void AnnotationManager::pinSelectedAnnotation() {
    const auto a = selectedAnnotation();
    if (!a) return;
    const auto pivot = DrawingGeometry::anchorPoint(*a);
    if (!pivot) return;
    const double t = static_cast<double>(currentTimeMs_);
    // Pins the drawing where it is shown: the anchor plus the animated offset when animation is
    // on, the bare anchor when it is off.
    QPointF position = *pivot;
    if (animateKeyframes)
        if (const auto s = DrawingGeometry::interpolatedProperties(a->keyframes, *pivot, t)) position += s->position;
    setKeyframe(a->id(), t, position);
}

// Called after a pointer gesture while recording is armed. A dragged drawing is pinned where it
// now stands, while a plain click sends it to the clicked point.
void AnnotationManager::recordDragKeyframe(bool wasDragged, bool onNodeHandle, QPointF at) {
    if (!isRecordingArmed) return;
    const auto a = selectedAnnotation();
    if (!a) return;
    const double t = static_cast<double>(currentTimeMs_);
    if (onNodeHandle && a->kind() == AnnotationKind::playerLink) {
        // With animation on, dragging a node has already recorded its keyframe in dragLinkHandle.
        // Only a click without a drag is left to record here, using the nodes as shown.
        if (!wasDragged)
            setLinkKeyframe(a->id(), static_cast<const PlayerLinkAnnotation&>(*a).nodePoints(animateKeyframes, t), t);
        return;
    }
    if (wasDragged) pinSelectedAnnotation();
    else setKeyframe(a->id(), t, at);
}

void AnnotationManager::removeKeyframe(const std::string& annotationId, double atMs) {
    const auto index = indexOf(annotationId);
    if (!index) return;
    Annotation& a = *annotations_[*index];
    if (a.isLocked) return;
    auto kept = a.keyframes;
    std::erase_if(kept, [&](const Keyframe& k) { return std::abs(k.timestamp - atMs) < keyframeToleranceMs; });
    // Equal sizes mean no keyframe was near the given time, so nothing is recorded. Several within
    // the tolerance are all removed.
    if (kept.size() == a.keyframes.size()) return;
    takeSnapshot();
    a.keyframes = std::move(kept);
    commit(*index);
}

std::optional<double> AnnotationManager::neighbourKeyframeTime(bool forward) const {
    const auto a = selectedAnnotation();
    if (!a) return std::nullopt;
    // The tolerance makes a keyframe at or close to the current time count as the present one, so
    // stepping moves on from it. With a tolerance of 50 at time 1000, one at 1030 is passed over
    // in both directions.
    const double c = static_cast<double>(currentTimeMs_), tol = keyframeToleranceMs;
    const auto times = DrawingGeometry::sortedTimestamps(a->keyframes);
    if (forward) {
        for (double t : times)
            if (t > c + tol) return t;
    } else {
        for (auto it = times.rbegin(); it != times.rend(); ++it)
            if (*it < c - tol) return *it;
    }
    return std::nullopt;
}

void AnnotationManager::moveKeyframe(const std::string& annotationId, double fromMs, double toMs) {
    if (!usableTime(toMs)) return;
    const auto index = indexOf(annotationId);
    if (!index) return;
    Annotation& a = *annotations_[*index];
    if (a.isLocked) return;
    const auto moved = std::find_if(a.keyframes.begin(), a.keyframes.end(),
                                    [&](const Keyframe& k) { return std::abs(k.timestamp - fromMs) < keyframeToleranceMs; });
    if (moved == a.keyframes.end()) return;
    // A copy is taken because the list is rebuilt and replaced below.
    Keyframe keyframe = *moved;
    takeSnapshot();
    // Leaves out the moved keyframe and whatever lies within the tolerance of its new time, so the
    // moved one takes the place of a keyframe it lands on. Its id is kept, so a selection by id
    // still finds it. Unlike recordKeyframe, this method does not widen the drawing's time range.
    std::vector<Keyframe> list;
    for (const auto& k : a.keyframes)
        if (k.id != keyframe.id && !(std::abs(k.timestamp - toMs) < keyframeToleranceMs)) list.push_back(k);
    keyframe.timestamp = toMs;
    list.push_back(keyframe);
    sortByTimestamp(list);
    a.keyframes = std::move(list);
    commit(*index);
}

// Searches only the selected drawing, so a keyframe id left over from another one gives an empty
// result. The keyframe returned is a copy; changes go through adjustSelectedKeyframe.
std::optional<std::pair<AnnotationPtr, Keyframe>> AnnotationManager::selectedKeyframe() const {
    if (!selectedKeyframeId_) return std::nullopt;
    const auto a = selectedAnnotation();
    if (!a) return std::nullopt;
    for (const auto& k : a->keyframes)
        if (k.id == *selectedKeyframeId_) return std::make_pair(a, k);
    return std::nullopt;
}

// Without a selected keyframe these getters report the neutral value: scale 1, rotation 0, opacity
// 1.
double AnnotationManager::selectedKeyframeScale() const {
    const auto s = selectedKeyframe();
    return s ? s->second.properties.scale : 1;
}
void AnnotationManager::setSelectedKeyframeScale(double v) {
    adjustSelectedKeyframe(StyleEditCoalescer::Property::keyframeScale, v);
}
double AnnotationManager::selectedKeyframeRotation() const {
    const auto s = selectedKeyframe();
    return s ? s->second.properties.rotation : 0;
}
void AnnotationManager::setSelectedKeyframeRotation(double v) {
    adjustSelectedKeyframe(StyleEditCoalescer::Property::keyframeRotation, v);
}
double AnnotationManager::selectedKeyframeOpacity() const {
    const auto s = selectedKeyframe();
    return s ? s->second.properties.opacity : 1;
}
void AnnotationManager::setSelectedKeyframeOpacity(double v) {
    adjustSelectedKeyframe(StyleEditCoalescer::Property::keyframeOpacity, v);
}

// Shared by the three setters above. Like editSelectedAnnotation it asks the coalescer about a
// snapshot, so dragging one slider can form a single step while a different property is reported
// separately.
void AnnotationManager::adjustSelectedKeyframe(StyleEditCoalescer::Property property, double value) {
    using P = StyleEditCoalescer::Property;
    if (!std::isfinite(value) || !selectedKeyframeId_ || !selectedAnnotationId_) return;
    const auto index = indexOf(*selectedAnnotationId_);
    if (!index) return;
    Annotation& a = *annotations_[*index];
    if (a.isLocked) return;
    auto it = std::find_if(a.keyframes.begin(), a.keyframes.end(),
                           [&](const Keyframe& k) { return k.id == *selectedKeyframeId_; });
    if (it == a.keyframes.end()) return;
    const size_t at = static_cast<size_t>(it - a.keyframes.begin());
    if (!styleCoalescer.shouldCoalesce(a.id(), property, now())) takeSnapshot();
    auto& p = a.keyframes[at].properties;
    if (property == P::keyframeScale) p.scale = value;
    else if (property == P::keyframeRotation) p.rotation = value;
    else if (property == P::keyframeOpacity) p.opacity = value;
    commit(*index);
}

void AnnotationManager::resetSelectedKeyframe() {
    if (!selectedKeyframeId_ || !selectedAnnotationId_) return;
    const auto index = indexOf(*selectedAnnotationId_);
    if (!index) return;
    Annotation& a = *annotations_[*index];
    if (a.isLocked) return;
    auto it = std::find_if(a.keyframes.begin(), a.keyframes.end(),
                           [&](const Keyframe& k) { return k.id == *selectedKeyframeId_; });
    if (it == a.keyframes.end()) return;
    takeSnapshot();
    // Only these three return to neutral; the time, the position and any node positions of the
    // keyframe stay. The coalescer is not consulted, so a reset always has its own snapshot.
    it->properties.scale = 1;
    it->properties.rotation = 0;
    it->properties.opacity = 1;
    commit(*index);
}

} // namespace vantorel
