/*
 * Runs the calibration of a measurable drawing, from picking floor landmarks on a video frame to
 * storing the fitted result on the drawing. The session is a plain value: edits change a copy, and
 * setCalibrating stores it and signals the change. beginCalibration opens it for the selected
 * drawing, placeCalibrationPoint adds clicks, and finishCalibration fits, checks and saves. Which
 * landmark comes next, how the fit is built and whether it agrees are asked of calibrationFit_,
 * and without one no point is placed and nothing is saved.
 */
#include "engines/annotation/AnnotationManager.h"

#include "engines/annotation/kinds/MeasurableAnnotation.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/RulerAnnotation.h"
#include "services/MainThread.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace vantorel {

namespace {

std::vector<std::vector<GeoPoint>> spanLists(const std::vector<std::vector<QPointF>>& spans) {
    std::vector<std::vector<GeoPoint>> out;
    out.reserve(spans.size());
    for (const auto& span : spans) {
        auto& points = out.emplace_back();
        points.reserve(span.size());
        for (const auto& p : span) points.push_back({p.x(), p.y()});
    }
    return out;
}

// Applies `edit` to a copy of the running session and stores it back; nothing without one.
template <typename Edit>
void editSession(AnnotationManager& manager, Edit&& edit) {
    // Working on a copy lets setCalibrating compare old with new, so an edit that changes nothing
    // sends no signal.
    if (!manager.calibrating()) return;
    auto session = *manager.calibrating();
    edit(session);
    manager.setCalibrating(std::move(session));
}

} // namespace

std::vector<FloorLandmark> CourtCalibrationSession::catalogue() const { return FloorLandmark::all(CourtSpec(rules)); }

// A chosen landmark wins even when it is already placed, which is how a point gets placed anew.
// Otherwise the first in catalogue order that is neither placed nor skipped is next: with the
// first placed and the second skipped, it is the third. None means all are dealt with.
std::optional<FloorLandmark> CourtCalibrationSession::target() const {
    const auto landmarks = catalogue();
    if (chosen)
        for (const auto& l : landmarks)
            if (l.id == *chosen) return l;
    for (const auto& l : landmarks)
        if (!placed.contains(l.id) && !skipped.contains(l.id)) return l;
    return std::nullopt;
}

void CourtCalibrationSession::place(double x, double y) {
    const auto t = target();
    if (!t) return;
    placed[t->id] = QPointF(x, y);
    skipped.erase(t->id);
    // Taken out before it is added again, so `order` holds each id once and a point placed anew
    // becomes the latest for undo.
    std::erase(order, t->id);
    order.push_back(t->id);
    chosen.reset();
}

void CourtCalibrationSession::choose(const std::string& landmarkId) {
    const auto landmarks = catalogue();
    // An id outside the current rules' catalogue is ignored, leaving the earlier choice in place.
    if (std::none_of(landmarks.begin(), landmarks.end(), [&](const auto& l) { return l.id == landmarkId; })) return;
    chosen = landmarkId;
    skipped.erase(landmarkId);
}

void CourtCalibrationSession::skipTarget() {
    const auto t = target();
    if (!t) return;
    skipped.insert(t->id);
    // Without this a chosen landmark would stay the target after being skipped.
    chosen.reset();
}

void CourtCalibrationSession::undoLastPlacement() {
    if (order.empty()) return;
    const std::string last = order.back();
    order.pop_back();
    placed.erase(last);
    // The undone landmark becomes the target again, so the next click replaces the point just
    // removed.
    chosen = last;
}

// Landmarks come from the rules' court, so points placed under other rules are dropped. Setting
// the same rules again returns early and keeps them.
void CourtCalibrationSession::setRules(CourtRules newRules) {
    if (newRules == rules) return;
    rules = newRules;
    placed.clear();
    skipped.clear();
    order.clear();
    chosen.reset();
}

// Placed points are what the fit gets, keyed by landmark id; empty when no calibration can be
// fitted.
std::optional<CourtCalibration> CourtCalibrationSession::calibration() const {
    std::map<std::string, GeoPoint> clicks;
    for (const auto& [id, p] : placed) clicks[id] = {p.x(), p.y()};
    return CourtCalibration::fit(rules, frame.startMs, frame.durationMs, clicks);
}

// Solves for the spans stored in the session, not for the drawing as it is now.
CalibrationCheck CourtCalibrationSession::check(const CourtCalibration& built) const {
    return built.solve(spanLists(spans));
}

std::optional<std::string> FloorLandmarkFit::nextLandmark(const CourtCalibrationSession& session) const {
    const auto t = session.target();
    return t ? std::optional(t->id) : std::nullopt;
}

std::optional<CourtCalibration> FloorLandmarkFit::build(const CourtCalibrationSession& session) const {
    return session.calibration();
}

bool FloorLandmarkFit::agrees(const CourtCalibration& calibration, const CourtCalibrationSession& session) const {
    return session.check(calibration).passes();
}

void AnnotationManager::chooseCalibrationLandmark(const std::string& landmarkId) {
    editSession(*this, [&](CourtCalibrationSession& s) { s.choose(landmarkId); });
}

void AnnotationManager::skipCalibrationTarget() {
    editSession(*this, [](CourtCalibrationSession& s) { s.skipTarget(); });
}

void AnnotationManager::undoCalibrationPlacement() {
    editSession(*this, [](CourtCalibrationSession& s) { s.undoLastPlacement(); });
}

void AnnotationManager::setCalibrationRules(CourtRules rules) {
    editSession(*this, [&](CourtCalibrationSession& s) { s.setRules(rules); });
}

void AnnotationManager::clearCalibrationOffFrame() {
    editSession(*this, [](CourtCalibrationSession& s) { s.isOffFrame = false; });
}

void AnnotationManager::setCalibrating(std::optional<CourtCalibrationSession> session) {
    // Equal sessions return before the signal, so listeners hear of real changes alone.
    if (session == calibrating_) return;
    calibrating_ = std::move(session);
    emit calibratingChanged();
}

// Only a player link depends on `atMs`, as its nodes may follow keyframes; a ruler and a move give
// their stored points. Other kinds give an empty list.
std::vector<std::vector<QPointF>> AnnotationManager::measuredSpans(const Annotation& a, double atMs) const {
    switch (a.kind()) {
    case AnnotationKind::ruler: {
        const auto& r = static_cast<const RulerAnnotation&>(a);
        return {{r.startPoint, r.endPoint}};
    }
    case AnnotationKind::playerLink:
        return {static_cast<const PlayerLinkAnnotation&>(a).nodePoints(animateKeyframes, atMs)};
    case AnnotationKind::playerMove: return {static_cast<const PlayerMoveAnnotation&>(a).pathPoints};
    default: return {};
    }
}

CalibrationCheck AnnotationManager::checkCalibration(const Annotation& annotation,
                                                    const CourtCalibration& calibration) const {
    // Spans are taken at the calibration's own frame, since a link animated by keyframes may lie
    // elsewhere at the current time.
    return calibration.solve(spanLists(measuredSpans(annotation, static_cast<double>(calibration.frameStartMs))));
}

void AnnotationManager::beginCalibration(MeasuredFrame frame, CourtRules defaultRules, DrawingHost host) {
    assert(onMainThread());
    const AnnotationPtr a = selectedAnnotation();
    if (!a || !a->measurable() || a->isLocked) return;
    resetPending();
    CourtRules rules = defaultRules;
    // A project keeps one set of rules: the first stored calibration's.
    for (const auto& other : annotations_) {
        const MeasurableAnnotation* m = other->measurable();
        if (!m || !m->calibration()) continue;
        // A stored calibration whose rules name is not recognised is passed over and the search
        // goes on; the caller's default stands if none is found.
        if (const auto named = courtRulesFromString(m->calibration()->rules)) {
            rules = *named;
            break;
        }
    }
    CourtCalibrationSession session;
    session.shapeId = a->id();
    session.angleId = a->angleId;
    session.host = host;
    session.frame = frame;
    // A snapshot at the current time: moving the drawing later does not change what the session
    // checks against.
    session.spans = measuredSpans(*a, static_cast<double>(currentTimeMs_));
    session.rules = rules;
    setCalibrating(std::move(session));
}

std::optional<CourtCalibrationSession> AnnotationManager::activeCalibrationSession() const {
    // The drawing may have been deleted while the session was open; the session then no longer
    // counts as active.
    if (calibrating_ && indexOf(calibrating_->shapeId)) return calibrating_;
    return std::nullopt;
}

std::optional<CourtCalibrationSession> AnnotationManager::calibrationSession(DrawingHost host) const {
    const auto session = activeCalibrationSession();
    if (session && session->host == host) return session;
    return std::nullopt;
}

std::optional<CourtCalibrationSession> AnnotationManager::calibrationSession(const DrawingPlace& place) const {
    if (!calibrating_ || calibrating_->host != place.host) return std::nullopt;
    const auto index = indexOf(calibrating_->shapeId);
    if (!index) return std::nullopt;
    const Annotation& a = *annotations_[*index];
    if (a.angleId != place.surface.angleId) return std::nullopt;
    // Games are compared only when both sides name one, so a drawing or a surface without a game
    // matches on the angle alone.
    if (a.gameId && place.surface.gameId && *a.gameId != *place.surface.gameId) return std::nullopt;
    return calibrating_;
}

bool AnnotationManager::placeCalibrationPoint(const DrawingPlace& place, double x, double y) {
    auto session = calibrationSession(place);
    if (!session) return false;
    const int64_t t = currentTimeMs_;
    const int64_t s = session->frame.startMs - 1;
    // The clock must stand on the session's frame, by the same rule as liesOnFrame: with start
    // 2000 and duration 40, times 1999 to 2038 pass and 2039 does not. Written as a negated <, so
    // a NaN duration is refused as well.
    if (t < s || !(static_cast<double>(t - s) < session->frame.durationMs) || !std::isfinite(x) || !std::isfinite(y)) {
        // The click places nothing but is still answered with true, since it belonged to this
        // session; the flag records why no point appeared.
        session->isOffFrame = true;
    } else {
        session->isOffFrame = false;
        // With no landmark left the click just clears the off-frame flag.
        const auto landmark = calibrationFit_ ? calibrationFit_->nextLandmark(*session) : std::nullopt;
        if (landmark) {
            session->placed[*landmark] = QPointF(x, y);
            std::erase(session->order, *landmark);
            session->order.push_back(*landmark);
            session->chosen.reset();
        }
    }
    setCalibrating(std::move(session));
    return true;
}

void AnnotationManager::finishCalibration(bool saveAnyway) {
    assert(onMainThread());
    if (!calibrating_) return;
    const auto built = calibrationFit_ ? calibrationFit_->build(*calibrating_) : std::nullopt;
    if (!built) return; // too few usable points: the session stays open
    // The fit object exists here, as `built` came from it. A result that does not agree leaves the
    // session open unless the caller insists.
    if (!saveAnyway && !calibrationFit_->agrees(*built, *calibrating_)) return;
    // Copied because closing the session below destroys the string it holds.
    const std::string shapeId = calibrating_->shapeId;
    // The drawing has gone, so the session is closed with nothing saved.
    if (!indexOf(shapeId)) {
        setCalibrating(std::nullopt);
        return;
    }
    setCalibrating(std::nullopt);
    // The edit below acts on the selection, which may have moved to another drawing since the
    // session began.
    setSelectedAnnotationId(shapeId);
    editSelectedAnnotation(StyleEditCoalescer::Property::measurement, false, [&](Annotation& a) {
        if (auto* m = a.measurable()) m->setCalibration(*built);
    });
}

void AnnotationManager::useCalibration(const CourtCalibration& calibration) {
    if (!selectedAnnotationId_) return;
    editSelectedAnnotation(StyleEditCoalescer::Property::measurement, false, [&](Annotation& a) {
        // A selected drawing of a kind that cannot be measured is left unchanged.
        if (auto* m = a.measurable()) m->setCalibration(calibration);
    });
}

void AnnotationManager::removeCalibration() {
    if (!selectedAnnotationId_) return;
    applyCalibration(std::nullopt);
}

} // namespace vantorel
