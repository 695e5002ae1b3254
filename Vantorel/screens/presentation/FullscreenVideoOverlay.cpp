/*
 * Shows and controls a video on the single display, and supplies the track, counter and button row
 * that the slide bar uses too. While the bar is visible a timer feeds the player's time to
 * observe(), which updates the time, length and playing state that refresh() draws. A drag on the
 * track pauses the player, seeks at a limited rate and resumes on release; observe() ignores the
 * player in between. Where the host supplies its own playing state or toggle, it takes precedence
 * over the player's.
 */
#include "screens/presentation/FullscreenVideoOverlay.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "platform/media/MediaPlayer.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"

namespace vantorel {

namespace {

constexpr int kBarSpacing = 20;
constexpr int kBarPaddingX = 24;
constexpr int kBarPaddingY = 16;
constexpr double kBarRadius = 12;
constexpr int kStripHeight = 20;
constexpr double kRailHeight = 4;

QColor white(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

// Cuts off fractions and does not split hours: 75.9 gives 1:15 and 3700 gives 61:40. A time that
// is not finite reads 0:00.
QString presentationTimeText(double seconds) {
    if (!std::isfinite(seconds)) return QStringLiteral("0:00");
    const auto whole = static_cast<long long>(seconds);
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

// An unknown or zero length gives an empty track instead of a division by zero. 30 of 120 gives
// 0.25, and 130 of 120 is held at 1. The finite check comes first because clamping would let a NaN
// through.
double presentationTrackFraction(double value, double total) {
    if (!std::isfinite(value) || !std::isfinite(total) || total <= 0) return 0;
    return std::clamp(value / total, 0.0, 1.0);
}

// ---- PresentationTrack ----

PresentationTrack::PresentationTrack(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("presentationTrack"));
    setFixedHeight(kStripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void PresentationTrack::setFraction(double fraction) {
    // The bar calls this at each tick, so an unchanged value must not cause a repaint.
    if (fraction == fraction_) return;
    fraction_ = fraction;
    update();
}

void PresentationTrack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Centres the rail in the strip: (20 - 4) / 2 puts it from 8 to 12. The white part is then
    // drawn over the full-width one, 75 wide for a fraction of 0.25 on 300.
    const double top = (height() - kRailHeight) / 2;
    painter.setBrush(white(0.3));
    painter.drawRoundedRect(QRectF(0, top, width(), kRailHeight), 2, 2);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0, top, width() * fraction_, kRailHeight), 2, 2);
}

// The whole 20-point strip takes the pointer, not only the 4-point rail: easier to hit on a wall.
void PresentationTrack::mousePressEvent(QMouseEvent* event) {
    // A press already reports a position, so a plain click seeks as well.
    if (onDrag) onDrag(event->position().x(), width());
}
void PresentationTrack::mouseMoveEvent(QMouseEvent* event) {
    // The & binds tighter than the &&, so this tests the held left button and then the handler.
    // During a drag x can lie outside 0 to width; the receiver has to clamp it.
    if (event->buttons() & Qt::LeftButton && onDrag) onDrag(event->position().x(), width());
}
void PresentationTrack::mouseReleaseEvent(QMouseEvent*) {
    // Also reported when the receiver refused the drag, so the handler must cope with a release
    // that ends nothing.
    if (onRelease) onRelease();
}

// ---- PresentationCounterLabel ----

PresentationCounterLabel::PresentationCounterLabel(ExternalDisplayController& display, QWidget* parent)
    : QLabel(parent), display_(display) {
    setObjectName(QStringLiteral("audienceCounter"));
    setFont(scaledSystemFont(11, QFont::Medium));
    setTextColour(this, white(0.6));
    connect(&display_, &ExternalDisplayController::changed, this, &PresentationCounterLabel::refresh);
    refresh();
}

void PresentationCounterLabel::refresh() {
    const QString text = display_.counterText();
    setText(text);
    // A hidden label takes no room in the row, so an empty counter leaves no gap.
    setVisible(!text.isEmpty());
}

// ---- PresentationControlBar ----

PresentationControlBar::PresentationControlBar(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(kBarPaddingX, kBarPaddingY, kBarPaddingX, kBarPaddingY);
    row_->setSpacing(kBarSpacing);
}

void paintRoundedShade(QWidget& widget, double opacity, double radius) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill(Qt::black);
    fill.setAlphaF(static_cast<float>(opacity));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(widget.rect()), radius, radius);
}

void PresentationControlBar::paintEvent(QPaintEvent*) { paintRoundedShade(*this, 0.75, kBarRadius); }

// Sizes the icon from the scaled font: 20 points give 24 pixels. The lower limit of 8 also catches
// a font without a point size, for which Qt reports -1. The property records the symbol, so that
// refresh() can tell whether it has to change.
void PresentationControlBar::setSymbol(QToolButton* button, const QString& symbol, int size, const QColor& tint) {
    const double points = scaledSystemFont(size).pointSizeF();
    const int pixels = std::max(8, static_cast<int>(std::lround(points * 1.2)));
    button->setIconSize(QSize(pixels, pixels));
    button->setIcon(Symbols::tintedIcon(symbol, tint));
    button->setProperty("symbol", symbol);
}

// Appends at the right end, so the order of calls is the order on screen. The action must be
// callable, as an empty std::function throws when the click invokes it; addStepButton filters
// those out.
QToolButton* PresentationControlBar::addSymbolButton(const QString& symbol, const char* name, int size,
                                                     std::function<void()> action) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    // Keyboard focus stays where it was after a click.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    setSymbol(button, symbol, size, Qt::white);
    connect(button, &QToolButton::clicked, this, std::move(action));
    row_->addWidget(button);
    return button;
}

void PresentationControlBar::addCloseButton(std::function<void()> onClose) {
    QToolButton* close = addSymbolButton(QStringLiteral("xmark.circle.fill"), "audienceClose", 20, std::move(onClose));
    // Set a second time for the dimmer tint, since addSymbolButton draws in full white.
    setSymbol(close, QStringLiteral("xmark.circle.fill"), 20, white(0.8));
    close->setToolTip(AppLanguage::string("Stop Presenting"));
}

QToolButton* PresentationControlBar::addStepButton(const char* symbol, const char* name, std::function<void()> action) {
    // Without an action there is no button at all, rather than a disabled one; the caller gets
    // null.
    if (!action) return nullptr;
    return addSymbolButton(QString::fromLatin1(symbol), name, 16, std::move(action));
}

void PresentationControlBar::addEscapeLabel() {
    auto* esc = new QLabel(AppLanguage::string("ESC"), this);
    esc->setObjectName(QStringLiteral("audienceEscape"));
    esc->setFont(scaledSystemFont(9, QFont::Bold));
    esc->setStyleSheet(QStringLiteral("QLabel { color: rgba(255, 255, 255, 102); background: rgba(255, 255, 255, 26);"
                                      " border-radius: 4px; padding: 3px 6px; }"));
    row_->addWidget(esc);
}

// ---- FullscreenVideoOverlay ----

FullscreenVideoOverlay::FullscreenVideoOverlay(MediaPlayer* player, ExternalDisplayController& display,
                                               std::function<void()> onClose, PresentationSteps steps,
                                               std::function<void()> onTogglePlayPause,
                                               std::function<bool()> hostIsPlaying,
                                               std::optional<double> clipStartSeconds,
                                               std::optional<double> clipEndSeconds, QWidget* parent)
    : PresentationControlBar(parent), player_(player), display_(display),
      onTogglePlayPause_(std::move(onTogglePlayPause)), hostIsPlaying_(std::move(hostIsPlaying)),
      clipStart_(clipStartSeconds), clipEnd_(clipEndSeconds) {
    setObjectName(QStringLiteral("fullscreenVideoOverlay"));
    addCloseButton(std::move(onClose));
    addStepButton("backward.fill", "audiencePrevious", std::move(steps.previous));
    playPause_ = addSymbolButton(QStringLiteral("play.fill"), "audiencePlayPause", 20, [this] { togglePlayPause(); });
    addStepButton("forward.fill", "audienceNext", std::move(steps.next));
    track_ = new PresentationTrack(this);
    track_->onDrag = [this](double x, double width) { scrubChanged(x, width); };
    track_->onRelease = [this] { scrubEnded(); };
    row()->addWidget(track_, 1);
    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("audienceTime"));
    time_->setFont(scaledSystemFont(11, QFont::Medium, FontDesign::monospaced));
    setTextColour(time_, white(0.8));
    row()->addWidget(time_);
    row()->addWidget(new PresentationCounterLabel(display_, this));
    addEscapeLabel();

    // Only prepared here: showEvent starts the timer and hideEvent stops it, so a hidden bar does
    // not poll the player.
    observer_.setInterval(kObserveMs);
    connect(&observer_, &QTimer::timeout, this, [this] {
        if (player_) observe(player_->currentTime());
    });
    refresh();
}

FullscreenVideoOverlay::~FullscreenVideoOverlay() = default;

// Equal text means the same player with the same bounds. A missing bound is written as -1, so an
// unbounded player ends in |-1|-1, and a changed bound gives a different text.
QString FullscreenVideoOverlay::identity(const MediaPlayer* player, std::optional<double> start,
                                         std::optional<double> end) {
    return QStringLiteral("%1|%2|%3")
        .arg(reinterpret_cast<quintptr>(player))
        .arg(start.value_or(-1))
        .arg(end.value_or(-1));
}

// Both ends are needed and the range must have a length: 10 to 10 counts as unbounded, and the bar
// then covers the whole video.
bool FullscreenVideoOverlay::isBounded() const { return clipStart_ && clipEnd_ && *clipStart_ < *clipEnd_; }

bool FullscreenVideoOverlay::playingState() const {
    if (hostIsPlaying_) return hostIsPlaying_();
    return player_ && !player_->isPaused();
}

void FullscreenVideoOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    observer_.start();
    // Read at once, so that the button is right before the first tick.
    isPlaying_ = playingState();
    refresh();
}

void FullscreenVideoOverlay::hideEvent(QHideEvent* event) {
    observer_.stop();
    QWidget::hideEvent(event);
}

void FullscreenVideoOverlay::observe(double seconds) {
    // The first tick after the release picks up the player's time again.
    if (isDraggingScrubber_) return;
    if (isBounded()) {
        // Time counts from the start of the clip. For a clip from 30 to 50, a player at 42 shows
        // 12 of 20, and one at 55 is held at 20.
        const double length = *clipEnd_ - *clipStart_;
        currentTime_ = std::isfinite(seconds) ? std::clamp(seconds - *clipStart_, 0.0, length) : 0;
        duration_ = length;
    } else {
        currentTime_ = seconds;
        // Until the player is loaded with a finite, positive length, the last known duration
        // stays.
        if (player_ && player_->isLoaded() && std::isfinite(player_->duration()) && player_->duration() > 0)
            duration_ = player_->duration();
    }
    isPlaying_ = playingState();
    refresh();
}

void FullscreenVideoOverlay::togglePlayPause() {
    // The host decides what its toggle does, so the state is asked for again afterwards instead of
    // being flipped. Without a host the new state is assumed at once, and the next tick reads the
    // real one.
    if (onTogglePlayPause_) {
        onTogglePlayPause_();
        isPlaying_ = playingState();
    } else if (player_) {
        if (!player_->isPaused()) {
            player_->pause();
            isPlaying_ = false;
        } else {
            player_->play();
            isPlaying_ = true;
        }
    }
    refresh();
}

void FullscreenVideoOverlay::scrubChanged(double x, double width, Clock::time_point now) {
    // Checked before anything changes, so a refused drag neither pauses the player nor marks a
    // scrub as begun. Without a host callback seeking is allowed.
    if (const auto& seekable = display_.hostIsSeekable(); seekable && !seekable()) return;
    // Runs for the first event of a drag alone: later ones would find the player paused and
    // overwrite the remembered state with false.
    if (!isDraggingScrubber_) {
        wasPlayingBeforeScrub_ = isPlaying_;
        if (isPlaying_) {
            if (player_) player_->pause();
            isPlaying_ = false;
        }
        isDraggingScrubber_ = true;
        refresh();
    }
    using Seconds = std::chrono::duration<double>;
    // Pointer moves arrive faster than a player can usefully seek, so those too close to the last
    // seek are skipped.
    if (lastSeekTime_ && Seconds(now - *lastSeekTime_).count() < kSeekThrottleSeconds) return;
    lastSeekTime_ = now;
    // With x at 75 of 300 the fraction is 0.25: a clip from 30 to 50 seeks to 35, an unbounded
    // video of 120 seconds to 30. Positions outside the track are held at its ends.
    const double fraction = width > 0 ? std::clamp(x / width, 0.0, 1.0) : 0;
    const double target = isBounded() ? *clipStart_ + (*clipEnd_ - *clipStart_) * fraction : fraction * duration_;
    if (player_) player_->seek(target);
}

void FullscreenVideoOverlay::scrubEnded() {
    isDraggingScrubber_ = false;
    // Resumes just what the drag itself paused. The flag is cleared below, so a later release
    // without a drag cannot start a paused player.
    if (wasPlayingBeforeScrub_) {
        if (player_) player_->play();
        isPlaying_ = true;
    }
    wasPlayingBeforeScrub_ = false;
    refresh();
}

void FullscreenVideoOverlay::refresh() {
    // The symbol shows what a click will do, not the current state: pause while playing.
    const QString symbol = isPlaying_ ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    if (playPause_->property("symbol").toString() != symbol) setSymbol(playPause_, symbol, 20, Qt::white);
    track_->setFraction(presentationTrackFraction(currentTime_, duration_));
    time_->setText(presentationTimeText(currentTime_));
}

} // namespace vantorel
