/*
 * Gathers clicks and drags into a player link or a player route, then turns them into an
 * annotation. The points, the place they belong to, the player pick and the stack of earlier cuts
 * form one shared state that resetPending clears together. Finding and re-cutting a player take
 * two steps: startFind or beginRecut records a waiting pick, and playerPicked or playerRecut later
 * applies the result only if that pick still stands. commitPendingClicks reads the state to fill
 * in the annotation and then clears it, and listeners follow along through pendingClicksChanged.
 */
#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/kinds/DrawingGeometry.h"
#include "services/MainThread.h"

#include "support/DiagnosticEvent.h"
#include "engines/annotation/kinds/PlayerLinkAnnotation.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "support/Uuid.h"
#include "ui/GlobalToast.h"

#include <cassert>
#include <cmath>

namespace vantorel {

namespace {

constexpr double kRouteDragLength = 24;  // a stroke at least this long is a dragged route
constexpr double kRoutePointSpacing = 6; // closer route points are dropped
// After a search that found nobody, a click within this distance of the searched point does not
// start another search.
constexpr double kNobodyClickRadius = 24;
// Measured from the lone first node to the start of a stroke; anything farther is taken as not
// continuing the route.
constexpr double kOffRouteDistance = 75;
constexpr const char* kRecutFailed = "Couldn't cut the player inside that outline — the cut is as it was.";

// Length along the path, not from end to end, so a loop that returns to its start still counts as
// long. Empty and one-point strokes give 0 and are therefore treated as clicks.
double strokeLength(const std::vector<QPointF>& stroke) {
    double length = 0;
    for (size_t i = 1; i < stroke.size(); ++i) length += distance(stroke[i - 1], stroke[i]);
    return length;
}

bool takesClicks(AnnotationToolType tool) {
    return tool == AnnotationToolType::playerLink || tool == AnnotationToolType::playerMove;
}

QPointF feet(const PlayerCutoutSource& source) { return {source.feetX, source.feetY}; }

} // namespace

// Signals even if nothing was pending. Callers that fill in new state afterwards have to emit
// again, as startFind does.
void AnnotationManager::resetPending() {
    pendingNodes_.clear();
    pendingPlace_.reset();
    movePick_.reset();
    movePulls_.clear();
    emit pendingClicksChanged();
}

// An empty result can mean no points, another place or a tool that takes no clicks; callers treat
// these alike.
std::vector<QPointF> AnnotationManager::pendingNodes(const DrawingPlace& place) const {
    if (takesClicks(currentTool_) && pendingPlace_ && *pendingPlace_ == place) return pendingNodes_;
    return {};
}

// Compares the host only, not the whole place. A pick without any points counts too, so a search
// still under way can be cancelled or undone.
bool AnnotationManager::hasPendingClicks(DrawingHost host) const {
    return takesClicks(currentTool_) && pendingPlace_ && pendingPlace_->host == host &&
           (!pendingNodes_.empty() || movePick_);
}

std::optional<PlayerMovePick> AnnotationManager::movePick(const DrawingPlace& place) const {
    if (currentTool_ == AnnotationToolType::playerMove && pendingPlace_ && *pendingPlace_ == place) return movePick_;
    return std::nullopt;
}

void AnnotationManager::startFind(const DrawingPlace& place, QPointF seed) {
    resetPending();
    pendingPlace_ = place;
    // The seed doubles as the identity of this search: playerPicked drops a result whose seed
    // differs from the one kept here.
    movePick_ = PlayerMovePick::finding(seed);
    emit pendingClicksChanged();
}

// Clicking the first node closes the link, but only with three or more nodes: with A, B and C
// placed, a click on A commits a closed link, while with just A and B it adds nothing. A click at
// another place starts a new link there.
void AnnotationManager::addLinkNode(QPointF point, const DrawingPlace& place) {
    if (!finite(point)) return;
    if (!pendingPlace_ || *pendingPlace_ != place) pendingNodes_.clear();
    pendingPlace_ = place;
    const auto hit = PlayerLinkAnnotation::nodeIndex(point, pendingNodes_, PlayerLinkAnnotation::kNewIconSize);
    if (!hit) {
        pendingNodes_.push_back(point);
        emit pendingClicksChanged();
    } else if (*hit == 0 && pendingNodes_.size() > 2) {
        commitPendingClicks(true);
    } else {
        emit pendingClicksChanged();
    }
}

void AnnotationManager::addRoutePoint(QPointF point, const DrawingPlace& place) {
    if (!finite(point)) return;
    // A full reset rather than clearing the points, because a pick and its earlier cuts belong to
    // the old place as well.
    if (!pendingPlace_ || *pendingPlace_ != place) resetPending();
    pendingPlace_ = place;
    // Strictly closer than 6 is dropped: after (100, 100), the point (103, 104) is 5 away and
    // ignored, while (106, 100) is kept.
    if (!pendingNodes_.empty() && distance(point, pendingNodes_.back()) < kRoutePointSpacing) return;
    pendingNodes_.push_back(point);
    emit pendingClicksChanged();
}

void AnnotationManager::addRouteStroke(const std::vector<QPointF>& stroke, int clickCount, const DrawingPlace& place) {
    if (stroke.empty()) return;
    const double length = strokeLength(stroke);
    const auto pick = movePick(place);
    // A long drag passes even during a search. If it gets committed, the pick is reset and the
    // late search result no longer matches anything.
    if (pick && pick->kind == PlayerMovePick::Case::finding && (stroke.size() < 2 || length < kRouteDragLength))
        return; // clicks wait for the find
    // The route now goes on without a player, so the failed search has nothing left to decide.
    if (movePick_ && movePick_->kind == PlayerMovePick::Case::nobody) movePick_.reset();
    if (length >= kRouteDragLength) {
        addDraggedRoute(stroke, place);
        return;
    }
    addRoutePoint(stroke.back(), place);
    // The second click of a double click usually lands within the point spacing, so it adds no
    // node and just finishes the route.
    if (clickCount > 1) finishPendingClicks(true, place.host);
}

void AnnotationManager::addDraggedRoute(const std::vector<QPointF>& stroke, const DrawingPlace& place) {
    const auto thinned = PlayerMoveAnnotation::thinnedRoute(stroke, PlayerMoveAnnotation::kDragSpacing);
    // Must be worked out before the loop, which itself fills the pending points. A drag on an
    // empty place is a whole route and is committed at once; one that extends a started route,
    // such as one begun at a picked player's feet, waits for an explicit finish.
    const bool underWay = !pendingNodes_.empty() && pendingPlace_ && *pendingPlace_ == place;
    for (QPointF p : thinned) addRoutePoint(p, place);
    if (!underWay) commitPendingClicks(false);
}

// Main thread only. The state is cleared even when no annotation could be made, so a failed commit
// discards the clicks. The reset has to stay last because the place and the pick are read until
// then.
void AnnotationManager::commitPendingClicks(bool closing) {
    assert(onMainThread());
    AnnotationPtr made;
    if (pendingPlace_ && !pendingNodes_.empty())
        made = createAnnotation(pendingPlace_->surface.angleId, pendingNodes_.front(), pendingNodes_.back());
    if (made) {
        made->holdMs = defaultHoldMs();
        made->gameId = pendingPlace_->surface.gameId;
        if (made->kind() == AnnotationKind::playerLink) {
            auto& link = static_cast<PlayerLinkAnnotation&>(*made);
            // Asking for a closed link is not enough; with fewer than three nodes it stays open.
            link.isClosed = closing && link.nodes.size() >= 3;
            if (link.isClosed) showClosingLinkFlourish(link.id());
        }
        // Only a completed pick supplies a cutout. A route committed while a search or re-cut is
        // still waiting is made without one.
        if (made->kind() == AnnotationKind::playerMove && movePick_ &&
            movePick_->kind == PlayerMovePick::Case::picked && movePick_->source) {
            auto& move = static_cast<PlayerMoveAnnotation&>(*made);
            move.setCutout(movePick_->source);
            // The move starts at the frame the player was cut from. The end time given at creation
            // stays unless the move reports a frame end.
            move.startTimeMs = movePick_->source->frameMs;
            if (const auto end = move.cutoutFrameEndMs()) move.endTimeMs = *end;
        }
        addAnnotation(made);
        setSelectedAnnotationId(made->id());
        returnToSelectToolUnlessLocked();
    }
    resetPending();
}

// Returns whether there was anything to finish or drop. A calibration on this host goes first and
// leaves pending clicks untouched.
bool AnnotationManager::finishPendingClicks(bool keep, DrawingHost host) {
    if (calibrationSession(host)) {
        if (keep) finishCalibration(false);
        else setCalibrating(std::nullopt);
        return true;
    }
    if (!hasPendingClicks(host)) return false;
    if (keep) {
        // The commit is put off while a re-cut is running: the flag makes playerRecut commit once
        // the result arrives, so the route gets its cutout.
        if (movePick_ && movePick_->kind == PlayerMovePick::Case::recutting && movePick_->recut) {
            movePick_->recut->finishing = true;
            emit pendingClicksChanged();
            return true;
        }
        // Finishing this way leaves a link open; closing it takes a click on its first node.
        commitPendingClicks(false);
        return true;
    }
    resetPending();
    return true;
}

// Drops both clicks and calibration on the host, whereas finishPendingClicks stops after the
// calibration. The current tool does not matter here.
void AnnotationManager::cancelPendingClicks(DrawingHost host) {
    assert(onMainThread());
    if (pendingPlace_ && pendingPlace_->host == host) resetPending();
    if (calibrating_ && calibrating_->host == host) setCalibrating(std::nullopt);
}

void AnnotationManager::discardPendingClicks(const DrawingPlace& place) {
    if (pendingPlace_ && *pendingPlace_ == place) resetPending();
}

void AnnotationManager::leavePlace(const DrawingPlace& place) {
    discardPendingClicks(place);
    if (calibrationSession(place)) setCalibrating(std::nullopt);
}

// Only the host is rewritten, so points, pick and surface carry over to the new host.
void AnnotationManager::movePendingClicks(DrawingHost from, DrawingHost to) {
    if (pendingPlace_ && pendingPlace_->host == from) {
        pendingPlace_->host = to;
        emit pendingClicksChanged();
    }
    if (calibrating_ && calibrating_->host == from) {
        calibrating_->host = to;
        emit calibratingChanged();
    }
}

// Undoes the latest step, using the node count stored with each re-cut to tell its turn. With one
// node, a re-cut and then two more points, the first two undos remove those points, the third
// brings back the earlier cut, and the fourth removes the feet node and resets everything.
void AnnotationManager::undoPendingClick(DrawingHost host) {
    if (!hasPendingClicks(host)) return;
    using C = PlayerMovePick::Case;
    if (movePick_ && movePick_->kind == C::recutting && movePick_->recut &&
        pendingNodes_.size() == static_cast<size_t>(movePick_->recut->routePoints)) {
        // Going back to picked also cancels the running re-cut, since playerRecut ignores results
        // unless the pick is still recutting.
        movePick_ = PlayerMovePick::picked(movePick_->recut->source);
        emit pendingClicksChanged();
        return;
    }
    if (movePick_ && movePick_->kind == C::picked && !movePulls_.empty() &&
        static_cast<size_t>(movePulls_.back().routePoints) == pendingNodes_.size()) {
        const PlayerMovePull pull = movePulls_.back();
        movePulls_.pop_back();
        movePick_ = PlayerMovePick::picked(pull.before);
        // The route's first node is the player's feet, so it has to move back along with the cut.
        if (!pendingNodes_.empty()) pendingNodes_.front() = feet(pull.before);
        emit pendingClicksChanged();
        return;
    }
    if (!pendingNodes_.empty()) pendingNodes_.pop_back();
    // A pick must not outlive its last node; this branch also ends a search that has no nodes yet.
    if (pendingNodes_.empty()) resetPending();
    else emit pendingClicksChanged();
}

void AnnotationManager::showClosingLinkFlourish(const std::string& linkId) {
    const ClosingLinkFlourish flourish{linkId, now()};
    closingLink_ = flourish;
    emit closingLinkChanged();
    QPointer<AnnotationManager> self(this);
    QTimer::singleShot(kClosingFlourishMs, this, [self, flourish] {
        // Comparing the whole flourish, time included, keeps an older timer from clearing a newer
        // one.
        if (!self || self->closingLink_ != flourish) return;
        self->closingLink_.reset();
        emit self->closingLinkChanged();
    });
}

// ---- Player pick and re-cut ----

bool AnnotationManager::shouldFindPlayer(const DrawingPlace& place, QPointF point) const {
    // A search is only wanted before the route has any node; after that, clicks extend the route.
    if (currentTool_ != AnnotationToolType::playerMove || !pendingNodes(place).empty()) return false;
    const auto pick = movePick(place);
    if (!pick) return true;
    switch (pick->kind) {
    case PlayerMovePick::Case::finding: return false;
    // With a failed search at (100, 100), a click at (110, 100) is 10 away and becomes a route
    // point, while one at (130, 100) searches again.
    case PlayerMovePick::Case::nobody: return distance(point, pick->seed) > kNobodyClickRadius;
    default: return true;
    }
}

bool AnnotationManager::strokeIsOffRoute(const std::vector<QPointF>& stroke, const DrawingPlace& place) const {
    if (currentTool_ != AnnotationToolType::playerMove || stroke.empty()) return false;
    const auto pick = movePick(place);
    const auto nodes = pendingNodes(place);
    // Without a player, a stroke is off route as long as no route has been started.
    if (!pick || pick->kind == PlayerMovePick::Case::nobody) return nodes.empty();
    if (pick->kind == PlayerMovePick::Case::finding) return false;
    // Only while the feet are the sole node: with feet at (200, 300), a stroke from (200, 380) is
    // 80 away and off route, one from (200, 360) is not.
    return nodes.size() == 1 && distance(stroke.front(), nodes.front()) > kOffRouteDistance;
}

bool AnnotationManager::isCutLoop(const std::vector<QPointF>& stroke, const DrawingPlace& place) const {
    if (!isLoopAroundPlayer(stroke)) return false;
    if (strokeIsOffRoute(stroke, place)) return true;
    const auto pick = movePick(place);
    if (!pick || pendingNodes(place).size() != 1) return false;
    std::optional<PlayerCutoutSource> source;
    if (pick->kind == PlayerMovePick::Case::picked) source = pick->source;
    // During a re-cut the last finished cut still tells where the player is, so another loop can
    // replace the running one.
    if (pick->kind == PlayerMovePick::Case::recutting && pick->recut) source = pick->recut->source;
    return source && DrawingGeometry::polygonContains(stroke, QPointF(source->seedX, source->seedY));
}

PlayerMoveStrokeKind AnnotationManager::moveStrokeKind(const std::vector<QPointF>& stroke, bool canCut,
                                                       const DrawingPlace& place) const {
    // Without cutting, everything is a route. Short strokes also come out as route when no search
    // is needed, and addRouteStroke then sorts clicks from drags by length.
    if (!stroke.empty() && canCut) {
        if (isCutLoop(stroke, place)) return PlayerMoveStrokeKind::loop;
        if (shouldFindPlayer(place, stroke.back()))
            return stroke.size() < 2 || strokeLength(stroke) < kRouteDragLength ? PlayerMoveStrokeKind::click
                                                                                 : PlayerMoveStrokeKind::route;
    }
    return PlayerMoveStrokeKind::route;
}

PlayerMoveDragPreview AnnotationManager::moveDragPreview(const std::vector<QPointF>& stroke, bool canCut,
                                                         const DrawingPlace& place) const {
    if (currentTool_ != AnnotationToolType::playerMove) return PlayerMoveDragPreview::none;
    const double length = strokeLength(stroke);
    if (stroke.size() < 2 || length < kRoutePointSpacing) return PlayerMoveDragPreview::none;
    // Loops are tested first because an off-route loop would also pass the open stroke test below.
    if (moveStrokeKind(stroke, canCut, place) == PlayerMoveStrokeKind::loop) return PlayerMoveDragPreview::loop;
    if (canCut && strokeIsOffRoute(stroke, place)) return PlayerMoveDragPreview::openStroke;
    if (length >= kRouteDragLength) return PlayerMoveDragPreview::route;
    return PlayerMoveDragPreview::none;
}

void AnnotationManager::playerPicked(const std::optional<PlayerCutoutSource>& source, const DrawingPlace& place,
                                     QPointF seed) {
    // A find replaced, cancelled or overtaken by a commit leaves no trace.
    if (currentTool_ != AnnotationToolType::playerMove || !pendingPlace_ || *pendingPlace_ != place ||
        movePick_ != PlayerMovePick::finding(seed))
        return;
    if (!source) {
        // The seed is kept so that shouldFindPlayer can measure the next click against it.
        movePick_ = PlayerMovePick::nobody(seed);
    } else {
        movePick_ = PlayerMovePick::picked(*source);
        pendingNodes_ = {feet(*source)};
    }
    emit pendingClicksChanged();
}

// Returns the token that playerRecut must be given back, or nothing if there is no cut to replace.
// Starting again during a re-cut keeps the last finished cut as the base, and the new token makes
// the earlier result stale. A finish already asked for carries over.
std::optional<std::string> AnnotationManager::beginRecut(const std::vector<QPointF>& outline, const DrawingPlace& place) {
    const auto pick = movePick(place);
    if (!pick) return std::nullopt;
    PlayerCutoutSource base;
    bool finishing = false;
    if (pick->kind == PlayerMovePick::Case::picked && pick->source) {
        base = *pick->source;
    } else if (pick->kind == PlayerMovePick::Case::recutting && pick->recut) {
        base = pick->recut->source;
        finishing = pick->recut->finishing;
    } else {
        return std::nullopt;
    }
    PlayerMoveRecut recut{base, outline, newUuidString(), static_cast<int>(pendingNodes_.size()), finishing};
    movePick_ = PlayerMovePick::recutting(recut);
    emit pendingClicksChanged();
    return recut.pull;
}

void AnnotationManager::playerRecut(const std::optional<PlayerCutoutSource>& source, const std::string& pull,
                                    const DrawingPlace& place) {
    const auto pick = movePick(place);
    if (!pick || pick->kind != PlayerMovePick::Case::recutting || !pick->recut || pick->recut->pull != pull) return;
    const PlayerMoveRecut recut = *pick->recut;
    if (source) {
        // Stored with the node count from when the re-cut began, which is how undoPendingClick
        // knows when to restore it.
        movePulls_.push_back({recut.source, recut.routePoints});
        movePick_ = PlayerMovePick::picked(*source);
        if (!pendingNodes_.empty()) pendingNodes_.front() = feet(*source);
    } else {
        movePick_ = PlayerMovePick::picked(recut.source);
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::app, kRecutFailed);
        postGlobalToast(ToastText::key(kRecutFailed), DiagnosticSeverity::warning);
    }
    emit pendingClicksChanged();
    // Has to follow the change back to picked, because a commit attaches a cutout only in that
    // state. A requested finish goes ahead after a failed re-cut too, with the old cut.
    if (recut.finishing) commitPendingClicks(false);
}

} // namespace vantorel
