/*
 * Runs the process's single presentation from start to stop. startPresenting stores the owner's
 * session through apply(), chooses a screen and opens either a bare projection window or a window
 * with its own controls; show(), the update calls and renewSession then change what is running.
 * Those calls are dropped unless isActive_ is set, and the update calls and renewSession also need
 * the matching owner. stopPresenting clears the session before it tells the owner, and a restart
 * or a lost screen goes through it too.
 */
#include "screens/presentation/ExternalDisplayController.h"

#include "state/AnnotationHoldRuntime.h"

#include <QApplication>
#include <QGuiApplication>

#include "engines/playback/AnglePlayer.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "keys/KeyDispatcher.h"
#include "keys/WindowKeyRouter.h"
#include "window/ProjectContext.h"
#include "screens/presentation/AudiencePicture.h"
#include "log/DiagnosticLog.h"
#include "services/SettingsManager.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"

namespace vantorel {

ExternalDisplayController::RoomFollowing ExternalDisplayController::followRoom;
ExternalDisplayController::ManagerTransport ExternalDisplayController::makeManagerTransport;

ExternalDisplayController& ExternalDisplayController::shared() {
    // Never destroyed: windows and routers may ask it until the very end of the process.
    static auto* instance = new ExternalDisplayController();
    return *instance;
}

// The hooks below call shared() when they are asked, not while they are installed: calling it
// directly in here would re-enter the initialisation of the static instance.
ExternalDisplayController::ExternalDisplayController() {
    AudienceDisplay::setShared(this);
    // Drawings never stop the picture while the audience watches a projection.
    AnnotationHoldRuntime::isProjectingToAudience = [] { return shared().isProjectingToAudience_; };
    // Every window's key router asks here while its window presents.
    auto& hooks = WindowKeyRouter::sharedPresentation();
    hooks.isPresenting = [](const WindowKeyRouter& router) { return shared().presentingRouter_ == &router; };
    hooks.handle = [](const RoutedKey& key) { return shared().handleKey(key); };
    // A screen plugged in or out: decided once the desktop has settled, on a later turn.
    auto later = [this] { QMetaObject::invokeMethod(this, [this] { handleScreenChange(); }, Qt::QueuedConnection); };
    // The cast gives null when no GUI application exists yet. The constructor runs once, so the
    // screen signals would then stay unconnected: the application object has to exist before the
    // first shared().
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::screenAdded, this, later);
        connect(app, &QGuiApplication::screenRemoved, this, later);
        connect(app, &QGuiApplication::primaryScreenChanged, this, later);
    }
}

ExternalDisplayController::~ExternalDisplayController() {
    if (&AudienceDisplay::shared() == this) AudienceDisplay::setShared(nullptr);
}

QString ExternalDisplayController::counterText() const { return position_ ? position_->counterText() : clipLabel_; }

// apply() sets ownerId_ while startPresenting is still building windows, so isActive_ is needed as
// well: an owner's updates in that phase are ignored.
bool ExternalDisplayController::isPresenting(const QUuid& owner) const { return isActive_ && ownerId_ == owner; }

// Null also when a player is showing whose parent is not an AnglePlayer, so null does not mean
// that nothing plays.
AnglePlayer* ExternalDisplayController::currentPlayer() const {
    // A camera angle's player owns its media player.
    return currentPlayer_ ? qobject_cast<AnglePlayer*>(currentPlayer_->parent()) : nullptr;
}

// Searched in the window at each call instead of being stored, so the result cannot outlast the
// window; null when there is no window.
AudienceVideoView* ExternalDisplayController::videoView() const {
    return videoWindow_ ? videoWindow_->findChild<AudienceVideoView*>() : nullptr;
}

AudienceOverlayHost* ExternalDisplayController::momentOverlayHostingView() const {
    AudienceVideoView* view = videoView();
    return view ? view->momentOverlay() : nullptr;
}

// Finds the router whose keys the presentation will take, from the surest source to the weakest:
// the one already in use, the active window's, then the one of the navigation's window. With null
// no router matches the isPresenting hook, and keys keep their normal path.
WindowKeyRouter* ExternalDisplayController::routerFor(const PresentationSession& session, NavigationState* navigation) const {
    // On a restart by the same owner the active window may be a different one by now, so the
    // router in use wins.
    if (isPresenting(session.owner) && presentingRouter_) return presentingRouter_;
    if (auto registration = KeyDispatcher::registration(QApplication::activeWindow()); registration && registration->router)
        return registration->router;
    if (navigation)
        if (ProjectContext* context = ProjectContext::context(*navigation))
            if (WindowState* state = WindowState::of(context->services())) return &state->keyRouter();
    return nullptr;
}

void ExternalDisplayController::startPresenting(const ProjectedContent& content, const PresentationSession& session,
                                                NavigationState* navigation, SyncedVideoPlayerManager* controls,
                                                SyncedVideoPlayerManager* room) {
    // Without any screen nothing could show: starting would only swallow the presenter's keys.
    const QList<QScreen*> screens = AudienceDisplay::connectedScreens();
    if (screens.isEmpty()) {
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                           "presentation not started: no screen is connected");
        // The content's view is handed over with the call, so it has to be disposed of even when
        // nothing starts.
        if (content.view) content.view->deleteLater();
        return;
    }
    // Looked up before the stop below, which clears the presentingRouter_ that routerFor reuses
    // for the same owner.
    WindowKeyRouter* router = routerFor(session, navigation);
    // The previous owner hears of its end before anything of this session is stored.
    if (isActive_) stopPresenting();
    SettingsManager::shared().markPresented();
    apply(session);
    presentingRouter_ = router;
    controlsManager_ = controls;
    // show() ignores moves until isActive_ is set at the end of this method, so the follower
    // cannot swap the picture while the windows are being built.
    if (room && followRoom) {
        QPointer<ExternalDisplayController> self(this);
        follower_ = followRoom(
            *room, [self]() -> MediaPlayer* { return self ? self->currentPlayer_.data() : nullptr; },
            [self](MediaPlayer* player) {
                if (self) self->show(ProjectedContent::player(player));
            });
    }

    // The presenter's screen is the active window's, else the primary one, else the first in the
    // list; each candidate must be among the connected screens. A null audienceScreen for it leads
    // to the single display.
    QWidget* active = QApplication::activeWindow();
    QScreen* main = active && screens.contains(active->screen()) ? active->screen() : QGuiApplication::primaryScreen();
    if (!screens.contains(main)) main = screens.front();
    if (QScreen* audience = AudienceDisplay::audienceScreen(main)) {
        targetScreen_ = audience;
        targetDisplayId_ = displayID(audience);
        isProjectingToAudience_ = true;
        // The presenter drives everything from their own window: no controls on this screen.
        videoWindow_ = makeVideoWindow(audience, false, content);
    } else {
        targetScreen_ = main;
        targetDisplayId_ = displayID(main);
        isProjectingToAudience_ = false;
        presentOnSingleDisplay(content, navigation);
    }
    isActive_ = true;
    emit changed();
}

// Shared by start and renewal. It touches no window, player or router, which is what lets a
// renewal swap the callbacks under a running picture.
void ExternalDisplayController::apply(const PresentationSession& session) {
    ownerId_ = session.owner;
    position_ = session.position;
    onJumpTo_ = session.onJumpTo;
    clipLabel_ = session.clipInfo;
    steps_ = {session.onNext, session.onPrevious};
    onTogglePlayPause_ = session.onTogglePlayPause;
    hostIsPlaying_ = session.isPlaying;
    hostIsSeekable_ = session.isSeekable;
    seekBy_ = session.seekBy;
    stepByTime_ = session.stepByTime;
    sharedLaserState_ = session.laserState;
    sharedSlideTimer_ = session.slideTimer;
    clipBoundsSeconds_ = session.clipBounds;
    hostControlBar_ = session.controlBar;
    onSessionEnded_ = session.onSessionEnded;
}

// Also works with nothing running: the fields are reset, but neither the signal nor the owner's
// callback fires. wasActive is read first because isActive_ is cleared on the way.
void ExternalDisplayController::stopPresenting() {
    const bool wasActive = isActive_;
    // Released first, so that no room change can bring in another player during the teardown.
    follower_.reset();
    if (mouseTrackingTimer_) mouseTrackingTimer_->deleteLater();
    mouseTrackingTimer_ = nullptr;
    presentingRouter_ = nullptr;
    if (AudienceVideoView* view = videoView()) view->picture().show(nullptr); // lets go of the player now
    // Deletion is deferred because a handler of a widget inside these windows may still be on the
    // call stack.
    for (QPointer<QWidget>* window : {&videoWindow_, &overlayWindow_}) {
        if (*window) {
            (*window)->hide();
            (*window)->deleteLater();
        }
        *window = nullptr;
    }
    // A bar that sits in a widget tree is deleted with its parent; one without a parent has no
    // other owner to rely on here.
    if (hostControlBar_ && !hostControlBar_->parent()) hostControlBar_->deleteLater();
    hostControlBar_ = nullptr;
    currentPlayer_ = nullptr;
    controlsManager_ = nullptr;
    navigation_ = nullptr;
    overlayIdentity_.clear();

    targetScreen_ = nullptr;
    targetDisplayId_.reset();
    isProjectingToAudience_ = false;
    ownerId_.reset();
    clipLabel_.clear();
    position_.reset();
    onJumpTo_ = nullptr;
    isActive_ = false;

    steps_ = {};
    onTogglePlayPause_ = nullptr;
    hostIsPlaying_ = nullptr;
    hostIsSeekable_ = nullptr;
    seekBy_ = nullptr;
    stepByTime_ = nullptr;
    sharedLaserState_ = nullptr;
    sharedSlideTimer_ = nullptr;
    clipBoundsSeconds_.reset();

    // Last, so the owner already reads that it no longer presents.
    auto ended = std::exchange(onSessionEnded_, nullptr);
    // The callback now lives in a local and the member is empty, so an owner that starts another
    // presentation from it does not get its new session wiped.
    if (!wasActive) return;
    emit changed();
    if (ended) ended();
}

void ExternalDisplayController::renewSession(const PresentationSession& session) {
    if (!isPresenting(session.owner)) return;
    apply(session);
    // The single display's bar holds the old callbacks: built again for what is shown (a hosted
    // view's bar is its host's own and stays).
    if (overlayWindow_ && !overlayIdentity_.isEmpty()) {
        // An unchanged identity stands for a bar that can stay, so it is cleared to force the
        // rebuild.
        overlayIdentity_.clear();
        rebuildOverlayControls(currentPlayer_ ? ProjectedContent::player(currentPlayer_) : ProjectedContent::still(QImage()));
    }
    emit changed();
}

void ExternalDisplayController::show(const ProjectedContent& content) {
    if (!isActive_) return;
    // The test for a current player keeps a null one from counting as already shown. After an
    // image the same player is shown again, since applyContent cleared currentPlayer_.
    if (content.kind == ProjectedContent::Kind::player && currentPlayer_ && currentPlayer_ == content.mediaPlayer) return;
    applyContent(content);
    if (overlayWindow_) rebuildOverlayControls(content);
}

// Keeps currentPlayer_ set just while a player is the content; for images and views it is null,
// and so is currentPlayer().
void ExternalDisplayController::applyContent(const ProjectedContent& content) {
    AudienceVideoView* view = videoView();
    switch (content.kind) {
    case ProjectedContent::Kind::player:
        currentPlayer_ = content.mediaPlayer;
        if (view) view->showPlayer(content.mediaPlayer);
        break;
    case ProjectedContent::Kind::image:
        currentPlayer_ = nullptr;
        if (view) view->showImage(content.image);
        break;
    case ProjectedContent::Kind::view:
        currentPlayer_ = nullptr;
        // The view's ownership comes with the content: without a video view to take it, it is
        // deleted.
        if (view) view->showView(content.view);
        else if (content.view) content.view->deleteLater();
        break;
    }
}

void ExternalDisplayController::updateClipLabel(const QString& label, const QUuid& owner) {
    if (!isPresenting(owner) || label == clipLabel_) return;
    clipLabel_ = label;
    emit changed();
}

void ExternalDisplayController::updatePosition(const std::optional<PresentationPosition>& position, const QUuid& owner) {
    if (!isPresenting(owner) || position == position_) return;
    position_ = position;
    emit changed();
}

void ExternalDisplayController::updateClipBounds(std::optional<double> start, std::optional<double> end,
                                                 const QUuid& owner) {
    if (!isPresenting(owner)) return;
    std::optional<std::pair<double, double>> bounds;
    // A range needs both ends: a start of 12 without an end counts as no bounds and removes an
    // earlier range.
    if (start && end) bounds = std::pair{*start, *end};
    if (bounds == clipBoundsSeconds_) return;
    clipBoundsSeconds_ = bounds;
    // The single-display scrubber takes the new range; the multi-angle transport keeps its own.
    if (isActive_ && overlayWindow_ && currentPlayer_) rebuildOverlayControls(ProjectedContent::player(currentPlayer_));
}

// Compares the stored id, not the screen pointer, which may already be null. A new screen or
// another primary one changes nothing while the target is still connected.
void ExternalDisplayController::handleScreenChange() {
    if (!isActive_ || !targetDisplayId_) return;
    if (!isConnected(*targetDisplayId_)) stopPresenting();
}

} // namespace vantorel
