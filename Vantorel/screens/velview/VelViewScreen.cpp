/*
 * Assembles the workspace from a navigator column, a centre with the video grid above the
 * timeline, and a details column, and lets three of these panels move into windows of their own.
 * The session holds the widths, the timeline height and the collapsed and popped-out flags;
 * buttons and handles write there, and applyLayout() brings the widgets in line when the session
 * reports a change. A popped-out panel is a second view built on the same context, while the
 * docked one stays hidden in its place. The overlay settings run between the grid, the session and
 * the per-project settings store.
 */
#include "screens/velview/VelViewScreen.h"

#include <set>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/tagging/MomentStore.h"
#include "project/ProjectLog.h"
#include "project/ProjectSource.h"
#include "engines/annotation/AnnotationUndoPublisher.h"
#include "screens/annotation/VelViewDrawing.h"
#include "screens/annotation/toolbars/VelViewAnnotationToolsPanel.h"
#include "screens/clipplayer/ClipPlayerManager.h"
#include "screens/import/AddVideos.h"
#include "screens/shell/MainNavigationBar.h"
#include "screens/shell/PanelWindow.h"
#include "screens/shell/PoppedOutPanelWrapper.h"
#include "screens/timeline/TimelineSession.h"
#include "screens/timeline/TimelineViewer.h"
#include "screens/velview/LeftSidebarNavigator.h"
#include "screens/velview/RightSidebarPanel.h"
#include "screens/velview/VideoGridViewer.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "state/MomentFilterModel.h"
#include "state/NavigationState.h"
#include "state/ScreenStates.h"
#include "state/VelViewSession.h"
#include "state/WindowState.h"
#include "support/DiagnosticEvent.h"
#include "ui/DockButton.h"
#include "ui/GlobalToast.h"
#include "ui/ResizableSidebarLayout.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

// The window's VelView session, or one of the screen's own where the window has none.
VelViewSession& sessionFor(ProjectContext& context, QObject* owner) {
    // The window's session outlives a rebuild of this screen, so the layout is found again as it
    // was left. The fallback session is a child of the owner and is destroyed with it.
    if (WindowState* state = WindowState::of(context.services())) return state->screens().velView();
    return *new VelViewSession(owner);
}

// Points at the session's own fields, not at copies, so writing through these pointers changes the
// session. Use one at once and do not keep it: it is worthless when the session is gone. The title
// is a text key, translated where it is shown.
struct PanelFields {
    Published<bool>* poppedOut;
    QPointer<QWidget>* window;
    const char* title;
};

PanelFields fieldsOf(VelViewSession& session, VelViewLayout::Panel panel) {
    switch (panel) {
    case VelViewLayout::Panel::navigator: return {&session.isLeftSidebarPoppedOut, &session.leftSidebarWindow, "Project Navigator"};
    case VelViewLayout::Panel::details: return {&session.isRightSidebarPoppedOut, &session.rightSidebarWindow, "Details"};
    case VelViewLayout::Panel::timeline: return {&session.isTimelinePoppedOut, &session.timelineWindow, "Timeline"};
    }
    // Reached only by a value outside the enum, since the three cases above return.
    return {&session.isTimelinePoppedOut, &session.timelineWindow, "Timeline"};
}

// A timeline of this screen: it shares the screen's moment filter with the navigator.
TimelineViewer* velViewTimeline(ProjectContext& context, MomentFilterModel* filter, std::optional<AppScreen> host,
                                QWidget* parent) {
    TimelineWindow window = TimelineWindow::of(context);
    // The filter is a child of the screen, while a timeline may sit in a window of its own.
    // Through the guarded pointer a viewer that asks after the filter is gone gets null instead of
    // a dangling address.
    QPointer<MomentFilterModel> shared(filter);
    window.filterModel = [shared]() -> MomentFilterModel* { return shared.data(); };
    auto* viewer = new TimelineViewer(window, host, parent);
    if (WindowState* state = WindowState::of(context.services())) {
        viewer->session().publishTo(*state);
        viewer->takeTabKey(state->keyRouter());
    }
    return viewer;
}

} // namespace

// Order matters here. The session and the filter come first because the columns read them as they
// are built, and the grid comes before buildCentre(), which places it, and buildRightColumn(),
// whose drawing tools work on the grid's drawing. The layout needs the three finished columns, and
// applyLayout() needs the layout.
VelViewScreen::VelViewScreen(ProjectContext& context, NavigationState& navigation, QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation), session_(sessionFor(context, this)),
      filter_(new MomentFilterModel(this)), sessionAlive_(&session_) {
    const ThemeColors c = ThemeColors::current();
    setObjectName(QStringLiteral("velViewScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#velViewScreen { background: %1; }").arg(c.primaryBackground.name()));
    QVBoxLayout* column = placeNavigationBar(this, navigation_);
    column->addWidget(new ShowNavButton(this), 0, Qt::AlignHCenter);
    grid_ = new VideoGridViewer(context, navigation, session_, this);
    // Edit ▸ Undo reaches the grid's drawings while the user draws on it.
    auto* drawingUndo = placeAnnotationUndoPublisher(
        grid_->drawing().manager(), DrawingHost::velView,
        [this] { return isVisible() && session_.isAnnotating.get(); }, this);
    // Whether undo applies depends on isAnnotating, which lives in the session, so the publisher
    // has to look again when the session changes.
    connect(&session_, &SessionObject::changed, drawingUndo, &AnnotationUndoPublisher::refresh);
    if (WindowState* window = WindowState::of(context.services()))
        connect(drawingUndo, &AnnotationUndoPublisher::actionsChanged, &window->menuNotice(), &MenuNotice::raise);

    QWidget* left = buildLeftColumn();
    QWidget* centre = buildCentre();
    QWidget* right = buildRightColumn();
    // Width and collapsed state are handed over as getter and setter pairs on the session. What
    // the layout changes is therefore written where applyLayout() and a later screen on the same
    // session read it. The popped-out flag is passed as a plain value, and applyLayout() renews it
    // through setSidesShown().
    ResizableSidebarLayout::Side leftSide{{[this] { return session_.leftSidebarWidth.get(); },
                                           [this](double w) { session_.leftSidebarWidth = w; }},
                                          {[this] { return session_.isLeftSidebarCollapsed.get(); },
                                           [this](bool v) { session_.isLeftSidebarCollapsed = v; }},
                                          VelViewLayout::kMinSidebarWidth,
                                          VelViewLayout::kMaxSidebarWidth,
                                          !session_.isLeftSidebarPoppedOut,
                                          left};
    ResizableSidebarLayout::Side rightSide{{[this] { return session_.rightSidebarWidth.get(); },
                                            [this](double w) { session_.rightSidebarWidth = w; }},
                                           {[this] { return session_.isRightSidebarCollapsed.get(); },
                                            [this](bool v) { session_.isRightSidebarCollapsed = v; }},
                                           VelViewLayout::kMinSidebarWidth,
                                           VelViewLayout::kMaxSidebarWidth,
                                           !session_.isRightSidebarPoppedOut,
                                           right};
    layout_ = new ResizableSidebarLayout(leftSide, centre, rightSide,
                                         {VelViewLayout::kMinSidebarWidth, VelViewLayout::kCenterMinWidth,
                                          VelViewLayout::kOuterPadding, VelViewLayout::kInterPanelSpacing},
                                         nullptr, this);
    column->addWidget(layout_, 1);

    // The buttons only write to the session; this connection turns their writes into visible
    // changes. The handlers on navigation_ below also reach the session, through loadOverlay() for
    // one, which is why they are cut off when the session is destroyed.
    connect(&session_, &SessionObject::changed, this, &VelViewScreen::applyLayout);
    // Adopting another analysis replaces the session before this screen is rebuilt.
    connect(&session_, &QObject::destroyed, this, [this] { navigation_.disconnect(this); });
    connect(&navigation_, &NavigationState::screenDidChange, this, [this](AppScreen screen) {
        if (screen != AppScreen::velView) return;
        // The rate this screen played at last, whatever another screen used meanwhile.
        SyncedVideoPlayerManager& players = context_.playerManager();
        // Looked up with find() so that asking does not add an entry for a screen that has none.
        const auto rate = players.playbackRateByScreen.find(std::string(toString(AppScreen::velView)));
        // The player manager is shared between screens, so its present rate may be another
        // screen's. With 1.5 kept for this screen, coming back from one that played at 0.5 sets
        // 1.5 again; with nothing kept it sets 1.0.
        players.setPlaybackRate(rate == players.playbackRateByScreen.end() ? 1.0 : rate->second);
    });
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, &VelViewScreen::notificationPosted);
    // The session takes the new settings first, so they hold for this session even when no project
    // is open and nothing can be stored.
    grid_->onOverlayConfigChanged = [this](const OverlayConfig& config) {
        session_.overlayConfig = config;
        if (const auto& project = navigation_.currentProject()) storeOverlay(project->id, config);
    };
    connect(&navigation_, &NavigationState::currentGameChanged, this, &VelViewScreen::loadOverlay);
    // The signals connected above report later changes only, so the present game's overlay and the
    // present layout are applied once by hand.
    loadOverlay();
    applyLayout();
}

// Leaves the session fit for the next screen: no panel is marked as popped out and no window
// pointer remains. session_ is a plain reference, so sessionAlive_ decides whether it may be
// touched at all.
VelViewScreen::~VelViewScreen() {
    // The panel windows hold views of this screen and of its window: they go with it, closed
    // ones waiting for their deferred deletion too.
    if (sessionAlive_) {
        // Must come before the fields are reset, or a change signal could call applyLayout() on a
        // screen that is being taken apart.
        disconnect(&session_, nullptr, this, nullptr);
        for (Panel panel : {Panel::navigator, Panel::details, Panel::timeline}) {
            PanelFields f = fieldsOf(session_, panel);
            *f.window = nullptr;
            *f.poppedOut = false;
        }
    }
    // Deleted at once, not with deleteLater(), because their views use the filter and the grid's
    // drawing, which go right after this. Windows already gone read as null, and deleting null
    // does nothing.
    for (QPointer<QWidget>& window : panelWindows_) delete window.data();
}

QWidget* VelViewScreen::buildLeftColumn() {
    auto* column = new QWidget(this);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    navigator_ = new LeftSidebarNavigator(context_, navigation_, *filter_, session_.leftSidebarWidth, column);
    // Lifts any width limits the navigator has, so that the column sets its width and it can
    // follow a drag of the sidebar.
    navigator_->setMinimumWidth(0);
    navigator_->setMaximumWidth(QWIDGETSIZE_MAX);
    stack->addWidget(navigator_);
    // The dock and collapse buttons float over the navigator's top trailing corner.
    auto* buttons = new QWidget(column);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    leftDock_ = new DockButton(buttons);
    connect(leftDock_, &QToolButton::clicked, this, [this] { toggleDock(Panel::navigator); });
    row->addWidget(leftDock_);
    row->addWidget(new CollapseSidebarButton(CollapseSidebarButton::Direction::left, [this] {
        session_.isLeftSidebarCollapsed = !session_.isLeftSidebarCollapsed.get();
    }, nullptr, buttons));
    // The strip belongs to no layout, so nothing else gives it a size. applyLayout() needs its
    // real width to place it at the right edge.
    buttons->adjustSize();
    buttons->raise();
    return column;
}

// Makes a fresh tools panel on each call, for the docked sidebar as well as for a popped-out one.
// Both work on the grid's one drawing manager and the same session. The grid has to exist already.
QWidget* VelViewScreen::makeToolsPanel(QWidget* parent, double width) {
    auto* tools = new VelViewAnnotationToolsPanel(grid_->drawing().manager(), session_, grid_->drawing(),
                                                  context_.playerManager(), width, parent);
    tools->onFullView = [this] {
        QPointer<NavigationState> navigation(&navigation_);
        // The navigation waits for the next turn of the event loop, so the panel's own handler has
        // returned before the screen changes. The timer is tied to this screen and is dropped if
        // the screen goes first; the guarded pointer covers the navigation state.
        QTimer::singleShot(0, this, [navigation] {
            if (navigation) navigation->navigate(AppScreen::annotation);
        });
    };
    return tools;
}

QWidget* VelViewScreen::buildRightColumn() {
    auto* column = new QWidget(this);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    details_ = new RightSidebarPanel(context_, navigation_, session_.rightSidebarWidth,
                                     [this](QWidget* parent, double width) {
                                         auto* tools = makeToolsPanel(parent, width);
                                         // tools_ refers to the docked panel alone: popOut() calls
                                         // makeToolsPanel() directly and leaves this pointer as it
                                         // is. The cast holds because makeToolsPanel() creates
                                         // exactly this type.
                                         tools_ = static_cast<VelViewAnnotationToolsPanel*>(tools);
                                         return tools;
                                     },
                                     column);
    details_->setMinimumWidth(0);
    details_->setMaximumWidth(QWIDGETSIZE_MAX);
    stack->addWidget(details_);
    auto* buttons = new QWidget(column);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new CollapseSidebarButton(CollapseSidebarButton::Direction::right, [this] {
        session_.isRightSidebarCollapsed = !session_.isRightSidebarCollapsed.get();
    }, nullptr, buttons));
    rightDock_ = new DockButton(buttons);
    connect(rightDock_, &QToolButton::clicked, this, [this] { toggleDock(Panel::details); });
    row->addWidget(rightDock_);
    buttons->adjustSize();
    // The strip sits at the column's left edge, so this position stays right at any width; the
    // left column's strip has to be moved again on each layout pass.
    buttons->move(6, 6);
    buttons->raise();
    return column;
}

// Puts the grid, made earlier by the constructor, above the timeline area. The grid has the
// stretch and takes what height the timeline leaves, as applyLayout() gives the timeline a fixed
// one.
QWidget* VelViewScreen::buildCentre() {
    const ThemeColors c = ThemeColors::current();
    centre_ = new QWidget(this);
    auto* column = new QVBoxLayout(centre_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(grid_, 1);

    timelineArea_ = new QWidget(centre_);
    timelineArea_->setObjectName(QStringLiteral("velViewTimelineArea"));
    timelineArea_->setAttribute(Qt::WA_StyledBackground);
    timelineArea_->setStyleSheet(QStringLiteral("#velViewTimelineArea { background: %1; border-radius: 12px; }")
                                     .arg(c.surfaceBackground.name()));
    auto* area = new QVBoxLayout(timelineArea_);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 8);
    header->setSpacing(6);
    collapseTimeline_ = new CollapseTimelineButton(timelineArea_);
    connect(collapseTimeline_, &QToolButton::clicked, this,
            [this] { session_.isTimelineCollapsed = !session_.isTimelineCollapsed.get(); });
    header->addWidget(collapseTimeline_);
    timelineDock_ = new DockButton(timelineArea_);
    connect(timelineDock_, &QToolButton::clicked, this, [this] { toggleDock(Panel::timeline); });
    header->addWidget(timelineDock_);
    auto* title = new QLabel(AppLanguage::string("Timeline"), timelineArea_);
    title->setFont(scaledSystemFont(12, QFont::Medium));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(c.secondaryText.name()));
    header->addWidget(title);
    header->addStretch();
    addVideo_ = new QToolButton(timelineArea_);
    addVideo_->setAutoRaise(true);
    addVideo_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addVideo_->setIcon(Symbols::tintedIcon(QStringLiteral("plus.circle.fill"), c.accent));
    addVideo_->setIconSize(QSize(13, 13));
    addVideo_->setText(AppLanguage::string("Add Video"));
    addVideo_->setFont(scaledSystemFont(11, QFont::Medium));
    addVideo_->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }").arg(c.accent.name()));
    addVideo_->setCursor(Qt::PointingHandCursor);
    addVideo_->setToolTip(AppLanguage::string("Import additional video files"));
    connect(addVideo_, &QToolButton::clicked, this, &VelViewScreen::importVideosToProject);
    header->addWidget(addVideo_);
    area->addLayout(header);
    // The upper limit given here is only a start. applyLayout() replaces it with one that depends
    // on the height of the workspace.
    handle_ = new PanelResizeHandle(PanelResizeHandle::Orientation::horizontal,
                                    {[this] { return session_.timelineHeight.get(); },
                                     [this](double h) { session_.timelineHeight = h; }},
                                    VelViewLayout::kMinTimelineHeight, VelViewLayout::kMaxTimelineHeight, false, nullptr,
                                    timelineArea_);
    area->addWidget(handle_);
    timeline_ = velViewTimeline(context_, filter_, AppScreen::velView, timelineArea_);
    // The timeline tells which moment the overlay is about. It is kept in overlayMoment_ because
    // loadOverlay() passes it to the grid again when the game changes.
    timeline_->session().onOverlayMomentChanged = [this](const std::optional<Moment>& moment) {
        overlayMoment_ = moment;
        grid_->setOverlay(grid_->overlayConfig(), overlayMoment_, overlayLayerTypes_);
    };
    area->addWidget(timeline_);
    column->addWidget(timelineArea_);
    return centre_;
}

// The timeline's share depends on the height and the left button strip on the column's width, so
// both are worked out again.
void VelViewScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

// Copies the session's state into the widgets. It can be run at any time and as often as needed,
// since it reads the values afresh and sets them outright instead of adjusting what was there.
void VelViewScreen::applyLayout() {
    // A resize can arrive while the constructor is still building; the widgets used below may not
    // exist yet.
    if (!layout_) return;
    leftDock_->setPoppedOut(session_.isLeftSidebarPoppedOut);
    rightDock_->setPoppedOut(session_.isRightSidebarPoppedOut);
    timelineDock_->setPoppedOut(session_.isTimelinePoppedOut);
    collapseTimeline_->setCollapsed(session_.isTimelineCollapsed);
    // The dock button's parent is the strip and the strip's parent is the column. In a column 250
    // wide, a strip of 60 goes to x = 250 - 60 - 6 = 184.
    if (QWidget* buttons = leftDock_->parentWidget()) {
        QWidget* column = buttons->parentWidget();
        buttons->move(column->width() - buttons->width() - 6, 6);
        buttons->raise();
    }
    layout_->setSidesShown(!session_.isLeftSidebarPoppedOut, !session_.isRightSidebarPoppedOut);
    layout_->refresh();
    // Popping out hides the whole area with its header, while collapsing hides only the handle and
    // the timeline below, so the header's buttons stay within reach.
    timelineArea_->setVisible(!session_.isTimelinePoppedOut);
    const bool open = !session_.isTimelineCollapsed;
    handle_->setVisible(open);
    timeline_->setVisible(open);
    // The workspace height H is the centre column's: the timeline shows at most 0.4 H.
    const double workspace = centre_->height() > 0 ? centre_->height() : layout_->height();
    // With a workspace of 800 the handle may store up to min(360, 500) = 360, yet the area shows
    // at most 320. Of those the header takes 44, which leaves the timeline a fixed height of 276.
    handle_->update({[this] { return session_.timelineHeight.get(); }, [this](double h) { session_.timelineHeight = h; }},
                    VelViewLayout::kMinTimelineHeight, VelViewLayout::timelineHandleMax(workspace));
    timeline_->setFixedHeight(static_cast<int>(VelViewLayout::timelineViewHeight(workspace, session_.timelineHeight)));
}

// Opens the clip player for a moment that another part of the program names. The notification
// centre is shared, so a screen whose navigation is not the active one ignores the request;
// otherwise several windows could answer it.
void VelViewScreen::notificationPosted(const QString& name, const QVariantMap& info) {
    if (name != QLatin1String("OpenClipPlayer") || !ProjectContext::isActive(navigation_)) return;
    const QVariant tag = info.value(QStringLiteral("tagId"));
    // A missing tagId gives an invalid variant, which is not a string either, so it is dropped
    // here too.
    if (tag.typeId() != QMetaType::QString) return;
    const std::string id = tag.toString().toStdString();
    ClipPlayerManager::shared().openClipsForMoments({id}, id, navigation_);
}

void VelViewScreen::toggleDock(Panel panel) {
    if (*fieldsOf(session_, panel).poppedOut) dockIn(panel);
    else popOut(panel);
}

// Null while the panel is docked, and also when its window has been destroyed, as the session
// holds a guarded pointer.
QWidget* VelViewScreen::panelWindow(Panel panel) const { return fieldsOf(session_, panel).window->data(); }

// Builds a new view of the panel for the window instead of moving the docked one, so docking in
// again has nothing to hand back. The session's fields are written last, when the window exists.
void VelViewScreen::popOut(Panel panel) {
    QScreen* screen = window() && window()->screen() ? window()->screen() : QGuiApplication::primaryScreen();
    // Nothing has been changed yet, so without a screen the panel simply stays docked.
    if (!screen) return;
    PanelFields f = fieldsOf(session_, panel);
    QWidget* content = nullptr;
    switch (panel) {
    // The same filter goes to the docked and the popped-out views, so navigator and timeline keep
    // agreeing whichever of them is in a window.
    case Panel::navigator: content = new LeftSidebarNavigator(context_, navigation_, *filter_, 300); break;
    case Panel::details:
        content = new RightSidebarPanel(context_, navigation_, 320,
                                        [this](QWidget* parent, double width) { return makeToolsPanel(parent, width); });
        break;
    case Panel::timeline: content = velViewTimeline(context_, filter_, std::nullopt, nullptr); break;
    }
    PanelWindowRequest request;
    request.title = AppLanguage::string(f.title);
    request.placement = PanelWindowPlacement::frame(VelViewLayout::popOutFrame(panel, screen->availableGeometry()));
    request.minSize = VelViewLayout::popOutMinimumSize(panel);
    // Asked for by the timeline's window alone, not by the two side panels.
    request.localUndo = panel == Panel::timeline;
    request.navigation = &navigation_;
    // The window keeps these callbacks and may call them when the screen is gone; the guarded
    // pointer then turns them into nothing.
    QPointer<VelViewScreen> self(this);
    request.content = new PoppedOutPanelWrapper(AppLanguage::string(f.title), [self, panel] {
        if (self) self->dockIn(panel);
    }, content);
    request.onClose = [self, panel] {
        if (self) self->panelWindowClosed(panel);
    };
    // A window still held for this panel is replaced. The field is cleared before close(), so
    // panelWindowClosed(), if closing calls it, finds no window to handle.
    if (QWidget* held = f.window->data()) {
        *f.window = nullptr;
        held->close();
    }
    QWidget* opened = openPanelWindow(std::move(request));
    // Drops the entries of destroyed windows, so that popping out again and again does not make
    // the list grow. Closed windows that still await deletion stay listed for the destructor.
    std::erase_if(panelWindows_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    panelWindows_.emplace_back(opened);
    *f.window = opened;
    *f.poppedOut = true;
}

// Shows the docked view again and gets rid of the window. Both fields are reset before the window
// closes, so a panelWindowClosed() called on the way finds the work done.
void VelViewScreen::dockIn(Panel panel) {
    PanelFields f = fieldsOf(session_, panel);
    QPointer<QWidget> window = *f.window;
    *f.window = nullptr;
    *f.poppedOut = false;
    if (window) {
        window->close();
        // Deletion is deferred because this may have been called by the wrapper inside that very
        // window, whose handler is still running.
        window->deleteLater();
    }
}

// Handles a window that closes by itself, without dockIn(): the panel becomes docked again. The
// window is deleted later, as it may still be in the middle of closing.
void VelViewScreen::panelWindowClosed(Panel panel) {
    PanelFields f = fieldsOf(session_, panel);
    if (QWidget* window = f.window->data()) window->deleteLater();
    *f.window = nullptr;
    // Written only when it is still set; after dockIn() it is already false and needs no second
    // write.
    if (*f.poppedOut) *f.poppedOut = false;
}

void VelViewScreen::importVideosToProject() {
    // Without a current game, the game the window opens on.
    const auto& project = navigation_.currentProject();
    const auto game = navigation_.currentGameId();
    // Both are needed: the game receives the videos and an open project has to hold them. The log
    // records which one was absent, the user sees one message for either case.
    if (!project || !game) {
        ProjectLog::log(DiagnosticSeverity::error, DiagnosticSubsystem::app,
                        std::string("importVideosToProject: project=") + (project ? "true" : "false") +
                            " game=" + game.value_or("nil"));
        postGlobalToast(ToastText::key("Couldn't add a video \u2014 open an analysis and select a game first."),
                        DiagnosticSeverity::error);
        return;
    }
    const auto bundle = requireProjectBundle([this] { return context_.projectBundle(); }, BundleAction::addVideo);
    if (!bundle) return;
    // The grid reloads the game's videos on this notification.
    chooseAndAdd(*game, AppLanguage::string("Select video files to add to your analysis"), *bundle,
                 context_.importStore(), true, [] { NotificationCenter::shared().post("RefreshVideoGrid"); });
}

// Gathers what the grid's overlay needs: the layer types found in the game's moments, the
// project's stored settings and the moment last reported by the timeline. Without a game the
// earlier list of types is kept.
void VelViewScreen::loadOverlay() {
    const auto game = navigation_.currentGameId();
    if (game) {
        // The set drops duplicates and sorts: layers typed "Shot", "Pass" and "Shot" give the list
        // "Pass", "Shot".
        std::set<std::string> types;
        for (const Moment& moment : context_.momentStore().getMoments(*game))
            for (const Layer& layer : moment.layers) types.insert(layer.layerType);
        overlayLayerTypes_.assign(types.begin(), types.end());
    }
    // Nothing readable stored keeps what is shown.
    if (const auto& project = navigation_.currentProject())
        if (auto stored = storedOverlay(project->id)) session_.overlayConfig = std::move(*stored);
    // Called even when nothing was stored, since the layer types may have changed with the game.
    grid_->setOverlay(session_.overlayConfig.get(), overlayMoment_, overlayLayerTypes_);
}

namespace {

// Reading and writing both go through this one key, which keeps the projects' settings apart.
QString overlayKey(const std::string& projectId) {
    return QString::fromLatin1(VelViewScreen::kOverlayKeyPrefix) + QString::fromStdString(projectId);
}

} // namespace

// Gives nothing both for a project without stored settings and for a text that cannot be read, so
// the caller treats the two alike. Only the second is reported.
std::optional<OverlayConfig> VelViewScreen::storedOverlay(const std::string& projectId) {
    const QByteArray data = QSettings().value(overlayKey(projectId)).toByteArray();
    if (data.isEmpty()) return std::nullopt;
    // Covers malformed JSON as well as valid JSON that does not fit the config, as the library
    // throws exceptions derived from std::exception for both.
    try {
        return nlohmann::json::parse(data.toStdString()).get<OverlayConfig>();
    } catch (const std::exception& error) {
        CoreDiagnostics::report(DiagnosticSeverity::warning, DiagnosticSubsystem::video,
                                std::string("VelView: unreadable overlay settings, keeping those shown: ") + error.what());
        return std::nullopt;
    }
}

// Replaces the project's earlier entry with the whole config as compact JSON, the form
// storedOverlay() parses.
void VelViewScreen::storeOverlay(const std::string& projectId, const OverlayConfig& config) {
    QSettings().setValue(overlayKey(projectId), QByteArray::fromStdString(nlohmann::json(config).dump()));
}

} // namespace vantorel
