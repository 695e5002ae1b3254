/*
 * Opens, replaces and closes the clip player window, and moves it to the audience display and
 * back. The public open calls turn a clip, a list of moments or a table selection into a clip list
 * and end in one overload that stops the old player, builds a new window with its state objects
 * and shows it. Those objects are children of the window and are held here by guarded pointers.
 * Closing is finished one event loop turn later, so code that runs then must check whether its
 * window is still the current one. Full screen on the audience display adds a companion bar that
 * works on the same state objects.
 */
#include "screens/clipplayer/ClipPlayerManager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "engines/tagging/MomentStore.h"
#include "support/DiagnosticEvent.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "keys/KeyDispatcher.h"
#include "keys/WindowKeyRouter.h"
#include "window/ProjectContext.h"
#include "records/ClipNavigation.h"
#include "records/ClipPlayerClips.h"
#include "screens/clipplayer/ClipNavigationState.h"
#include "screens/clipplayer/ClipPlayerCompanionControls.h"
#include "screens/clipplayer/ClipPlayerFootage.h"
#include "screens/clipplayer/ClipPlayerPopup.h"
#include "screens/clipplayer/ClipPlayerWindow.h"
#include "screens/video/VideoPlayerState.h"
#include "state/AudienceDisplay.h"
#include "services/AppLanguage.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"
#include "ui/GlobalToast.h"
#include "ui/ThemeManager.h"
#include "ui/ThemeCarry.h"

namespace vantorel {

namespace {

void log(DiagnosticSeverity severity, const std::string& message) {
    CoreDiagnostics::report(severity, DiagnosticSubsystem::video, message);
}

ScreenRect toRect(const QRect& r) { return {double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }
// Rounds to whole pixels, so 10.5 becomes 11.
QRect toQRect(const ScreenRect& r) {
    return {qRound(r.x), qRound(r.y), qRound(r.width), qRound(r.height)};
}

// Screen names repeat (two monitors of one model); the audience display's ids do not.
QString displayKey(const QScreen* screen) {
    // A screen without an id gives an empty key, which isConnected() then treats as not connected.
    const auto id = AudienceDisplay::displayID(screen);
    return id ? QString::number(*id) : QString();
}

QScreen* screenOf(QWidget* window) {
    if (window && window->screen()) return window->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

std::function<QScreen*(QScreen*)> ClipPlayerManager::audienceScreen = [](QScreen* excluding) -> QScreen* {
    return AudienceDisplay::audienceScreen(excluding);
};

// Reads the text made by displayKey() back as a number. An empty or non-numeric key fails to parse
// and counts as disconnected, without asking AudienceDisplay.
std::function<bool(const QString&)> ClipPlayerManager::isConnected = [](const QString& displayID) {
    bool ok = false;
    const uint32_t id = displayID.toUInt(&ok);
    return ok && AudienceDisplay::isConnected(id);
};

ClipPlayerManager& ClipPlayerManager::shared() {
    // Created on first use and never deleted, so no destructor runs while the process shuts down.
    // The constructor connects to qGuiApp, so the application object must exist before the first
    // call.
    static ClipPlayerManager* manager = new ClipPlayerManager;
    return *manager;
}

ClipPlayerManager::ClipPlayerManager() {
    // Both signals lead to the same check, which looks at whether the remembered audience display
    // is still there. A newly added screen therefore changes nothing by itself.
    auto changed = [this] { handleScreenParametersChanged(); };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, changed);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, changed);
}

QWidget* ClipPlayerManager::currentWindow() const { return currentWindow_.data(); }
ClipPlayerPopup* ClipPlayerManager::currentPopup() const { return popup_.data(); }
VideoPlayerState* ClipPlayerManager::currentPlayerState() const { return playerState_.data(); }
ClipNavigationState* ClipPlayerManager::currentNavigationState() const { return navigation_.data(); }
ClipPlayerFootage* ClipPlayerManager::currentFootage() const { return footage_.data(); }

// ---- Opening ----

void ClipPlayerManager::openClipPlayer(const Clip& clip, NavigationState& navigation) {
    const auto gameId = navigation.currentGameId();
    if (!gameId) {
        log(DiagnosticSeverity::error, "ClipPlayerManager: No game available");
        // Without a current game there is no list to look up, so the clip is played as a list of
        // one.
        openClipPlayer({clip}, 0, navigation);
        return;
    }
    ProjectContext* context = ProjectContext::context(navigation);
    // Prefers the store of the project that belongs to this navigation state; the active one is
    // the fallback when no context is found.
    const MomentStore moments = context ? context->momentStore() : ProjectContext::activeMomentStore();
    std::vector<Clip> clips = moments.getClips(*gameId);
    const int start = clipIndexOf(clips, clip.id);
    openClipPlayer(std::move(clips), start, navigation);
}

void ClipPlayerManager::openClipsForMoments(const std::vector<std::string>& momentIds, const std::string& startingAt,
                                            NavigationState& navigation) {
    const auto projectId = navigation.currentProjectId();
    if (!projectId) {
        log(DiagnosticSeverity::error, "ClipPlayerManager: No project available");
        return;
    }
    ProjectContext* context = ProjectContext::context(navigation);
    const MomentStore moments = context ? context->momentStore() : ProjectContext::activeMomentStore();
    // Moments that give no clip may leave this list empty, so the start index is looked up in the
    // finished clip list rather than in momentIds.
    std::vector<Clip> clips = clipsForMoments(momentIds, moments.getMomentsForProject(*projectId));
    if (clips.empty()) {
        log(DiagnosticSeverity::warning, "ClipPlayerManager: No playable clips from provided moment IDs");
        return;
    }
    const int start = clipIndexOf(clips, startingAt);
    openClipPlayer(std::move(clips), start, navigation);
}

void ClipPlayerManager::openFromTable(const std::set<std::string>& selectedIds, const std::vector<Moment>& tableRows,
                                      const std::string& clickedId, QObject* navigation) {
    std::vector<std::string> ids;
    // Walks the rows rather than the set, because the set is sorted by id and would lose the
    // table's order.
    for (const Moment& row : tableRows)
        if (selectedIds.contains(row.id)) ids.push_back(row.id);
    // Selected ids that are not among the rows go to the end, in id order. With rows c, a, b and a
    // selection of a, c, z, the result is c, a, z.
    for (const std::string& id : selectedIds)
        if (std::ranges::find(ids, id) == ids.end()) ids.push_back(id);
    // The clicked row counts only when nothing is selected; a click outside the selection does not
    // add to it.
    if (ids.empty() && !clickedId.empty()) ids.push_back(clickedId);
    auto* state = qobject_cast<NavigationState*>(navigation);
    if (ids.empty() || !state) return;
    const std::string first = ids.front();
    openClipsForMoments(ids, first, *state);
}

WindowKeyRouter* ClipPlayerManager::keyRouterFor(NavigationState& navigation) {
    // Shares the key router of the project's window when there is one. Otherwise a single router
    // is made on first need and kept by the manager, so it outlives the windows registered with
    // it.
    if (ProjectContext* context = ProjectContext::context(navigation))
        if (WindowState* state = WindowState::of(context->services())) return &state->keyRouter();
    if (!ownRouter_) ownRouter_ = std::make_unique<WindowKeyRouter>();
    return ownRouter_.get();
}

void ClipPlayerManager::openClipPlayer(std::vector<Clip> clips, int initialIndex, NavigationState& navigation,
                                       std::optional<std::string> filterPlayerId,
                                       std::optional<std::string> filterPlayerName) {
    if (clips.empty()) {
        log(DiagnosticSeverity::warning, "ClipPlayerManager: No clips to display");
        return;
    }
    ProjectContext* context = ProjectContext::context(navigation);
    // This check and the one for an empty list come before anything is torn down, so a refused
    // request leaves an open player as it was.
    if (!context) {
        log(DiagnosticSeverity::info, "clip player: opened from a window with no project \u2014 not opened");
        postGlobalToast(ToastText::key("Open the analysis to play its clips."), DiagnosticSeverity::info);
        return;
    }
    // Has to run while playerState_ still points to the old window's state, as the pointers are
    // overwritten further down. Closing the companion bar also forgets the old window's saved
    // frame, so the new window cannot inherit it.
    stopPlayerState();
    if (currentWindow_) currentWindow_->close();
    closeCompanionControls();
    // Pauses the synced players of the calling window, so they do not run on behind the clips.
    if (SyncedVideoPlayerManager* players = navigation.playerManager()) players->pause();

    const int count = static_cast<int>(clips.size());
    // Keeps the start inside the list; the window title below indexes clips with it.
    const int start = clampedClipIndex(initialIndex, count);
    auto* window = new ClipPlayerWindow;
    // Before its parts, so that those which follow a theme themselves get the last word.
    followThemeInPlace(window, ThemeManager::shared());
    auto* playerState = new VideoPlayerState(window);
    // The window is the parent of all three state objects, so deleting it deletes them and empties
    // the guarded pointers here.
    auto* clipNavigation = new ClipNavigationState(clips, start, window);
    auto* footage = new ClipPlayerFootage(window);
    playerState_ = playerState;
    navigation_ = clipNavigation;
    footage_ = footage;

    ClipPlayerPopup::Inputs inputs;
    // Copied, not moved, because the title below still reads from clips.
    inputs.clips = clips;
    inputs.initialClipIndex = initialIndex;
    // The popup's callbacks hold a guarded pointer and do nothing if the manager is gone.
    QPointer<ClipPlayerManager> self(this);
    inputs.onClose = [self] {
        if (self) self->closeClipPlayer();
    };
    inputs.filterPlayerId = filterPlayerId;
    inputs.playerState = playerState;
    inputs.navigation = clipNavigation;
    inputs.footage = footage;
    inputs.moments = context->momentStore();
    inputs.notes = context->noteStore();
    inputs.games = context->gameStore();
    inputs.projectBundle = context->projectBundle();
    inputs.navigationState = &navigation;
    WindowKeyRouter* router = keyRouterFor(navigation);
    inputs.keyRouter = router;
    inputs.onFullscreen = [self] {
        if (self) self->toggleRoomFullScreen();
    };
    auto* popup = new ClipPlayerPopup(std::move(inputs), window);
    popup_ = popup;
    auto* fill = new QVBoxLayout(window);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(popup);
    connect(window, &ClipPlayerWindow::willClose, this, [this](QWidget* w) { windowWillClose(w); });
    connect(window, &ClipPlayerWindow::didExitFullScreen, this, [this](QWidget* w) { windowDidExitFullScreen(w); });

    // A player filter names the roster player in the title, or a translated "Player" when no name
    // was given. Without a filter, the title shows the starting clip and is set here once.
    if (filterPlayerId) {
        const std::string name = filterPlayerName ? *filterPlayerName : AppLanguage::utf8("Player");
        window->setWindowTitle(ToastText::key("%@ \u2014 Player Clips", {name}).displayText());
    } else {
        window->setWindowTitle(
            ToastText::key("Clip Player \u2014 %@", {clips[static_cast<size_t>(start)].title}).displayText());
    }
    ThemeWindowRegistry::add(window);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, ThemeManager::shared().colors().primaryBackground);
    window->setPalette(palette);

    // Centred on the calling window's screen, inside its usable area.
    QScreen* screen = screenOf(context->window);
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    QSize size(count == 1 ? kSingleClipWidth : kListWidth, kHeight);
    // The order matters: the popup's minimum may enlarge the window, but the screen's usable area
    // has the last word.
    size = size.expandedTo(popup->minimumSize()).boundedTo(available.size());
    window->resize(size);
    // On a usable area of 1280 by 800 at the origin, the integer centre is (639, 399). A 720 by
    // 550 window then moves to (279, 124).
    window->move(available.center() - QPoint(size.width() / 2, size.height() / 2));

    // The window reads the analysis's database: it goes at once when the analysis's window does.
    QPointer<ClipPlayerWindow> owned(window);
    // Deletes directly instead of through deleteLater(), since the window must not live into
    // another event loop turn. The state is stopped before clearCurrent(), which drops the pointer
    // needed for that. A window already replaced or closed is just deleted.
    connect(context, &QObject::destroyed, window, [this, owned] {
        if (!owned) return;
        if (owned == currentWindow_) {
            stopPlayerState();
            clearCurrent();
            closeCompanionControls();
        }
        delete owned.data();
    });
    ProjectContext::registerPanelWindow(window, navigation);
    KeyDispatcher::registerWindow(window, router);
    window->show();
    window->raise();
    window->activateWindow();
    currentWindow_ = window;
}

// ---- Closing ----

void ClipPlayerManager::stopPlayerState() {
    // Does nothing when no player is open, so the closing paths may call it more than once.
    if (!playerState_) return;
    playerState_->setPlaying(false);
    playerState_->setRequestStop(true);
}

// Only forgets the objects; the window still owns them. Call stopPlayerState() first, as it can no
// longer reach the state afterwards.
void ClipPlayerManager::clearCurrent() {
    currentWindow_.clear();
    playerState_.clear();
    navigation_.clear();
    footage_.clear();
    popup_.clear();
}

void ClipPlayerManager::windowWillClose(QWidget* window) {
    QPointer<QWidget> closing(window);
    // After the current event: a replaced window then finds it is no longer the current one.
    QTimer::singleShot(0, this, [this, closing, window] {
        // The raw pointer is compared by address and never dereferenced, since the window may be
        // gone by now; closing tells whether it still exists. The second test keeps an emptied
        // currentWindow_ from matching.
        if (window == currentWindow_.data() && currentWindow_) {
            stopPlayerState();
            clearCurrent();
            closeCompanionControls();
        }
        if (closing) closing->deleteLater();
    });
}

void ClipPlayerManager::closeClipPlayer() {
    // Everything is stopped and forgotten at once, without waiting for the deferred step in
    // windowWillClose(). That step then finds no current window and is left with deleting the
    // closed one.
    stopPlayerState();
    if (currentWindow_) currentWindow_->close();
    clearCurrent();
    closeCompanionControls();
}

// ---- Room presentation ----

void ClipPlayerManager::toggleRoomFullScreen() {
    ClipPlayerWindow* window = currentWindow_;
    if (!window) return;
    // On the way out this just starts the change; windowDidExitFullScreen() restores the frame and
    // removes the companion bar.
    if (window->isFullScreenNow()) {
        window->showNormal();
        return;
    }
    QScreen* here = screenOf(window);
    // Looks for a screen other than the one the window is on. With none, the player goes full
    // screen where it stands, with no companion bar and no saved frame.
    QScreen* audience = audienceScreen ? audienceScreen(here) : nullptr;
    if (!audience) {
        window->showFullScreen();
        return;
    }
    // These three values must be taken before the window moves: afterwards its geometry would be
    // the audience one. showCompanionControls() needs coachsScreen_ and returns without it.
    coachsScreen_ = here;
    audienceDisplayID_ = displayKey(audience);
    frameBeforeRoom_ = window->geometry();
    window->setGeometry(toQRect(roomFrame(toRect(window->geometry()), toRect(audience->availableGeometry()),
                                          toRect(audience->geometry()))));
    QPointer<ClipPlayerWindow> guard(window);
    // The window is first moved to the audience display and goes full screen one event loop turn
    // later, so that the move can take effect and full screen lands on that display.
    QTimer::singleShot(0, this, [guard] {
        if (guard) guard->showFullScreen();
    });
    showCompanionControls();
}

void ClipPlayerManager::showCompanionControls() {
    // Allows one bar at a time, and needs all three state objects because the bar keeps references
    // to them.
    if (companionWindow_ || !playerState_ || !navigation_ || !footage_ || !coachsScreen_) return;
    auto* companion = new ClipPlayerCompanionControls(*navigation_, *playerState_, *footage_);
    // The bar stays on top but does not take focus, so key presses keep going to the player
    // window.
    companion->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    companion->setAttribute(Qt::WA_ShowWithoutActivating);
    // It goes with the state objects it drives.
    connect(navigation_.data(), &QObject::destroyed, companion, &QObject::deleteLater);
    companion->setGeometry(toQRect(companionFrame(toRect(coachsScreen_->availableGeometry()))));
    companion->show();
    companionWindow_ = companion;
}

void ClipPlayerManager::closeCompanionControls() {
    if (companionWindow_) {
        // Hidden at once and deleted later, as this may be running from one of the bar's own
        // events. The saved screen, display and frame are dropped even when no bar exists.
        companionWindow_->hide();
        companionWindow_->deleteLater();
    }
    companionWindow_.clear();
    coachsScreen_.clear();
    audienceDisplayID_.reset();
    frameBeforeRoom_.reset();
}

void ClipPlayerManager::windowDidExitFullScreen(QWidget* window) {
    // Waits for the current event to end, then checks that the same window is still current; a
    // closed or replaced one is ignored. The pointer is used for comparison alone.
    QTimer::singleShot(0, this, [this, window] {
        if (!currentWindow_ || window != currentWindow_.data()) return;
        // The old frame lies on the coach's screen, so it is put back only while that screen is
        // connected. This must come before closeCompanionControls(), which clears both values.
        if (frameBeforeRoom_ && coachsScreen_ && isConnected(displayKey(coachsScreen_)))
            currentWindow_->setGeometry(*frameBeforeRoom_);
        closeCompanionControls();
    });
}

void ClipPlayerManager::handleScreenParametersChanged() {
    // Removes the bar when the audience display it was opened for is gone. The player window
    // itself is not touched here.
    if (companionWindow_ && audienceDisplayID_ && !isConnected(*audienceDisplayID_)) closeCompanionControls();
}

} // namespace vantorel
