/*
 * Loads a game's footage into one player per angle and keeps the players, the published time and
 * the active angle consistent. Requests queue up in ensureGameLoaded; each gets its assets from
 * builtFootage_, has setupPlayers open new players out of sight, and installPlayers then swaps
 * them for the old ones. From then on only the active angle feeds the clock and can be heard.
 * Failures pass through playerStatusChanged, which hands those of the file to the retry code.
 * tearDownPlayers resets the playback state, while setupGeneration_ and isShutDown_ make late
 * setup callbacks give up.
 */
#include "engines/playback/SyncedVideoPlayerManager.h"

#include <QGuiApplication>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <utility>

#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/PlayerWaits.h"
#include "platform/media/MediaPlayer.h"
#include "services/MainThread.h"

namespace vantorel {

namespace {

// A steady clock does not jump when the system time is changed. Its starting point is arbitrary,
// so only differences between two readings mean anything.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

std::function<PlaybackSettings()> PlaybackSettings::current = [] { return PlaybackSettings(); };

SyncedVideoPlayerManager::SyncedVideoPlayerManager(PlayerFactory factory, Settings settings, QObject* parent)
    : QObject(parent),
      now(steadySeconds),
      factory_(std::move(factory)),
      clipSoundUnderVoice_(std::move(settings.clipSoundUnderVoice)),
      builtFootage_(std::make_unique<BuiltGameFootage>()) {
    if (!factory_) factory_ = [] { return std::make_unique<MpvAnglePlayer>(); };
    volume_ = std::clamp(settings.audioVolume, 0.0, 1.0);
    isMuted_ = !settings.audioEnabled;
    if (settings.followClipSoundUnderVoice) settings.followClipSoundUnderVoice(this, [this] { applyClipSound(); });
    builtFootage_->tell = [this](const ToastText& text, DiagnosticSeverity severity, const std::string& log) {
        say(text, severity, log);
    };

    pendingStartTimeout_.setSingleShot(true);
    connect(&pendingStartTimeout_, &QTimer::timeout, this, [this] { disconnect(pendingStart_); });
    watchdog_.setInterval(static_cast<int>(kWatchdogInterval * 1000));
    connect(&watchdog_, &QTimer::timeout, this, &SyncedVideoPlayerManager::rateWatchdogTick);
    seekTimeout_.setSingleShot(true);
    connect(&seekTimeout_, &QTimer::timeout, this, [this] {
        // Moved out of the member first, so an action that starts another seek can store a new
        // time-out.
        if (auto action = std::move(onSeekTimeout_)) action();
    });
    debouncedSeek_.setSingleShot(true);
    connect(&debouncedSeek_, &QTimer::timeout, this, [this] {
        // This seek is about to be issued, so the callback that reports it as replaced must go
        // first; otherwise the next seek would report it as never landed.
        debouncedSeekAction_ = nullptr;
        if (auto issue = std::exchange(debouncedIssue_, nullptr)) issue();
    });
    fastForwardTimer_.setInterval(static_cast<int>(kFastForwardTick * 1000));
    fastForwardTimer_.setTimerType(Qt::PreciseTimer);
    connect(&fastForwardTimer_, &QTimer::timeout, this, &SyncedVideoPlayerManager::fastForwardTick);

    // Losing focus for a moment keeps playing; staying away pauses.
    resignTimer_.setSingleShot(true);
    // Coming back after 500 ms stops the timer and playback goes on; after 800 ms away it pauses.
    resignTimer_.setInterval(800);
    connect(&resignTimer_, &QTimer::timeout, this, [this] {
        if (QGuiApplication::applicationState() == Qt::ApplicationActive) return;
        isFrozen_ = false;
        if (isPlaying_) pause();
    });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                resignTimer_.stop();
                applyMuteState();
            } else {
                resignTimer_.start();
            }
        });
    }
}

SyncedVideoPlayerManager::~SyncedVideoPlayerManager() {
    // Set first, so tearDownPlayers leaves out its closing stateChanged while the object is being
    // destroyed.
    isShutDown_ = true;
    tearDownPlayers(false);
}

// MARK: loading

void SyncedVideoPlayerManager::ensureGameLoaded(const std::string& gameId, const GameVideoSource& source,
                                                const std::filesystem::path& bundle, double opening,
                                                std::function<void()> done, ActivePreparation prepare) {
    assert(onMainThread());
    // Loads run one at a time: a request made during another load waits here until finishLoad has
    // queued the next turn.
    loads_.push_back({gameId, source, bundle, opening, std::move(done), std::move(prepare)});
    if (!loadRunning_) runNextLoad();
}

void SyncedVideoPlayerManager::runNextLoad() {
    if (loads_.empty()) {
        loadRunning_ = false;
        return;
    }
    loadRunning_ = true;
    PendingLoad& load = loads_.front();
    // Asking again for the game already loaded costs nothing but the callback. A game that loaded
    // with no footage has no players, so it is looked up again.
    if (isShutDown_ || (loadedGameId_ == load.gameId && !players_.empty())) {
        finishLoad();
        return;
    }
    isSwitchingGame_ = !players_.empty();
    if (isSwitchingGame_) stopForGameSwitch();
    QPointer<SyncedVideoPlayerManager> self(this);
    const std::string gameId = load.gameId;
    const double opening = load.opening;
    builtFootage_->angles(gameId, load.source, load.bundle,
                          [self, gameId, opening, prepare = load.prepare](BuiltGameFootage::AngleAssets assets) {
        if (!self) return;
        if (self->isShutDown_) {
            self->finishLoad();
            return;
        }
        if (assets.empty()) {
            self->releasePlayers();
            self->builtFootage_->forgetKept();
            self->builtFootage_->forgetToldUnplayable();
            self->loadedGameId_ = gameId;
            emit self->stateChanged();
            self->finishLoad();
            return;
        }
        std::set<int> unplayable;
        for (size_t i = 0; i < assets.size(); ++i)
            if (assets[i]->isPlaceholder) unplayable.insert(static_cast<int>(i));
        // setupPlayers runs this callback on its early exits too, so the queue moves on even when
        // no players were built.
        self->setupPlayers(
            std::move(assets), std::move(unplayable), gameId, opening,
            [self] {
                if (self) self->finishLoad();
            },
            prepare);
    });
}

void SyncedVideoPlayerManager::finishLoad() {
    isSwitchingGame_ = false;
    auto done = std::move(loads_.front().done);
    loads_.pop_front();
    if (done) done();
    // The next load starts on a fresh turn, so a caller's `done` never nests inside it.
    QMetaObject::invokeMethod(this, &SyncedVideoPlayerManager::runNextLoad, Qt::QueuedConnection);
}

// Opens the new players beside the old ones, which stay in place until the new set has settled or
// the wait has run out. If a setup is already running, this call returns at once, with done called
// and nothing changed.
void SyncedVideoPlayerManager::setupPlayers(std::vector<AngleAssetPtr> assets, std::set<int> unplayable,
                                            const std::string& gameId, double opening, std::function<void()> done,
                                            ActivePreparation prepare) {
    assert(onMainThread());
    if (isSettingUp_) {
        if (done) done();
        return;
    }
    if (sameFootage(assets, loadedAssets_)) {
        loadedGameId_ = gameId;
        emit stateChanged();
        if (done) done();
        return;
    }
    isSettingUp_ = true;
    // shutDown raises this counter too, so a setup still waiting then sees a different number and
    // throws its players away.
    const uint64_t generation = ++setupGeneration_;
    auto fresh = std::make_shared<std::vector<std::unique_ptr<AnglePlayer>>>();
    std::vector<AnglePlayer*> waiting;
    // The angle installPlayers will make active.
    const int count = static_cast<int>(assets.size());
    const int active = playableAngleIndex(activePlayerIndex_, count, unplayable).value_or(activePlayerIndex_);
    for (int i = 0; i < count; ++i) {
        auto player = factory_();
        // New players stay silent until installPlayers calls setMutes; otherwise they could be
        // heard while the old ones are still in place.
        player->setMuted(true);
        if (preparePlayer) preparePlayer(i, player.get());
        if (prepare && i == active) prepare(player.get());
        // Every angle gets its footage, also in single-angle mode: only the active one starts.
        player->setAsset(assets[static_cast<size_t>(i)], opening > 0 ? opening : 0);
        waiting.push_back(player.get());
        fresh->push_back(std::move(player));
    }
    QPointer<SyncedVideoPlayerManager> self(this);
    whenPlayersSettle(this, waiting, kReadyTimeout,
                      [self, fresh, assets = std::move(assets), unplayable = std::move(unplayable), gameId, generation,
                       done = std::move(done)]() mutable {
                          if (!self) return;
                          if (self->isShutDown_ || generation != self->setupGeneration_) {
                              fresh->clear(); // never published
                              self->isSettingUp_ = false;
                              if (done) done();
                              return;
                          }
                          self->installPlayers(std::move(*fresh), std::move(assets), std::move(unplayable), gameId);
                          if (done) done();
                      });
}

void SyncedVideoPlayerManager::installPlayers(std::vector<std::unique_ptr<AnglePlayer>> players,
                                              std::vector<AngleAssetPtr> assets, std::set<int> unplayable,
                                              const std::string& gameId) {
    // Runs before the new members are assigned, because it clears loadedAssets_ and
    // unplayableAngles_ and forgets retries and seeks that belonged to the old players.
    tearDownPlayers(true);
    players_.clear(); // the old players go now, in one step with the new ones arriving
    const int count = static_cast<int>(players.size());
    // The chosen angle is kept where possible: with index 2 and a new game of two angles it falls
    // back to 0, or to 1 if 0 is a placeholder.
    activePlayerIndex_ = playableAngleIndex(activePlayerIndex_, count, unplayable).value_or(activePlayerIndex_);
    unplayableAngles_ = std::move(unplayable);
    if (!unplayableAngles_.empty())
        say(ToastText::key("This game's parts couldn't be joined, so its joined-up video is unavailable."),
            DiagnosticSeverity::warning, "a spliced game's parts could not be joined — its angle is black");
    players_ = std::move(players);
    loadedAssets_ = std::move(assets);
    for (auto& player : players_) watchPlayer(player.get());
    setMutes();
    applyClipSound();
    if (activePlayer()) attachTimeFeed(activePlayerIndex_);
    if (auto* active = activePlayer()) publishTime(active->reportedTime()); // where its file opened
    updateDurationFromAllPlayers();
    updateVideoInfo();
    loadedGameId_ = gameId;
    isSettingUp_ = false;
    emit playersChanged();
    emit stateChanged();
    // Angles that failed while landing are handled as if they failed now.
    for (auto& p : players_)
        if (p->hasItem() && p->status() == AnglePlayer::Status::failed)
            playerStatusChanged(p.get(), AnglePlayer::Status::failed);
}

// Leaves the players as they are but drops the id, so the next ensureGameLoaded for this game
// fetches its footage again. If the files turn out the same, setupPlayers keeps the players.
void SyncedVideoPlayerManager::forgetBuiltFootage() {
    loadedGameId_.reset();
    builtFootage_->forgetKept();
    builtFootage_->forgetToldUnplayable();
    emit stateChanged();
}

// With preferred 3, count 3 and unplayable {0}, the preference is out of range and 0 is barred, so
// the result is 1. No value comes back when there is no playable angle.
std::optional<int> SyncedVideoPlayerManager::playableAngleIndex(int preferred, int count, const std::set<int>& unplayable) {
    if (preferred >= 0 && preferred < count && !unplayable.contains(preferred)) return preferred;
    for (int i = 0; i < count; ++i)
        if (!unplayable.contains(i)) return i;
    return std::nullopt;
}

bool SyncedVideoPlayerManager::sameFootage(const std::vector<AngleAssetPtr>& a, const std::vector<AngleAssetPtr>& b) {
    // Only single files compare by their file; joined footage is always built anew.
    std::vector<std::filesystem::path> first;
    std::vector<std::filesystem::path> second;
    for (const auto& asset : a) {
        if (!asset->singleFile()) return false;
        first.push_back(*asset->singleFile());
    }
    for (const auto& asset : b) {
        if (!asset->singleFile()) return false;
        second.push_back(*asset->singleFile());
    }
    // Order counts because the position is the angle: {a, b} differs from {b, a}. Two empty lists
    // are not the same footage.
    return !first.empty() && first == second;
}

void SyncedVideoPlayerManager::updateVideoInfo() {
    auto* active = player(std::min(activePlayerIndex_, playerCount() - 1));
    if (!active || active->frameRate() <= 0 || active->frameRate() == detectedFrameRate_) return;
    detectedFrameRate_ = active->frameRate();
    emit frameRateChanged(detectedFrameRate_);
}

// MARK: angles

AnglePlayer* SyncedVideoPlayerManager::player(int index) const {
    return index >= 0 && index < playerCount() ? players_[static_cast<size_t>(index)].get() : nullptr;
}

int SyncedVideoPlayerManager::indexOf(const AnglePlayer* player) const {
    for (int i = 0; i < playerCount(); ++i)
        if (players_[static_cast<size_t>(i)].get() == player) return i;
    return -1;
}

std::string SyncedVideoPlayerManager::activeAngleId() const {
    // Clamped at both ends: index 4 with three players gives angle_2, and no players gives
    // angle_0.
    return "angle_" + std::to_string(std::max(0, std::min(activePlayerIndex_, playerCount() - 1)));
}

void SyncedVideoPlayerManager::setMutes() {
    for (int i = 0; i < playerCount(); ++i) player(i)->setMuted(i == activePlayerIndex_ ? isMuted_ : true);
}

// Returns false for an index that is out of range or unplayable, otherwise true. In single-angle
// mode the true comes before the new angle has landed: the seek, the sound and the restart follow
// in callbacks.
bool SyncedVideoPlayerManager::switchToAngle(int index) {
    assert(onMainThread());
    if (index < 0 || index >= playerCount()) {
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                "Invalid angle index: " + std::to_string(index));
        return false;
    }
    if (unplayableAngles_.contains(index)) {
        say(ToastText::key("That angle is unavailable — this game's parts couldn't be joined."),
            DiagnosticSeverity::info, "That angle is unavailable — this game's parts couldn't be joined.");
        return false;
    }
    if (index == activePlayerIndex_) return true;
    // The angles already hold their footage here, so switching only moves the time feed, the sound
    // and the video information.
    if (!singleAngleMode_) {
        detachTimeFeed();
        activePlayerIndex_ = index;
        attachTimeFeed(index);
        setMutes();
        updateVideoInfo();
        emit stateChanged();
        return true;
    }
    if (pendingSeek_) return true;
    const bool wasPlaying = isPlaying_;
    const double time = currentTime_;
    AnglePlayer* old = activePlayer();
    old->pause();
    detachTimeFeed();
    // Single-angle mode keeps one video open, so the old one is closed before the next is opened
    // at the same time.
    old->setAsset(nullptr);
    activePlayerIndex_ = index;
    AnglePlayer* next = activePlayer();
    if (!next->hasItem() && index < static_cast<int>(loadedAssets_.size()))
        next->setAsset(loadedAssets_[static_cast<size_t>(index)], time);
    attachTimeFeed(index);
    updateVideoInfo();
    emit stateChanged();
    QPointer<SyncedVideoPlayerManager> self(this);
    whenPlayersSettle(this, {next}, kReadyTimeout, [self, next, time, wasPlaying] {
        // Another switch or a new game during the wait makes a different player active, and this
        // one stops here. The comparison comes before next is used, as that player may have been
        // destroyed meanwhile.
        if (!self || self->activePlayer() != next) return;
        next->seek(time, true, [self, wasPlaying](bool finished) {
            if (!self || !finished) return;
            self->setMutes();
            if (wasPlaying) self->play();
        });
    });
    return true;
}

// Turning it on empties the other angles but keeps loadedAssets_, from which turning it off
// refills them at the current time. The duration follows: with angles of 60 and 62 s and the
// shorter one active, it goes to 60 and later back to 62.
void SyncedVideoPlayerManager::setSingleAngleMode(bool on) {
    if (singleAngleMode_ == on) return;
    const bool wasPlaying = isPlaying_;
    singleAngleMode_ = on;
    if (on) {
        for (int i = 0; i < playerCount(); ++i) {
            if (i == activePlayerIndex_) continue;
            player(i)->pause();
            player(i)->setAsset(nullptr);
        }
        if (auto* active = activePlayer(); active && active->duration() > 0) publishDuration(active->duration());
        return;
    }
    const double time = currentTime_;
    std::vector<AnglePlayer*> refilled;
    for (int i = 0; i < playerCount(); ++i) {
        AnglePlayer* p = player(i);
        if (!p->hasItem() && i < static_cast<int>(loadedAssets_.size())) {
            p->setAsset(loadedAssets_[static_cast<size_t>(i)], time);
            refilled.push_back(p);
        } else {
            p->seek(time, true, {});
        }
    }
    setMutes();
    QPointer<SyncedVideoPlayerManager> self(this);
    whenPlayersSettle(this, refilled, kReadyTimeout, [self, wasPlaying] {
        if (!self) return;
        self->updateDurationFromAllPlayers();
        if (wasPlaying) self->play(); // all angles start together again
    });
}

void SyncedVideoPlayerManager::stopForGameSwitch() {
    // Taken before pause changes the play state. The second term keeps the wish through two
    // switches in a row: the first sets stoppedBySwitch_, and the next finds isPlaying_ false but
    // the flag still true.
    const bool wished = isPlaying_ || stoppedBySwitch_;
    pause();
    if (stoppedBySwitch_ != wished) {
        stoppedBySwitch_ = wished;
        emit stateChanged();
    }
}

void SyncedVideoPlayerManager::waitUntilActiveItemReady(double timeout, std::function<void()> done) {
    AnglePlayer* active = activePlayer();
    if (!active || !active->hasItem()) {
        // Queued even with nothing to wait for, so done does not run inside the caller's own call.
        QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
        return;
    }
    whenPlayersSettle(this, {active}, timeout, std::move(done));
}

// MARK: time feed and item events

void SyncedVideoPlayerManager::attachTimeFeed(int index) {
    // Dropping the old connection first leaves one feed at a time. Player ticks are ignored while
    // the fast-forward timer runs, so they do not write currentTime_ then.
    detachTimeFeed();
    if (AnglePlayer* p = player(index))
        timeFeed_ = connect(p, &AnglePlayer::timeChanged, this, [this](double seconds) {
            if (!fastForwardTimer_.isActive()) publishTime(seconds);
        });
}

void SyncedVideoPlayerManager::detachTimeFeed() {
    disconnect(timeFeed_);
}

// A time past the end is cut to the active angle's duration, 12.04 to 12.0 for instance; a
// duration of 0 counts as not known and cuts nothing. An unchanged time sends no signal.
void SyncedVideoPlayerManager::publishTime(double seconds) {
    if (AnglePlayer* active = activePlayer(); active && active->duration() > 0)
        seconds = std::min(seconds, active->duration());
    if (seconds == currentTime_) return;
    currentTime_ = seconds;
    emit timeChanged(seconds);
}

void SyncedVideoPlayerManager::publishDuration(double seconds) {
    if (seconds == duration_) return;
    duration_ = seconds;
    emit durationChanged(seconds);
}

void SyncedVideoPlayerManager::updateDurationFromAllPlayers() {
    double longest = 0;
    for (const auto& p : players_)
        if (p->hasItem() && p->status() == AnglePlayer::Status::ready) longest = std::max(longest, p->duration());
    // With no angle ready, longest stays 0 and the former duration stands.
    if (longest > 0) publishDuration(longest);
}

void SyncedVideoPlayerManager::watchPlayer(AnglePlayer* p) {
    connect(p, &AnglePlayer::statusChanged, this,
            [this, p](AnglePlayer::Status status) { playerStatusChanged(p, status); });
    connect(p, &AnglePlayer::ended, this, &SyncedVideoPlayerManager::playerEnded);
}

void SyncedVideoPlayerManager::playerStatusChanged(AnglePlayer* p, AnglePlayer::Status status) {
    const int index = indexOf(p);
    // A player no longer in players_ has index -1, and its late events are ignored.
    if (index < 0) return;
    if (status == AnglePlayer::Status::ready) {
        updateDurationFromAllPlayers();
        if (index == activePlayerIndex_) updateVideoInfo();
        return;
    }
    if (status != AnglePlayer::Status::failed || retryObservers_.contains(index)) return;
    if (MediaPlayer::isTransientError(p->errorCode())) {
        // The output device failed, not the file: carry on playing shortly after.
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                "Playback error: mpv " + std::to_string(p->errorCode()));
        QTimer::singleShot(200, this, [this] {
            // Checked when the 200 ms are over, since a pause, freeze or fast-forward in between
            // makes the restart unwanted.
            if (isPlaying_ && !isFrozen_ && !fastForwardTimer_.isActive()) restartStoppedAngles();
        });
        return;
    }
    CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::video,
                            "Player item failed: mpv " + std::to_string(p->errorCode()),
                            "check the video file still exists and plays in another video player; if it does, "
                            "re-import it — the codec may not be decodable here");
    attemptRetryForPlayer(index, p->errorCode());
}

// An angle that is ready and not at its end holds this back; empty or failed angles do not. With
// angles of 60 and 62 s, the first signal changes nothing and the second ends playback.
void SyncedVideoPlayerManager::playerEnded() {
    // Only this manager's own players reach here; the game is at its end when all of them are.
    for (const auto& p : players_)
        if (p->hasItem() && !p->isAtEnd() && p->status() == AnglePlayer::Status::ready) return;
    isPlaying_ = false;
    isAtEnd_ = true;
    stopRateWatchdog();
    emit stateChanged();
}

// MARK: teardown

void SyncedVideoPlayerManager::tearDownPlayers(bool keepingPlayers) {
    // With keepingPlayers the old players are only paused and silenced, so they stay in place
    // until installPlayers replaces them; without it they are emptied and destroyed. Timers,
    // retries and held-back seeks are dropped in both cases.
    stopFastForward();
    detachTimeFeed();
    for (auto& p : players_) {
        p->pause();
        p->setMuted(true);
        if (!keepingPlayers) p->setAsset(nullptr);
    }
    if (!keepingPlayers) {
        players_.clear();
        emit playersChanged();
    }
    loadedAssets_.clear();
    unplayableAngles_.clear();
    if (isPlaying_) {
        isPlaying_ = false;
        if (keepingPlayers) stoppedBySwitch_ = true;
    }
    isFrozen_ = false;
    stopRateWatchdog();
    seekTimeout_.stop();
    onSeekTimeout_ = nullptr;
    debouncedSeek_.stop();
    debouncedIssue_ = nullptr;
    // The held-back seek's caller hears false here, as its target belonged to the players being
    // torn down.
    if (auto replaced = std::exchange(debouncedSeekAction_, nullptr)) replaced();
    pendingSeek_ = false;
    loadRetryCount_.clear();
    driftSeeks_.clear();
    followerSeekLead_.clear();
    for (auto& [index, connection] : retryObservers_) disconnect(connection);
    retryObservers_.clear();
    disconnect(pendingStart_);
    pendingStartTimeout_.stop();
    ++startGeneration_;
    startPending_ = false;
    if (!isShutDown_) emit stateChanged();
}

void SyncedVideoPlayerManager::releasePlayers() {
    assert(onMainThread());
    setVoiceOver(nullptr);
    tearDownPlayers(false);
    stoppedBySwitch_ = false;
    loadedGameId_.reset();
    emit stateChanged();
}

void SyncedVideoPlayerManager::shutDown() {
    assert(onMainThread());
    // The flag and the counter change before the players go: queued loads then finish without
    // opening anything, and a running setup discards its players when its wait ends.
    isShutDown_ = true;
    ++setupGeneration_;
    releasePlayers();
    builtFootage_->forgetKept();
    builtFootage_->forgetToldUnplayable();
}

void SyncedVideoPlayerManager::say(const ToastText& text, DiagnosticSeverity severity, const std::string& log) {
    // Debug messages skip the log but still reach toasts, when a handler is set.
    if (severity != DiagnosticSeverity::debug) CoreDiagnostics::report(severity, DiagnosticSubsystem::video, log);
    if (toasts) toasts(text, severity, log);
}

} // namespace vantorel
