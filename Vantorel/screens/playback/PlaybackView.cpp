/*
 * Builds and runs the playback screen: a header with search and filters, a video pane with its
 * transport row, and the moments shown either as a table or as an event log beside a details
 * panel. The widgets hold little state of their own: clicks and keys call the PlaybackController,
 * which works on the session, selection and table data, and their changed signals call the refresh
 * methods that redraw from those objects. forWindow wires a controller to the window's shared
 * state, or adopts one left by a screen that went in a rebuild. applyLayout moves the same panels
 * between the two arrangements, so they must be built before it runs. Keys arrive through an
 * application-wide event filter that is installed while the screen is shown.
 */
#include "screens/playback/PlaybackView.h"

#include "engines/roster/AppTeams.h"
#include "teams/GlobalTeamsManager.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

#include "screens/shell/MainNavigationBar.h"
#include "engines/tagging/MomentClipboard.h"
#include "engines/blueprints/ProjectBlueprint.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "keys/FilteredKeys.h"
#include "keys/KeyChord.h"
#include "keys/ShortcutStore.h"
#include "platform/media/MediaPlayer.h"
#include "window/ProjectContext.h"
#include "records/MomentPreview.h"
#include "records/TimeFormat.h"
#include "screens/clipplayer/ClipPlayerManager.h"
#include "screens/notes/NoteBrowse.h"
#include "screens/compare/CompareView.h"
#include "screens/playback/ColumnConfiguration.h"
#include "screens/playback/DetailsPanel.h"
#include "screens/playback/EventLogPanel.h"
#include "screens/playback/FilterPopover.h"
#include "screens/playback/MomentRowsModel.h"
#include "screens/playback/PlaybackControls.h"
#include "state/FloatingPanelBridge.h"
#include "screens/playback/table/MomentsTableView.h"
#include "screens/playback/table/TableColumnOperations.h"
#include "screens/timeline/TimelineMenus.h"
#include "ui/ColorControls.h"
#include "screens/video/MultiAngleVideoGrid.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/video/VideoPlayerView.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "services/Tips.h"
#include "state/NavigationState.h"
#include "state/ScreenStates.h"
#include "state/WindowState.h"
#include "services/WindowUndoStack.h"
#include "ui/ScreenPresence.h"
#include "ui/Symbols.h"
#include "keys/MenuShortcut.h"
#include "ui/TextEntry.h"
#include "ui/ThemeColors.h"
#include "ui/ToastContainer.h"
#include "ui/ToastManager.h"

namespace vantorel {

namespace {

// Draws the pane's overlay over the pictures and lets every click through to them.
class PaneOverlayLayer : public QWidget {
public:
    PaneOverlayLayer(const VideoOverlayView& overlay, QWidget* parent) : QWidget(parent), overlay_(overlay) {
        // The layer covers the whole picture area, so without this it would take the clicks meant
        // for the angle cells and the placeholder beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Qt then fills no background before paintEvent, which leaves the video visible wherever
        // the overlay draws nothing.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        overlay_.paint(painter, QRectF(rect()));
    }

private:
    // Refers to the view's paneOverlay_ member and is no copy. refreshPaneOverlay assigns new
    // content to that same object and calls update(), so the next paint shows it; the object has
    // to live as long as this layer.
    const VideoOverlayView& overlay_;
};

// The menu's "Edit Note".
bool isEditNoteKey(const KeyChord& chord) { return chord == MenuShortcuts::chord(MenuShortcut::editNote); }

QToolButton* toolButton(const QString& symbol, const QString& tip, QWidget* parent) {
    // The button takes no keyboard focus, so clicking it leaves the focus where it was and the
    // screen's keys go on working from there.
    auto* button = new QToolButton(parent);
    button->setIcon(screenIcon(symbol));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* capsule(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    // A click opens the menu at once. Buttons that need the click for an action of their own, such
    // as previous and next, set another popup mode after this call.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setStyleSheet(capsuleStyleSheet(ThemeColors::current().secondaryText));
    return button;
}

// The controllers of screens that went in a rebuild, by the session they work on, until the
// screens built in their place take them up.
std::map<const PlaybackSession*, std::unique_ptr<PlaybackController>>& handedControllers() {
    // Created on the first call and kept for the life of the program. The key is the session's
    // address, which works across a rebuild because a handed-over session belongs to the
    // WindowState and not to the screen that goes.
    static std::map<const PlaybackSession*, std::unique_ptr<PlaybackController>> handed;
    return handed;
}

} // namespace

PlaybackView* PlaybackView::forWindow(ProjectContext& context, NavigationState& navigation, QWidget* parent) {
    // extract takes the entry out of the map, so the clean-up that handOverController registers
    // for the end of the rebuild no longer finds this controller and leaves its playback alone.
    if (WindowState* window = WindowState::of(context.services()))
        if (auto handed = handedControllers().extract(&window->screens().playback()); !handed.empty()) {
            auto* view = new PlaybackView(std::move(handed.mapped()), &navigation, parent);
            view->publishTo(*window);
            // The old screen closed its panel windows when it went, but the session still has
            // their popped-out flags. This opens them again from the new screen.
            view->reopenPanelWindows();
            // A presentation under way carries on: the audience picture follows this screen now.
            if (view->isPresenting()) {
                view->renderAudienceFromHere();
                view->pushAudienceRender();
            }
            return view;
        }
    // No controller was waiting, so a new one is set up. Its session, selection, table data and
    // undo stack come from the window when there is one, and otherwise from objects made here.
    PlaybackController::Environment env;
    std::unique_ptr<ScreenStates> ownStates;
    std::unique_ptr<WindowUndoStack> ownUndo;
    if (WindowState* window = WindowState::of(context.services())) {
        env.session = &window->screens().playback();
        env.selection = &window->screens().playbackSelection();
        env.tableData = &window->screens().momentsTable();
        env.undoStack = &window->undoStack();
    } else {
        // Without a WindowState nothing else would keep these objects alive. They are held locally
        // until the view exists and then move into it; moving a unique_ptr leaves the object at
        // its address, so the raw pointers in env stay valid.
        ownStates = std::make_unique<ScreenStates>();
        ownUndo = std::make_unique<WindowUndoStack>();
        env.session = &ownStates->playback();
        env.selection = &ownStates->playbackSelection();
        env.tableData = &ownStates->momentsTable();
        env.undoStack = ownUndo.get();
    }
    // The closures below are kept by the controller and may be called when the context or the
    // navigation is already gone. QPointer turns null then, and each closure that uses one checks
    // it before reading.
    QPointer<ProjectContext> ctx(&context);
    QPointer<NavigationState> nav(&navigation);
    // These are plain pointers into the context, so the context's stores have to outlive the
    // controller. No closure checks guard them as they do the values below.
    env.moments = &context.momentStore();
    env.notes = &context.noteStore();
    env.games = &context.gameStore();
    env.playlists = &context.playlistStore();
    env.footage = &context.playerManager().builtFootage();
    env.currentGameId = [nav] { return nav ? nav->currentGameId() : std::nullopt; };
    env.navigation = &navigation;
    env.currentProjectId = [nav] { return nav ? nav->currentProjectId() : std::nullopt; };
    // Reads the bundle at each call, so a project opened later is seen without building the
    // controller again. The result is empty when the context is gone or has no bundle.
    env.bundlePath = [ctx]() -> std::optional<std::filesystem::path> {
        if (!ctx || !ctx->projectBundle()) return std::nullopt;
        return ctx->projectBundle()->bundlePath;
    };
    env.isShown = [nav] { return nav && nav->currentScreen() == AppScreen::playback; };
    env.confirmBeforeDelete = [] { return SettingsManager::shared().confirmBeforeDelete(); };
    env.playlistManager = [ctx]() -> PlaylistManager* { return ctx ? ctx->services().playlistManager() : nullptr; };
    env.blueprintLayerButtons = [ctx]() -> std::vector<LayerButton> {
        if (!ctx || !ctx->projectBlueprint().blueprint()) return {};
        return ctx->projectBlueprint().blueprint()->layers;
    };
    // Teams and players are fetched anew at each call, and the players are looked up for exactly
    // the teams just read, so the two lists belong together.
    env.roster = [] {
        auto& teams = appTeams();
        PlaybackRoster roster;
        roster.teams = teams.getTeams();
        roster.players = teams.players(roster.teams);
        return roster;
    };
    auto* view = new PlaybackView(std::move(env), &navigation, parent);
    // Besides keeping the objects alive, a set ownStates_ tells the destructor that the session
    // belongs to this view. Such a controller cannot be handed to a later screen, because its
    // session goes with the view.
    view->ownStates_ = std::move(ownStates);
    view->ownUndo_ = std::move(ownUndo);
    if (WindowState* window = WindowState::of(context.services())) view->publishTo(*window);
    return view;
}

// Wraps the environment in a new controller and passes it to the constructor below, so fresh and
// handed-over controllers go through the same building and wiring.
PlaybackView::PlaybackView(PlaybackController::Environment environment, NavigationState* navigation, QWidget* parent)
    : PlaybackView(std::make_unique<PlaybackController>(std::move(environment)), navigation, parent) {}

// Works in a fixed order: build the widgets, place them with applyLayout, connect the signals,
// then run each refresh once. The controller must not be null, as its session is read right after
// the layout setting.
PlaybackView::PlaybackView(std::unique_ptr<PlaybackController> controller, NavigationState* navigation, QWidget* parent)
    : QWidget(parent), navigation_(navigation), controller_(std::move(controller)),
      toasts_(std::make_unique<ToastManager>()) {
    setObjectName(QStringLiteral("playbackView"));
    // The layout is kept in QSettings for the user and not in the session. On a first run the
    // value is missing and an empty string is passed to the conversion.
    layout_ = playbackLayoutFromString(QSettings().value(kLayoutKey).toString().toStdString());
    auto& session = controller_->session();
    rows_ = new MomentRowsModel(controller_->tableData(), controller_->selection(), this);

    // The window's navigation bar across the top edge, the screen below it.
    auto* column = new QVBoxLayout;
    if (navigation_) {
        // With navigation, the bar's layout takes the screen's column as its stretching part.
        // Without it the column becomes the widget's own layout, so either way the code below can
        // fill the same column.
        placeNavigationBar(this, *navigation_)->addLayout(column, 1);
    } else {
        setLayout(column);
    }
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);
    column->addWidget(buildHeader());
    videoPane_ = buildVideoPane();
    table_ = buildMomentsTable();
    eventLogPanel_ = new EventLogPanel(*controller_, this);
    eventLogPanel_->setMinimumWidth(260);
    // The event log reports the modifiers along with the click, while rowClicked for the table
    // asks QApplication for them. Both end in handleRowTap, so selecting with Ctrl or Shift
    // follows the same rules in both lists.
    connect(eventLogPanel_, &EventLogPanel::rowClicked, this, [this](const Moment& moment, Qt::KeyboardModifiers modifiers) {
        controller_->handleRowTap(moment, modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier));
    });
    connect(eventLogPanel_, &EventLogPanel::contextMenuRequested, this, &PlaybackView::showMomentMenu);
    detailsPanel_ = new DetailsPanel(*controller_, this);
    detailsPanel_->setMinimumWidth(260);
    body_ = new QSplitter(this);
    // Keeps a drag of the splitter handle from squeezing a panel to nothing. Collapsing goes
    // through the session's flags and applyLayout instead.
    body_->setChildrenCollapsible(false);
    column->addWidget(body_, 1);
    buildPanelChrome();
    // Must come after the panels and buildPanelChrome, since applyLayout places those widgets and
    // sets the text and icon of layoutButton_.
    applyLayout();

    toastContainer_ = new ToastContainer(this, *toasts_, ToastEdge::top, 80);
    connect(&session, &PlaybackSession::toastRequested, this,
            [this](const ToastText& text, const QString& icon, const QString& tint) {
                // The tint arrives as bare hex digits, so the # that QColor expects is put in
                // front: FF8800 becomes #FF8800.
                toasts_->display(text.displayText(), icon, QColor(QStringLiteral("#") + tint));
            });
    // The session has one signal for all its values, so every part that shows some of them is
    // refreshed here. The refresh methods have to stay cheap and must not change the session
    // without a condition, or they would set off this handler again.
    connect(&session, &SessionObject::changed, this, [this] {
        refreshTransport();
        refreshAngles();
        refreshDetails();
        refreshPanels();
        // The overlay settings are kept per project whenever they change.
        if (const auto& overlay = controller_->session().overlayConfig.get(); overlay != savedOverlay_) {
            // The kept copy is updated before the save, so a change signalled while saving finds
            // the two equal and does not start a second save.
            savedOverlay_ = overlay;
            controller_->saveOverlayConfig(overlay);
        }
    });
    // The playing time has an object and signal of its own. A tick handled here redraws the
    // transport alone and spares the angle grid, details and panels.
    connect(&session.timeState, &SessionObject::changed, this, &PlaybackView::refreshTransport);
    connect(&controller_->selection(), &SessionObject::changed, this, &PlaybackView::refreshDetails);
    // The header shows the starred-only flag held in the table data, so it has to follow changes
    // made there by other parts of the screen.
    connect(&controller_->tableData(), &SessionObject::changed, this, [this] {
        refreshHeader();
        refreshPaneOverlay();
    });
    connect(controller_.get(), &PlaybackController::anglePlayerCreated, this, &PlaybackView::addPicture);
    // "Configure Columns" renames and deletes through the table's undoable column steps.
    renameColumnHook = [this](const std::string& name) { beginColumnRename(name); };
    // Both hooks capture this view and go through its own column methods, as the rename request
    // from the controller below does too.
    deleteColumnHook = [this](const std::string& name) { deleteCustomColumn(name); };
    connect(controller_.get(), &PlaybackController::headerRenameRequested, this,
            [this](const QString& name) { beginColumnRename(name.toStdString()); });
    connect(controller_.get(), &PlaybackController::dataReloaded, this, [this] {
        refreshHeader();
        refreshDetails();
    });

    if (navigation_) {
        // The filters and the selection belong to the game that was on show. They are cleared
        // before the reload, so that the new game's moments are not loaded under a filter or
        // selection of the old one.
        connect(navigation_, &NavigationState::currentGameChanged, this, [this] {
            controller_->clearAllFilters();
            controller_->clearSelectionAndPlayers();
            controller_->reloadData();
            refreshHeader();
        });
        // After the load, savedOverlay_ holds the new project's settings. Later changes are then
        // measured against these and not against those of the project before.
        connect(navigation_, &NavigationState::currentProjectChanged, this, [this] {
            controller_->reloadData();
            controller_->loadOverlayConfig();
            savedOverlay_ = controller_->session().overlayConfig;
        });
        connect(navigation_, &NavigationState::projectGamesChanged, this, &PlaybackView::refreshHeader);
        connect(navigation_, &NavigationState::refreshRequested, controller_.get(), &PlaybackController::reloadData);
        // Turning to another screen hides this one but does not end it, hence leaveScreen(false):
        // the clip observer stays attached and a popped-out video may play on. Coming back
        // refreshes the data.
        connect(navigation_, &NavigationState::screenDidChange, this, [this](AppScreen screen) {
            if (screen == AppScreen::playback) controller_->refreshOnActivation();
            else leaveScreen(false);
        });
    }
    // Any state but active stops playback, for example when the user switches to another program.
    // Becoming active again does not start it.
    connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) controller_->session().isPlaying = false;
    });
    // The connections above report later changes only, so the state that already exists has to be
    // drawn once by hand.
    refreshHeader();
    refreshTransport();
    refreshAngles(); // a screen built again shows the players playing on
    refreshDetails();
    refreshPanels();
    // ---- Compare ----
    compareCover_ = new CompareCover(*controller_->session().compare, this, AppScreen::playback);
}

// Takes down in order: the key filter, the panel windows, the closures held by the window's
// bridge, then the controller. What happens to playback depends on whether a rebuild is under way
// and whether the session outlives this view.
PlaybackView::~PlaybackView() {
    qApp->removeEventFilter(this);
    // The windows go while the controller still exists, because the panels in them were built on
    // it.
    closeMovedPanelWindows();
    closePanelWindows();
    // The window's bridge outlives this screen: no closure of it may stay there.
    if (windowBridge_) windowBridge_->releaseMomentPanels(this);
    // Both conditions are needed. Outside a rebuild no new screen would take the controller, and
    // with ownStates_ set the session dies with this view, so a kept controller would point at
    // destroyed objects.
    if (ScreenRebuild::isUnderWay() && !ownStates_) {
        // The screen built in its place takes the controller, and with it the presentation.
        handOverController();
    } else {
        // The presentation's callbacks reach this screen's controller, which goes now.
        if (isPresenting()) ExternalDisplayController::shared().stopPresenting();
        resetAudienceProjector();
        // Passing true says that the screen is gone for good, which also detaches the clip
        // observer. It runs here, before the reset below, because it needs the controller.
        leaveScreen(true);
    }
    // The controller goes before the states it works on.
    controller_.reset();
}

// Parks the controller, still running, under its session's address until forWindow extracts it.
// controller_ is null afterwards.
void PlaybackView::handOverController() {
    // An empty map means that this is the first controller waiting, so the clean-up is registered
    // once for the batch. If two screens go in one rebuild, the second finds one entry and
    // registers nothing.
    if (handedControllers().empty())
        ScreenRebuild::atEnd([] {
            // No screen took it up: the screen is left as on any departure.
            for (auto& [session, controller] : std::exchange(handedControllers(), {})) {
                // The presentation is stopped only when it belongs to this very session, as
                // another window's session may be the one presenting.
                auto& display = ExternalDisplayController::shared();
                if (display.isPresenting(controller->session().owner)) display.stopPresenting();
                controller->session().projector->stop();
                // The arguments mean do not keep playing, and gone for good. They match what
                // leaveScreen(true) passes when no presentation is running.
                controller->session().leaveScreen(false, true);
                controller->detachClipObserver();
            }
        });
    // std::move is only a cast, so controller_ still points to its object while the key is read
    // from it. The assignment then takes it over and leaves controller_ null.
    handedControllers()[&controller_->session()] = std::move(controller_);
}

void PlaybackView::reopenPanelWindows() {
    auto& session = controller_->session();
    // Pairs each popped-out flag with the method that opens its window, so the loop below handles
    // the four panels alike. Pointers are stored, so the flags are read when the loop reaches them
    // and not when the table is made.
    const std::pair<Published<bool>*, void (PlaybackView::*)()> panels[] = {
        {&session.isVideoPoppedOut, &PlaybackView::popOutVideoPlayer},
        {&session.isRightSidebarPoppedOut, &PlaybackView::popOutDetailsPanel},
        {&session.isMomentsTablePoppedOut, &PlaybackView::popOutMomentsTable},
        {&session.isLeftSidebarPoppedOut, &PlaybackView::popOutEventLog},
    };
    for (const auto& [poppedOut, popOut] : panels)
        if (poppedOut->get()) (this->*popOut)();
}

void PlaybackView::leaveScreen(bool gone) {
    // The controller is null once it has been handed over, and then there is no playback left for
    // this view to stop.
    if (!controller_) return;
    // What the audience watches plays on, whichever screen the presenter turns to; a popped-out
    // video plays on across a switch of screens.
    auto& session = controller_->session();
    // With no presentation, a popped-out video keeps playing when gone is false, but stops when
    // the screen is destroyed. A presentation keeps playing in both cases, which is why the
    // destructor ends it before calling here.
    const bool keepPlaying = isPresenting() || (!gone && session.isVideoPoppedOut);
    session.leaveScreen(keepPlaying, gone);
    if (gone) controller_->detachClipObserver();
}

void PlaybackView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The filter sits on the application because key events go to whichever child has the focus.
    // Installing it again on a repeated show is harmless: Qt moves an installed filter to the
    // front and does not add it twice.
    qApp->installEventFilter(this);
    // The stored overlay settings are loaded on the first show only. Loading them at each show
    // would replace what the session holds with what is stored.
    if (!shown_) {
        controller_->loadOverlayConfig();
        savedOverlay_ = controller_->session().overlayConfig;
    }
    shown_ = true;
    controller_->refreshOnActivation();
    // The timer is bound to this view, so Qt drops the call if the view is destroyed during the
    // wait. Visibility is checked again because the user may have left the screen meanwhile.
    QTimer::singleShot(Tips::kSettleMs, this, [this] {
        if (!isVisible()) return;
        // The tip points at the list in use: the table if it is visible, otherwise the event log.
        QWidget* moments = table_ && table_->isVisible() ? static_cast<QWidget*>(table_) : eventLogPanel_;
        Tips::showIfEligible(Tip::momentsTable, moments);
    });
}

void PlaybackView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden screen must not go on handling keys. showEvent installs the filter again.
    qApp->removeEventFilter(this);
}

// ---- Building ----

QWidget* PlaybackView::buildHeader() {
    // Fills the header row only once; texts, the starred state and the game menu's entries are set
    // later by refreshHeader, so the constructor calls that before the screen is shown.
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    title_ = new QLabel(header);
    title_->setObjectName(QStringLiteral("playbackTitle"));
    QFont font = title_->font();
    font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::DemiBold);
    title_->setFont(font);
    // A borderless menu button at its own size: the current game, the games to choose from.
    gameMenu_ = new QToolButton(header);
    gameMenu_->setObjectName(QStringLiteral("gameMenu"));
    gameMenu_->setFocusPolicy(Qt::NoFocus);
    gameMenu_->setPopupMode(QToolButton::InstantPopup);
    gameMenu_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    gameMenu_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    gameMenu_->setIcon(QIcon(Symbols::tinted(QStringLiteral("gamecontroller.fill"), 11, ThemeColors::current().accent)));
    gameMenu_->setStyleSheet(QStringLiteral("QToolButton { color: white; background: rgba(255,255,255,31); border: none;"
                                            " border-radius: 6px; padding: 5px 10px; margin-left: 12px; font-weight: 500; }"
                                            " QToolButton::menu-indicator { image: none; width: 0; }"));
    // The menu starts empty and stays the same object. refreshGameMenu fills it and reads its
    // actions back to see whether the games have changed.
    gameMenu_->setMenu(new QMenu(gameMenu_));
    row->addStretch();
    search_ = new QLineEdit(header);
    search_->setPlaceholderText(localized("Search moments..."));
    search_->setClearButtonEnabled(true);
    search_->setMaximumWidth(260);
    // Tab steps through the moments here: a field in the focus chain would take the caret when
    // the window comes to the front, and the screen's keys would type into it.
    search_->setFocusPolicy(Qt::ClickFocus);
    // textEdited reports changes made by the user and not those made with setText, so setting the
    // field from code does not run the filters again.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        controller_->session().searchText = text.toStdString();
        controller_->applyFilters();
    });
    row->addWidget(search_);
    starredOnly_ = toolButton(QStringLiteral("star"), localized("Show starred only"), header);
    starredOnly_->setObjectName(QStringLiteral("starredOnlyButton"));
    starredOnly_->setCheckable(true);
    connect(starredOnly_, &QToolButton::toggled, this, [this](bool on) {
        // The flag has to be set before applyFilters, which takes no argument and so works from
        // the stored state.
        controller_->tableData().showOnlyStarred = on;
        controller_->applyFilters();
    });
    row->addWidget(starredOnly_);
    // Moves the moments list of the current layout into a window of its own.
    auto* popOut = new QToolButton(header);
    popOut->setObjectName(QStringLiteral("popOutListButton"));
    popOut->setIcon(screenIcon(QStringLiteral("pip.enter")));
    popOut->setToolTip(localized("Pop out panel"));
    popOut->setFocusPolicy(Qt::NoFocus);
    // The layout is looked at when the button is clicked, so one button serves both arrangements
    // and opens the window of the list now in use.
    connect(popOut, &QToolButton::clicked, this, [this] {
        if (layout_ == PlaybackLayout::table) popOutMomentsTable();
        else popOutEventLog();
    });
    row->addWidget(popOut);
    filterButton_ = toolButton(QStringLiteral("line.3.horizontal.decrease.circle"), localized("Filters"), header);
    filterButton_->setObjectName(QStringLiteral("filterButton"));
    filterButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(filterButton_, &QToolButton::clicked, this, &PlaybackView::openFilterPopover);
    row->addWidget(filterButton_);
    columnsButton_ = toolButton(QStringLiteral("tablecells"), localized("Configure Columns"), header);
    columnsButton_->setObjectName(QStringLiteral("columnsButton"));
    columnsButton_->setText(localized("Columns"));
    columnsButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(columnsButton_, &QToolButton::clicked, this, &PlaybackView::openColumnConfiguration);
    row->addWidget(columnsButton_);
    return header;
}

QWidget* PlaybackView::buildVideoPane() {
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("videoPane"));
    // The same 200 pixels are the least that applyLayout gives the video above the table.
    pane->setMinimumHeight(200);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(buildVideoToolbar());
    pictures_ = new QWidget(pane);
    pictures_->setObjectName(QStringLiteral("videoPictures"));
    // Makes the widget draw the background from its style sheet, so the black area with round
    // corners shows behind the pictures.
    pictures_->setAttribute(Qt::WA_StyledBackground);
    pictures_->setStyleSheet(QStringLiteral("#videoPictures { background: black; border-radius: 8px; }"));
    // The angle grid, the placeholder and the overlay all go into cell 0,0 and so lie on top of
    // one another at full size. refreshAngleGrid shows either the grid or the placeholder.
    auto* stack = new QGridLayout(pictures_);
    stack->setContentsMargins(0, 0, 0, 0);
    angleGrid_ = new MultiAngleVideoGrid(pictures_);
    angleGrid_->setObjectName(QStringLiteral("angleGrid"));
    stack->addWidget(angleGrid_, 0, 0);
    stack->addWidget(buildVideoPlaceholder(pictures_), 0, 0);
    // Hands over paneOverlay_ by reference. That member has to be assigned in place, as
    // refreshPaneOverlay does.
    paneOverlayLayer_ = new PaneOverlayLayer(paneOverlay_, pictures_);
    paneOverlayLayer_->setObjectName(QStringLiteral("videoPaneOverlay"));
    stack->addWidget(paneOverlayLayer_, 0, 0);
    column->addWidget(pictures_, 1);
    column->addWidget(buildTransport());
    return pane;
}

// The progress bar over the transport row: the step, skip and play buttons, the playback options
// and the moment group, the last two each in the first of their forms that fits.
QWidget* PlaybackView::buildTransport() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("transportPanel"));
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    // Refers to the controller object itself and not to the unique_ptr, so the closures below do
    // not depend on the member. They must not run after the controller is destroyed.
    auto& c = *controller_;
    progress_ = new PlaybackProgressBar(panel);
    progress_->onSeek = [&c](double fraction) {
        // The clip is read at the moment of the seek, as the selection may have changed since the
        // bar was built. Without a clip the fraction goes on to seekInClip unchanged.
        const auto clip = c.selection().selectedClip.get();
        if (!clip) return c.seekInClip(fraction);
        // Turns the place on the bar into a time in seconds within the clip. For a start of 12000
        // ms, a duration of 8 and a fraction of 0.25 this gives 12 + 0.25 * 8 = 14. The clamp
        // keeps a drag past either end inside the clip.
        c.seekFromProgressBar(static_cast<double>(clip->startTimeMs) / 1000 + std::clamp(fraction, 0.0, 1.0) * clip->duration());
    };
    stack->addWidget(progress_);

    auto* bar = new QWidget(panel);
    bar->setObjectName(QStringLiteral("transportRow"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    stack->addWidget(bar);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    row->addLayout(buttons);
    // Makes a button, connects it and puts it into the given layout. The button is returned
    // because several callers go on to name or style it, and the refresh methods change some of
    // them later.
    auto add = [&](QBoxLayout* into, QWidget* parent, const QString& symbol, const QString& tip,
                   std::function<void()> action) {
        auto* button = toolButton(symbol, tip, parent);
        connect(button, &QToolButton::clicked, this, std::move(action));
        into->addWidget(button);
        return button;
    };
    // The transport buttons are round: small ones on the input colour, the play button larger on
    // the accent colour.
    const ThemeColors theme = ThemeColors::current();
    // Half the size as corner radius turns the square button into a circle: 32 pixels give a
    // radius of 16, and 24 give 12. Auto-raise is switched off so that the fill shows without the
    // mouse over it.
    const auto round = [](QToolButton* button, int size, const QColor& fill, int iconSize) {
        button->setFixedSize(size, size);
        button->setIconSize({iconSize, iconSize});
        button->setAutoRaise(false);
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }")
                                  .arg(fill.name())
                                  .arg(size / 2));
    };
    const struct {
        const char* symbol;
        const char* tip;
        std::function<void()> action;
    } transport[] = {
        {"backward.fill", "Previous frame", [&c] { c.stepFrames(-1); }},
        {"gobackward", "Back 1 second", [&c] { c.skip(-1); }},
        {"play.fill", "Play", [&c] { c.togglePlayback(); }},
        {"goforward", "Forward 1 second", [&c] { c.skip(1); }},
        {"forward.fill", "Next frame", [&c] { c.stepFrames(1); }},
    };
    for (const auto& step : transport) {
        QToolButton* button = add(buttons, bar, QString::fromLatin1(step.symbol), localized(step.tip), step.action);
        // Comparing with a string_view compares the characters. Two plain char pointers would be
        // compared by address, which need not match for equal text.
        if (step.symbol == std::string_view("play.fill")) {
            playButton_ = button;
            playButton_->setObjectName(QStringLiteral("playButton"));
            round(button, 32, theme.accent, 14);
            button->setIcon(Symbols::tintedIcon(QString::fromLatin1(step.symbol), Qt::white));
        } else {
            round(button, 24, theme.inputBackground, 12);
        }
    }
    // The selected moment is looked up at the click, and without one the click does nothing.
    starButton_ = add(buttons, bar, QStringLiteral("star"), localized("Star"), [this] {
        if (const auto& moment = controller_->selection().selectedMoment.get()) controller_->toggleStar(*moment);
    });
    starButton_->setObjectName(QStringLiteral("starButton"));
    // Several chosen moments are deleted together as the selection. With one or none chosen it
    // falls back to the selected moment, and does nothing if that is missing too.
    auto* remove = add(buttons, bar, QStringLiteral("trash"), localized("Delete"), [this] {
        const auto chosen = controller_->selectedMoments();
        if (chosen.size() > 1) controller_->requestDeleteSelection();
        else if (const auto& moment = controller_->selection().selectedMoment.get()) controller_->requestDeleteMoment(*moment);
    });
    remove->setObjectName(QStringLiteral("deleteButton"));

    // Playback options: speed, clip end and volume; the compact form drops the texts.
    playbackOptions_ = new FormChoiceBox(bar);
    playbackOptions_->setObjectName(QStringLiteral("playbackOptions"));
    QHBoxLayout* options = playbackOptions_->row();
    speedButton_ = capsule(playbackOptions_);
    speedButton_->setObjectName(QStringLiteral("speedButton"));
    auto* speeds = new QMenu(speedButton_);
    for (double speed : kPlaybackSpeeds) {
        QAction* action = speeds->addAction(playbackSpeedLabel(speed), this, [this, speed] { controller_->setSpeed(speed); });
        action->setCheckable(true);
        // The speed itself is kept on the action. refreshTransport compares it with the session's
        // speed to set the check, which works as an exact comparison because both are the same
        // value from kPlaybackSpeeds.
        action->setData(speed);
    }
    speedButton_->setMenu(speeds);
    options->addWidget(speedButton_);
    clipEndButton_ = capsule(playbackOptions_);
    clipEndButton_->setObjectName(QStringLiteral("clipEndButton"));
    auto* modes = new QMenu(clipEndButton_);
    for (const ClipEndText& mode : kClipEndModes) {
        QAction* action = modes->addAction(Symbols::icon(QString::fromUtf8(mode.symbol)), localized(mode.item), this,
                                           [this, m = mode.mode] { controller_->setClipPlaybackMode(m); });
        action->setCheckable(true);
        // Stored as a number so that refreshTransport can compare it with the session's mode. The
        // visible text is translated and could not serve for that.
        action->setData(static_cast<int>(mode.mode));
    }
    clipEndButton_->setMenu(modes);
    options->addWidget(clipEndButton_);
    auto* sound = new QHBoxLayout;
    sound->setSpacing(6);
    muteButton_ = add(sound, playbackOptions_, QStringLiteral("speaker.wave.3.fill"), localized("Mute"), [&c] { c.toggleMute(); });
    muteButton_->setObjectName(QStringLiteral("muteButton"));
    volume_ = new PlaybackVolumeSlider(playbackOptions_);
    volume_->setRange(0, 1);
    volume_->setFixedWidth(70);
    volume_->onChange = [&c](double value) { c.setVolume(static_cast<float>(value)); };
    sound->addWidget(volume_);
    options->addLayout(sound);
    options->addStretch();
    // The form with texts has to come first: the first one that fits is used, so the narrower form
    // in front would win even where there is room for the texts.
    playbackOptions_->setForms({[this] { setPlaybackOptionLabels(true); }, [this] { setPlaybackOptionLabels(false); }});
    row->addWidget(playbackOptions_);
    row->addStretch();

    // The moment group: previous and next, trim, present.
    momentGroup_ = new FormChoiceBox(bar);
    momentGroup_->setObjectName(QStringLiteral("momentGroup"));
    QHBoxLayout* moment = momentGroup_->row();
    moment->addStretch(); // the group keeps to the row's end
    auto* steps = new QHBoxLayout;
    steps->setSpacing(6);
    previousButton_ = capsule(momentGroup_);
    previousButton_->setObjectName(QStringLiteral("previousButton"));
    // Replaces the instant popup that capsule sets, under which a click would open a menu. Here a
    // click steps to the neighbouring moment, and a menu would need the button to be held down.
    previousButton_->setPopupMode(QToolButton::DelayedPopup);
    previousButton_->setIcon(screenIcon(QStringLiteral("chevron.left")));
    connect(previousButton_, &QToolButton::clicked, this, [&c] { c.selectAdjacentMoment(-1, NavigationDirection::up); });
    steps->addWidget(previousButton_);
    nextButton_ = capsule(momentGroup_);
    nextButton_->setObjectName(QStringLiteral("nextButton"));
    nextButton_->setPopupMode(QToolButton::DelayedPopup);
    nextButton_->setIcon(screenIcon(QStringLiteral("chevron.right")));
    // Mirrors the button so that its arrow stands after the text, on the side it points to.
    nextButton_->setLayoutDirection(Qt::RightToLeft);
    connect(nextButton_, &QToolButton::clicked, this, [&c] { c.selectAdjacentMoment(1, NavigationDirection::down); });
    steps->addWidget(nextButton_);
    moment->addLayout(steps);
    trimControls_ = new TrimControls(momentGroup_);
    // The controls ask for the moment to trim whenever they need it, so they do not hold on to one
    // that is no longer selected.
    trimControls_->subject = [this] { return controller_->trimSubject(); };
    trimControls_->announce = [this](const TrimMessage& message) { announceTrim(message); };
    moment->addWidget(trimControls_);
    presentButton_ = new PresentToggleButton(momentGroup_);
    presentButton_->setObjectName(QStringLiteral("presentButton"));
    connect(presentButton_, &QToolButton::clicked, this, &PlaybackView::togglePresentation);
    // The display controller is shared by the whole program, so a presentation can start or end
    // elsewhere, and the button has to follow that as well.
    connect(&ExternalDisplayController::shared(), &ExternalDisplayController::changed, this,
            &PlaybackView::refreshPresentButton);
    // Presenting needs a player, which comes and goes with the session.
    connect(&c.session(), &SessionObject::changed, this, &PlaybackView::refreshPresentButton);
    refreshPresentButton();
    moment->addWidget(presentButton_);
    momentGroup_->setForms({[this] { setMomentGroupLabels(true); }, [this] { setMomentGroupLabels(false); }});
    row->addWidget(momentGroup_);

    angles_ = toolButton(QStringLiteral("video"), localized("Camera Angles"), bar);
    angles_->setText(localized("Angles"));
    angles_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    angles_->setPopupMode(QToolButton::InstantPopup);
    // The menu is needed although the button is hidden: refreshAngles reads its entries back and
    // compares them with the session.
    angles_->setMenu(new QMenu(angles_));
    angles_->hide(); // the toolbar's chips choose the angles
    return panel;
}

// ---- Layout ----

void PlaybackView::toggleLayout() {
    layout_ = layout_ == PlaybackLayout::table ? PlaybackLayout::threePanel : PlaybackLayout::table;
    // Saved at once, so the next playback screen that is built starts in the layout chosen here.
    QSettings().setValue(kLayoutKey, QString::fromUtf8(toString(layout_).data()));
    applyLayout();
    QPointer<PlaybackView> self(this);
    // The selection is revealed 300 ms later, when the event loop has had time to size the panels
    // in their new places. Scrolling right away would work with the old sizes.
    QTimer::singleShot(300, this, [self] {
        if (self) self->revealSelection();
    });
}

void PlaybackView::applyLayout() {
    // Arranges the splitter from scratch each time: take the panels out, add those that the layout
    // and the session's flags call for in order, then set the sizes and show them. It can
    // therefore be called after any change to the layout, a collapse or a pop-out.
    const bool table = layout_ == PlaybackLayout::table;
    for (QWidget* widget : std::initializer_list<QWidget*>{eventLogPanel_, videoPane_, detailsPanel_, table_, leftStrip_,
                                                           rightStrip_, videoPlaceholder_}) {
        // A panel in a window of its own stays there.
        if ((widget == videoPane_ && videoWindow_) || (widget == detailsPanel_ && detailsWindow_)) continue;
        // Giving the panel another parent takes it out of the splitter, so the widgets added below
        // line up from left to right or top to bottom in the order of the calls. It also leaves
        // the panel hidden until it is shown again.
        widget->setParent(this);
        widget->hide();
    }
    body_->setOrientation(table ? Qt::Vertical : Qt::Horizontal);
    if (table) {
        // While the video is in its own window, the placeholder takes its position, so the
        // splitter has the same number of parts and the sizes below still match.
        body_->addWidget(videoWindow_ ? videoPlaceholder_ : videoPane_);
        body_->addWidget(table_);
        // Before the first layout pass the splitter has no height yet, so 700 stands in to give
        // sensible proportions.
        const double available = body_->height() > 0 ? body_->height() : 700;
        const int tableHeight = static_cast<int>(momentsPanelHeight(
            available, controller_->session().momentsTableHeight, controller_->session().isMomentsTableCollapsed,
            controller_->session().isMomentsTablePoppedOut));
        // Collapsed, the panel is its bar alone and cannot be dragged taller.
        table_->setMaximumHeight(controller_->session().isMomentsTableCollapsed ? tableHeight : QWIDGETSIZE_MAX);
        // With 700 available and a table height of 250, the video gets 450. With a table height of
        // 600 the rest would be 100, so the video is given 200 instead, and the splitter scales
        // the two to the height it really has.
        body_->setSizes({std::max(200, static_cast<int>(available) - tableHeight), tableHeight});
        eventLogPanel_->hide();
        detailsPanel_->hide();
    } else {
        // A collapsed panel leaves its strip at the screen's edge; a popped-out one leaves nothing.
        const auto& session = controller_->session();
        // setSizes goes by position, so each widget added below must add one entry here in the
        // same order. A popped-out side panel adds neither.
        QList<int> sizes;
        if (!eventLogWindow_) {
            const bool collapsed = session.isLeftSidebarCollapsed;
            body_->addWidget(collapsed ? leftStrip_ : eventLogPanel_);
            sizes << (collapsed ? leftStrip_->width() : static_cast<int>(session.leftSidebarWidth.get()));
        }
        body_->addWidget(videoWindow_ ? videoPlaceholder_ : videoPane_);
        // Has to follow addWidget, because the index exists only once the widget is in the
        // splitter. The factor favours the video when the window grows, while the side panels tend
        // to keep their width.
        body_->setStretchFactor(body_->indexOf(videoWindow_ ? videoPlaceholder_ : videoPane_), 1);
        // A starting share and no fixed width: the splitter fits the sizes to the width it really
        // has.
        sizes << 800;
        if (!detailsWindow_) {
            const bool collapsed = session.isRightSidebarCollapsed;
            body_->addWidget(collapsed ? rightStrip_ : detailsPanel_);
            sizes << (collapsed ? rightStrip_->width() : static_cast<int>(session.rightSidebarWidth.get()));
        }
        body_->setSizes(sizes);
    }
    // The loop at the top hid the panels, so whatever was placed has to be shown again. The lines
    // after it hide a list that lives in a window of its own, and must stay behind this loop.
    for (int i = 0; i < body_->count(); ++i) body_->widget(i)->show();
    // A panel in a window of its own stays there.
    if (momentsWindow_) table_->hide();
    if (eventLogWindow_) eventLogPanel_->hide();
    // The button offers the other layout.
    layoutButton_->setText(table ? localized("3-Panel") : localized("Table"));
    layoutButton_->setIcon(screenIcon(table ? QStringLiteral("rectangle.split.2x1") : QStringLiteral("rectangle.split.3x1")));
    refreshChrome();
}

void PlaybackView::revealSelection() {
    const auto& selected = controller_->selection().selectedMoment.get();
    if (!selected) return;
    // The selected moment need not be among the rows, for example when a filter hides it. The row
    // is then negative and there is nothing to scroll to.
    const int row = rows_->rowOf(selected->id);
    if (row < 0) return;
    if (layout_ == PlaybackLayout::table) return; // the table reveals its own rows
    eventLogPanel_->revealSelection(true);
}

// ---- Refreshing ----

void PlaybackView::refreshHeader() {
    title_->setText(controller_->headerTitle());
    // The toggle follows the flag, also when the popped-out table or a game change sets it.
    const bool starredOnly = controller_->tableData().showOnlyStarred;
    if (starredOnly_->isChecked() != starredOnly) {
        // Without the blocker, setChecked would emit toggled, whose handler writes the flag and
        // applies the filters again from inside a refresh.
        const QSignalBlocker quiet(starredOnly_);
        starredOnly_->setChecked(starredOnly);
    }
    starredOnly_->setIcon(screenIcon(starredOnly ? QStringLiteral("star.fill") : QStringLiteral("star")));
    starredOnly_->setToolTip(localized(starredOnly ? "Show all moments" : "Show starred only"));
    starredOnly_->setAccessibleDescription(starredOnly_->toolTip());
    // The game menu is offered from two games on.
    gameMenu_->setVisible(navigation_ && navigation_->projectGames().size() >= 2);
    refreshGameMenu();
    placeTitleGroup();
    // The toolbar measures itself again after the title and game label have changed, as their
    // width may have. The check covers a header refresh while there is no toolbar.
    if (videoToolbar_) videoToolbar_->remeasure();
}

void PlaybackView::refreshGameMenu() {
    QMenu* menu = gameMenu_->menu();
    // Gives the reference below an empty list to bind to when there is no navigation. It has to be
    // a named local so that it lives as long as the reference.
    const std::vector<Game> none;
    const auto& games = navigation_ ? navigation_->projectGames() : none;
    // The game on show: while none is, no item is checked and the label asks for one.
    const auto current = navigation_ && navigation_->currentGame() ? std::optional(navigation_->currentGame()->id)
                                                                    : std::nullopt;
    // Rebuilt only when the games change: choosing one must not delete the item being chosen.
    QStringList ids, listed;
    // Ids are compared in order, so a game added, removed or moved leads to a rebuild. Choosing
    // another game leaves the list equal, and only the checks and the label below change.
    for (const Game& game : games) ids << QString::fromStdString(game.id);
    for (QAction* action : menu->actions()) listed << action->data().toString();
    if (ids != listed) {
        menu->clear();
        for (const Game& game : games) {
            QAction* action = menu->addAction(QString::fromStdString(game.displayName()));
            action->setData(QString::fromStdString(game.id));
            action->setCheckable(true);
            // The id is copied into the closure, since the game it came from belongs to a list
            // that may be replaced while the menu entry lives on.
            connect(action, &QAction::triggered, this, [this, id = game.id] {
                if (navigation_) navigation_->selectGame(id);
            });
        }
    }
    QString label = localized("Select Game");
    for (QAction* action : menu->actions()) {
        const bool chosen = current && action->data().toString().toStdString() == *current;
        // Set for every entry at each call, because a click on a checkable action flips its own
        // check and leaves the former one as it was.
        action->setChecked(chosen);
        if (chosen) label = action->text();
    }
    gameMenu_->setText(label + QStringLiteral(" ▾"));
}

void PlaybackView::refreshTransport() {
    const auto& session = controller_->session();
    playButton_->setIcon(
        Symbols::tintedIcon(session.isPlaying ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), Qt::white));
    playButton_->setToolTip(session.isPlaying ? localized("Pause") : localized("Play"));
    progress_->setTimes(session.timeState.currentTime, session.timeState.duration);
    // During a drag the slider keeps the position under the mouse, as a refresh from the running
    // time would pull it back. Muting shows 0 but leaves the session's volume untouched, so the
    // old level returns afterwards.
    if (!volume_->isDragging()) volume_->setValue(session.isMuted ? 0 : session.volume.get());
    muteButton_->setIcon(screenIcon(volumeSymbolName(session.volume, session.isMuted)));
    for (QAction* action : speedButton_->menu()->actions())
        action->setChecked(action->data().toDouble() == session.playbackSpeed.get());
    for (QAction* action : clipEndButton_->menu()->actions())
        action->setChecked(action->data().toInt() == static_cast<int>(session.clipPlaybackMode.get()));
}

void PlaybackView::refreshAngles() {
    const auto& session = controller_->session();
    QMenu* menu = angles_->menu();
    // Reads the menu's entries and checks back and rebuilds it only when they differ from the
    // session. The session signals many changes that do not concern the angles, and a rebuild
    // would delete actions that may be in use.
    std::vector<std::string> listed;
    for (QAction* action : menu->actions()) listed.push_back(action->text().toStdString());
    // The order counts too: the same angles in another order make the menu be built again.
    bool same = listed == session.availableAngles.get();
    for (QAction* action : menu->actions())
        same = same && action->isChecked() == session.selectedAngles->contains(action->text().toStdString());
    if (!same) {
        menu->clear();
        for (const std::string& angle : session.availableAngles.get()) {
            QAction* action = menu->addAction(QString::fromStdString(angle));
            action->setCheckable(true);
            action->setChecked(session.selectedAngles->contains(angle));
            // Qt has already flipped the check when this runs. If the toggle is accepted and
            // changes this angle alone, the refresh it sets off finds the menu in agreement and
            // does not delete the action in the middle of its own handler.
            connect(action, &QAction::triggered, this, [this, action, angle] {
                controller_->toggleAngle(angle);
                // A refused toggle leaves the check as the choice is.
                const QSignalBlocker quiet(action);
                action->setChecked(controller_->session().selectedAngles->contains(angle));
            });
        }
    }
    // The grid is refreshed even when the menu is unchanged, because players can come and go while
    // the list of angles stays the same.
    refreshAngleGrid();
}

void PlaybackView::refreshDetails() {
    // The star is read from the session's list by id and not from the selected moment, which is a
    // separate value and may be older. If the moment is no longer in the list, the empty star is
    // shown.
    const auto& selected = controller_->selection().selectedMoment.get();
    const auto& all = controller_->session().allMoments.get();
    const Moment* moment = nullptr;
    if (selected)
        if (auto it = std::ranges::find(all, selected->id, &Moment::id); it != all.end()) moment = &*it;
    starButton_->setIcon(screenIcon(moment && moment->isStarred ? QStringLiteral("star.fill") : QStringLiteral("star")));
    refreshPaneOverlay();
}

void PlaybackView::refreshPaneOverlay() {
    // The content is put together in a local object and moved into place in one step. With no
    // moment selected, the notes stay empty and the layer is still repainted, which clears the
    // overlay of the moment before.
    VideoOverlayView overlay;
    overlay.moment = controller_->selection().selectedMoment.get();
    overlay.config = controller_->session().overlayConfig;
    if (overlay.moment) {
        overlay.notes = controller_->playerNotesOfSelectedMoment();
        overlay.momentNotes = overlay.moment->notes;
    }
    paneOverlay_ = std::move(overlay);
    if (paneOverlayLayer_) {
        // Keeps the overlay on top of the grid and the placeholder that share its cell, whatever
        // has been raised or added since.
        paneOverlayLayer_->raise();
        paneOverlayLayer_->update();
    }
}

// ---- Pictures ----

void PlaybackView::addPicture(const QString& angle, MediaPlayer* player) {
    // A new angle player has not opened its file yet: its cell must draw it before it does, as
    // mpv sets up a picture only when a file opens.
    refreshAngleGrid(angle, player);
}

void PlaybackView::refreshAngleGrid(const QString& newAngle, MediaPlayer* newPlayer) {
    const auto& session = controller_->session();
    // A copy, so that the new angle can be added below for display without changing the user's
    // choice in the session.
    std::set<std::string> chosen = session.selectedAngles.get();
    std::map<std::string, MediaPlayer*> players;
    // Entries whose player is gone are left out, so the grid is not handed a null player for an
    // angle.
    for (const auto& [angle, player] : session.anglePlayers)
        if (player) players[angle] = player.data();
    // A player announced by anglePlayerCreated may not be in the session's collections yet. Adding
    // it here gives it a cell in this same call, before its file opens.
    if (newPlayer) {
        chosen.insert(newAngle.toStdString());
        players[newAngle.toStdString()] = newPlayer;
    }
    angleGrid_->setAngles(chosen, players, session.player.data());
    bool anyCell = false;
    // The grid may hold rows without any cell, so the rows themselves are looked into and not just
    // counted.
    for (const auto& row : angleGrid_->rows()) anyCell = anyCell || !row.empty();
    placeholder_->setVisible(!anyCell);
    angleGrid_->setVisible(anyCell);
}

// ---- Rows ----

void PlaybackView::rowClicked(QTableView*, const QModelIndex& index) {
    const Moment* moment = rows_->momentAt(index.row());
    if (!moment) return;
    // The moment is copied because the pointer leads into the row data, and handling the tap may
    // change those rows while the value is still needed.
    const Moment clicked = *moment;
    const auto modifiers = QApplication::keyboardModifiers();
    controller_->handleRowTap(clicked, modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier));
}

void PlaybackView::showMomentMenu(const Moment& clicked, const QPoint& globalPosition) {
    // The menu lives on the stack: exec returns when it is closed, and its actions and submenus go
    // with it.
    QMenu menu(this);
    fillMomentMenu(menu, clicked);
    menu.exec(globalPosition);
}

void PlaybackView::fillMomentMenu(QMenu& menu, const Moment& clicked) {
    auto& c = *controller_;
    // The list is worked out once and copied into the actions, so a later change of the selection
    // does not alter what an open menu acts on. The captured values go on existing when the
    // session's own list is replaced.
    const std::vector<Moment> chosen =
        chosenMoments(clicked, c.selection().selectedMomentIds.get(), c.session().allMoments.get());
    const auto n = static_cast<long long>(chosen.size());
    // Picks the wording by the number of moments: for one it gives "Copy", for three the counted
    // text with 3 in place of %lld. The count is a long long to match that placeholder.
    auto label = [n](const char* one, const char* many) {
        return n > 1 ? AppLanguage::string(many, std::nullopt, {n}) : AppLanguage::string(one);
    };
    menu.addAction(Symbols::icon(QStringLiteral("doc.on.doc")), label("Copy", "Copy %lld Moments"), this,
                   [&c, chosen] { c.copyMoments(chosen); });
    menu.addAction(Symbols::icon(QStringLiteral("scissors")), label("Cut", "Cut %lld Moments"), this,
                   [&c, chosen] { c.cutMoments(chosen); });
    // The count here is that of the clipboard and not of the selection, so it can say "Paste 3
    // Moments" while one moment is chosen.
    if (const auto held = static_cast<long long>(MomentClipboard::shared().moments().size()); held > 0)
        menu.addAction(Symbols::icon(QStringLiteral("doc.on.clipboard")),
                       held == 1 ? localized("Paste") : AppLanguage::string("Paste %lld Moments", std::nullopt, {held}),
                       this, [&c] { c.pasteMoments(); });
    menu.addSeparator();
    menu.addAction(Symbols::icon(QStringLiteral("plus.square.on.square")), label("Duplicate", "Duplicate %lld Moments"),
                   this, [&c, chosen] { c.duplicateMoments(chosen); });
    menu.addSeparator();
    // One moment without a star is enough to offer "Star". "Unstar" appears when all of the chosen
    // moments have one.
    const bool anyUnstarred = std::ranges::any_of(chosen, [](const Moment& m) { return !m.isStarred; });
    menu.addAction(Symbols::icon(anyUnstarred ? QStringLiteral("star.fill") : QStringLiteral("star.slash")),
                   anyUnstarred ? localized("Star") : localized("Unstar"), this,
                   [&c, chosen] { c.toggleStarForMoments(chosen); });
    // A colour arrives as text, and its absence is passed on as an empty optional, so the
    // controller can tell the two apart.
    addStarColorItems(menu.addMenu(label("Star Color", "Star Color (%lld)")), [&c, chosen](std::optional<QString> hex) {
        c.setStarColorForMoments(chosen, hex ? std::optional(hex->toStdString()) : std::nullopt);
    });
    menu.addAction(Symbols::icon(QStringLiteral("text.badge.plus")), localized("Add to Playlist\u2026"), this,
                   [this, chosen] { offerPlaylistSelector(chosen); });
    // Unlike its neighbours, this action reads the selection and the table rows when it is
    // triggered. The clicked moment's id goes along to mark the one that was opened.
    menu.addAction(Symbols::icon(QStringLiteral("play.rectangle")), localized("Open in Clip Player"), this, [&c, clicked] {
        ClipPlayerManager::shared().openFromTable(c.selection().selectedMomentIds.get(), c.tableData().tableRows.get(),
                                                  clicked.id, c.environment().navigation);
    });
    addCompareMenuItem(menu, compareSources(chosen).has_value(), [this, chosen] { openCompare(chosen); });
    // Works on the clicked moment alone, even when several are chosen.
    menu.addAction(Symbols::icon(QStringLiteral("note.text.badge.plus")), localized("Add Note to Moment"), this,
                   [&c, id = clicked.id] { c.openNoteEditor(id); });
    std::set<std::string> ids;
    for (const Moment& m : chosen) ids.insert(m.id);
    menu.addMenu(TimelineMenus::alignMenu(static_cast<int>(n), true,
                                          [&c, ids](MomentAlignment::Mode mode) { c.alignToPlayhead(mode, ids); }, &menu));
    menu.addSeparator();
    menu.addAction(Symbols::icon(QStringLiteral("trash")), label("Delete", "Delete %lld Moments"), this,
                   [&c, chosen] { c.requestDeleteMoments(chosen); });
}

// ---- Keys ----

bool PlaybackView::eventFilter(QObject* watched, QEvent* event) {
    // Both kinds of event are needed: Qt sends ShortcutOverride first to ask whether the focused
    // widget wants a key before it is treated as a shortcut, and KeyPress follows. Returning false
    // passes an event on untouched.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    // An open compare covers the screen and owns its keys.
    if (controller_->session().compare->hasSession()) return false;
    // The filter sees the events of the whole program, so those outside this view are passed on.
    // isAncestorOf looks within one window only, so a panel in a window of its own does not count
    // as part of this view here.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isVisible() || (widget != this && !isAncestorOf(widget))) return false;
    return keys_.route(event, window(), [this](const RoutedKey& key) { return handleKey(key); });
}

// Tries the uses of a key in turn and returns true as soon as one has taken it; false leaves it to
// the rest of the program. The order decides between uses that share a key: table, typing, Tab,
// the keymap, then the fixed chords.
bool PlaybackView::handleKey(const RoutedKey& key) {
    auto& c = *controller_;
    // Null when the key is a character and not a named key, so each use below checks it first.
    const auto* named = std::get_if<NamedKey>(&key.chord.key);
    const bool shift = key.chord.modifiers.contains(KeyModifiers::shift);
    const bool command = key.chord.modifiers.contains(KeyModifiers::command);
    // Comes before the typing check, so the table gets its keys even while a text field is being
    // edited.
    if (handleTableKey(key)) return true;
    // From here on plain letters act as commands, so they have to be left to the text field while
    // the user is typing.
    if (key.isTyping) return false;
    // Tab is taken before the keymap is asked, so an assignment of it there has no effect on this
    // screen. Shift turns the direction.
    if (named && *named == NamedKey::tab) {
        if (shift) c.previousMomentOrRestart();
        else c.selectAdjacentMoment(1, NavigationDirection::down);
        return true;
    }
    // Takes one amount for when the video plays and one for when it is paused. The back key, for
    // example, passes -1 and -0.025, so a paused picture moves by a much finer step.
    const auto move = [&c](double playing, double paused) {
        c.skipOrStep(playing, paused);
        return true;
    };
    // An action that the switch does not list falls out of it, and the key is still tried against
    // the chords below.
    if (const auto action = key.keymap.action(key.chord, KeyScope::playback)) {
        switch (*action) {
        case KeyAction::playPause: c.togglePlayback(); return true;
        case KeyAction::back: return move(-1, -0.025);
        case KeyAction::forward: return move(1, 0.025);
        case KeyAction::backLarge: return move(-5, -0.25);
        case KeyAction::forwardLarge: return move(5, 0.25);
        case KeyAction::nudgeBack: c.stepFrame(-1); return true;
        case KeyAction::nudgeForward: c.stepFrame(1); return true;
        case KeyAction::mute: c.toggleMute(); return true;
        case KeyAction::previousItem: c.selectAdjacentMoment(-1, NavigationDirection::up); return true;
        case KeyAction::nextItem: c.selectAdjacentMoment(1, NavigationDirection::down); return true;
        default: break;
        }
    }
    // The key counts as handled only if there was a note to edit. Otherwise the checks below still
    // see it.
    if (isEditNoteKey(key.chord) && c.editNoteOfSelection()) return true;
    if (const auto* character = std::get_if<KeyChord::Character>(&key.chord.key); character && command) {
        const std::string& text = character->text;
        // Read at the key press and copied into the calls, so cutting does not work on a list that
        // changes under it.
        const auto chosen = c.selectedMoments();
        if ((text == "C" || text == "X") && !chosen.empty()) {
            if (text == "C") c.copyMoments(chosen);
            else c.cutMoments(chosen);
            return true;
        }
        // Pasting needs a filled clipboard and a current game for the moments to go into. If
        // either is missing, the chord is left unhandled.
        if (text == "V" && !MomentClipboard::shared().moments().empty() && c.environment().currentGameId()) {
            c.pasteMoments();
            return true;
        }
        if (text == "D" && !chosen.empty()) {
            c.duplicateMoments(chosen);
            return true;
        }
        // Any other chord with the command key is passed on, so that menus and other parts of the
        // program can still use it.
        return false;
    }
    // Backspace, and on a Linux keyboard the key labelled Delete, which is what deletes a row there.
    if (named && (*named == NamedKey::delete_ || *named == NamedKey::forwardDelete)) {
        // With nothing selected the key is reported as unused, and no delete request is made.
        if (c.selection().selectedMomentIds->empty()) return false;
        c.requestDeleteSelection();
        return true;
    }
    return false;
}

} // namespace vantorel
