/*
 * Lets the user draw over a project's active video angle in one separate window, optionally bound
 * to a clip that loops. The free functions in AnnotationWindowRules hold the time and size
 * arithmetic; the content widget feeds them the player manager's time and duration and turns their
 * answers into seeks. Player signals flow back through sync and the time handler, which refresh
 * the picture, canvas, label and scrubber. The controller builds the content, hands it to a panel
 * window, routes keys to it and tidies the project on close. The content borrows the project's
 * players, so it must stop using them once the project is destroyed.
 */
#include "screens/annotation/AnnotationWindow.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/DrawingLayerPlacement.h"
#include "engines/playback/MpvAnglePlayer.h"
#include "engines/playback/ProjectVideoSource.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "log/DiagnosticLog.h"
#include "platform/media/MediaPlayer.h"
#include "records/TimeFormat.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/AnnotationFocusHeader.h"
#include "screens/annotation/AnnotationHoldDriving.h"
#include "screens/annotation/AnnotationHoldPill.h"
#include "screens/annotation/MagnifierFrameSampler.h"
#include "screens/annotation/WindowAnnotationManager.h"
#include "screens/annotation/toolbars/AnnotationToolbar.h"
#include "screens/annotation/toolbars/AnnotationToolbarPanel.h"
#include "screens/shell/PanelWindow.h"
#include "screens/video/PlayerPicture.h"
#include "screens/video/VideoPlayerView.h"
#include "keys/RoutedKey.h"
#include "keys/WindowKeyRouter.h"
#include "state/AnnotationHoldRuntime.h"
#include "state/KeyBundles.h"
#include "state/WindowState.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace AnnotationWindowRules {

// The factors apply first and the caps second, with fractions dropped: a 1920 × 1080 area gives
// 1536 × 918, capped to 1400 × 900, while 1366 × 768 gives 1092 × 652.
QSize windowSize(QSize visible) {
    return {static_cast<int>(std::min(1400.0, 0.8 * visible.width())),
            static_cast<int>(std::min(900.0, 0.85 * visible.height()))};
}

// For a clip of 5000 to 9000 in a 60000 ms item, 9001 and 4999 loop back but 9000 does not, since
// both comparisons are strict.
bool loopsBack(int64_t startMs, int64_t endMs, double currentMs, std::optional<double> itemLengthMs) {
    const bool known = itemLengthMs && *itemLengthMs > 0;
    // A clip that starts at or beyond the end of the footage can never be reached, so looping
    // would only seek again on every tick.
    if (known && static_cast<double>(startMs) >= *itemLengthMs) return false;
    // An end within 100 ms of the footage's end counts as running to it: with 60000 ms of footage,
    // any end from 59900 up. The player may stop before it passes such an end, so itemEnded
    // restarts these clips. A position before the start still loops back here.
    const bool endAtFootageEnd = known && static_cast<double>(endMs) >= *itemLengthMs - 100;
    if (!endAtFootageEnd && currentMs > static_cast<double>(endMs)) return true;
    return currentMs < static_cast<double>(startMs);
}

// Uses the same 100 ms margin as loopsBack, and the two must change together: a wider margin there
// alone would leave some clips that neither path restarts. An unknown length gives false, which
// leaves the clip to the timer.
bool restartsAtItemEnd(int64_t startMs, int64_t endMs, std::optional<double> itemLengthMs) {
    return itemLengthMs && *itemLengthMs > 0 && static_cast<double>(startMs) < *itemLengthMs &&
           static_cast<double>(endMs) >= *itemLengthMs - 100;
}

// Window titles are not looked up in the catalogues: they read the same in every language.
QString title(const std::optional<AnnotationClipFocus>& focus) {
    return focus ? QLatin1String("Annotating ") + QString::fromStdString(focus->title) : QLatin1String("Annotation Window");
}

namespace {
// Drops the fraction, so 1.2349 s becomes 1234 ms. NaN, infinity and negative values become 0,
// because converting a non-finite double to an integer is undefined.
int64_t wholeMs(double seconds) { return std::isfinite(seconds) && seconds > 0 ? static_cast<int64_t>(seconds * 1000) : 0; }
} // namespace

ClipRange clipRange(const std::optional<AnnotationClipFocus>& focus, double durationSeconds) {
    if (focus) return {focus->startMs, focus->endMs};
    return {0, wholeMs(durationSeconds)};
}

// With a focus both parts count from the clip's start: at 12 s in a clip of 10000 to 15000 ms the
// values formatted are 2000 and 5000 ms. Without one, the raw seconds go through the Seconds
// overload.
std::string timeLabel(double currentSeconds, const std::optional<AnnotationClipFocus>& focus, double durationSeconds) {
    if (!focus)
        return TimeFormat::clock(TimeFormat::Seconds{currentSeconds}) + " / " +
               TimeFormat::clock(TimeFormat::Seconds{durationSeconds});
    const int64_t now = wholeMs(currentSeconds);
    return TimeFormat::clock(now - focus->startMs) + " / " + TimeFormat::clock(focus->endMs - focus->startMs);
}

// At 12 s in a clip that starts at 10000 ms the plain target is 7 s, so the result is 10 s; at 18
// s it is 13 s.
double backTarget(double currentSeconds, int64_t clipStartMs) {
    const double target = currentSeconds - 5;
    const double start = static_cast<double>(clipStartMs) / 1000;
    return start >= target ? start : target;
}

// The mirror of backTarget: at 12 s in a clip ending at 15000 ms the plain target of 17 s is cut
// to 15 s.
double forwardTarget(double currentSeconds, int64_t clipEndMs) {
    const double target = currentSeconds + 5;
    const double end = static_cast<double>(clipEndMs) / 1000;
    return end < target ? end : target;
}

// For 10000 to 15000 ms a fraction of 0.5 gives 12.5 s. Fractions outside 0 to 1 are clamped
// first, so the result stays within the range.
std::optional<double> scrubSeconds(double fraction, const ClipRange& range) {
    const double span = static_cast<double>(range.endMs) / 1000 - static_cast<double>(range.startMs) / 1000;
    if (!(span > 0)) return std::nullopt;
    return static_cast<double>(range.startMs) / 1000 + std::clamp(fraction, 0.0, 1.0) * span;
}

// The inverse of scrubSeconds: 12.5 s in 10000 to 15000 ms gives 0.5. An empty range gives 0, and
// positions outside the clip stick to the nearer end.
double scrubProgress(double currentSeconds, const ClipRange& range) {
    const double span = static_cast<double>(range.endMs) / 1000 - static_cast<double>(range.startMs) / 1000;
    double p = span > 0 ? (currentSeconds - static_cast<double>(range.startMs) / 1000) / span : 0;
    // A non-finite player time must be caught before the clamp, because std::clamp passes NaN
    // through and it would reach the painting code.
    if (!std::isfinite(p)) p = 0;
    return std::clamp(p, 0.0, 1.0);
}

} // namespace AnnotationWindowRules

namespace {

namespace WindowRules = AnnotationWindowRules;

// Gives null when there is no active player or it is not an MpvAnglePlayer, so callers must be
// ready for a window without a picture.
MediaPlayer* activeMedia(SyncedVideoPlayerManager& players) {
    auto* angle = qobject_cast<MpvAnglePlayer*>(players.player(players.activePlayerIndex()));
    return angle ? &angle->media() : nullptr;
}

// Turns the player's seconds into milliseconds. A duration of zero, below zero or NaN fails the
// comparison and becomes none, which the loop rules read as unknown.
std::optional<double> itemLengthMs(MediaPlayer* media) {
    return media && media->duration() > 0 ? std::optional(media->duration() * 1000) : std::nullopt;
}

// The bar over the clip: the played part in the accent with a knob at its end; a click or a
// drag seeks, and while dragging the knob follows the pointer rather than the player.
class ClipScrubber : public QWidget {
public:
    // The bar knows nothing of players or clips: progress is asked for at each paint and must be 0
    // to 1, and seek receives a fraction of the width. The owner has to call update when the time
    // moves.
    ClipScrubber(std::function<double()> progress, std::function<void(double)> seek, QWidget* parent)
        : QWidget(parent), progress_(std::move(progress)), seek_(std::move(seek)) {
        setFixedHeight(12);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        // During a drag the stored fraction wins, so the knob does not jump back while the player
        // is still catching up with the seeks.
        const double progress = dragging_ ? *dragging_ : progress_();
        const QRectF track(0, height() / 2.0 - 2, w, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 51));
        p.drawRoundedRect(track, 2, 2);
        p.setBrush(ThemeColors::current().accent);
        p.drawRoundedRect(QRectF(track.left(), track.top(), w * progress, 4), 2, 2);
        p.setBrush(QColor(0, 0, 0, 77));
        // The shadow is the knob's circle moved down one pixel, so it has to be drawn before the
        // white one. Both are 12 px wide and centred on the end of the played part.
        p.drawEllipse(QRectF(w * progress - 6, 1, 12, 12));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(w * progress - 6, 0, 12, 12));
    }
    void mousePressEvent(QMouseEvent* event) override {
        // A press seeks at once but does not start a drag, so after a plain click the knob follows
        // the player's own time.
        pressX_ = event->position().x();
        seek_(fraction(pressX_));
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const double x = event->position().x();
        // Movement under 2 px from the press is taken as an unsteady click. Once a drag has begun
        // the threshold no longer applies, so the pointer can come back to where it started.
        if (!dragging_ && std::abs(x - pressX_) < 2) return;
        dragging_ = fraction(x);
        seek_(*dragging_);
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        // Dropping the fraction hands the knob back to the player's time. No seek is needed here,
        // as the press or the last move already sent one.
        dragging_.reset();
        update();
    }

private:
    // A width of 0, possible before the first layout, would otherwise divide by zero.
    double fraction(double x) const { return width() > 0 ? std::clamp(x / width(), 0.0, 1.0) : 0.0; }

    std::function<double()> progress_;
    std::function<void(double)> seek_;
    std::optional<double> dragging_;
    double pressX_ = 0;
};

QToolButton* roundButton(QWidget* parent, const char* symbol, const char* name, int size, int frame, const QColor& back,
                         const QColor& ink) {
    auto* b = new QToolButton(parent);
    b->setFixedSize(frame, frame);
    b->setIconSize(QSize(size, size));
    b->setToolTip(AppLanguage::string(name));
    dressToolButton(b, symbol, name, ink);
    // Half the frame as radius makes a square button a circle, 22 px for a frame of 44. The
    // HexArgb names keep the alpha of translucent colours, which the default name format drops.
    b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: %1px; background: %2; color: %3; }")
                         .arg(frame / 2)
                         .arg(back.name(QColor::HexArgb), ink.name(QColor::HexArgb)));
    return b;
}

} // namespace

AnnotationWindowContent::AnnotationWindowContent(ProjectContext& context, NavigationState& navigation,
                                                 std::optional<AnnotationClipFocus> focus,
                                                 std::function<void()> onOpenFullSuite, QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation), manager_(windowAnnotationManager(context)),
      focus_(std::move(focus)), onOpenFullSuite_(std::move(onOpenFullSuite)) {
    setObjectName(QStringLiteral("annotationWindowContent"));
    // A plain QWidget subclass paints a style sheet background only with this attribute. The
    // object name in the selector keeps the black from spreading to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#annotationWindowContent { background: black; }"));
    setMinimumSize(800, 600);
    auto& players = context_.playerManager();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new AnnotationFocusHeader(navigation, players, this);
    // With a focus the header gets the clip's game even while another one is still loaded;
    // otherwise it gets the loaded game.
    header_->setFocus(focus_, focus_ ? std::optional(focus_->gameId) : players.loadedGameId());
    column->addWidget(header_);

    stage_ = new QWidget(this);
    picture_ = new VideoPlayerView(stage_);
    placement_ = new DrawingLayerPlacement(stage_);
    canvas_ = new AnnotationCanvas(manager_, DrawingHost::floatingWindow);
    canvas_->setObjectName(QStringLiteral("annotationWindowCanvas"));
    placement_->setContent(canvas_);
    holdRuntime_ = new AnnotationHoldRuntime(this);
    canvas_->setHold(holdRuntime_);
    new AnnotationHoldDriving(*holdRuntime_, manager_, players, this);
    pill_ = new AnnotationHoldPill(*holdRuntime_, nullptr, stage_);
    // Magnifier lenses show the active angle's picture.
    sampler_ = new MagnifierFrameSampler(canvas_);
    canvas_->setMagnifierSampler(sampler_);
    std::function<void()> openFull;
    // The callback stays empty when the caller gave none, so the toolbar panel can tell whether
    // there is a full suite to open.
    if (onOpenFullSuite_) openFull = [this] { onOpenFullSuite_(); };
    auto* bar = new AnnotationToolbarPanel(manager_, DrawingHost::floatingWindow, AnnotationToolbarPanel::Density::full,
                                           {}, std::move(openFull));
    // The whole column is taller than a small window: it scrolls.
    auto* barScroll = new QScrollArea(stage_);
    barScroll->setWidget(bar);
    barScroll->setFrameShape(QFrame::NoFrame);
    barScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    barScroll->viewport()->setAutoFillBackground(false);
    // placeStage casts this pointer back to QScrollArea without a check, so whatever is stored
    // here must stay a scroll area.
    toolbar_ = barScroll;
    column->addWidget(stage_, 1);

    // The control bar: scrubber over a row of play, steps, time and hide; a small button brings
    // a hidden bar back.
    controls_ = new QWidget(this);
    controls_->setObjectName(QStringLiteral("annotationWindowControls"));
    controls_->setAttribute(Qt::WA_StyledBackground);
    controls_->setStyleSheet(QStringLiteral("#annotationWindowControls { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                            " stop:0 rgba(0,0,0,0), stop:1 rgba(0,0,0,204)); }"));
    auto* bottom = new QVBoxLayout(controls_);
    bottom->setContentsMargins(24, 16, 24, 16);
    bottom->setSpacing(12);
    scrubber_ = new ClipScrubber(
        [this] {
            // A paint can still arrive between the project's destruction and the end of this
            // window, when the player manager must not be read.
            if (contextGone_) return 0.0;
            const auto& p = context_.playerManager();
            return WindowRules::scrubProgress(p.currentTime(), WindowRules::clipRange(focus_, p.duration()));
        },
        [this](double f) { scrubTo(f); }, controls_);
    bottom->addWidget(scrubber_);
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    playPause_ = roundButton(controls_, "play.fill", "Play or pause", 18, 44, QColor(255, 255, 255, 38), Qt::white);
    playPause_->setObjectName(QStringLiteral("windowPlayPause"));
    auto* back = roundButton(controls_, "gobackward.5", "Back 5 seconds", 14, 36, QColor(255, 255, 255, 26), Qt::white);
    auto* forward = roundButton(controls_, "goforward.5", "Forward 5 seconds", 14, 36, QColor(255, 255, 255, 26), Qt::white);
    time_ = new QLabel(controls_);
    time_->setObjectName(QStringLiteral("windowTime"));
    QFont mono = scaledSystemFont(12, QFont::Medium);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    time_->setFont(mono);
    time_->setStyleSheet(QStringLiteral("color: rgba(255,255,255,204);"));
    auto* hide = roundButton(controls_, "chevron.down", "Hide controls", 12, 36, QColor(255, 255, 255, 26),
                             QColor(255, 255, 255, 153));
    row->addWidget(playPause_);
    row->addWidget(back);
    row->addWidget(forward);
    row->addWidget(time_);
    row->addStretch();
    row->addWidget(hide);
    bottom->addLayout(row);
    column->addWidget(controls_);
    // The button is a child of the content and not of the control bar, because a child of a hidden
    // widget cannot be shown.
    show_ = roundButton(this, "chevron.up", "Show controls", 12, 20, QColor(0, 0, 0, 128), QColor(255, 255, 255, 153));
    // Replaces the square frame of 20 set by roundButton; the radius of 10 stays, which gives the
    // wider button rounded ends.
    show_->setFixedSize(44, 20);
    show_->hide();
    column->addWidget(show_, 0, Qt::AlignHCenter);
    column->addSpacing(0);

    connect(back, &QToolButton::clicked, this, &AnnotationWindowContent::stepBack);
    connect(forward, &QToolButton::clicked, this, &AnnotationWindowContent::stepForward);
    connect(playPause_, &QToolButton::clicked, this, [&players] { players.togglePlayPause(); });
    connect(hide, &QToolButton::clicked, this, [this] { setControlsShown(false); });
    connect(show_, &QToolButton::clicked, this, [this] { setControlsShown(true); });
    connect(&players, &SyncedVideoPlayerManager::timeChanged, this, [this](double s) {
        // Rounds to the nearest millisecond and takes a non-finite time as 0, since llround has no
        // defined result for NaN or infinity.
        manager_.setCurrentTimeMs(static_cast<int64_t>(std::llround(std::isfinite(s) ? s * 1000 : 0)));
        time_->setText(timeText());
        scrubber_->update();
    });
    connect(&players, &SyncedVideoPlayerManager::stateChanged, this, &AnnotationWindowContent::sync);
    connect(&players, &SyncedVideoPlayerManager::playersChanged, this, &AnnotationWindowContent::sync);
    // The picture the grid let go of attaches late: mpv opens the angle again to draw into it.
    connect(&picture_->picture(), &PlayerPicture::attachedLate, this, [&players](MediaPlayer* media) {
        // Waits for the event loop so the angle is not reopened from inside the signal. With the
        // players as context object, the call is dropped if they are destroyed first.
        QTimer::singleShot(0, &players, [&players, media] {
            const double at = players.currentTime();
            // The media is only compared by address and never dereferenced, so an angle removed in
            // the meantime simply matches nothing.
            for (int i = 0; i < players.playerCount(); ++i)
                if (auto* angle = qobject_cast<MpvAnglePlayer*>(players.player(i)); angle && &angle->media() == media)
                    angle->setAsset(angle->asset(), at);
        });
    });
    // Works in whole milliseconds and never goes below zero: 1234.6 ms seeks to 1.235 s and -40 ms
    // to 0.
    canvas_->onSeekToTimeMs = [&players](double ms) { players.seek(std::round(std::max(0.0, ms)) / 1000.0, false); };
    // Playback can run past the clip's end by up to about a quarter of a second before a tick
    // notices.
    loop_.setInterval(250);
    loop_.setTimerType(Qt::PreciseTimer);
    connect(&loop_, &QTimer::timeout, this, &AnnotationWindowContent::loopTick);
    loop_.start();
    // The project window may go first: from then on nothing here may reach its players.
    connect(&context_, &QObject::destroyed, this, [this] {
        contextGone_ = true;
        loop_.stop();
        if (QWidget* window = this->window()) window->close();
    });

    // The players may already be loaded and send no signal soon, so the first state is fetched by
    // hand.
    sync();
}

AnnotationWindowContent::~AnnotationWindowContent() = default;

AnnotationSurface AnnotationWindowContent::surface() const {
    const auto& players = context_.playerManager();
    const int count = std::max(1, players.playerCount());
    // The count is at least 1 so that the clamp's bounds stay in order. No players gives angle_0,
    // and index 3 with two players gives angle_1.
    return {"angle_" + std::to_string(std::clamp(players.activePlayerIndex(), 0, count - 1)), players.loadedGameId()};
}

QString AnnotationWindowContent::timeText() const {
    const auto& players = context_.playerManager();
    return QString::fromStdString(WindowRules::timeLabel(players.currentTime(), focus_, players.duration()));
}

void AnnotationWindowContent::setControlsShown(bool shown) {
    showPlaybackControls_ = shown;
    controls_->setVisible(shown);
    show_->setVisible(!shown);
}

// Brings every view into line with the active angle. It runs on each state or player change, so
// its steps must bear being repeated, and a null media has to pass through to detach the old
// picture.
void AnnotationWindowContent::sync() {
    if (contextGone_) return;
    auto& players = context_.playerManager();
    MediaPlayer* media = activeMedia(players);
    if (picture_->player() != media) picture_->setPlayer(media);
    placement_->setPlayer(media);
    sampler_->attach(media);
    const AnnotationSurface s = surface();
    canvas_->setSurface(s);
    // Until the focus's game is the one loaded, drawings would land on the wrong game.
    canvas_->setInteractive(media != nullptr && (!focus_ || players.loadedGameId() == focus_->gameId));
    playPause_->setIcon(QIcon());
    dressToolButton(playPause_, players.isPlaying() ? "pause.fill" : "play.fill", players.isPlaying() ? "Pause" : "Play",
                    Qt::white);
    time_->setText(timeText());
    scrubber_->update();
    if (!endOfItem_ && media) {
        // The end of the footage restarts a clip that runs to it.
        endOfItem_ = connect(media, &MediaPlayer::endReached, this, &AnnotationWindowContent::itemEnded);
    }
    placeStage();
}

// Lays out the stage by hand, since its children overlap and are in no layout. The raise calls set
// the stacking: the pill above picture and canvas, the toolbar above the pill.
void AnnotationWindowContent::placeStage() {
    const QRect r = stage_->rect();
    picture_->setGeometry(r);
    placement_->setGeometry(r);
    pill_->raise();
    auto* scroll = static_cast<QScrollArea*>(toolbar_);
    QWidget* bar = scroll->widget();
    bar->adjustSize();
    // When the bar is taller than the stage less 16 px, it needs a vertical scroll bar, and the
    // extra width keeps that from covering the tools. On a stage 616 px high, a bar of 700 is cut
    // to 600 and placed at y 8; one of 400 sits at y 108.
    const int w = bar->width() + (bar->height() > r.height() - 16 ? scroll->verticalScrollBar()->sizeHint().width() : 0);
    const int h = std::min(bar->height(), std::max(0, r.height() - 16));
    scroll->resize(w, h);
    scroll->move(r.width() - w - 20, std::max(0, (r.height() - h) / 2));
    toolbar_->raise();
}

void AnnotationWindowContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStage();
}

void AnnotationWindowContent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (contextGone_) return;
    // Starts the loop again after hideEvent has stopped it.
    loop_.start();
    // The window opens ready to draw: the pointer becomes the arrow, any other tool stays.
    if (manager_.currentTool() == AnnotationToolType::select) manager_.setCurrentTool(AnnotationToolType::arrow);
    // Runs again once pending layout work is done, as the stage may not have its final size while
    // the show event is handled.
    QTimer::singleShot(0, this, &AnnotationWindowContent::placeStage);
}

void AnnotationWindowContent::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A closed window lives on for a moment before it is deleted, and a running loop would go on
    // pulling the project's player back to the clip.
    loop_.stop();
}

void AnnotationWindowContent::loopTick() {
    if (!focus_ || contextGone_) return;
    auto& players = context_.playerManager();
    if (WindowRules::loopsBack(focus_->startMs, focus_->endMs, players.currentTime() * 1000, itemLengthMs(activeMedia(players))))
        players.seek(static_cast<double>(focus_->startMs) / 1000.0, false);
}

void AnnotationWindowContent::itemEnded() {
    if (contextGone_) return;
    auto& players = context_.playerManager();
    // Angles other than the active one may reach their end too, and must not restart the clip. The
    // sender is set only when this runs as a slot.
    if (!focus_ || sender() != activeMedia(players)) return;
    // Playing waits for the seek's callback, so it does not resume at the end of the footage. The
    // callback's result is ignored: play follows either way.
    if (WindowRules::restartsAtItemEnd(focus_->startMs, focus_->endMs, itemLengthMs(activeMedia(players))))
        players.seek(static_cast<double>(focus_->startMs) / 1000.0, false, [&players](bool) { players.play(); });
}

bool AnnotationWindowContent::handleKey(const RoutedKey& key) {
    if (contextGone_) return false;
    // Ctrl+Z and Ctrl+Shift+Z take back this window's drawings and its own pending clicks.
    if (const auto* character = std::get_if<KeyChord::Character>(&key.chord.key);
        character && (character->text == "z" || character->text == "Z")) {
        const KeyModifiers held = key.chord.modifiers;
        // Modifiers must match exactly, so Z with a further modifier held falls through to the
        // general annotation keys.
        if (held == KeyModifiers(KeyModifiers::command)) {
            manager_.undo(DrawingHost::floatingWindow);
            return true;
        }
        if (held == KeyModifiers(KeyModifiers::command | KeyModifiers::shift)) {
            // With clicks still pending redo does nothing, yet the key counts as handled and does
            // not go on to the other bindings.
            if (!manager_.hasPendingClicks(DrawingHost::floatingWindow)) manager_.redo(DrawingHost::floatingWindow);
            return true;
        }
    }
    auto& players = context_.playerManager();
    const AnnotationKeys keys = annotationKeys(manager_, players, DrawingHost::floatingWindow, [&players](double ms) {
        players.seek(std::round(ms) / 1000.0, false);
    });
    return keys.handle(bundleKey(key));
}

void AnnotationWindowContent::scrubTo(double fraction) {
    auto& players = context_.playerManager();
    // With an unknown duration and no focus the range is 0 to 0, scrubSeconds gives none and the
    // player stays where it is.
    if (const auto to = WindowRules::scrubSeconds(fraction, WindowRules::clipRange(focus_, players.duration()))) players.seek(*to, false);
}

void AnnotationWindowContent::stepBack() {
    auto& players = context_.playerManager();
    players.seek(WindowRules::backTarget(players.currentTime(), WindowRules::clipRange(focus_, players.duration()).startMs), false);
}

void AnnotationWindowContent::stepForward() {
    auto& players = context_.playerManager();
    players.seek(WindowRules::forwardTarget(players.currentTime(), WindowRules::clipRange(focus_, players.duration()).endMs), false);
}

// ---- Controller ----

AnnotationWindowController& AnnotationWindowController::shared() {
    // Created on first use and never deleted, so it does not depend on the order in which statics
    // and the application are torn down.
    static auto* controller = new AnnotationWindowController;
    return *controller;
}

// Returns null when the navigation has no project or there is no screen. Otherwise the order
// matters: an old window is closed before the players are moved, and the content is built before
// the panel that takes it.
QWidget* AnnotationWindowController::openWindow(ProjectContext& context, NavigationState& navigation,
                                                int64_t timestampMs, std::optional<AnnotationClipFocus> focus,
                                                std::function<void()> onOpenFullSuite) {
    if (ProjectContext::context(navigation) == nullptr) {
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::annotation,
                                        "[AnnotationWindow] opened from a view with no project window — ignored");
        return nullptr;
    }
    if (window_ && window_->isVisible()) {
        // Reuse leaves the playhead alone: timestampMs is not looked at when the same project and
        // focus are already open.
        if (owner_ == &context && openFocus_ == focus) {
            window_->raise();
            window_->activateWindow();
            return window_;
        }
        window_->close(); // its close steps run for the old window first
    }
    owner_ = &context;
    openFocus_ = focus;
    auto& players = context.playerManager();
    players.pause();
    const int64_t at = focus ? focus->startMs : timestampMs;
    const double seconds = static_cast<double>(at) / 1000.0;
    const auto& bundle = context.projectBundle();
    if (focus && focus->gameId != players.loadedGameId() && bundle) {
        // Another game's clip: load it, then land exactly on the clip's start.
        QPointer<SyncedVideoPlayerManager> weak(&players);
        players.ensureGameLoaded(focus->gameId, projectVideoSource(context.gameStore()), bundle->bundlePath, seconds,
                                 [weak, seconds] {
                                     if (weak) weak->seek(seconds, true);
                                 });
    } else {
        players.seek(seconds, false);
    }
    QPointer<AnnotationWindowController> self(this);
    std::function<void()> fullSuite;
    if (onOpenFullSuite)
        fullSuite = [self, onOpenFullSuite] {
            // Closing comes first, so the window's pause and save have been set off before the
            // full suite opens.
            if (self && self->window_) self->window_->close();
            onOpenFullSuite();
        };
    auto* content = new AnnotationWindowContent(context, navigation, focus, std::move(fullSuite));
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::annotation,
                                        "[AnnotationWindow] NSScreen.main is nil, cannot create window");
        // The content was made without a parent and has not yet been given to the panel request,
        // so it must be freed here.
        delete content;
        return nullptr;
    }
    PanelWindowRequest request;
    request.title = WindowRules::title(focus);
    request.placement = PanelWindowPlacement::centered(WindowRules::windowSize(screen->availableGeometry().size()));
    request.minSize = QSize(800, 600);
    request.navigation = &navigation;
    request.content = content;
    // Each window's close handler keeps its own project, because owner_ may already name the next
    // one when the handler runs.
    QPointer<ProjectContext> owner(&context);
    auto* opened = openPanelWindow(std::move(request));
    QPointer<QWidget> weakWindow(opened);
    // Keys typed here stay here: the project window's screens never see them.
    if (WindowState* state = WindowState::of(context.services())) {
        WindowKeyRouter::Entry entry;
        entry.priority = 500;
        entry.terminal = true;
        QPointer<AnnotationWindowContent> keysOf(content);
        // The entry holds the content weakly and reports the key as unhandled once the content is
        // gone.
        entry.handle = [keysOf](const RoutedKey& key) { return keysOf && keysOf->handleKey(key); };
        state->keyRouter().addWindowEntry(std::move(entry), opened);
    }
    observeWindowWillClose(opened, [self, weakWindow, owner] {
        if (self) self->windowDidClose(weakWindow, owner);
    });
    // The members are set before the signal goes out, so that a listener asking for the window or
    // content gets the new ones.
    window_ = opened;
    content_ = content;
    isWindowOpen_ = true;
    emit windowOpenChanged(true);
    return window_;
}

void AnnotationWindowController::windowDidClose(QWidget* window, ProjectContext* owner) {
    // Null when the project went first: QObject clears its QPointers before it emits destroyed,
    // and that signal is what closes the window then. Only the window's own bookkeeping is left to
    // do.
    if (owner) {
        owner->playerManager().pause();
        AnnotationManager& manager = windowAnnotationManager(*owner);
        // Saving is skipped for the lobby's id; pausing and dropping pending clicks still apply
        // there.
        if (owner->id() != ProjectContext::lobbyId) manager.saveAnnotations(owner->id());
        manager.cancelPendingClicks(DrawingHost::floatingWindow);
    }
    if (window != window_) return; // a replaced window only tidies its owner
    isWindowOpen_ = false;
    emit windowOpenChanged(false);
    QPointer<QWidget> closing(window);
    QPointer<AnnotationWindowController> self(this);
    // The closed window goes a moment later; one opened meanwhile stays.
    QTimer::singleShot(500, this, [self, closing] {
        if (!closing) return;
        // If a new window opens within the 500 ms, window_ already points to it and is kept, while
        // the old window is still deleted.
        if (self && self->window_ == closing) self->window_ = nullptr;
        closing->deleteLater();
    });
}

void AnnotationWindowController::closeWindow() {
    // A window already closed but waiting for its deletion is hidden, so a second call does not
    // close it again.
    if (window_ && window_->isVisible()) window_->close();
}

} // namespace vantorel
