/*
 * Runs a two-clip compare: loads a clip into each player, drives them singly or linked, picks the
 * side that is heard and puts the pair on the audience display. Unlinked commands go to the active
 * side, while linked ones turn both playheads into one shared instant on the clock and seek both
 * sides from it. A linked play first lands each side on its exact start, then sets timers that
 * start them against a common moment. A ticket number ties these delayed steps to the request that
 * began them, so a later pause, seek or swap makes them do nothing. State changes are announced
 * through changed(), which also relays each player's state changes.
 */
#include "screens/compare/CompareSession.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>

#include <QTimer>

#include "engines/playback/BuiltGameFootage.h"
#include "engines/playback/GameAngle.h"
#include "engines/playback/PlayerLanding.h"
#include "engines/playback/StretchPlayer.h"
#include "platform/media/SoftwareVideoRenderer.h"
#include "records/PlayerTimes.h"
#include "screens/compare/CompareProjection.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "state/AudienceDisplay.h"
#include "state/LaserPointerState.h"
#include "records/CameraAngle.h"

namespace vantorel {

namespace {

constexpr double kEndMargin = 0.05;    // a linked play this close to the end starts over
constexpr int kStartLeadMs = 100;      // both sides start against one instant this far ahead
// Floor for the speed that start delays are divided by, so a speed of zero cannot cause a division
// by zero.
constexpr double kSlowestDelaySpeed = 0.01;

// Sources keep whole milliseconds and players work in seconds: 12500 to 20000 becomes 12.5 to
// 20.0.
StretchPlayer::Range rangeOf(const CompareSource& source) {
    return {static_cast<double>(source.startMs) / 1000.0, static_cast<double>(source.endMs) / 1000.0};
}

ClosedRange closed(const StretchPlayer::Range& range) { return {range.first, range.second}; }

// Runs `done` once the player has finished loading (at once when it is not loading).
void whenLoaded(StretchPlayer* player, std::function<void()> done) {
    // A player that is already idle or has failed will not necessarily signal again, so waiting
    // for stateChanged here could leave the caller hanging.
    if (!player->isLoading()) {
        if (done) done();
        return;
    }
    // The connection sits behind a shared pointer because the lambda has to disconnect itself, and
    // the handle exists only after connect returns. Using the player as context drops the wait if
    // the player is destroyed, and then done does not run.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(player, &StretchPlayer::stateChanged, player, [player, connection, done] {
        if (player->isLoading()) return;
        // Disconnect before calling done: done may load the same player again, and that load's
        // signals must not run this callback a second time.
        QObject::disconnect(*connection);
        if (done) done();
    });
}

} // namespace

CompareSession::CompareSession(std::vector<CompareSource> sources, CompareFootage footage,
                               const MediaPlayer::Options& players, QObject* parent)
    : CompareHostSession(parent), clock_({0, 0}, {0, 0}), footage_(std::move(footage)) {
    // Every method below indexes sides 0 and 1 directly and relies on this count. The clock starts
    // with empty ranges only because the real ones are known once the players exist.
    assert(sources.size() == 2);
    isMuted_ = !SettingsManager::shared().audioEnabled();
    for (CompareSource& source : sources) {
        assert(source.endMs >= source.startMs);
        Side side;
        side.player = new StretchPlayer(rangeOf(source), players, this);
        // mpv sets up a picture only when a file opens: the renderer comes first.
        if (players.video == MediaPlayer::VideoOutput::render)
            side.picture = new SoftwareVideoRenderer(&side.player->player(), side.player);
        side.angle = source.angle;
        side.laser = new LaserPointerState(this);
        side.source = std::move(source);
        sides_.push_back(std::move(side));
    }
    // The ranges come from the players rather than the sources, the same place refreshClock reads
    // them, so its comparison is like with like.
    clock_ = CompareClock(closed(sides_[0].player->range()), closed(sides_[1].player->range()));
    for (const Side& side : sides_)
        watch_.push_back(connect(side.player, &StretchPlayer::stateChanged, this, &CompareSession::changed));
}

CompareSession::~CompareSession() {
    // An owner may have torn the session down earlier; the flag keeps the work from running twice.
    if (!tornDown_) tearDown();
}

// ---- State ----

void CompareSession::setSpeed(float speed) {
    speed_ = speed;
    applySpeed();
    emit changed();
}

void CompareSession::setMuted(bool muted) {
    isMuted_ = muted;
    applyAudio();
    emit changed();
}

void CompareSession::setActiveSide(int side) {
    if (side != 0 && side != 1) return;
    activeSide_ = side;
    emit changed();
}

void CompareSession::setLayout(CompareLayout layout) {
    layout_ = layout;
    emit changed();
}

// A side outside the list counts as not ready instead of being an error, so callers can test
// before they index.
bool CompareSession::isReady(int side) const {
    if (side < 0 || side >= static_cast<int>(sides_.size())) return false;
    const StretchPlayer* player = sides_[side].player;
    return !player->isLoading() && !player->problem();
}

bool CompareSession::allReady() const { return isReady(0) && isReady(1); }

double CompareSession::currentTime(int side) const {
    StretchPlayer* player = sides_[side].player;
    const auto [lower, upper] = player->range();
    // A player stopped by the end of its range, or on its last frame, stands on that end.
    if (player->standsAtEnd()) return upper;
    const double now = player->player().currentTime();
    return std::isfinite(now) ? std::clamp(now, lower, upper) : lower;
}

// Finds a side by its player, since a swap can change the index while a load is still under way.
std::optional<size_t> CompareSession::sideOf(const StretchPlayer* player) const {
    for (size_t i = 0; i < sides_.size(); ++i)
        if (sides_[i].player == player) return i;
    return std::nullopt;
}

// ---- Loading ----

void CompareSession::open(std::function<void()> done) {
    QPointer<CompareSession> self(this);
    loadSides([self, done] {
        // The session can be destroyed or torn down while files load. In that case nothing more is
        // applied and done is not called.
        if (!self || self->tornDown_) return;
        // The clock comes after the loads because loading hands each player its range again.
        // Passing false means a link is not carried over if either range turns out different.
        self->refreshClock(false);
        self->applySpeed();
        self->applyAudio();
        if (done) done();
    });
}

void CompareSession::loadSides(std::function<void()> done) {
    // Shared by both callbacks and counted down from 2, so done runs once, after the slower side,
    // whichever that is.
    auto remaining = std::make_shared<int>(static_cast<int>(sides_.size()));
    for (int i = 0; i < static_cast<int>(sides_.size()); ++i)
        load(i, std::nullopt, [remaining, done] {
            if (--*remaining == 0 && done) done();
        });
}

void CompareSession::load(int side, std::optional<double> resumeAt, std::function<void()> done) {
    // An invalid side or a torn-down session still calls done, so a caller counting completions,
    // as loadSides does, is not left waiting.
    if (side < 0 || side >= static_cast<int>(sides_.size()) || tornDown_) {
        if (done) done();
        return;
    }
    // A copy keeps the source, player and angle together for the whole call, even if the two
    // entries of sides_ are swapped meanwhile.
    const Side copy = sides_[side];
    loadInto(copy.player, copy.source, resumeAt, std::move(done), copy.angle);
}

// Picks the footage in one of three ways: a plain file for each source, nothing when there is no
// game footage to build from, or the built angles of the source's game, which arrive through a
// callback. Each way ends in a load on the given player followed by whenLoaded, so done waits for
// the player and not just for the lookup.
void CompareSession::loadInto(StretchPlayer* player, const CompareSource& source, std::optional<double> resumeAt,
                              std::function<void()> done, int angle) {
    const auto range = rangeOf(source);
    if (footage_.files) {
        AngleAssetPtr asset;
        // A source without a file, or with one that no longer exists, still goes to the player, as
        // a null asset with its range.
        if (source.fileURL && std::filesystem::exists(*source.fileURL)) {
            auto file = std::make_shared<AngleAsset>();
            file->parts.push_back({*source.fileURL});
            asset = std::move(file);
        }
        player->load(asset, false, resumeAt, range);
        whenLoaded(player, std::move(done));
        return;
    }
    if (!footage_.built || !footage_.videos) {
        player->load(nullptr, false, resumeAt, range);
        whenLoaded(player, std::move(done));
        return;
    }
    const auto videos = footage_.videos(source.gameId);
    const auto angles = GameAngle::angles(videos);
    QPointer<CompareSession> self(this);
    // Session and player are both held weakly, as either may be gone when the angles arrive.
    QPointer<StretchPlayer> target(player);
    footage_.built->angles(source.gameId, footage_.videos, footage_.bundle,
                           [self, target, angles, angle, resumeAt, range, done](BuiltGameFootage::AngleAssets assets) {
                               if (!self || !target || self->tornDown_) {
                                   if (done) done();
                                   return;
                               }
                               // An angle the game does not have falls back to the first: with two
                               // assets, angle 3 becomes 0. With no assets the index stays 0 but
                               // is not used, because the asset below is then null.
                               const int chosen = angle >= 0 && angle < static_cast<int>(assets.size()) ? angle : 0;
                               // A swap during the load moved the player: find its side again.
                               if (const auto side = self->sideOf(target)) {
                                   Side& s = self->sides_[*side];
                                   s.angle = chosen;
                                   // Names are rebuilt from scratch on each load, so choosing
                                   // another camera does not append a second set. A spliced angle,
                                   // or one with no videos, has no single camera to be named
                                   // after.
                                   s.angleNames.clear();
                                   for (const GameAngle& a : angles)
                                       s.angleNames.push_back(a.isSpliced || a.videos.empty()
                                                                  ? AppLanguage::utf8("Sequential")
                                                                  : angleDisplayName(a.videos.front().cameraAngle));
                                   emit self->changed();
                               }
                               AngleAssetPtr asset = assets.empty() ? nullptr : assets[chosen];
                               target->load(asset, asset && asset->isPlaceholder, resumeAt, range);
                               whenLoaded(target, done);
                           });
}

void CompareSession::refreshClock(bool keepingAnchors) {
    const std::vector<ClosedRange> ranges = {closed(sides_[0].player->range()), closed(sides_[1].player->range())};
    // Unchanged ranges leave the clock alone, link included. Otherwise a new clock is built, and
    // it starts unlinked.
    if (ranges == clock_.ranges) return;
    const auto anchors = clock_.anchors;
    clock_ = CompareClock(ranges[0], ranges[1]);
    // Anchors are a media time for each side, so they can be linked again on the new ranges
    // without conversion.
    if (keepingAnchors && anchors) clock_.link(*anchors);
    emit changed();
}

// ---- Sound and speed ----

void CompareSession::applySpeed() {
    for (const Side& side : sides_) setPlayerRate(speed_, side.player->player());
}

void CompareSession::applyAudio() {
    // The stored volume is scaled by 100 for the player, so 0.5 becomes 50.
    const double volume = SettingsManager::shared().audioVolume() * 100.0;
    for (int i = 0; i < static_cast<int>(sides_.size()); ++i) {
        MediaPlayer& player = sides_[i].player->player();
        // A side is silent when the whole session is muted or when it isn't the heard one, so at
        // most one side sounds.
        player.setMuted(isMuted_ || i != heardSide_);
        player.setVolume(volume);
    }
}

void CompareSession::hear(int side) {
    if (side != 0 && side != 1) return;
    heardSide_ = side;
    applyAudio();
    emit changed();
}

void CompareSession::toggleMuteAndApply() { setMuted(!isMuted_); }

// ---- Transport ----

bool CompareSession::isPlaying() const {
    // Landing and waiting for a timer already count as playing. Pressing play/pause in that gap
    // therefore cancels the start instead of asking for another one.
    if (isStarting_ || pendingStarts_ > 0) return true;
    return std::ranges::any_of(sides_, [](const Side& side) { return side.player->isPlaying(); });
}

void CompareSession::togglePlay(int side) {
    if (side != 0 && side != 1) return;
    StretchPlayer* player = sides_[side].player;
    if (player->isPlaying()) player->player().pause();
    else player->play();
}

void CompareSession::step(int side, double seconds) {
    if (side != 0 && side != 1) return;
    sides_[side].player->step(seconds);
}

void CompareSession::togglePlayPause() {
    if (!isLinked()) return togglePlay(activeSide_);
    if (isPlaying()) {
        // The shared instant is read first, while it still reflects what is on screen; the two
        // calls below stop the pending start and the players.
        const auto now = sharedTime();
        cancelStart();
        pauseAll();
        if (now) seekLinked(*now); // both stop on the same shared instant
        return;
    }
    playLinked();
}

void CompareSession::skip(double seconds) {
    if (isLinked()) {
        if (const auto now = sharedTime()) {
            // Must be read before seekLinked, which cancels any start and pauses both sides, after
            // which isPlaying would be false.
            const bool wasPlaying = isPlaying();
            seekLinked(*now + seconds);
            if (wasPlaying) playLinked();
            return;
        }
    }
    // Reached when the sides aren't linked, or are linked but the clock gives no shared time.
    sides_[activeSide_].player->seek(currentTime(activeSide_) + seconds);
}

void CompareSession::nudge(double seconds) {
    if (isLinked()) return nudgeLinked(seconds);
    step(activeSide_, seconds);
}

void CompareSession::toggleLink() {
    // Both sides stop before the link changes, so the anchors are taken from still playheads. They
    // stay paused even when linking is then refused because a side isn't ready.
    cancelStart();
    pauseAll();
    if (isLinked()) {
        clock_.unlink();
    } else {
        if (!allReady()) return;
        // The two current playheads become the same shared instant. If one stands at 12.0 and the
        // other at 40.5, those two moments are matched from now on.
        clock_.link({currentTime(0), currentTime(1)});
    }
    emit changed();
}

std::optional<double> CompareSession::sharedTime() const {
    return clock_.sharedTime({currentTime(0), currentTime(1)});
}

// Leaves both sides paused at the given shared instant; a caller that wants playback to go on must
// call playLinked afterwards. A side that isn't ready is passed over.
void CompareSession::seekLinked(double shared) {
    cancelStart();
    pauseAll();
    const auto times = clock_.mediaTimes(shared);
    if (!times) return;
    for (size_t i = 0; i < times->size() && i < sides_.size(); ++i)
        if (isReady(static_cast<int>(i))) sides_[i].player->seek((*times)[i]);
}

void CompareSession::nudgeLinked(double seconds) {
    const auto now = sharedTime();
    if (!now) return;
    // Frame length comes from the first side that isn't within 0.05 s of its end, since a side
    // holding its last frame isn't the one seen to move. If both are at their end, side 0 serves.
    size_t reference = 0;
    for (size_t i = 0; i < sides_.size(); ++i)
        if (currentTime(static_cast<int>(i)) < sides_[i].player->range().second - kEndMargin) {
            reference = i;
            break;
        }
    const double frame = sides_[reference].player->frameDuration();
    const int64_t frames = VideoTransportKeys::frameCount(seconds, frame > 0 ? 1.0 / frame : 0);
    // When the player knows no frame length, the clock steps by a thirtieth of a second per frame.
    const auto target = clock_.step(*now, frames, frame > 0 ? frame : 1.0 / 30);
    if (target) seekLinked(*target);
}

void CompareSession::playLinked() {
    if (!isLinked() || !allReady()) return;
    const auto span = clock_.sharedRange();
    const auto now = sharedTime();
    if (!span || !now) return;
    // Cancelling also moves the ticket on, so the ticket passed to runStart below belongs to this
    // start alone. Taking it before this call would make the new start stale at once.
    cancelStart();
    pauseAll();
    // With a shared range of 0 to 10, a play from 9.96 is past 9.95 and starts again at 0, while
    // one from 9.9 carries on from there.
    const double start = *now >= span->upperBound - kEndMargin ? span->lowerBound : *now;
    auto starts = clock_.starts(start);
    if (!starts) return;
    isStarting_ = true;
    emit changed();
    runStart(startTicket_, std::move(*starts), speed_);
}

void CompareSession::runStart(uint64_t ticket, std::vector<CompareClock::Start> starts, float speed) {
    landNext(ticket, std::move(starts), 0, speed);
}

// Lands each side exactly where it starts, one after the other, then schedules both starts.
void CompareSession::landNext(uint64_t ticket, std::vector<CompareClock::Start> starts, size_t index, float speed) {
    // Checked on every round, because each exact seek finishes later and the start may have been
    // cancelled in the meantime.
    if (!startIsCurrent(ticket)) return;
    if (index >= starts.size() || index >= sides_.size()) return schedule(ticket, starts, speed);
    QPointer<CompareSession> self(this);
    const double at = starts[index].from;
    auto next = [self, ticket, starts, index, speed] {
        if (self) self->landNext(ticket, starts, index + 1, speed);
    };
    // A side that isn't ready is skipped at once, so it can't hold up the landing of the other.
    if (!isReady(static_cast<int>(index))) return next();
    sides_[index].player->seekExactly(at, next);
}

// Each playing side starts against the same instant, later by its delay at the chosen speed; a
// holding side stays paused on its last frame.
void CompareSession::schedule(uint64_t ticket, const std::vector<CompareClock::Start>& starts, float speed) {
    if (!startIsCurrent(ticket)) return;
    QPointer<CompareSession> self(this);
    // Delays are in shared seconds, so slower playback stretches them. A side due 2 s in at half
    // speed waits 100 + 2 / 0.5 * 1000 = 4100 ms.
    const double pace = std::max(static_cast<double>(speed), kSlowestDelaySpeed);
    for (size_t i = 0; i < starts.size() && i < sides_.size(); ++i) {
        if (starts[i].kind != CompareClock::Start::Kind::play) continue;
        const int delayMs = kStartLeadMs + static_cast<int>(std::lround(starts[i].after / pace * 1000.0));
        QPointer<StretchPlayer> player(sides_[i].player);
        ++pendingStarts_;
        QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [self, ticket, player, i] {
            if (!self) return;
            self->pendingStarts_ = std::max(0, self->pendingStarts_ - 1);
            // The ticket, the player and its readiness are all tested again when the timer fires,
            // as any of them may have changed during the delay.
            if (self->startIsCurrent(ticket) && player && self->isReady(static_cast<int>(i))) player->player().play();
            emit self->changed();
        });
    }
    // Cleared only after the pending starts are counted, so isPlaying doesn't drop to false
    // between landing and the first timer.
    isStarting_ = false;
    emit changed();
}

void CompareSession::cancelStart() {
    // Timers and seek callbacks aren't stopped; they carry the old ticket, and startIsCurrent
    // turns them away.
    ++startTicket_;
    pendingStarts_ = 0;
    if (isStarting_) {
        isStarting_ = false;
        emit changed();
    }
}

void CompareSession::pauseAll() {
    for (const Side& side : sides_) side.player->player().pause();
}

void CompareSession::swapSides() {
    cancelStart();
    pauseAll();
    // Saved first because the clock is rebuilt below, which loses the link.
    const auto anchors = clock_.anchors;
    std::swap(sides_[0], sides_[1]);
    // Sound and selection follow the clip, not the position: if side 0 was heard, the same clip is
    // still heard as side 1.
    heardSide_ = 1 - heardSide_;
    activeSide_ = 1 - activeSide_;
    clock_ = CompareClock(closed(sides_[0].player->range()), closed(sides_[1].player->range()));
    // Anchors are stored by side, so they trade places too, and each clip keeps the moment it was
    // matched at.
    if (anchors && anchors->size() == 2) clock_.link({(*anchors)[1], (*anchors)[0]});
    applyAudio();
    emit changed();
}

void CompareSession::selectAngle(int angle, int side, std::function<void()> done) {
    if (side < 0 || side >= static_cast<int>(sides_.size()) || sides_[side].angle == angle) {
        if (done) done();
        return;
    }
    cancelStart();
    pauseAll();
    // Taken before the load replaces the footage, so the new camera opens at the same moment of
    // the clip.
    const double resume = currentTime(side);
    // load reads the angle from the side, so it has to be stored before that call.
    sides_[side].angle = angle;
    emit changed();
    QPointer<CompareSession> self(this);
    load(side, resume, [self, done] {
        if (!self || self->tornDown_) return;
        // Keeps the link if the ranges changed, then speed and sound are applied again to the
        // reloaded player.
        self->refreshClock(true);
        self->applySpeed();
        self->applyAudio();
        if (done) done();
    });
}

// ---- Audience display ----

std::function<void(CompareSession&)>& CompareSession::projector() {
    static std::function<void(CompareSession&)> present;
    return present;
}

// Goes by this session's own owner id, so another presentation on the shared display doesn't count
// and is not stopped by endProjection.
bool CompareSession::isProjecting() const { return AudienceDisplay::shared().isPresenting(presentationOwner_); }

void CompareSession::endProjection() {
    if (isProjecting()) AudienceDisplay::shared().stopPresenting();
}

void CompareSession::toggleProjection() {
    // Stopping is possible at any time, but starting needs both sides ready.
    if (isProjecting()) {
        AudienceDisplay::shared().stopPresenting();
    } else if (allReady()) {
        startProjection();
    }
    emit changed();
}

void CompareSession::startProjection() {
    if (projector()) return projector()(*this);
    // Both sides as pictures, with the compare's own bar; the display owns both widgets.
    QPointer<CompareSession> self(this);
    PresentationSession presentation;
    presentation.owner = presentationOwner_;
    presentation.clipInfo = AppLanguage::string("Compare");
    presentation.onTogglePlayPause = [self] {
        if (self) self->togglePlayPause();
    };
    presentation.seekBy = [self](double seconds) {
        if (self) self->skip(seconds);
    };
    presentation.stepByTime = [self](double seconds) {
        if (self) self->nudge(seconds);
    };
    presentation.controlBar = new CompareProjectorBar(*this);
    ExternalDisplayController::shared().startPresenting(ProjectedContent::hosted(new CompareProjectionView(*this)),
                                                        presentation);
}

// ---- Tear-down ----

void CompareSession::tearDown() {
    if (tornDown_) return;
    // The order matters: the projection and pending starts end while the session still counts as
    // live. The flag is set before unloading, so views that hear a state change from the players
    // see isTornDown and leave them alone.
    if (isProjecting()) AudienceDisplay::shared().stopPresenting();
    cancelStart();
    tornDown_ = true;
    for (const Side& side : sides_) side.player->unload();
    for (const auto& connection : watch_) disconnect(connection);
    watch_.clear();
}

} // namespace vantorel
