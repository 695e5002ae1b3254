#include "screens/presentation/ExternalDisplayController.h"

#include <QCursor>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <QWindow>

#include "engines/playback/AnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "state/NavigationState.h"
#include "screens/presentation/AudiencePicture.h"
#include "screens/presentation/FullscreenImageOverlay.h"
#include "screens/presentation/PresentationStatusBanner.h"

namespace vantorel {

namespace {

constexpr int kOverlayInset = 40;       // left and right of the controls' band
constexpr int kOverlayBottomGap = 20;   // between the band and the screen's bottom edge
constexpr int kOverlayHeight = 80;
constexpr int kOverlayHeightWithItems = 100;
constexpr int kOverlayHeightWithManager = 150;
constexpr int kFadeMs = 300;

// A borderless window that never takes the keyboard: keys stay with the presenter's window,
// whose router hands them to the presentation.
QWidget* audienceWindow(QScreen* screen, bool onTop, const char* name) {
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    if (onTop) flags |= Qt::WindowStaysOnTopHint;
    auto* window = new QWidget(nullptr, flags);
    window->setObjectName(QString::fromLatin1(name));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setFocusPolicy(Qt::NoFocus);
    if (screen) window->setScreen(screen);
    return window;
}

} // namespace

QWidget* ExternalDisplayController::makeVideoWindow(QScreen* screen, bool onTop, const ProjectedContent& content) {
    QWidget* window = audienceWindow(screen, onTop, "audienceVideoWindow");
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::black);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AudienceVideoView(window));
    videoWindow_ = window;
    applyContent(content);
    window->setGeometry(screen->geometry());
    window->show();
    window->raise();
    return window;
}

void ExternalDisplayController::presentOnSingleDisplay(const ProjectedContent& content, NavigationState* navigation) {
    QScreen* main = targetScreen_;
    if (!main) {
        // Nothing to cover; the presentation still runs until stopped.
        currentPlayer_ = content.kind == ProjectedContent::Kind::player ? content.mediaPlayer : nullptr;
        if (content.view) content.view->deleteLater();
        return;
    }
    navigation_ = navigation;
    videoWindow_ = makeVideoWindow(main, true, content);

    QWidget* overlay = audienceWindow(main, true, "audienceOverlayWindow");
    overlay->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(overlay);
    layout->setContentsMargins(0, 0, 0, 0);
    overlayWindow_ = overlay;
    rebuildOverlayControls(content);
    const QRect frame = main->geometry();
    const int height = overlayHeight();
    overlay->setGeometry(frame.x() + kOverlayInset, frame.y() + frame.height() - kOverlayBottomGap - height,
                         frame.width() - 2 * kOverlayInset, height);
    overlay->show();
    overlay->raise();
    startMouseTracking();
}

int ExternalDisplayController::overlayHeight() const {
    if (controlsManager_) return kOverlayHeightWithManager;
    if (position_ && position_->kinds.size() >= 2) return kOverlayHeightWithItems;
    return kOverlayHeight;
}

void ExternalDisplayController::rebuildOverlayControls(const ProjectedContent& content) {
    if (!overlayWindow_) return;
    // The same player within the same bounds keeps its bar, with its scrub and observer; a still
    // after a still keeps its bar too, which shows the session's timer whatever the picture. The
    // multi-angle transport stays from one of its angles to another: it drives them all.
    const bool managerAngle = showsManagerAngle(content);
    QString identity;
    if (managerAngle)
        identity = QStringLiteral("manager");
    else if (content.kind == ProjectedContent::Kind::player)
        identity = FullscreenVideoOverlay::identity(content.mediaPlayer, clipStart(), clipEnd());
    else if (content.kind == ProjectedContent::Kind::image)
        identity = QStringLiteral("still");
    if (!identity.isEmpty() && identity == overlayIdentity_) return;
    overlayIdentity_ = identity;
    QLayout* layout = overlayWindow_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A host's control bar goes back to nobody and stays its own; the rest is ours.
        if (QWidget* widget = item->widget(); widget && widget != hostControlBar_) widget->deleteLater();
        else if (widget) widget->setParent(nullptr);
        delete item;
    }
    if (managerAngle) {
        QPointer<ExternalDisplayController> self(this);
        layout->addWidget(new FullscreenManagerControls(makeManagerTransport(*controlsManager_, navigation_), [self] {
            if (self) self->stopPresenting();
        }));
        return;
    }
    layout->addWidget(overlayControls(content));
}

bool ExternalDisplayController::overlayHasManagerControls() const {
    return controlsManager_ && navigation_ && makeManagerTransport;
}

bool ExternalDisplayController::showsManagerAngle(const ProjectedContent& content) const {
    if (!overlayHasManagerControls() || content.kind != ProjectedContent::Kind::player || !content.mediaPlayer)
        return false;
    // A camera angle's player owns its media player; a slide's picture or an imported video's
    // player is nobody's angle, and the transport would seek the game under it.
    const auto* angle = qobject_cast<const AnglePlayer*>(content.mediaPlayer->parent());
    if (!angle) return false;
    for (int i = 0; i < controlsManager_->playerCount(); ++i)
        if (controlsManager_->player(i) == angle) return true;
    return false;
}

std::optional<double> ExternalDisplayController::clipStart() const {
    return clipBoundsSeconds_ ? std::optional(clipBoundsSeconds_->first) : std::nullopt;
}
std::optional<double> ExternalDisplayController::clipEnd() const {
    return clipBoundsSeconds_ ? std::optional(clipBoundsSeconds_->second) : std::nullopt;
}

// The single display's controls: the item strip over the bar that fits what is shown.
QWidget* ExternalDisplayController::overlayControls(const ProjectedContent& content) {
    if (content.kind == ProjectedContent::Kind::view) return hostControlBar_ ? hostControlBar_.data() : new QWidget;
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("audienceControls"));
    root->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addStretch(1);
    column->addWidget(new FullscreenPresentationTimeline(*this, root));
    QPointer<ExternalDisplayController> self(this);
    auto close = [self] {
        if (self) self->stopPresenting();
    };
    if (content.kind == ProjectedContent::Kind::player)
        column->addWidget(new FullscreenVideoOverlay(content.mediaPlayer, *this, close, steps_, onTogglePlayPause_,
                                                     hostIsPlaying_, clipStart(), clipEnd(), root));
    else
        column->addWidget(new FullscreenImageOverlay(*this, sharedSlideTimer_, onTogglePlayPause_, close, steps_, root));
    return root;
}

void ExternalDisplayController::startMouseTracking() {
    lastPointer_ = QCursor::pos();
    stillSeconds_ = 0;
    auto* timer = new QTimer(this);
    timer->setInterval(kMouseTrackingMs);
    QPointer<ExternalDisplayController> self(this);
    connect(timer, &QTimer::timeout, this, [self] {
        if (self) self->trackPointer(QCursor::pos());
    });
    timer->start();
    mouseTrackingTimer_ = timer;
}

void ExternalDisplayController::trackPointer(QPoint pointer) {
    if (pointer != lastPointer_) {
        stillSeconds_ = 0;
        lastPointer_ = pointer;
        if (overlayWindow_) {
            if (QWindow* handle = overlayWindow_->windowHandle()) handle->setFlag(Qt::WindowTransparentForInput, false);
            overlayWindow_->setWindowOpacity(1.0);
        }
        return;
    }
    stillSeconds_ += kMouseTrackingMs / 1000.0;
    if (stillSeconds_ < kFadeAfterSeconds || !overlayWindow_) return;
    // Resting: the controls fade and let clicks through to the picture.
    if (QWindow* handle = overlayWindow_->windowHandle()) handle->setFlag(Qt::WindowTransparentForInput, true);
    if (overlayWindow_->windowOpacity() <= 0.0 || overlayWindow_->findChild<QPropertyAnimation*>()) return;
    auto* fade = new QPropertyAnimation(overlayWindow_, "windowOpacity", overlayWindow_);
    fade->setDuration(kFadeMs);
    fade->setEndValue(0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace vantorel
