/*
 * Drives one video picture and its controls, using either a player handed in from outside or one
 * created here from the URL. Showing the widget runs setupPlayer, which binds the player to the
 * view, the laser and the clip observation, waits for the load, seeks to the clip start and may
 * then play; an application hide runs teardownPlayer. Buttons, keys and scrubs call operations
 * that command the player and record the result in the shared state, whose signals lead back to
 * applyState for redrawing. Ticks, item ends and load failures are checked against player_, so a
 * replaced player cannot alter the state.
 */
#include "screens/video/UnifiedVideoPlayer.h"

#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "support/DiagnosticEvent.h"
#include "engines/playback/PlaybackObservers.h"
#include "engines/playback/PlaybackTime.h"
#include "keys/KeyAction.h"
#include "keys/KeyHandlers.h"
#include "records/TimeFormat.h"
#include "records/VideoGeometry.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/video/UnifiedPlayerControls.h"
#include "screens/video/PausedFrameLaser.h"
#include "screens/video/VideoPlayerView.h"
#include "services/AppLanguage.h"
#include "ui/GlobalToast.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

void warn(const std::string& message) {
    CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video, message);
}

// The object name doubles as the id selector of the style sheet, which keeps the translucent black
// on the cover itself instead of passing it to the labels and buttons inside.
QWidget* coverWith(QWidget* parent, const QString& name, double opacity) {
    auto* cover = new QWidget(parent);
    cover->setObjectName(name);
    cover->setAttribute(Qt::WA_StyledBackground);
    cover->setStyleSheet(QStringLiteral("#%1 { background: rgba(0, 0, 0, %2); }").arg(name).arg(opacity));
    return cover;
}

} // namespace

// Called once for each player created here, so a replacement takes effect at the next setup; an
// external player does not use it.
std::function<MediaPlayer::Options()> UnifiedVideoPlayer::playerOptions = [] { return MediaPlayer::Options{}; };

// Builds the widgets and connects the state but opens no video; that waits for showEvent. The
// state is held by reference and must outlive this widget.
UnifiedVideoPlayer::UnifiedVideoPlayer(std::optional<QString> url, VideoPlayerConfiguration config,
                                       VideoPlayerState& state, MediaPlayer* externalPlayer, Callbacks callbacks,
                                       QWidget* parent)
    : QWidget(parent), url_(std::move(url)), config_(std::move(config)), state_(state),
      externalPlayer_(externalPlayer), callbacks_(std::move(callbacks)) {
    const auto theme = ThemeColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    videoArea_ = new QWidget(this);
    auto* stack = new QStackedLayout(videoArea_);
    // StackAll lets the layers show at the same time, so the laser and the covers can lie over the
    // picture; the default mode would show only one of them.
    stack->setStackingMode(QStackedLayout::StackAll);
    view_ = new VideoPlayerView(videoArea_);
    view_->setBackground(HexColor::color(QString::fromStdString(config_.backgroundColor)));

    loading_ = coverWith(videoArea_, QStringLiteral("playerLoading"), 0.4);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addStretch();
    auto* spinner = new QProgressBar(loading_);
    // An empty range turns the bar into a busy indicator, since no progress value is reported
    // here.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(96);
    loadingColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* loadingText = new QLabel(AppLanguage::string("Loading..."), loading_);
    loadingText->setFont(scaledSystemFont(12));
    loadingText->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    loadingColumn->addWidget(loadingText, 0, Qt::AlignHCenter);
    loadingColumn->addStretch();

    error_ = coverWith(videoArea_, QStringLiteral("playerError"), 0.85);
    auto* errorColumn = new QVBoxLayout(error_);
    errorColumn->setSpacing(12);
    errorColumn->addStretch();
    auto* icon = new QLabel(QStringLiteral("\u26A0"), error_);
    icon->setFont(scaledSystemFont(28));
    icon->setStyleSheet(QStringLiteral("color: #ff5252;"));
    errorColumn->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(AppLanguage::string("Unable to load video"), error_);
    // errorTitle() finds the label by this name, so both must change together.
    title->setObjectName(QStringLiteral("errorTitle"));
    title->setFont(scaledSystemFont(13, QFont::Medium));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.primaryText.name()));
    errorColumn->addWidget(title, 0, Qt::AlignHCenter);
    errorMessage_ = new QLabel(error_);
    errorMessage_->setFont(scaledSystemFont(11));
    errorMessage_->setAlignment(Qt::AlignCenter);
    errorMessage_->setWordWrap(true);
    errorMessage_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.tertiaryText.name()));
    errorColumn->addWidget(errorMessage_, 0, Qt::AlignHCenter);
    auto* retry = new QPushButton(AppLanguage::string("Retry"), error_);
    retry->setFont(scaledSystemFont(12, QFont::Medium));
    retry->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 6px;"
                                        " padding: 6px 16px; }")
                             .arg(theme.accent.name()));
    // Retry runs setup again without a teardown; setupPlayer itself discards the player left from
    // the failed attempt.
    connect(retry, &QPushButton::clicked, this, &UnifiedVideoPlayer::setupPlayer);
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch();

    stack->addWidget(view_);
    // The laser over the paused picture; a new player gets a fresh laser state.
    laser_ = new PausedFrameLaser(nullptr, videoArea_);
    stack->addWidget(laser_);
    stack->addWidget(loading_);
    stack->addWidget(error_);
    column->addWidget(videoArea_, 1);
    // Needs the stack of videoArea_ and the outer column in place, because the controls are added
    // to one or the other.
    rebuildControls();

    connect(&state_, &VideoPlayerState::changed, this, &UnifiedVideoPlayer::applyState);
    // A stop asked for through the state does the same as hiding the widget, and the request is
    // cleared once it has been carried out.
    connect(&state_, &VideoPlayerState::stopRequested, this, [this] {
        teardownPlayer();
        state_.setRequestStop(false);
    });
    // Lets other holders of the state start and stop playback by changing the flag alone.
    // onPlayStateChanged is not called on this path; only play() and pause() call it.
    connect(&state_, &VideoPlayerState::playingChanged, this, [this](bool playing) {
        MediaPlayer* player = playerInUse();
        if (!player) {
            warn("UnifiedVideoPlayer: No player available for state change");
            return;
        }
        if (playing) {
            player->setRate(mappedPlayerRate(state_.playbackSpeed()));
            player->play();
        } else {
            player->pause();
        }
    });
    connect(&state_, &VideoPlayerState::mutedChanged, this, [this](bool muted) {
        MediaPlayer* player = playerInUse();
        if (!player) {
            warn("UnifiedVideoPlayer: No player available for mute state change");
            return;
        }
        player->setMuted(muted);
    });
    connect(&state_, &VideoPlayerState::seekRequested, this, [this](double seconds) {
        MediaPlayer* player = playerInUse();
        if (!player) {
            warn("UnifiedVideoPlayer: No player available for seek request");
            return; // the request stays until it changes again
        }
        player->seek(seconds, MediaPlayer::SeekMode::exact);
        state_.setRequestSeekTime(std::nullopt);
    });
    // Unlike a seek, a step is cleared even when there is no player, because stepFrames then
    // simply does nothing.
    connect(&state_, &VideoPlayerState::stepRequested, this, [this](double seconds) {
        stepBySeconds(seconds);
        state_.setRequestStepSeconds(std::nullopt);
    });
    // Brings the covers and controls in line with the state as it was handed in, before its first
    // change.
    applyState();
}

// The observation and the stored connections are cut while the members their callbacks use still
// exist. An external player is neither paused nor deleted here.
UnifiedVideoPlayer::~UnifiedVideoPlayer() {
    clipObservation_.reset();
    disconnect(readyToPlay_);
    disconnect(readyToPlayFailed_);
    disconnect(durationWatch_);
}

// Can be called repeatedly, as the old controls are deleted first. With controls switched off or
// hidden, controls_ stays null, which is why its users test it.
void UnifiedVideoPlayer::rebuildControls() {
    delete controls_;
    controls_ = nullptr;
    if (!config_.showControls || config_.controlsPosition == VideoPlayerConfiguration::ControlsPosition::hidden) return;
    const bool overlay = config_.controlsPosition == VideoPlayerConfiguration::ControlsPosition::overlay;
    controls_ = new UnifiedPlayerControls(*this, overlay, overlay ? videoArea_ : this);
    if (overlay) {
        // The cast holds because the constructor gives videoArea_ a QStackedLayout.
        auto* stack = static_cast<QStackedLayout*>(videoArea_->layout());
        stack->addWidget(controls_);
        controls_->raise();
    } else {
        layout()->addWidget(controls_);
    }
}

// Hands the play button to an outside owner. Once write is set, togglePlayPause sends it the
// opposite of read and leaves the player alone: read giving false leads to write(true), and a
// missing read counts as false. The play icon follows read as well, hence the refresh.
void UnifiedVideoPlayer::setArrivalPlay(std::function<bool()> read, std::function<void(bool)> write) {
    readArrival_ = std::move(read);
    writeArrival_ = std::move(write);
    applyState();
}

// Takes effect once: later calls return while keys_ is set, so a second router is ignored. A
// configuration without a key screen gets no key handling.
void UnifiedVideoPlayer::attachKeys(WindowKeyRouter* router) {
    if (!config_.keyScreen || keys_ || !router) return;
    QPointer<UnifiedVideoPlayer> self(this);
    keys_ = new HandlesKeys(this, router, *config_.keyScreen,
                            [self](const RoutedKey& key) { return self && self->handleKey(key); });
}

void UnifiedVideoPlayer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag keeps a repeated show event from loading the video again.
    if (!isSetUp_) setupPlayer();
}

void UnifiedVideoPlayer::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Spontaneous hides come from the window system, for example on minimising, and leave playback
    // running. A hide by the application releases the player.
    if (!event->spontaneous() && isSetUp_) teardownPlayer();
}

// player_ is null before setup and after teardown, and then the external player, if there is one,
// still answers. Operations that read player_ directly do nothing in that time.
MediaPlayer* UnifiedVideoPlayer::playerInUse() const { return player_ ? player_.data() : externalPlayer_.data(); }

// Puts the configured clip back into the state, so bounds moved by adjustClip are replaced at the
// next setup that has a player.
void UnifiedVideoPlayer::setClipBounds() { state_.setClip(clipBoundsFrom(config_.clipStartMs, config_.clipEndMs)); }

// An external player takes precedence over the URL; with neither, an error is shown. In both
// branches the clip bounds must be in the state before startWhenReady, which reads the clip start
// from there.
void UnifiedVideoPlayer::setupPlayer() {
    isSetUp_ = true;
    if (externalPlayer_) {
        MediaPlayer* player = externalPlayer_;
        player_ = player;
        if (owned_) owned_.release()->deleteLater();
        view_->setPlayer(player);
        laser_->setPausedPlayer(player);
        state_.setError(false, std::nullopt);
        // The state holds volume from 0 to 1 and the player takes percent, so 0.4 becomes 40.
        player->setVolume(state_.volume() * 100.0);
        player->setMuted(state_.isMuted());
        applyAudioRule(player);
        setupClipObservation(player);
        if (player->frameRate() > 0) detectedFrameRate_ = player->frameRate();
        // An idle player has nothing to wait for, and a known duration is taken at once. Otherwise
        // the loading cover waits for the first usable duration.
        if (player->status() == MediaPlayer::Status::idle) {
            state_.setLoading(false);
        } else if (player->duration() > 0) {
            state_.setDuration(player->duration());
            state_.setLoading(false);
        } else {
            QPointer<MediaPlayer> watched(player);
            // Drops the watch of an earlier setup, so two of them never run side by side.
            disconnect(durationWatch_);
            durationWatch_ = connect(player, &MediaPlayer::durationChanged, this, [this, watched](double seconds) {
                if (!watched || seconds <= 0) return;
                // Works once: zero or negative durations are skipped above, and the first positive
                // one ends the watch.
                disconnect(durationWatch_);
                state_.setDuration(seconds);
                state_.setLoading(false);
            });
        }
        setClipBounds();
        // Without autoplay a playing flag left over from before is cleared, and the playingChanged
        // slot carries that on to the player as a pause.
        if (!config_.autoPlay && state_.isPlaying()) state_.setPlaying(false);
        startWhenReady(player);
        return;
    }
    // isSetUp_ stays set here, so showing the widget again does not repeat the attempt unless a
    // teardown came between.
    if (!url_) {
        state_.setError(true, AppLanguage::string("No video URL").toStdString());
        state_.setLoading(false);
        return;
    }
    state_.setLoading(true);
    state_.setError(false, std::nullopt);
    if (owned_) owned_.release()->deleteLater();
    owned_ = std::make_unique<MediaPlayer>(playerOptions());
    MediaPlayer* player = owned_.get();
    player->setVolume(state_.volume() * 100.0);
    player->setMuted(state_.isMuted());
    // The picture must be attached before the file opens.
    view_->setPlayer(player);
    laser_->setPausedPlayer(player);
    setClipBounds();
    // The handlers are connected before load(), so an early result is not missed. The guarded
    // pointer turns a late signal into a no-op once the player is gone.
    QPointer<MediaPlayer> watched(player);
    connect(player, &MediaPlayer::loaded, this, [this, watched] {
        if (watched) assetLoaded(watched);
    });
    connect(player, &MediaPlayer::loadFailed, this, [this, watched](int, const QString& message) {
        if (watched) itemFailed(watched, message);
    });
    setupClipObservation(player);
    // Must be set before load(), because itemFailed, handleTick and beginPlayback ignore a player
    // that is not player_.
    player_ = player;
    MediaPlayer::LoadOptions options;
    // Opens the file at the clip start; beginPlayback still makes an exact seek to the same place
    // before playing.
    if (state_.clip().start) options.start = *state_.clip().start;
    player->load(*url_, options);
    applyAudioRule(player);
    startWhenReady(player);
}

// Returns to the state before setup, so that a later show can set up afresh. An external player is
// paused and let go but not deleted; one created here is deleted as well.
void UnifiedVideoPlayer::teardownPlayer() {
    isSetUp_ = false;
    disconnect(readyToPlay_);
    disconnect(readyToPlayFailed_);
    disconnect(durationWatch_);
    clipObservation_.reset();
    // Has to come before player_ is cleared, while the player can still be reached through it.
    if (MediaPlayer* player = player_) player->pause();
    player_ = nullptr;
    view_->picture().show(externalPlayer_, false);
    // A stop can come from the player's own signal: it goes once that has returned.
    if (owned_) owned_.release()->deleteLater();
    // Makes a scrub end that is still pending, by seek or by timer, fail the check in finishScrub,
    // so it cannot resume playback after the teardown.
    ++scrubGeneration_;
    scrubProgress_.reset();
    isDraggingTimeline_ = false;
    wasPlayingBeforeScrub_ = false;
    applyState();
}

// A duration or frame rate of zero means unknown here and leaves the earlier value in place; the
// loading cover goes in either case.
void UnifiedVideoPlayer::assetLoaded(MediaPlayer* player) {
    if (player->duration() > 0) state_.setDuration(player->duration());
    if (player->frameRate() > 0) detectedFrameRate_ = player->frameRate();
    state_.setLoading(false);
}

// The player's own message goes only to the diagnostics, while the cover shows a fixed translated
// text. Clearing the loading flag ends the wait on failure too.
void UnifiedVideoPlayer::itemFailed(MediaPlayer* player, const QString& message) {
    if (player != player_) return;
    CoreDiagnostics::report(DiagnosticSeverity::error, DiagnosticSubsystem::video,
                            "UnifiedVideoPlayer: the video failed to load: " + message.toStdString());
    state_.setError(true, AppLanguage::string("Video failed to load").toStdString());
    state_.setLoading(false);
}

void UnifiedVideoPlayer::startWhenReady(MediaPlayer* player) {
    // Copied now, so moving the clip start during the load does not change where playback begins.
    const std::optional<double> clipStart = state_.clip().start;
    disconnect(readyToPlay_);
    disconnect(readyToPlayFailed_);
    // Only a player that is still loading is waited for; with any other status playback begins at
    // once.
    if (player->status() == MediaPlayer::Status::loading) {
        QPointer<MediaPlayer> watched(player);
        // Queued, so it runs from the event loop after the loaded signal has returned and
        // assetLoaded has filled in duration and frame rate.
        readyToPlay_ = connect(player, &MediaPlayer::loaded, this, [this, watched, clipStart] {
            disconnect(readyToPlay_);
            disconnect(readyToPlayFailed_);
            if (watched) beginPlayback(watched, clipStart);
        }, Qt::QueuedConnection);
        // A failed load cancels the pending start; otherwise a later successful load of the same
        // player would begin playback unexpectedly.
        readyToPlayFailed_ = connect(player, &MediaPlayer::loadFailed, this, [this] {
            disconnect(readyToPlay_);
            disconnect(readyToPlayFailed_);
        });
        return;
    }
    beginPlayback(player, clipStart);
}

// With a clip start, playing waits for the seek to finish, so nothing before the clip is played.
// The seek is made without autoplay too, which leaves the picture resting at the clip start.
void UnifiedVideoPlayer::beginPlayback(MediaPlayer* player, std::optional<double> clipStart) {
    if (player != player_) return;
    if (!clipStart) {
        if (config_.autoPlay) play();
        return;
    }
    QPointer<MediaPlayer> watched(player);
    seekThen(player, *clipStart, MediaPlayer::SeekMode::exact, [this, watched] {
        if (watched && watched == player_ && config_.autoPlay) play();
    });
}

// Runs done once, when this very seek finishes. The success flag is ignored, so done must cope
// with a seek that was not completed.
void UnifiedVideoPlayer::seekThen(MediaPlayer* player, double seconds, MediaPlayer::SeekMode mode,
                                  std::function<void()> done) {
    // The id tells this seek from others running on the same player, such as those of a scrub. It
    // is known only on return, so the finish signal has to arrive after that.
    const uint64_t id = player->seek(seconds, mode);
    if (!done) return;
    // Shared because the lambda needs its own connection to cut it, and the handle exists only
    // after connect returns.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(player, &MediaPlayer::seekFinished, this, [connection, id, done](quint64 finished, bool) {
        if (finished != id) return;
        QObject::disconnect(*connection);
        done();
    });
}

// Assigning the new observation destroys the previous one, so only one player at a time reports
// ticks and ends.
void UnifiedVideoPlayer::setupClipObservation(MediaPlayer* player) {
    clipObservation_ = std::make_unique<ClipPlaybackObservation>(player);
    QPointer<MediaPlayer> watched(player);
    clipObservation_->observeTime([this, watched](double seconds) {
        if (watched) handleTick(seconds, watched);
    });
    clipObservation_->observeEnd([this, watched] {
        if (watched) handleItemEnd(watched);
    });
}

void UnifiedVideoPlayer::handleTick(double seconds, MediaPlayer* player) {
    // During a drag the pointer sets the position; ticks would pull the shown time back to where
    // the player is.
    if (player != player_ || isDraggingTimeline_) return;
    state_.setCurrentTime(seconds);
    if (callbacks_.onTimeUpdate) callbacks_.onTimeUpdate(seconds);
    const ClipBounds& clip = state_.clip();
    std::optional<double> end;
    if (clip.end) {
        const double limit = player->duration();
        // An unknown duration is passed as no limit; passed as 0 it would read as a video of no
        // length.
        end = clampedClipEnd(clip.start.value_or(0), *clip.end, limit > 0 ? std::optional(limit) : std::nullopt);
        // A clip ending at the item's end is left to the item-end handling.
        if (limit > 0 && !clipEndBoundary(clip.start.value_or(0), *clip.end, limit)) end.reset();
    }
    // With a clip from 10 to 20 s in a 60 s video, a tick at 20.02 s triggers the boundary. The
    // pause test keeps it from firing again after the stop and lets a paused picture be stepped
    // past the end. Looping needs an explicit clip start; without one the player stops.
    if (!player->isPaused() && config_.respectClipBoundaries && end && seconds >= *end) {
        handleBoundary(config_.loopPlayback && clip.start ? Boundary::loop : Boundary::stop, player);
        return;
    }
    handleBoundary(Boundary::none, player);
}

// The flag makes the next toggle rewind before playing; play() clears it again.
void UnifiedVideoPlayer::markAtEnd() {
    pause();
    state_.setAtEnd(true);
}

void UnifiedVideoPlayer::handleItemEnd(MediaPlayer* player) {
    if (player != player_) return;
    const ClipBounds& clip = state_.clip();
    if (!clip.end) {
        // Played out without a clip: stopped, and Play rewinds.
        markAtEnd();
        return;
    }
    const double start = clip.start.value_or(0);
    const double d = player->duration();
    // Written as a negation so that a duration that is not a number also ends here.
    if (!config_.respectClipBoundaries || !(d > 0)) {
        markAtEnd();
        return;
    }
    // The clip begins beyond the file, for example at 70 s in a 60 s video, so there is nothing to
    // loop and the boundary callback is not called.
    if (start >= d) {
        handleBoundary(Boundary::pause, player);
        return;
    }
    // A tenth of a second of tolerance: in a 60 s video a clip end of 59.95 counts as reached,
    // since it is at least 59.9, while one of 50 falls through to a plain end.
    if (*clip.end >= d - 0.1) {
        handleBoundary(config_.loopPlayback && clip.start ? Boundary::loop : Boundary::stop, player);
        return;
    }
    markAtEnd();
}

// Both the ticks and the item end arrive here. Only a stop reports onClipBoundaryReached; a loop
// and a pause do not.
void UnifiedVideoPlayer::handleBoundary(Boundary kind, MediaPlayer* player) {
    switch (kind) {
    case Boundary::none: return;
    case Boundary::loop: {
        const auto start = state_.clip().start;
        if (!start) return;
        QPointer<MediaPlayer> watched(player);
        // A running player simply carries on from the clip start, so play() is needed only if it
        // was found paused after the seek.
        seekThen(player, *start, MediaPlayer::SeekMode::exact, [this, watched] {
            if (watched && watched->isPaused()) play();
        });
        // At the end of the file playback is restarted at once, without waiting for the seek to
        // finish.
        if (player->isAtEnd()) play();
        return;
    }
    case Boundary::stop:
        markAtEnd();
        if (callbacks_.onClipBoundaryReached) callbacks_.onClipBoundaryReached();
        return;
    case Boundary::pause: markAtEnd(); return;
    }
}

// The rate is set before playing so the first frames already run at the chosen speed. Without a
// player the state and the callback still report playing.
void UnifiedVideoPlayer::play() {
    if (MediaPlayer* player = playerInUse()) {
        player->setRate(mappedPlayerRate(state_.playbackSpeed()));
        player->play();
    }
    state_.setAtEnd(false);
    state_.setPlaying(true);
    if (callbacks_.onPlayStateChanged) callbacks_.onPlayStateChanged(true);
}

void UnifiedVideoPlayer::pause() {
    if (MediaPlayer* player = playerInUse()) player->pause();
    state_.setPlaying(false);
    if (callbacks_.onPlayStateChanged) callbacks_.onPlayStateChanged(false);
}

void UnifiedVideoPlayer::togglePlayPause() {
    if (writeArrival_) {
        writeArrival_(!(readArrival_ && readArrival_()));
        return;
    }
    if (state_.isPlaying()) {
        pause();
        return;
    }
    if (state_.isAtEnd()) {
        // Replays from the clip start, or from 0 without one; a plain play() would start from the
        // end position.
        if (MediaPlayer* player = player_) player->seek(state_.clip().start.value_or(0), MediaPlayer::SeekMode::exact);
        state_.setAtEnd(false);
    }
    play();
}

// Negative counts step backwards. Before setup or on an idle player the step is dropped.
void UnifiedVideoPlayer::stepFrames(int frames) {
    MediaPlayer* player = player_;
    if (!player || player->status() == MediaPlayer::Status::idle) return;
    player->stepFrames(frames);
}

void UnifiedVideoPlayer::stepBySeconds(double seconds) {
    // The 64-bit count is limited to a million frames either way before it is narrowed to int.
    stepFrames(static_cast<int>(std::clamp<int64_t>(VideoTransportKeys::frameCount(seconds, detectedFrameRate_), -1'000'000, 1'000'000)));
}

// Asking also claims the slot: a true result restarts the timer, so call this only when a seek
// follows. Skips and scrubs share the timer, and the first call passes because the timer is not
// yet valid. The interval is in seconds, the elapsed time in milliseconds.
bool UnifiedVideoPlayer::throttle() {
    if (lastSeek_.isValid() && lastSeek_.elapsed() < kMinSeekInterval * 1000) return false;
    lastSeek_.start();
    return true;
}

void UnifiedVideoPlayer::skip(double seconds) {
    MediaPlayer* player = playerInUse();
    // The player is tested first, so a press without one does not use up the slot. A press that
    // comes too soon is dropped, not queued.
    if (!player || !throttle()) return;
    const double target =
        skipTarget(player->currentTime(), seconds, state_.duration(), state_.clip(), config_.respectClipBoundaries);
    player->seek(target, MediaPlayer::SeekMode::exact); // 0.033 s: exact here
}

// Goes to the clip start even when respectClipBoundaries is off; goToEnd treats the clip end the
// same way. Neither is throttled.
void UnifiedVideoPlayer::goToStart() {
    if (MediaPlayer* player = playerInUse()) player->seek(state_.clip().start.value_or(0), MediaPlayer::SeekMode::exact);
}

void UnifiedVideoPlayer::goToEnd() {
    if (MediaPlayer* player = playerInUse())
        player->seek(state_.clip().end.value_or(state_.duration()), MediaPlayer::SeekMode::exact);
}

// The first change of a drag stops playback and remembers whether to resume; further changes only
// move the position.
void UnifiedVideoPlayer::scrubChanged(double fraction) {
    if (!isDraggingTimeline_) {
        ++scrubGeneration_;
        // Must be read before pause(), which clears the flag.
        wasPlayingBeforeScrub_ = state_.isPlaying();
        if (state_.isPlaying()) pause();
        isDraggingTimeline_ = true;
    }
    // Recorded for every move, even when the throttle drops the seek below. Those seeks go to
    // keyframes, which is quicker, and endScrub makes the exact one.
    scrubProgress_ = fraction;
    if (MediaPlayer* player = playerInUse(); player && throttle())
        player->seek(timeForProgress(fraction, state_.duration(), state_.clip(), config_.respectClipBoundaries),
                     MediaPlayer::SeekMode::keyframe);
    applyState();
}

// The last seek is exact and skips the throttle, but restarts its timer, so a skip straight after
// it is held back. The drag counts as running until finishScrub.
void UnifiedVideoPlayer::endScrub(double fraction) {
    MediaPlayer* player = playerInUse();
    if (!player) {
        isDraggingTimeline_ = false;
        scrubProgress_.reset();
        wasPlayingBeforeScrub_ = false;
        applyState();
        return;
    }
    const bool resume = wasPlayingBeforeScrub_;
    const uint64_t generation = scrubGeneration_;
    lastSeek_.start();
    QPointer<UnifiedVideoPlayer> self(this);
    seekThen(player, timeForProgress(fraction, state_.duration(), state_.clip(), config_.respectClipBoundaries),
             MediaPlayer::SeekMode::exact, [self, generation, resume] {
                 if (self) self->finishScrub(generation, resume);
             });
    // Ends the scrub even if the seek never reports back; otherwise ticks would stay ignored.
    // Whichever comes second finds the drag already over and does nothing.
    QTimer::singleShot(kScrubFallbackMs, this, [self, generation, resume] {
        if (self) self->finishScrub(generation, resume);
    });
}

void UnifiedVideoPlayer::finishScrub(uint64_t generation, bool resume) {
    // Say scrub 5 was ended by its seek and drag 6 has begun: the timer of scrub 5 still fires,
    // but 5 is not 6, so the new drag goes on.
    if (generation != scrubGeneration_ || !isDraggingTimeline_) return;
    isDraggingTimeline_ = false;
    scrubProgress_.reset();
    wasPlayingBeforeScrub_ = false;
    if (resume) play();
    applyState();
}

// Silencing by speed is kept apart from mute, so the user's mute choice survives a visit to a
// speed without sound.
void UnifiedVideoPlayer::applyAudioRule(MediaPlayer* player) {
    if (player) player->setSoundSilenced(!speedKeepsSound(state_.playbackSpeed()));
}

void UnifiedVideoPlayer::setSpeed(float rate) {
    const float clamped = static_cast<float>(clampedChosenSpeed(rate));
    // Has to be read before the state takes the new speed, or the comparison below would find no
    // difference.
    const bool soundBefore = speedKeepsSound(state_.playbackSpeed());
    state_.setPlaybackSpeed(clamped);
    if (soundBefore != speedKeepsSound(clamped)) applyAudioRule(player_);
    // A paused player is left as it is, since playing here would start it; play() applies the
    // stored speed later.
    if (state_.isPlaying())
        if (MediaPlayer* player = player_) {
            player->setRate(mappedPlayerRate(clamped));
            player->play();
        }
}

void UnifiedVideoPlayer::selectSpeed(float rate) {
    setSpeed(rate);
    if (controls_) controls_->closeSpeedPicker();
}

void UnifiedVideoPlayer::toggleMute() {
    state_.setMuted(!state_.isMuted());
    if (MediaPlayer* player = player_) player->setMuted(state_.isMuted());
}

// Raising the volume above zero also lifts a mute. Setting it to 0 leaves the mute flag alone,
// though the icon then shows the muted symbol.
void UnifiedVideoPlayer::setVolume(float volume) {
    state_.setVolume(volume);
    if (MediaPlayer* player = player_) player->setVolume(volume * 100.0);
    if (volume > 0 && state_.isMuted()) {
        state_.setMuted(false);
        if (MediaPlayer* player = player_) player->setMuted(false);
    }
}

// The adjusted bounds are in milliseconds, the state and the player in seconds. With new bounds of
// 12000 and 20000, a player at 10 s or at 25 s is sent to 12 s, and one at 15 s stays. No result
// means no change and no callback.
void UnifiedVideoPlayer::adjustClip(bool start, int64_t deltaMs) {
    const auto adjusted = adjustedClip(state_.clip(), state_.duration(), start, deltaMs);
    if (!adjusted) return;
    state_.setClip({adjusted->start / 1000.0, adjusted->end / 1000.0});
    if (callbacks_.onClipAdjusted) callbacks_.onClipAdjusted(adjusted->start, adjusted->end);
    if (MediaPlayer* player = player_) {
        const double now = player->currentTime();
        if (now < adjusted->start / 1000.0 || now > adjusted->end / 1000.0)
            player->seek(adjusted->start / 1000.0, MediaPlayer::SeekMode::exact);
    }
}

void UnifiedVideoPlayer::toggleFullscreen() {
    if (callbacks_.onFullscreen) {
        callbacks_.onFullscreen();
        return;
    }
    auto& display = ExternalDisplayController::shared();
    // Asks for this widget's own presentation, so one started by another owner is not taken for
    // it.
    if (display.isPresenting(presentationOwner_)) {
        display.stopPresenting();
        return;
    }
    MediaPlayer* player = externalPlayer_ ? externalPlayer_.data() : player_.data();
    if (!player) return;
    PresentationSession session;
    session.owner = presentationOwner_;
    display.startPresenting(ProjectedContent::player(player), session);
}

QString UnifiedVideoPlayer::presentIconName() const {
    // With an onFullscreen handler the outcome is not tracked here, so the icon stays on the
    // enlarging one.
    const bool presenting = !callbacks_.onFullscreen && ExternalDisplayController::shared().isPresenting(presentationOwner_);
    return presenting ? QStringLiteral("arrow.down.right.and.arrow.up.left") : QStringLiteral("arrow.up.left.and.arrow.down.right");
}

bool UnifiedVideoPlayer::playerIsPlaying() const {
    const MediaPlayer* player = playerInUse();
    return player && !player->isPaused();
}

// True means the key was used. While playing, the arrow actions skip by seconds; while paused, the
// same keys step frames over a fraction of that time, such as 1 s against 0.025 s for back.
bool UnifiedVideoPlayer::handleKey(const RoutedKey& key) {
    if (!config_.keyScreen) return false;
    const auto action = key.keymap.action(key.chord, KeyScope::liveCaptureReview);
    if (!action) return false;
    const bool playing = playerIsPlaying();
    switch (*action) {
    case KeyAction::playPause: togglePlayPause(); return true;
    case KeyAction::back: playing ? skip(-1) : stepBySeconds(-0.025); return true;
    case KeyAction::forward: playing ? skip(1) : stepBySeconds(0.025); return true;
    case KeyAction::backLarge: playing ? skip(-5) : stepBySeconds(-0.25); return true;
    case KeyAction::forwardLarge: playing ? skip(5) : stepBySeconds(0.25); return true;
    case KeyAction::mute: toggleMute(); return true;
    case KeyAction::frameBack: stepFrames(-1); return true;
    case KeyAction::frameForward: stepFrames(1); return true;
    case KeyAction::speedDown: setSpeed(PlaybackSpeed::slower(state_.playbackSpeed())); return true;
    case KeyAction::speedUp: setSpeed(PlaybackSpeed::faster(state_.playbackSpeed())); return true;
    case KeyAction::volumeDown: setVolume(std::max(0.0f, state_.volume() - 0.1f)); return true;
    case KeyAction::volumeUp: setVolume(std::min(1.0f, state_.volume() + 0.1f)); return true;
    case KeyAction::goToStart: goToStart(); return true;
    case KeyAction::goToEnd: goToEnd(); return true;
    default: return false;
    }
}

// Within a clip the time counts from its start: for 10 to 20 s, a position of 12.5 reads as 2.5 of
// 10 s. A position before the clip shows as 0, and an empty clip length leaves the full duration.
QString UnifiedVideoPlayer::timeText() const {
    double current = state_.currentTime();
    double total = state_.duration();
    if (config_.respectClipBoundaries) {
        if (const auto start = state_.clip().start) current = std::max(0.0, current - *start);
        if (const auto length = state_.clipDuration(); length && *length > 0) total = *length;
    }
    return QString::fromStdString(playerTimeText(current) + " / " + playerTimeText(total));
}

QString UnifiedVideoPlayer::playIconName() const {
    if (readArrival_) return QString::fromLatin1(readArrival_() ? "pause.fill" : "play.fill");
    if (state_.isPlaying()) return QStringLiteral("pause.fill");
    if (state_.isAtEnd()) return QStringLiteral("arrow.counterclockwise");
    return QStringLiteral("play.fill");
}

// The limits are exclusive and tested upwards, so 0.33 already gives the second wave and 0.66 the
// third.
QString UnifiedVideoPlayer::volumeIconName() const {
    const float v = state_.volume();
    if (state_.isMuted() || v == 0) return QStringLiteral("speaker.slash.fill");
    if (v < 0.01f) return QStringLiteral("speaker.fill");
    if (v < 0.33f) return QStringLiteral("speaker.wave.1.fill");
    if (v < 0.66f) return QStringLiteral("speaker.wave.2.fill");
    return QStringLiteral("speaker.wave.3.fill");
}

// Asks for the cover's own hidden flag, because isVisible() would be false whenever a parent is
// not on screen.
bool UnifiedVideoPlayer::isErrorShown() const { return !error_->isHidden(); }

QString UnifiedVideoPlayer::errorTitle() const {
    auto* title = error_->findChild<QLabel*>(QStringLiteral("errorTitle"));
    return title ? title->text() : QString();
}

// An error takes precedence over loading, so the two covers are not shown together. Overlay
// controls are raised last and therefore end up above the error cover.
void UnifiedVideoPlayer::applyState() {
    loading_->setVisible(config_.showLoadingIndicator && state_.isLoading() && !state_.hasError());
    error_->setVisible(state_.hasError());
    errorMessage_->setText(QString::fromStdString(state_.errorMessage().value_or(std::string())));
    errorMessage_->setVisible(state_.errorMessage().has_value());
    if (error_->isVisible()) error_->raise();
    if (controls_) {
        controls_->refresh();
        if (controls_->isOverlay()) controls_->raise();
    }
}

} // namespace vantorel
