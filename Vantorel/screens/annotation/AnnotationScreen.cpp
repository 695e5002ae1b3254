/*
 * Assembles the annotation screen and ties its widgets to the player, the navigation state and the
 * annotation session. Seeks from the canvas, timeline, layers and keys meet in seekMs, which moves
 * the player and then the playhead through syncTime. Changes of angle, game, duration or frame
 * rate go through syncSurface, which tells the canvas, timeline and layers what they now work on.
 * Layout choices live in the session, and the side panel and timeline are single widgets that move
 * between the screen and their own windows. Hiding the screen or quitting saves the drawings.
 */
#include "screens/annotation/AnnotationScreen.h"

#include <cmath>

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationManager.h"
#include "engines/annotation/AnnotationUndoPublisher.h"
#include "engines/annotation/DrawingLayerPlacement.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/videoimport/GameStore.h"
#include "keys/KeyHandlers.h"
#include "screens/annotation/AnnotationCanvas.h"
#include "screens/annotation/AnnotationHoldDriving.h"
#include "screens/annotation/AnnotationHoldPill.h"
#include "screens/annotation/MagnifierFrameSampler.h"
#include "screens/annotation/AnnotationClipsPanel.h"
#include "screens/annotation/AnnotationFocusHeader.h"
#include "screens/annotation/WindowAnnotationManager.h"
#include "screens/annotation/AnnotationTimelineStrip.h"
#include "screens/annotation/KeyframeInspector.h"
#include "screens/annotation/MultiAngleViewerGrid.h"
#include "screens/annotation/toolbars/AnnotationToolbar.h"
#include "screens/annotation/toolbars/CurrentToolPanel.h"
#include "screens/annotation/toolbars/LayersPanel.h"
#include "screens/annotation/toolbars/QuickActionsPanel.h"
#include "screens/shell/MainNavigationBar.h"
#include "screens/shell/PanelWindow.h"
#include "screens/timeline/PlaybackControls.h"
#include "screens/timeline/SpeedPickerPopover.h"
#include "services/AppLanguage.h"
#include "services/Tips.h"
#include "state/AnnotationSession.h"
#include "state/KeyBundles.h"
#include "state/NavigationState.h"
#include "state/WindowState.h"
#include "ui/DockButton.h"
#include "ui/ResizableSidebarLayout.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"
#include "window/AnnotationWindowServices.h"
#include "window/ProjectContext.h"

namespace vantorel {

AnnotationScreen::AnnotationScreen(ProjectContext& context, NavigationState& navigation, QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation), manager_(windowAnnotationManager(context)) {
    setObjectName(QStringLiteral("annotationScreen"));
    const ThemeColors theme = ThemeColors::current();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new MainNavigationBar(navigation, this));
    outer->addWidget(new ShowNavButton(this), 0, Qt::AlignHCenter);

    // These steps depend on their order: the holds and lenses need the canvas and grid, the
    // sidebar row takes in the centre and the side panel, and connectSurface and syncSurface use
    // widgets from all of them.
    buildCentre();
    buildSidePanel(theme);
    attachHoldsAndLenses();
    buildSidebars(outer);
    connectSurface();
    syncSurface();
    loadProjectVideos();
    // Edit ▸ Undo steps through the drawings while this screen shows.
    placeAnnotationUndoPublisher(manager_, DrawingHost::annotationTab, [this] { return isVisible(); }, this);
}

// The centre column: the video with its header, the transport, the toolbar and the timeline.
void AnnotationScreen::buildCentre() {
    auto& session = annotationSession();
    centre_ = new QWidget(this);
    column_ = new QVBoxLayout(centre_);
    auto* left = column_;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    header_ = new AnnotationTargetHeader(navigation_, context_.playerManager(), centre_);
    header_->goToClip = [this](int64_t ms) { seekMs(static_cast<double>(ms)); };
    left->addWidget(header_);
    grid_ = new MultiAngleViewerGrid(context_, navigation_, centre_);
    placement_ = new DrawingLayerPlacement;
    placement_->setObjectName(QStringLiteral("annotationDrawingLayer"));
    canvas_ = new AnnotationCanvas(manager_, DrawingHost::annotationTab);
    canvas_->setObjectName(QStringLiteral("annotationCanvas"));
    // The canvas sits in the placement and the placement over the grid. The grid's shownChanged
    // signal later gives the placement its player.
    placement_->setContent(canvas_);
    grid_->setOverlay(placement_);
    left->addWidget(grid_, 1);
    auto* controlsPad = new QVBoxLayout;
    controlsPad->setContentsMargins(20, 10, 20, 10);
    controls_ = new PlaybackControls(context_.playerManager(), &navigation_, true, centre_);
    controlsPad->addWidget(controls_);
    left->addLayout(controlsPad);
    toolbar_ = new AnnotationToolbar(manager_, DrawingHost::annotationTab, centre_);
    left->addWidget(toolbar_);
    timelineDock_ = new QWidget(centre_);
    auto* timelineColumn = new QVBoxLayout(timelineDock_);
    timelineColumn->setContentsMargins(0, 4, 0, 0);
    timelineColumn->setSpacing(0);
    timeline_ = new AnnotationTimelineStrip(manager_, timelineDock_);
    // The height is read from and written to the session, so it is not lost with this widget. The
    // lambdas hold the session by reference, so it has to outlive the strip.
    timeline_->bindHeight({[&session] { return session.timelineHeight.get(); },
                           [&session](double h) { session.timelineHeight = h; }});
    timeline_->setDockAction([this] { toggleTimelinePopOut(); });
    // The saved state is applied before the callback is set, so restoring it does not write back
    // to the session.
    timeline_->setExpanded(session.isTimelineExpanded.get());
    timeline_->onExpandedChanged = [&session](bool expanded) { session.isTimelineExpanded = expanded; };
    timelineColumn->addWidget(timeline_);
    left->addWidget(timelineDock_);
}

// The side panel: tools or clips.
void AnnotationScreen::buildSidePanel(const ThemeColors& theme) {
    auto& session = annotationSession();
    // Made without a parent; buildSidebars puts it into the slot's layout, which takes it over.
    side_ = new QWidget;
    side_->setObjectName(QStringLiteral("annotationSidePanel"));
    side_->setAttribute(Qt::WA_StyledBackground);
    side_->setStyleSheet(
        QStringLiteral("#annotationSidePanel { background: %1; border-radius: 8px; }").arg(theme.secondaryBackground.name()));
    auto* sideColumn = new QVBoxLayout(side_);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(0);
    // The dock and collapse buttons share one widget so that popping out can hide both in one
    // step.
    sideHeader_ = new QWidget(side_);
    auto* headerRow = new QHBoxLayout(sideHeader_);
    headerRow->setContentsMargins(12, 8, 12, 0);
    controlsDockButton_ = new DockButton(sideHeader_);
    controlsDockButton_->setObjectName(QStringLiteral("controlsDockButton"));
    connect(controlsDockButton_, &QToolButton::clicked, this, &AnnotationScreen::toggleControlsPopOut);
    headerRow->addWidget(controlsDockButton_);
    auto* collapse = new CollapseSidebarButton(CollapseSidebarButton::Direction::right,
                                               [this] { setSideCollapsed(true); }, nullptr, sideHeader_);
    collapse->setObjectName(QStringLiteral("annotationSideCollapse"));
    headerRow->addWidget(collapse);
    headerRow->addStretch();
    sideColumn->addWidget(sideHeader_);
    auto* stack = new QStackedWidget(side_);
    auto* picker = new AnnotationRightTabPicker([&session] { return session.rightTab.get(); },
                                                [&session, stack](AnnotationRightTab tab) {
                                                    // The session remembers the tab and the stack shows
                                                    // it. The tab's numeric value is the page index, so
                                                    // the order in which the pages are added below must
                                                    // match the enum.
                                                    session.rightTab = tab;
                                                    stack->setCurrentIndex(static_cast<int>(tab));
                                                },
                                                side_);
    sideColumn->addWidget(picker);
    auto* toolsScroll = new QScrollArea(side_);
    toolsScroll->setWidgetResizable(true);
    toolsScroll->setFrameShape(QFrame::NoFrame);
    // The panels take the panel's width: a sideways scroll bar would only hide their edges.
    toolsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* tools = new QWidget;
    toolsColumn_ = new QVBoxLayout(tools);
    toolsColumn_->setSpacing(10);
    currentTool_ = new CurrentToolPanel(manager_, tools);
    layers_ = new LayersPanel(manager_, tools);
    keyframes_ = new KeyframeInspector(manager_, tools);
    quickActions_ = new QuickActionsPanel(manager_, tools);
    toolsColumn_->addWidget(currentTool_);
    toolsColumn_->addWidget(layers_);
    toolsColumn_->addWidget(keyframes_);
    toolsColumn_->addWidget(quickActions_);
    // The stretch takes the spare height and keeps the panels together at the top.
    toolsColumn_->addStretch();
    toolsScroll->setWidget(tools);
    stack->addWidget(toolsScroll);
    auto* clipsPage = new QWidget(side_);
    clipsColumn_ = new QVBoxLayout(clipsPage);
    clips_ = new AnnotationClipsPanel(navigation_, context_, manager_, context_.services().playlistManager(), clipsPage);
    clipsColumn_->addWidget(clips_);
    stack->addWidget(clipsPage);
    // Set after both pages are added, because a stack ignores an index it has no page for.
    stack->setCurrentIndex(static_cast<int>(session.rightTab.get()));
    sideColumn->addWidget(stack, 1);
    // The padding follows the width the panel is given, docked or in its window.
    side_->installEventFilter(this);
}

// Freeze-frame holds (the session's runtime drives the engine while the screen shows) and the
// magnifier lenses, which show the shown angle's picture.
void AnnotationScreen::attachHoldsAndLenses() {
    auto& session = annotationSession();
    // The driver is not stored: it becomes a child of this screen and is destroyed with it. It
    // also watches the screen's show and hide events to attach and reset the runtime.
    new AnnotationHoldDriving(session.holdRuntime, manager_, context_.playerManager(), this);
    canvas_->setHold(&session.holdRuntime);
    // The grid is the parent, so the pill places itself in the grid's corner and follows its size.
    new AnnotationHoldPill(session.holdRuntime, nullptr, grid_);
    // Magnifier lenses show the shown angle's picture.
    auto* sampler = new MagnifierFrameSampler(canvas_);
    canvas_->setMagnifierSampler(sampler);
    // The sampler is the connection's context, so the link ends when the sampler is destroyed.
    connect(grid_, &MultiAngleViewerGrid::shownChanged, sampler, [this, sampler] { sampler->attach(grid_->shownMedia()); });
    // The signal reports later changes only, so the picture already shown is attached by hand.
    sampler->attach(grid_->shownMedia());
}

void AnnotationScreen::buildSidebars(QVBoxLayout* outer) {
    auto& session = annotationSession();
    // The sidebar row shows and hides the slot; the panel moves between it and its window.
    sideSlot_ = new QWidget;
    auto* slotColumn = new QVBoxLayout(sideSlot_);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    slotColumn->addWidget(side_);
    // There is no left panel: this side has no width and no content, reports itself collapsed and
    // ignores writes.
    ResizableSidebarLayout::Side none{{[] { return 0.0; }, [](double) {}}, {[] { return true; }, [](bool) {}}, 0, 0,
                                      false, nullptr};
    // Width and collapsed state go through the session. The side starts hidden when the session
    // says the panel is popped out.
    ResizableSidebarLayout::Side right{{[&session] { return session.rightSidebarWidth.get(); },
                                        [&session](double w) { session.rightSidebarWidth = w; }},
                                       {[&session] { return session.isRightSidebarCollapsed.get(); },
                                        [&session](bool c) { session.isRightSidebarCollapsed = c; }},
                                       kMinSidebarWidth,
                                       kMaxSidebarWidth,
                                       !session.isRightSidebarPoppedOut.get(),
                                       sideSlot_};
    sidebars_ = new ResizableSidebarLayout(none, centre_, right, {kMinSidebarWidth, 400, 12, 4}, nullptr, this);
    sidebars_->setObjectName(QStringLiteral("annotationSidebars"));
    outer->addWidget(sidebars_, 1);
    // The padding starts from the saved width; resize events on the panel correct it from then on.
    placeSidePadding(session.rightSidebarWidth.get());
}

// What moves the surface: seeking from the canvas, the timeline and the layers, the players, the
// navigation and the application's state.
void AnnotationScreen::connectSurface() {
    auto& session = annotationSession();
    const auto seek = [this](double ms) { seekMs(ms); };
    canvas_->onSeekToTimeMs = seek;
    timeline_->onSeek = seek;
    layers_->onSeekToTime = [this](int64_t ms) { seekMs(static_cast<double>(ms)); };
    // Points are placed by dragging over a still picture; arming stops the video for that.
    timeline_->onArmRecording = [this] { context_.playerManager().pause(); };
    // The seek comes first because seekMs pauses the player; playing before it would leave the
    // preview standing still.
    timeline_->onPreview = [this](double ms) {
        seekMs(ms);
        context_.playerManager().play();
    };
    AnnotationHoldRuntime& hold = session.holdRuntime;
    timeline_->setPlayStraightThrough([&hold] { return hold.playStraightThrough.get(); },
                                      [&hold](bool on) { hold.playStraightThrough = on; });
    auto& players = context_.playerManager();
    // Clock ticks take the short path through syncTime. The slower changes below go through
    // syncSurface, which sets up the whole surface again.
    connect(&players, &SyncedVideoPlayerManager::timeChanged, this, &AnnotationScreen::syncTime);
    connect(&players, &SyncedVideoPlayerManager::durationChanged, this, [this] { syncSurface(); });
    connect(&players, &SyncedVideoPlayerManager::frameRateChanged, this, [this] { syncSurface(); });
    connect(&players, &SyncedVideoPlayerManager::stateChanged, this, [this] { syncSurface(); });
    connect(grid_, &MultiAngleViewerGrid::shownChanged, this, [this] {
        // The drawing layer gets the new player before the surface is worked out, so both refer to
        // the same picture.
        placement_->setPlayer(grid_->shownMedia());
        syncSurface();
    });
    // The surface is updated on every clip change, since two clips may differ only in game; the
    // video list reloads only if followFocusedGame finds a new game or project.
    connect(&navigation_, &NavigationState::annotationClipChanged, this, [this] {
        syncSurface();
        followFocusedGame();
    });
    connect(&navigation_, &NavigationState::currentGameChanged, this, &AnnotationScreen::followFocusedGame);
    connect(&navigation_, &NavigationState::currentProjectChanged, this, &AnnotationScreen::followFocusedGame);
    // The rate is kept per screen, so it is applied again on arrival here.
    connect(&navigation_, &NavigationState::screenDidChange, this, [this](AppScreen screen) {
        if (screen == AppScreen::annotation) applyScreenRate();
    });
    // Losing the active state writes out waiting saves, as long as this screen is the one showing.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive && isVisible()) manager_.flushPendingSaves();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { saveNow(); });
}

AnnotationScreen::~AnnotationScreen() {
    // Windows still holding the panels give them back before the screen goes.
    auto& session = annotationSession();
    if (session.rightSidebarWindow) session.rightSidebarWindow->deleteLater();
    if (session.timelineWindow) session.timelineWindow->deleteLater();
    // The session may belong to the window's state and outlive this screen. Pointers and flags are
    // cleared so that a later screen does not start with panels marked as popped out.
    session.rightSidebarWindow = nullptr;
    session.timelineWindow = nullptr;
    session.isRightSidebarPoppedOut = false;
    session.isTimelinePoppedOut = false;
}

AnnotationSession& AnnotationScreen::annotationSession() {
    // Looked up once and then kept. With a window state its session is used; otherwise the screen
    // makes one as its own child, so callers get a valid reference either way.
    if (!session_) {
        if (WindowState* state = WindowState::of(context_.services())) session_ = &state->screens().annotation();
        else session_ = new AnnotationSession(this);
    }
    return *session_;
}

double AnnotationScreen::sidePadding(double width) {
    // The padding grows from 6 at a width of 280 to 12 at 320 and stays flat beyond both ends: 300
    // gives t = 0.5 and a padding of 9. A NaN passes through the clamp, so the next line turns it
    // into 6.
    const double t = std::clamp((width - 280) / 40, 0.0, 1.0);
    return std::isnan(t) ? 6 : 6 + 6 * t;
}

void AnnotationScreen::placeSidePadding(double width) {
    // Rounded to whole pixels: a width of 290 gives 7.5, which becomes 8. Both tabs get the same
    // value so their contents line up.
    const int p = static_cast<int>(std::lround(sidePadding(width)));
    toolsColumn_->setContentsMargins(p, p, p, p);
    clipsColumn_->setContentsMargins(p, p, p, p);
}

void AnnotationScreen::setSideCollapsed(bool collapsed) {
    // Written before the refresh, because the sidebar row reads the collapsed state back through
    // its getter.
    annotationSession().isRightSidebarCollapsed = collapsed;
    sidebars_->refresh();
}

bool AnnotationScreen::eventFilter(QObject* watched, QEvent* event) {
    // The filter sits on the panel itself, so it works both in the slot and in the separate
    // window.
    if (watched == side_ && event->type() == QEvent::Resize) placeSidePadding(side_->width());
    return QWidget::eventFilter(watched, event);
}

void AnnotationScreen::toggleControlsPopOut() {
    if (annotationSession().isRightSidebarPoppedOut.get()) dockControls();
    else popOutControls();
}

void AnnotationScreen::toggleTimelinePopOut() {
    if (annotationSession().isTimelinePoppedOut.get()) dockTimeline();
    else popOutTimeline();
}

void AnnotationScreen::popOutControls() {
    auto& session = annotationSession();
    if (session.isRightSidebarPoppedOut.get()) return;
    // The same panels move into the window, without their dock and collapse buttons.
    sideHeader_->hide();
    // A width of 320 is where the padding reaches its full 12; resize events take over once the
    // window has laid the panel out.
    placeSidePadding(320);
    PanelWindowRequest request;
    request.title = AppLanguage::string("Annotation Controls");
    request.placement = PanelWindowPlacement::centered({360, 700});
    request.navigation = &navigation_;
    request.content = side_;
    // The close callback can outlive the screen, so it holds a guarded pointer and does nothing
    // once the screen is gone.
    QPointer<AnnotationScreen> self(this);
    request.onClose = [self] {
        if (self) self->dockControls();
    };
    // Set before the window opens, because dockControls returns at once while this flag is off and
    // a close would then not bring the panel back.
    session.isRightSidebarPoppedOut = true;
    session.rightSidebarHostingView = side_;
    session.rightSidebarWindow = openPanelWindow(std::move(request));
    sidebars_->setSidesShown(false, false);
    controlsDockButton_->setPoppedOut(true);
    side_->show();
}

void AnnotationScreen::dockControls() {
    auto& session = annotationSession();
    if (!session.isRightSidebarPoppedOut.get()) return;
    // Cleared before the window is closed below: if closing runs onClose, the second call to
    // dockControls stops at the check above.
    session.isRightSidebarPoppedOut = false;
    // Copied before the session's pointer is cleared. The guarded pointer turns null if the window
    // is destroyed in between, and the check at the end then skips it.
    QPointer<QWidget> window = session.rightSidebarWindow;
    session.rightSidebarWindow = nullptr;
    session.rightSidebarHostingView = nullptr;
    // The panel leaves the window before the window is deleted, since a widget takes its children
    // down with it. Changing the parent also hides the panel, hence the show() below.
    side_->setParent(sideSlot_);
    sideSlot_->layout()->addWidget(side_);
    sideHeader_->show();
    side_->show();
    sidebars_->setSidesShown(false, true);
    placeSidePadding(side_->width());
    if (window) {
        window->close();
        window->deleteLater();
    }
    controlsDockButton_->setPoppedOut(false);
}

void AnnotationScreen::popOutTimeline() {
    auto& session = annotationSession();
    if (session.isTimelinePoppedOut.get()) return;
    PanelWindowRequest request;
    request.title = AppLanguage::string("Annotation Timeline");
    request.placement = PanelWindowPlacement::centered({900, 260});
    request.navigation = &navigation_;
    request.content = timelineDock_;
    QPointer<AnnotationScreen> self(this);
    request.onClose = [self] {
        if (self) self->dockTimeline();
    };
    session.isTimelinePoppedOut = true;
    session.timelineHostingView = timelineDock_;
    QWidget* window = openPanelWindow(std::move(request));
    session.popOutTimeline(window);
    timeline_->setPoppedOut(true);
    // The timeline opens unfolded in its window; docking applies the session's value again.
    timeline_->setExpanded(true);
    timelineDock_->show();
}

void AnnotationScreen::dockTimeline() {
    auto& session = annotationSession();
    if (!session.isTimelinePoppedOut.get()) return;
    QPointer<QWidget> window = session.timelineWindow;
    // As with the controls, the flag goes off first so that a close callback finds nothing left to
    // dock.
    session.isTimelinePoppedOut = false;
    session.dockTimeline();
    session.timelineWindow = nullptr;
    session.timelineHostingView = nullptr;
    timelineDock_->setParent(centre_);
    // Added at the end of the column, the place buildCentre gave it. A widget put below the
    // timeline there would need an insert by index here.
    column_->addWidget(timelineDock_);
    timeline_->setPoppedOut(false);
    timeline_->setExpanded(session.isTimelineExpanded.get());
    timelineDock_->show();
    if (window) {
        window->close();
        window->deleteLater();
    }
}

std::optional<std::string> AnnotationScreen::projectId() const {
    if (const auto& p = navigation_.currentProject()) return p->id;
    return std::nullopt;
}

std::optional<std::string> AnnotationScreen::shownGameId() const {
    // A clip in focus decides the game, even when the current game is another one.
    if (const auto& focus = navigation_.annotationClip()) return focus->gameId;
    return navigation_.currentGameId();
}

AnnotationSurface AnnotationScreen::currentSurface() const {
    // With no active player the index is negative and becomes 0, so the surface still names an
    // angle: -1 gives "angle_0" and 2 gives "angle_2".
    const int index = std::max(0, context_.playerManager().activePlayerIndex());
    return {"angle_" + std::to_string(index), shownGameId()};
}

void AnnotationScreen::applyScreenRate() {
    auto& players = context_.playerManager();
    const auto rate = players.playbackRateByScreen.find(std::string(toString(AppScreen::annotation)));
    // A screen with no stored rate plays at normal speed, not at the rate set by the screen before
    // it.
    players.setPlaybackRate(rate == players.playbackRateByScreen.end() ? 1.0 : rate->second);
}

// The list follows the game in focus and the open project, not every notice that names them.
void AnnotationScreen::followFocusedGame() {
    const auto project = projectId();
    // With no project open, only a change of game reloads the list.
    if (shownGameId() != listedGameId_ || (project && project != listedProjectId_)) loadProjectVideos();
}

void AnnotationScreen::loadProjectVideos() {
    auto& session = annotationSession();
    // Both ids are recorded before the lookup and even when nothing is found, so followFocusedGame
    // does not repeat the load for the same pair.
    listedProjectId_ = projectId();
    listedGameId_ = shownGameId();
    std::vector<AnnotationVideo> listed;
    if (listedProjectId_ && listedGameId_) {
        // A lookup without a result leaves the list empty, and the session is still updated below,
        // so videos of the previous game do not linger.
        if (const auto videos = context_.gameStore().getVideosForGame(*listedGameId_))
            for (const auto& v : *videos) listed.push_back({v.videoId, v.cameraAngle, v.filePath});
    }
    // The count is taken before the list is moved away on the next line.
    session.videoCount = static_cast<int>(listed.size());
    session.projectVideos = std::move(listed);
}

// Works everything out from the current state and takes no arguments, so any signal may call it,
// in any order and repeatedly.
void AnnotationScreen::syncSurface() {
    const AnnotationSurface surface = currentSurface();
    canvas_->setSurface(surface);
    timeline_->setSurface(surface);
    const auto& players = context_.playerManager();
    // The player counts in seconds and the timeline in milliseconds; a duration not yet known is
    // passed as 0.
    const double duration = players.duration() > 0 ? players.duration() * 1000 : 0;
    const double fps = players.detectedFrameRate();
    // An unknown rate counts as 30 frames a second, about 33.3 ms a frame; 25 gives 40 ms. Rates
    // below 1 are treated as 1, which caps a frame at 1000 ms and avoids a division by zero.
    const double frameMs = 1000.0 / std::max(1.0, fps > 0 ? fps : 30.0);
    timeline_->setClip(duration, frameMs);
    // Two points closer than a frame of this footage are one keyframe.
    manager_.keyframeToleranceMs = frameMs;
    const auto& games = navigation_.projectGames();
    layers_->setGame(surface.gameId, static_cast<int>(games.size()));
    // Drawings land only once the shown game's video is loaded under the surface.
    const bool loaded = grid_->shownMedia() != nullptr && players.loadedGameId() == surface.gameId;
    // With no game at all there is no footage to wait for, so the canvas stays open to drawing.
    canvas_->setInteractive(loaded || !surface.gameId);
}

void AnnotationScreen::syncTime(double seconds) {
    // A time that is not finite becomes 0, because rounding it to an integer has no defined value.
    // The manager gets whole milliseconds, while the timeline keeps the fraction.
    const double ms = std::isfinite(seconds) ? seconds * 1000 : 0;
    manager_.setCurrentTimeMs(static_cast<int64_t>(std::llround(ms)));
    timeline_->setNowMs(ms);
}

void AnnotationScreen::seekMs(double ms) {
    auto& players = context_.playerManager();
    // Paused first, so that playback does not run on from the point the seek leads to.
    players.pause();
    players.seek(std::max(0.0, ms) / 1000.0, true);
    // The playhead is moved here as well, because a paused player may send no time change to do
    // it.
    syncTime(ms);
}

void AnnotationScreen::saveNow() {
    // Saving needs a project id, so with no project open nothing is written.
    if (const auto id = projectId()) manager_.forceSaveAnnotationsSync(*id);
}

void AnnotationScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The manager learns the project before the surface is set, so the canvas and timeline start
    // on that project's drawings.
    if (const auto id = projectId()) manager_.setCurrentProjectId(*id);
    syncSurface();
    // A paused player reports no time: the playhead starts where the other screen left it.
    syncTime(context_.playerManager().currentTime());
    // The tool-lock hint stands over the toolbar (it lies near the window's foot) once the
    // screen has settled.
    QPointer<AnnotationToolbar> toolbar(toolbar_);
    QTimer::singleShot(Tips::kSettleMs, this, [toolbar] {
        if (toolbar && toolbar->isVisible()) Tips::showIfEligible(Tip::toolLock, toolbar, Tips::Side::above);
    });
    // The key handler is made on the first show and kept. If the window has no key router, keys_
    // stays empty and the next show tries again.
    if (!keys_) {
        QPointer<AnnotationScreen> self(this);
        WindowKeyRouter* router = nullptr;
        if (WindowState* state = WindowState::of(context_.services())) router = &state->keyRouter();
        if (router)
            keys_ = new HandlesKeys(this, router, AppScreen::annotation, [self](const RoutedKey& key) {
                if (!self) return false;
                // The set of actions is built anew for a key press. Its callbacks hold the guarded
                // pointer, and a press that arrives after the screen is gone is reported as not
                // handled.
                AnnotationKeys keys = annotationKeys(self->manager_, self->context_.playerManager(), DrawingHost::annotationTab,
                                                     [self](double ms) {
                                                         if (self) self->seekMs(ms);
                                                     });
                keys.reload = [self] {
                    if (self) self->grid_->reloadFootage();
                };
                return keys.handle(bundleKey(key));
            });
    }
}

void AnnotationScreen::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Covers a switch to another screen as well as a closing window, through the same synchronous
    // save that quitting uses.
    saveNow();
}

} // namespace vantorel
