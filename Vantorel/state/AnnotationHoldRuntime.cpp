/*
 * Stops live playback where the schedule asks for a hold, counts the hold while its drawings
 * animate, then plays on. `configure` starts a ticker that calls `observeClock`; a tick either
 * hands the running hold to `advanceHold` or looks for a stop passed since `previousClockMs` and
 * begins a hold there. `alreadyStopped` keeps a finished or skipped hold from starting again at
 * the same place. Runtimes sharing a manager take turns through its `clockOwner`, and one that is
 * not the owner stands down. `drawTime` turns this state into drawing times, while cut-outs are
 * made in the background on request and announced through `cutoutRevision`.
 */
#include "state/AnnotationHoldRuntime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/base/Annotation.h"
#include "engines/annotation/cutout/VisionPlayerCutter.h"
#include "engines/annotation/kinds/PlayerMoveAnnotation.h"
#include "engines/annotation/kinds/RunTimedAnnotation.h"

namespace vantorel {

namespace {

// Only differences between two readings mean anything; a steady clock is used so that a change of
// the system time cannot stretch or shorten a hold.
double holdSteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A missing game on either side matches any game.
bool holdSameGame(const std::optional<std::string>& drawing, const std::optional<std::string>& surface) {
    return !drawing || !surface || *drawing == *surface;
}

const PlayerMoveAnnotation* asMove(const Annotation& drawing) {
    return drawing.kind() == AnnotationKind::playerMove ? static_cast<const PlayerMoveAnnotation*>(&drawing) : nullptr;
}

// A cut run off the main thread whose answer comes back to `receiver`'s thread, dropped once the
// receiver has gone.
void cutOffTheMainThread(QObject* receiver, std::shared_ptr<const PlayerCutting> cutter, PlayerCutRequest request,
                         QImage frame, std::function<void(std::optional<PlayerCutout>)> done) {
    QPointer<QObject> guard(receiver);
    // The worker gets its own copies of the request and frame, so it touches nothing that belongs
    // to the runtime. Without a cutter the answer is none.
    auto future = QtConcurrent::run([cutter = std::move(cutter), request = std::move(request), frame = std::move(frame)] {
        return cutter ? cutter->cutout(request, frame) : std::optional<PlayerCutout>();
    });
    future.then(receiver, [guard, done = std::move(done)](std::optional<PlayerCutout> cut) {
        if (guard) done(std::move(cut));
    });
}

} // namespace

std::function<bool()> AnnotationHoldRuntime::isProjectingToAudience = [] { return false; };

// The hash mixes the same three parts that equality compares, so equal keys land in the same
// bucket; whether a target exists is mixed in before the target itself.
size_t PlayerCutoutCache::KeyHash::operator()(const Key& key) const {
    size_t h = std::hash<std::string>()(key.angleId);
    h = h * 31 + key.source.hash();
    h = h * 31 + (key.target ? 1 : 0);
    if (key.target) h = h * 31 + key.target->hash();
    return h;
}

void PlayerCutoutCache::clear() {
    ready.clear();
    cutting.clear();
    empty.clear();
    retryAfter.clear();
}

// Adds the time since the last tick to the counted time. With 1000 ms counted at second 10.0 and a
// long enough total, second 10.02 gives 1020 and second 11.0 gives 1250, because the addition is
// capped at 250 ms. A frozen hold adds nothing, so its drawings stand still.
double AnnotationHoldRuntime::ActiveHold::elapsed(double at) const {
    const double counted = static_cast<double>(elapsedMs);
    const double total = static_cast<double>(totalMs);
    if (!countedAt || isFrozen) return counted;
    const double sinceMs = (at - *countedAt) * 1000.0;
    if (sinceMs < 0) return std::min(counted, total);
    return std::min(counted + std::min(sinceMs, kLongestCountMs), total);
}

AnnotationHoldRuntime::AnnotationHoldRuntime(QObject* parent)
    : SessionObject(parent), cutter(std::make_shared<VisionPlayerCutter>()), now(&holdSteadySeconds) {
}

AnnotationHoldRuntime::~AnnotationHoldRuntime() {
    // The clock is given up only if this runtime still owns it; another runtime that has taken it
    // keeps it.
    if (manager_ && manager_->clockOwner == this) manager_->clockOwner = nullptr;
}

AnnotationManager* AnnotationHoldRuntime::manager() const { return manager_.data(); }

double AnnotationHoldRuntime::progress(double at) const {
    if (!hold->has_value()) return 0;
    const ActiveHold& h = *hold.get();
    // Answered before the division below, so a total of zero never divides.
    if (h.totalMs < 1) return 1;
    return std::clamp(h.elapsed(at) / static_cast<double>(h.totalMs), 0.0, 1.0);
}

// ---- Attaching ----

void AnnotationHoldRuntime::configure(AnnotationManager& manager, AnnotationHoldTransport transport,
                                      AnnotationSurface surface, std::function<bool()> isEligible) {
    // This comparison has to come before the new transport and surface are stored: it needs the
    // old ones, and `clearHold` resumes the old transport. With the same surface and target a
    // running hold survives the call.
    if (transport_) {
        const auto& oldTarget = transport_->target;
        const auto& newTarget = transport.target;
        if (!(surface_ == surface && oldTarget == newTarget)) {
            // The same engine or player and item within the same game plays on; anything else stays paused.
            const bool samePlayer = oldTarget && newTarget && oldTarget->player == newTarget->player &&
                                    oldTarget->item == newTarget->item;
            clearHold(hold->has_value() && samePlayer && surface_.gameId == surface.gameId);
            if (!alreadyStopped->empty()) alreadyStopped = {};
        }
    }
    manager_ = &manager;
    transport_ = std::move(transport);
    surface_ = std::move(surface);
    isEligible_ = isEligible ? std::move(isEligible) : std::function<bool()>([] { return true; });
    // With no previous reading, the first tick only records where the clock stands, so time passed
    // before attaching triggers no stop.
    previousClockMs.reset();
    // Taking the stamp now keeps the first tick from mistaking earlier edits for a new one.
    lastMutationStamp_ = manager.redrawTrigger();
    // Another runtime on the same manager finds itself replaced at its next tick and drops its
    // hold without resuming.
    manager.clockOwner = this;
    // The ticker belongs to the runtime, so a released runtime ticks no more.
    QPointer<AnnotationHoldRuntime> self(this);
    ticker_.track(kTickSeconds, [self] {
        if (self) self->observeClock();
    });
}

void AnnotationHoldRuntime::reset() {
    ticker_.stop();
    cutouts.clear();
    clearHold(false);
    if (!alreadyStopped->empty()) alreadyStopped = {};
    previousClockMs.reset();
    if (manager_ && manager_->clockOwner == this) manager_->clockOwner = nullptr;
}

// ---- The clock ----

void AnnotationHoldRuntime::observeClock() {
    if (!manager_ || !transport_) return;
    AnnotationManager& manager = *manager_;
    // An ownerless clock goes to the first runtime that ticks, so a runtime that stood down takes
    // over again once the owner has let go.
    if (!manager.clockOwner) manager.clockOwner = this;
    if (manager.clockOwner != this) {
        standDown();
        return;
    }
    const int64_t clock = transport_->timeMs();
    const bool playing = transport_->isPlaying();
    if (isPlaying.get() != playing) isPlaying = playing;
    manager.setCurrentTimeMs(playing ? clock : heldClock(clock));
    // Any change of the redraw stamp forgets which drawings have stopped, so an edited drawing can
    // hold again when it is next played through.
    if (!lastMutationStamp_ || *lastMutationStamp_ != manager.redrawTrigger()) {
        lastMutationStamp_ = manager.redrawTrigger();
        if (!alreadyStopped->empty()) alreadyStopped = {};
    }
    if (hold->has_value()) {
        advanceHold(clock, playing);
        return;
    }
    if (!previousClockMs) {
        previousClockMs = clock;
        return;
    }
    const int64_t prev = *previousClockMs;
    // Moved on before the checks below, so stops passed during a jump, a veto or straight play are
    // left behind and not caught up later.
    previousClockMs = clock;
    // A player reads the start of the frame it shows, truncated to the millisecond: standing on a
    // frame just played can read a millisecond before it, which is no jump back.
    if (clock < prev - driftSlack() || clock - prev > kJumpMs) {
        if (!alreadyStopped->empty()) alreadyStopped = {};
        return;
    }
    if (clock <= prev || !playing || playStraightThrough.get() || isProjectingToAudience() || !isEligible_()) return;
    for (const auto& stop : holdSchedule()) {
        // The tick covers `prev` up to but not including `clock`. Going from 1000 to 1033, a stop
        // at 1000 is taken now and one at 1033 on the next tick, so none is missed or taken twice.
        // Leaving the loop at the first later stop relies on the schedule being in time order.
        if (stop.atMs < prev) continue;
        if (stop.atMs >= clock) break;
        // One drawing that has already stopped is enough to pass over the whole stop.
        if (std::ranges::any_of(stop.ids, [&](const std::string& id) { return alreadyStopped->contains(id); })) continue;
        beginHold(stop.ids, stop.atMs, stop.totalMs);
        return;
    }
}

std::vector<AnnotationHoldCue::Candidate> AnnotationHoldRuntime::candidates() const {
    std::vector<AnnotationHoldCue::Candidate> result;
    if (!manager_) return result;
    const bool animating = manager_->animateKeyframes;
    for (const auto& drawing : manager_->annotations()) {
        if (drawing->angleId != surface_.angleId || !holdSameGame(drawing->gameId, surface_.gameId)) continue;
        if (!drawing->isVisible) continue;
        // The candidate is told whether keyframes animate, so the schedule follows the manager's
        // current setting.
        result.emplace_back(*drawing, animating);
    }
    return result;
}

std::vector<AnnotationHoldCue::Stop> AnnotationHoldRuntime::holdSchedule() const {
    const auto all = candidates();
    if (scheduleSpan_) return AnnotationHoldCue::schedule(all, scheduleSpan_->first, scheduleSpan_->second);
    // An empty list must leave here, because `minmax` needs at least one element.
    if (all.empty()) return {};
    const auto [first, last] = std::ranges::minmax(all, {}, &AnnotationHoldCue::Candidate::startTimeMs);
    // Without a set span the schedule runs from the earliest start to just past the latest: starts
    // at 1000 and 5000 give 1000 to 5001.
    return AnnotationHoldCue::schedule(all, first.startTimeMs, last.startTimeMs + 1);
}

void AnnotationHoldRuntime::beginHold(const std::set<std::string>& ids, int64_t atMs, int64_t totalMs) {
    const double at = now();
    // The hold starts frozen and not landed, so nothing is counted until the seek reports back or
    // the grace time has run out.
    hold = ActiveHold{ids, atMs, totalMs, 0, false, at, true, at};
    previousClockMs = atMs;
    // Each hold gets a new number, which its landing carries back. If hold 4 is over and hold 5
    // running when the seek of hold 4 lands, `landed` ignores it.
    const uint64_t generation = ++holdGeneration;
    // The landing may come from another thread or after the runtime has gone: it is brought to
    // the runtime's thread and dropped once the runtime is released.
    QPointer<AnnotationHoldRuntime> self(this);
    transport_->seek(atMs, [self, generation] {
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(), [self, generation] {
                if (self) self->landed(generation);
            },
            Qt::QueuedConnection);
    });
    transport_->pause();
    // A player still reading as playing has not taken the pause yet; `advanceHold` then waits
    // before treating this as a press of Play.
    if (transport_->isPlaying()) hold.modify([](auto& h) { h->pauseSeen = false; });
}

void AnnotationHoldRuntime::landed(uint64_t generation) {
    if (generation != holdGeneration || !hold->has_value()) return;
    hold.modify([](auto& h) { h->hasLanded = true; });
}

// Whole milliseconds since the last count, at most 250, so a stalled main thread cannot use up a
// hold in one tick. A clock reading that went backwards counts as 0.
int64_t AnnotationHoldRuntime::countStep(double at) const {
    const ActiveHold& h = *hold.get();
    const double sinceMs = (at - h.countedAt.value_or(at)) * 1000.0;
    if (sinceMs < 0) return 0;
    return static_cast<int64_t>(std::llround(std::min(sinceMs, kLongestCountMs)));
}

// A transport that seeks loosely widens the slack: a tolerance of 40 gives 56 ms, while zero or a
// negative one leaves 16.
int64_t AnnotationHoldRuntime::driftSlack() const {
    const int64_t tolerance = transport_ ? transport_->seekToleranceMs : 0;
    return kDriftSlackMs + (tolerance > 0 ? tolerance : 0);
}

int64_t AnnotationHoldRuntime::heldClock(int64_t clockMs) const {
    // A player reads the start of the frame it shows, truncated to the millisecond: on the held
    // frame that can lie just before the stop time, where the held drawings have not begun yet.
    if (!hold->has_value()) return clockMs;
    const int64_t frame = hold.get()->frameMs;
    // With a stop at 5000 and a slack of 16, a reading of 4999 is shown as 5000, while 5020 is
    // passed on unchanged.
    return std::llabs(clockMs - frame) <= driftSlack() ? frame : clockMs;
}

void AnnotationHoldRuntime::advanceHold(int64_t clockMs, bool playing) {
    // Works on a copy that is stored back on the paths where the hold goes on; the paths that end
    // the hold replace the published value instead.
    ActiveHold h = *hold.get();
    const int64_t drift = clockMs - h.frameMs;
    const int64_t slack = driftSlack();
    const double at = now();
    const int64_t step = countStep(at);
    // Once a pause has been seen, any later playing state is taken as Play being pressed, even
    // within the grace time.
    if (!playing) h.pauseSeen = true;
    if (playing && !h.pauseSeen && at - h.beganAt < kLandingGraceSeconds) {
        // The hold's own pause is still on its way to the player.
        h.countedAt = at;
        hold = h;
        return;
    }
    if (playing) {
        // Play pressed during the hold: skipped, and playback runs on.
        markStopped(h.ids);
        hold = std::nullopt;
        previousClockMs = h.frameMs;
        return;
    }
    // Drift is judged only after landing; until then the player may still report a place from
    // before the seek.
    if (h.hasLanded && std::llabs(drift) > slack) {
        // The playhead was moved away: the drawings will stop again when played through.
        clearHold(false);
        previousClockMs = clockMs;
        return;
    }
    // The count waits while a drawing is dragged, and for up to half a second for the seek to
    // land. A landing that is never reported therefore delays the hold but cannot block it.
    if ((manager_ && manager_->isDragging) || (!h.hasLanded && at - h.beganAt < kLandingGraceSeconds)) {
        h.countedAt = at;
        h.isFrozen = true;
        hold = h;
        return;
    }
    const int64_t e = h.elapsedMs + step;
    // With a total of 3000 and 2980 counted, a step of 33 reaches 3013 and ends the hold; the
    // extra 13 ms are dropped.
    if (e >= h.totalMs) {
        finishHold(true);
        return;
    }
    h.elapsedMs = e;
    h.countedAt = at;
    h.isFrozen = false;
    hold = h;
}

void AnnotationHoldRuntime::markStopped(const std::set<std::string>& ids) {
    alreadyStopped.modify([&](auto& stopped) { stopped.insert(ids.begin(), ids.end()); });
}

void AnnotationHoldRuntime::finishHold(bool resuming) {
    if (!hold->has_value()) return;
    // Copied because clearing `hold` below would destroy the ids and frame still needed.
    const ActiveHold ended = *hold.get();
    markStopped(ended.ids);
    hold = std::nullopt;
    // The search for stops goes on from the held frame, so another stop shortly after it is still
    // found.
    previousClockMs = ended.frameMs;
    if (resuming && transport_) transport_->play();
}

// Unlike `finishHold`, this leaves the drawings unmarked and `previousClockMs` untouched, so they
// can stop again.
void AnnotationHoldRuntime::clearHold(bool resuming) {
    if (!hold->has_value()) return;
    hold = std::nullopt;
    if (resuming && transport_) transport_->play();
}

void AnnotationHoldRuntime::dismissHold() {
    if (!hold->has_value()) return;
    const ActiveHold ended = *hold.get();
    markStopped(ended.ids);
    hold = std::nullopt;
    previousClockMs = ended.frameMs;
}

// Leaves playback as it is, since the clock now belongs to another runtime, and forgets its own
// reading so that taking over later starts afresh.
void AnnotationHoldRuntime::standDown() {
    clearHold(false);
    if (!alreadyStopped->empty()) alreadyStopped = {};
    previousClockMs.reset();
}

// ---- Drawing times ----

double AnnotationHoldRuntime::drawTime(const Annotation& drawing, double clockMs, double at) const {
    const double start = static_cast<double>(drawing.startTimeMs);
    const double end = static_cast<double>(drawing.endTimeMs);
    const bool held = hold->has_value() && hold.get()->ids.contains(drawing.id());
    const RunTimedAnnotation* run = drawing.runTimed();
    if (run && held) {
        double x = hold.get()->elapsed(at);
        // A move that starts on its cut-out frame first stands still for its hold time. With a
        // hold of 1000 and a run of 2000, 800 ms elapsed still draws the start, 1500 draws 500 ms
        // into the run, and 3000 or more draws its end.
        if (run->startsOnCutoutFrame()) x -= static_cast<double>(std::max<int64_t>(drawing.holdMs, 0));
        return start + std::min(static_cast<double>(run->effectiveRunMs()), std::max(x, 0.0));
    }
    // Other held drawings spread their whole span over the hold: from 1000 to 3000 at a quarter of
    // the progress gives 1500.
    if (!run && held && start < end) return start + progress(at) * (end - start);
    if (!transport_) return clockMs;
    const PlayerMoveAnnotation* move = asMove(drawing);
    if (move && move->startsOnCutoutFrame() && move->cutout) {
        // Asked before the playing state, so a move that has had its hold stays at the end of its
        // run while the video plays on.
        if (alreadyStopped->contains(drawing.id())) return start + static_cast<double>(move->effectiveRunMs());
        if (isPlaying.get()) return clockMs;
        const auto frame = measuredFrame(move->cutout->frameMs, move->cutout->frameDurationMs);
        // Paused on the cut-out's own frame, the move is drawn at its start, before the player has
        // moved.
        if (liesOnFrame(static_cast<int64_t>(clockMs), frame)) return start;
    } else if (isPlaying.get()) {
        return clockMs;
    }
    // A paused picture shows the drawing complete. Without a span of its own, a run-timed drawing
    // is shown at the end of its run and any other at the clock time.
    if (start < end) return end;
    if (run) return start + static_cast<double>(run->effectiveRunMs());
    return clockMs;
}

std::set<std::string> AnnotationHoldRuntime::runningMoveIds(const std::vector<std::shared_ptr<Annotation>>& drawings) const {
    std::set<std::string> ids;
    if (!hold->has_value()) return ids;
    for (const auto& d : drawings)
        if (d && d->runTimed() && hold.get()->ids.contains(d->id())) ids.insert(d->id());
    return ids;
}

// Holds for the entire hold, waiting included; the time argument plays no part.
bool AnnotationHoldRuntime::isFrozen(const std::string& annotationId, int64_t) const {
    return hold->has_value() && hold.get()->ids.contains(annotationId);
}

// ---- Cut-outs ----

PlayerCutoutCache::Key AnnotationHoldRuntime::keyFor(const PlayerCutoutSource& source, const std::string& angleId) const {
    // The target is part of the key, so a cut made from one player or item is not shown for
    // another with the same angle and source.
    return {angleId, source, transport_ ? transport_->target : std::nullopt};
}

const PlayerCutout* AnnotationHoldRuntime::heldCutout(const PlayerMoveAnnotation& move) const {
    // Asking for a move being drawn is what starts its cut: the cache is the runtime's own memory.
    return const_cast<AnnotationHoldRuntime*>(this)->cutout(move);
}

const PlayerCutout* AnnotationHoldRuntime::cutout(const PlayerMoveAnnotation& move) {
    if (!move.cutout) return nullptr;
    const auto key = keyFor(*move.cutout, move.angleId);
    // The pointer leads into the map: later insertions leave it valid, but clearing the cache does
    // not, so it should not be kept.
    if (const auto it = cutouts.ready.find(key); it != cutouts.ready.end()) return &it->second;
    requestCutout(key);
    return nullptr;
}

const PlayerCutout* AnnotationHoldRuntime::readyCutout(const PlayerCutoutSource& source, const std::string& angleId) const {
    const auto it = cutouts.ready.find(keyFor(source, angleId));
    return it == cutouts.ready.end() ? nullptr : &it->second;
}

void AnnotationHoldRuntime::requestCutout(const PlayerCutoutCache::Key& key) {
    if (!transport_) return;
    // A transport limited to one angle can only give stills of the surface's own angle.
    if (!transport_->servesEveryAngle && key.angleId != surface_.angleId) return;
    // A source in flight is not asked for twice, and one found to have no player is not tried
    // again until the cache is cleared.
    if (cutouts.cutting.contains(key) || cutouts.empty.contains(key)) return;
    if (const auto it = cutouts.retryAfter.find(key); it != cutouts.retryAfter.end() && it->second > now()) return;
    // Marked before the still is requested, so that further draws, or an answer given at once,
    // find the key in place. Each answer that reaches the runtime removes it again.
    cutouts.cutting.insert(key);
    QPointer<AnnotationHoldRuntime> self(this);
    auto cutter = this->cutter;
    transport_->stillImage(key.angleId, key.source.frameMs, [self, key, cutter](QImage frame) {
        if (!self) return;
        if (frame.isNull()) {
            self->cutouts.cutting.erase(key);
            // A failed grab says nothing about the player, so it goes to `retryAfter` and not to
            // `empty`. The revision is raised a second later to prompt another request, since
            // nothing else here repeats it.
            self->cutouts.retryAfter[key] = self->now() + kGrabRetrySeconds;
            QTimer::singleShot(static_cast<int>(kGrabRetrySeconds * 1000), self.data(), [self] {
                if (self) self->cutoutRevision = self->cutoutRevision.get() + 1;
            });
            return;
        }
        cutOffTheMainThread(self.data(), cutter, PlayerCutRequest::fromSource(key.source), std::move(frame),
                            [self, key](std::optional<PlayerCutout> cut) {
                                self->cutouts.cutting.erase(key);
                                if (cut) {
                                    self->cutouts.ready[key] = std::move(*cut);
                                    self->cutoutRevision = self->cutoutRevision.get() + 1;
                                } else {
                                    self->cutouts.empty.insert(key);
                                }
                            });
    });
}

bool AnnotationHoldRuntime::isOnCutoutFrame(const PlayerCutoutSource& source, const std::optional<std::string>& id,
                                            double atMs) const {
    int64_t t = 0;
    if (id && hold->has_value() && hold.get()->ids.contains(*id)) {
        // A held drawing is judged by the hold's frame even if the player's clock reads slightly
        // off or still says playing.
        t = hold.get()->frameMs;
    } else {
        if (isPlaying.get()) return false;
        t = static_cast<int64_t>(std::llround(atMs));
    }
    return liesOnFrame(t, measuredFrame(source.frameMs, source.frameDurationMs));
}

void AnnotationHoldRuntime::recut(const PlayerCutRequest& request, int64_t frameMs, const std::string& angleId,
                                  const AnnotationHoldTransport& transport, double frameDurationMs,
                                  std::function<void(std::optional<PlayerCutoutSource>)> done) {
    QPointer<AnnotationHoldRuntime> self(this);
    auto cutter = this->cutter;
    // Taken now, so the finished cut is filed under the target it was grabbed from, even if the
    // runtime is attached elsewhere meanwhile.
    const auto target = transport.target;
    transport.stillImage(angleId, frameMs, [=](QImage frame) {
        if (!self || frame.isNull()) {
            done(std::nullopt);
            return;
        }
        // The application receives the answer, so that a runtime gone meanwhile still answers none.
        cutOffTheMainThread(QCoreApplication::instance(), cutter, request, std::move(frame), [=](std::optional<PlayerCutout> cut) {
            if (!self || !cut) {
                done(std::nullopt);
                return;
            }
            PlayerCutoutSource source;
            source.frameMs = frameMs;
            source.seedX = request.seed.x();
            source.seedY = request.seed.y();
            // The feet are taken as the middle of the cut-out's bottom edge, while the seed stays
            // where the request put it.
            source.feetX = cut->rect.center().x();
            source.feetY = cut->rect.bottom();
            if (request.outline) {
                std::vector<std::vector<double>> pairs;
                for (const QPointF& p : *request.outline) pairs.push_back({p.x(), p.y()});
                source.outlinePoints = std::move(pairs);
            }
            source.frameDurationMs = frameDurationMs;
            source.keptToBody = request.keepingToTheBody;
            // The source is part of the key, so it must be complete before this line; a field
            // changed afterwards would make the lookup miss. Caching before `done` lets the caller
            // find the cut-out straight away.
            self->cutouts.ready[PlayerCutoutCache::Key{angleId, source, target}] = *cut;
            self->cutoutRevision = self->cutoutRevision.get() + 1;
            done(source);
        });
    });
}

} // namespace vantorel
