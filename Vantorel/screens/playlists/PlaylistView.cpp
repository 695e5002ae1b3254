/*
 * Builds the playlist screen, with the library, the stage and the item list side by side, and
 * keeps it in step with the playlist manager, the session and the players. Changes in the manager
 * lead to one posted refresh(), which redraws the library, items, stage and transport from a
 * single reading of the rows. The library sends clicks to selectPlaylist() and dropped clips to
 * addDroppedClip(). Showing the screen reloads the playlists; hiding it saves pending drawings and
 * may unload the imported video. The helper objects reach the screen through closures, so the
 * order in which the constructor makes them matters.
 */
#include "screens/playlists/PlaylistView.h"

#include <cmath>

#include <QAbstractButton>
#include <QDropEvent>
#include <QFrame>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "engines/annotation/AnnotationUndoPublisher.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "engines/playbook/PlaybookManager.h"
#include "engines/playlist/PlaylistManager.h"
#include "keys/KeyHandlers.h"
#include "log/DiagnosticLog.h"
#include "screens/annotation/WindowAnnotationManager.h"
#include "screens/playlists/MediaImportPipeline.h"
#include "screens/playlists/PlaylistItemList.h"
#include "screens/playlists/PlaylistLibrarySidebar.h"
#include "screens/playlists/PlaylistPanel.h"
#include "screens/playlists/PlaylistRowRules.h"
#include "screens/playlists/RowMenus.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/shell/MainNavigationBar.h"
#include "services/AppLanguage.h"
#include "services/NotificationCenter.h"
#include "services/SettingsManager.h"
#include "services/WindowUndoStack.h"
#include "state/KeyBundles.h"
#include "state/NavigationState.h"
#include "state/PlaylistSession.h"
#include "state/ScreenStates.h"
#include "state/WindowState.h"
#include "services/Tips.h"
#include "ui/Alerts.h"
#include "ui/Badges.h"
#include "ui/DismissableSheet.h"
#include "ui/DockButton.h"
#include "ui/LayoutTools.h"
#include "ui/ResizableSidebarLayout.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"
#include "ui/ToastContainer.h"
#include "ui/ToastManager.h"
#include "window/PlaylistFileImportRun.h"
#include "window/ProjectContext.h"

namespace vantorel {

namespace {

constexpr double kPlaylistSidebarMin = 220;
constexpr double kPlaylistSidebarMax = 420;

// The caller gets a plain reference in both cases, so a session made here is handed the owner, as
// nothing else in this function keeps hold of it.
PlaylistSession& playlistSessionOfWindow(ProjectContext& context, QObject* owner) {
    if (auto* state = WindowState::of(context.services())) return state->screens().playlist();
    return *new PlaylistSession(owner); // a window without screen states keeps one of its own
}

QPushButton* playlistHeaderButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString playlistPurposeAndType(const Playlist& playlist) {
    return QString::fromStdString(localizedName(playlist.purpose) + " · " + localizedName(playlist.playlistType));
}

} // namespace

// Uses the window's playlist manager if there is one, else makes its own in ownManager_. Members
// are initialised in the order the class declares them, so ownManager_ has to be declared before
// manager_, and the manager, session and toasts before voiceNotes_, which takes them all. The body
// then makes the helpers, builds the regions, and connects signals once their receivers exist.
PlaylistView::PlaylistView(ProjectContext& context, NavigationState& navigation, QWidget* parent)
    : QWidget(parent), context_(context), navigation_(navigation),
      ownManager_(context.services().playlistManager() ? nullptr
                                                        : std::make_unique<PlaylistManager>(context.database())),
      manager_(context.services().playlistManager() ? *context.services().playlistManager() : *ownManager_),
      session_(playlistSessionOfWindow(context, this)), toasts_(std::make_unique<ToastManager>()),
      voiceNotes_(std::make_unique<PlaylistVoiceNotes>(context, manager_, session_, *toasts_, voiceNoteScreen())) {
    setObjectName(QStringLiteral("playlistView"));
    playbooks = []() -> PlaybookManager& { return PlaybookManager::shared(); };
    // Just a manager made here needs the project's bundle set; a shared one is left as it is.
    if (ownManager_) ownManager_->setBundle(context.projectBundle());
    // Has to be set before the library and the items are made below, as both are given the
    // pointer's value at that moment.
    if (auto* state = WindowState::of(context.services())) undo_ = &state->undoStack();
    // The helpers depend on one another: the items take the library by reference, and the stage
    // further down takes the items, the presentation and the transport. Each must exist before the
    // one that dereferences it.
    playlistLibrary_ = new PlaylistLibrary(context_, navigation_, manager_, undo_, this, libraryScreen());
    items_ = new PlaylistItems(context_, manager_, session_, *playlistLibrary_, undo_, *toasts_, this, itemsScreen());
    presentation_ = new PlaylistPresentation(context_, navigation_, manager_, session_, importedVideo_, this,
                                             presentationScreen());
    playlistTransport_ = new PlaylistTransport(context_, manager_, importedVideo_, transportScreen(), this);
    // The screen paints its own colour (see paintEvent), every pixel of it, and follows the theme.
    setAttribute(Qt::WA_OpaquePaintEvent);
    followTheme(this, ThemeManager::shared(), [] {});

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new MainNavigationBar(navigation, this));
    outer->addWidget(new ShowNavButton(this), 0, Qt::AlignHCenter);
    body_ = new QStackedWidget(this);
    outer->addWidget(body_, 1);

    sessionAlive_ = &session_;
    // The loading view goes in first and so becomes page 0; the regions, added later, become page
    // 1. updateRegions() switches by these numbers, so a page put in between would break it.
    body_->addWidget(new LoadingStateView(localized("Loading Playlist..."), nullptr, body_));
    libraryPanel_ = buildLibrary();
    stage_ = new PlaylistStage(context_, navigation_, manager_, session_, importedVideo_, *items_, *presentation_,
                               *playlistTransport_, stageScreen(), this);
    stagePanel_ = stage_->build();
    // Edit ▸ Undo takes back the drawings on the staged clip while the user draws on it.
    auto* drawingUndo = placeAnnotationUndoPublisher(
        windowAnnotationManager(context_), DrawingHost::playlist,
        [this] { return isVisible() && stage_->isAnnotatingClip(); }, this);
    // The menus are told when the drawing's undo actions change, so that their entries can follow.
    // Without window state there are no menus to tell.
    if (WindowState* window = WindowState::of(context_.services()))
        connect(drawingUndo, &AnnotationUndoPublisher::actionsChanged, &window->menuNotice(), &MenuNotice::raise);
    // Starting or ending drawing changes whether a voice note can be offered and whether undo
    // belongs to the drawing, so both are looked at again.
    stage_->onAnnotatingChanged = [this, drawingUndo] {
        voiceNotes_->refreshButton();
        drawingUndo->refresh();
    };
    QWidget* centre = stagePanel_;
    itemsPanel_ = buildItems();
    librarySlot_ = panelSlot(libraryPanel_);
    itemsSlot_ = panelSlot(itemsPanel_);
    // Width and collapsed state are read from and written to the session through these pairs, not
    // held in the view. A change made elsewhere, such as the library header's collapse button,
    // therefore reaches the layout through the session's change signal.
    ResizableSidebarLayout::Side left{{[this] { return session_.leftSidebarWidth.get(); },
                                       [this](double w) { session_.leftSidebarWidth = w; }},
                                      {[this] { return session_.isLeftSidebarCollapsed.get(); },
                                       [this](bool c) { session_.isLeftSidebarCollapsed = c; }},
                                      kPlaylistSidebarMin,
                                      kPlaylistSidebarMax,
                                      true,
                                      librarySlot_};
    ResizableSidebarLayout::Side right{{[this] { return session_.rightSidebarWidth.get(); },
                                        [this](double w) { session_.rightSidebarWidth = w; }},
                                       {[this] { return session_.isRightSidebarCollapsed.get(); },
                                        [this](bool c) { session_.isRightSidebarCollapsed = c; }},
                                       kPlaylistSidebarMin,
                                       kPlaylistSidebarMax,
                                       false,
                                       itemsSlot_};
    regions_ = new ResizableSidebarLayout(left, centre, right, {kPlaylistSidebarMin, 400, 6, 6}, nullptr, body_);
    body_->addWidget(regions_);

    new ToastContainer(this, *toasts_, ToastEdge::bottom, 20);
    // The sheet follows showCreateSheet_ through the binding. Setting the flag isn't enough on its
    // own: createSheet_->refresh() has to run after it, both to open and to close the sheet.
    createSheet_ = new DismissableSheet(this, Binding<bool>::of(showCreateSheet_), [this]() -> QWidget* {
        return new CreatePlaylistSheet(
            [this](const std::string& name, PlaylistPurpose purpose, PlaylistType type,
                   const std::optional<std::string>& description) {
                playlistLibrary_->createPlaylist(name, purpose, type, description);
                showCreateSheet_ = false;
                // Posted, because this callback comes from inside the sheet that the refresh is
                // about to close; the sheet's own code gets to finish first.
                QMetaObject::invokeMethod(this, [this] { createSheet_->refresh(); }, Qt::QueuedConnection);
            },
            [this] {
                showCreateSheet_ = false;
                QMetaObject::invokeMethod(this, [this] { createSheet_->refresh(); }, Qt::QueuedConnection);
            });
    });
    // The optional item type serves as both the open flag and the sheet's subject: a value opens
    // the sheet for that type, and no value closes it.
    newItemSheet_ = DismissableSheet::forItem<PlaylistItemType>(
        this,
        Binding<std::optional<PlaylistItemType>>{[this] { return addingNewItemType_; },
                                                 [this](std::optional<PlaylistItemType> t) { addingNewItemType_ = t; }},
        [this](const PlaylistItemType& type) -> QWidget* {
            // Shared by the save and cancel paths. The type is cleared at once, while the refresh
            // is posted so that the sheet's callback can return first.
            const auto close = [this] {
                addingNewItemType_.reset();
                QMetaObject::invokeMethod(this, [this] { newItemSheet_->refresh(); }, Qt::QueuedConnection);
            };
            return new NewCustomItemSheet(
                type,
                [this, close](const NewCustomItemSheet::Result& result) {
                    items_->addNewCustomItem(result);
                    close();
                },
                close);
        });

    editItemSheet_ = DismissableSheet::forItem<PlaylistCustomItem>(
        this,
        Binding<std::optional<PlaylistCustomItem>>{[this] { return editingCustomItem_; },
                                                   [this](std::optional<PlaylistCustomItem> i) { editingCustomItem_ = i; }},
        [this](const PlaylistCustomItem& item) -> QWidget* {
            const auto close = [this] {
                editingCustomItem_.reset();
                QMetaObject::invokeMethod(this, [this] { editItemSheet_->refresh(); }, Qt::QueuedConnection);
            };
            // The save callback needs the sheet, but has to be written before the sheet is
            // constructed. It therefore holds this shared slot, which is filled just after. The
            // QPointer inside turns null if the sheet is destroyed.
            auto held = std::make_shared<QPointer<CustomItemEditorSheet>>();
            auto* sheet = new CustomItemEditorSheet(
                item,
                [this, close, item, held](const CustomItemEdit& edit) {
                    // The edit is applied to the item as it was when the sheet opened. The sheet
                    // closes on success and stays open on failure.
                    if (items_->applyCustomItemEdit(item, edit)) {
                        close();
                        return;
                    }
                    // Refused: the editor stays with what was typed, and says so.
                    if (*held) (*held)->mediaPipeline()->setErrorText(localized("Couldn't save the changes. Try again."));
                },
                close,
                [this](const std::string& source) -> std::optional<std::string> {
                    // Hands the editor the path of the copied file as a string, or no value when
                    // the copy failed.
                    const auto copied = items_->copyMedia(source);
                    return copied ? std::optional(copied->string()) : std::nullopt;
                });
            *held = sheet;
            return sheet;
        });
    // Three changes in a row give one refresh: the first sets refreshQueued_ and posts, and the
    // other two find it set. If refresh() is called directly in between, it clears the flag and
    // the posted call does nothing. Changes made while refresh() is running post nothing, which
    // keeps it from setting itself off again and again.
    connect(&manager_, &SessionObject::changed, this, [this] {
        // One refresh shows any number of changes: a turn's changes post one, which a direct
        // refresh before it makes needless.
        if (!refreshing_ && !refreshQueued_) {
            refreshQueued_ = true;
            QMetaObject::invokeMethod(this, [this] { if (refreshQueued_) refresh(); }, Qt::QueuedConnection);
        }
        // Copy, Cut and the trim commands follow the selection.
        if (auto* window = WindowState::of(context_.services()); window && isVisible()) window->notifyMenus();
    });
    auto& players = context_.playerManager();
    connect(&players, &SyncedVideoPlayerManager::playersChanged, stage_, &PlaylistStage::attachGamePicture);
    connect(&players, &SyncedVideoPlayerManager::stateChanged, this, &PlaylistView::refreshTransport);
    clipPlayback_ = new PlaylistClipPlayback(context_, manager_, clipPlaybackScreen(), this);
    // The drawings over the clip follow the game's time while this screen shows it.
    connect(&players, &SyncedVideoPlayerManager::timeChanged, this, [this](double seconds) {
        // Seconds become whole milliseconds, so 12.3456 gives 12346. The finite check comes first
        // because rounding NaN or infinity to an integer has no defined result.
        if (isVisible() && std::isfinite(seconds) && stageShown() == PlaylistScreenRules::Stage::clip)
            windowAnnotationManager(context_).setCurrentTimeMs(std::llround(seconds * 1000));
    });
    connect(&importedVideo_, &Stage::changed, this, &PlaylistView::refreshTransport);
    // A hidden screen can skip this, because showEvent() reloads the playlists on return.
    connect(&NotificationCenter::shared(), &NotificationCenter::posted, this, [this](const QString& name, const QVariantMap&) {
        if (name == QLatin1String(PlaylistManager::kPlaylistCreatedNotification) && isVisible()) playlistLibrary_->reloadPlaylists();
    });
    // Drawing in place: another playlist tidies what is pending and keeps drawing on, another
    // analysis ends it.
    connect(&manager_, &SessionObject::changed, stage_, [this, shown = std::optional<std::string>()]() mutable {
        const auto& current = manager_.currentPlaylist.get();
        std::optional<std::string> id = current ? std::optional(current->id) : std::nullopt;
        if (id == shown) return;
        shown = std::move(id);
        stage_->endDrawingEdits();
    });
    // Runs even while the screen is hidden, as drawing in place must not carry over from one
    // project to the next.
    connect(&navigation_, &NavigationState::currentProjectChanged, stage_, [this] {
        stage_->stopAnnotating();
        playlistLibrary_->reloadPlaylists();
    });
    connect(&navigation_, &NavigationState::refreshRequested, this, [this] {
        if (isVisible()) playlistLibrary_->reloadPlaylists();
    });
    // Runs for session changes of many kinds, from a ticked row to a sidebar's width, so what it
    // calls should be cheap when nothing relevant has changed. The overlay settings are handed
    // over for storing here, which is how an edit to them reaches the playlist.
    connect(&session_, &SessionObject::changed, this, [this] {
        if (regions_) regions_->refresh();
        // The rows show whether they are ticked.
        if (itemList_) itemList_->syncRowWidgets();
        items_->storeOverlayConfig(session_.overlayConfig.get());
        stage_->refreshOverlayButton();
        // The slide or video stage shows its notes only while the overlay shows "notes".
        if (stage_->shownCustomStage()) stage_->refresh();
    });
    // Near the end because it hands over the panels, the stage's widgets and the transport's time
    // bar, which must have been built. The first refresh() follows once the signals are connected.
    installVoiceNotes();
    refresh();
}

// The take is settled while the helpers it needs still exist. The manager may outlive this view,
// and QObject drops the connections only in its own destructor, after this class's members have
// gone; cutting them here keeps a late change from calling into a half-destroyed screen.
PlaylistView::~PlaylistView() {
    closePanelWindows();
    voiceNotes_->settleTake();
    disconnect(&manager_, nullptr, this, nullptr);
    importedVideo_.unload();
}

// The navigation's project comes first, then the bundle of the open project. With neither there is
// no value, and the methods that copy, drop or duplicate stop there.
std::optional<std::string> PlaylistView::projectId() const {
    if (const auto& project = navigation_.currentProject()) return project->id;
    if (const auto& bundle = context_.projectBundle()) return bundle->projectId;
    return std::nullopt;
}

// Painted here rather than by a style sheet, which would put every widget of the screen on the
// slow style-sheet style; only where no region of the screen lies, as each region fills all of
// itself but its rounded corners (a fill of the whole screen, nearly all of it painted over).
void PlaylistView::paintEvent(QPaintEvent* event) {
    // A region drawn see-through (dimmed during a voice-note take) shows the screen behind it.
    const auto drawnWhole = [this](const QWidget* region) {
        // Walks up to the screen itself, since an effect on a parent makes the region see-through
        // just as one on the region does.
        for (const QWidget* w = region; w && w != this; w = w->parentWidget())
            if (w->graphicsEffect() && w->graphicsEffect()->isEnabled()) return false;
        return true;
    };
    // Starts from the part that needs repainting and takes away what the regions fill. Each filled
    // area is in its region's own coordinates, so it is moved to the screen's before it is
    // subtracted. What remains is the gaps, the rounded corners and the surroundings of regions
    // drawn see-through.
    QRegion bare = event->region();
    for (PlaylistPanel* region : {libraryPanel_, stagePanel_, itemsPanel_})
        if (region && region->isVisible() && isAncestorOf(region) && drawnWhole(region))
            bare -= region->filledRegion().translated(region->mapTo(this, QPoint()));
    QPainter painter(this);
    const QColor colour = ThemeColors::current().primaryBackground;
    for (const QRect& part : bare) painter.fillRect(part, colour);
}

bool PlaylistView::isShowingRegions() const { return body_->currentWidget() == regions_; }

bool PlaylistView::isShowingItemList() const { return isShowingRegions() && itemsPanel_->isVisible(); }

void PlaylistView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateRegions();
}

// Puts back what hideEvent() took away: the menus, the voice notes, the staged item and the custom
// video. The session is marked as showing first, before the steps that bring the screen to life.
void PlaylistView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    session_.isScreenShowing = true;
    publishMenus();
    voiceNotes_->attach();
    playlistTransport_->takeScreenRate();
    stage_->stageOnArrival();
    WindowState* state = WindowState::of(context_.services());
    if (!keys_ && state) {
        QPointer<PlaylistView> self(this);
        // Installed once, on the first show with window state, and kept through later hides and
        // shows. The set of key actions is built afresh for each key press and used at once, so
        // the inner closures can rely on the check of self made just above them.
        keys_ = new HandlesKeys(this, &state->keyRouter(), AppScreen::playlist, [self](const RoutedKey& key) {
            if (!self || !self->manager_.currentPlaylist.get()) return false;
            PlaylistKeys keys;
            keys.isPresenting = [self] { return self->manager_.presentationMode->isEnabled; };
            keys.transport.isPlaying = [self] { return self->playlistTransport_->transportIsPlaying(); };
            keys.transport.togglePlayPause = [self] { self->playlistTransport_->togglePlayPause(); };
            keys.transport.seekBy = [self](double s) { self->playlistTransport_->skip(s); };
            keys.transport.stepByTime = [self](double s) { self->playlistTransport_->stepFramesBySeconds(s); };
            keys.transport.toggleMute = [self] {
                // The sound the transport's button toggles: the game players' and the imported video's.
                self->context_.playerManager().toggleMute();
                if (MediaPlayer* player = self->importedVideo_.currentPlayer())
                    player->setMuted(self->context_.playerManager().isMuted());
            };
            keys.step = [self](bool backward) { backward ? self->playlistTransport_->stepToPreviousItem() : self->playlistTransport_->stepToNextItem(); };
            keys.browse = [self](bool forward) { self->playlistTransport_->browseItems(forward); };
            keys.inProgress = [self](bool confirm) { return self->stage_->finishPendingDrawing(confirm); };
            return keys.handle(bundleKey(key));
        });
    }
    playlistLibrary_->reloadPlaylists();
    // The selected video went with the screen; it is back on its stage, paused.
    presentation_->reloadSelectedCustomVideo(false);
}

// Goes from what applies to any hide to what applies just when the user leaves the screen. Pending
// drawings, menus and the watched clip end are dealt with even for a minimised window; the
// comparison, the take and the video are touched after that check.
void PlaylistView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Drawing in place stays on for the return; what is pending is saved now.
    stage_->endDrawingEdits();
    withdrawMenus();
    clipPlayback_->forgetClipEnd();
    // A minimised window keeps the take, the comparison and the video as they are.
    if (event->spontaneous()) {
        session_.isScreenShowing = false;
        return;
    }
    session_.compare->close();
    voiceNotes_->settleTake();
    // The presentation keeps the imported video loaded even though the screen showing it is gone.
    const bool presenting = manager_.presentationMode->isEnabled;
    session_.isScreenShowing = false;
    // The audience may be watching the video: a presentation, or a projection of it, keeps it.
    if (presenting) return;
    MediaPlayer* shown = importedVideo_.currentPlayer();
    const ExternalDisplayController& audience = ExternalDisplayController::shared();
    // An active audience display isn't enough to keep the video: it has to be showing this very
    // player. If it shows something else, the video is unloaded.
    if (shown && audience.isActive() && audience.currentMediaPlayer() == shown) return;
    importedVideo_.unload();
}

// Called after a resize and at the end of refresh(), so the page follows the space there is.
void PlaylistView::updateRegions() {
    // The area below the navigation bar decides: 100 points or less either way shows the waiting view.
    const QSize area = body_->size();
    body_->setCurrentIndex(area.width() > 100 && area.height() > 100 ? 1 : 0);
}

void PlaylistView::toast(const QString& text, bool failure) {
    toasts_->show(text, failure ? DiagnosticSeverity::error : DiagnosticSeverity::success);
}

// Called from the constructor before the stage and the clip playback are made; the closures reach
// for those members when the library uses them, not now.
PlaylistLibrary::Screen PlaylistView::libraryScreen() {
    PlaylistLibrary::Screen screen;
    screen.projectId = [this] { return projectId(); };
    screen.refresh = [this] { refresh(); };
    screen.selectPlaylist = [this](const Playlist& playlist) { selectPlaylist(playlist); };
    screen.leaveCustomItem = [this] { leaveCustomItem(); };
    screen.forgetWatchedClip = [this] { clipPlayback_->forgetClipEnd(); };
    screen.toast = [this](const QString& text, bool failure) { toast(text, failure); };
    return screen;
}

std::optional<Playlist> PlaylistView::storedPlaylist(const std::string& id) const {
    return playlistLibrary_->storedPlaylist(id);
}

// Redraws the whole screen in one pass. Raising rowsScope_ lets the parts share one reading of the
// rows through currentRows(), and refreshTransport() joins that pass instead of starting its own.
// The queued flag is cleared at the start, so a refresh already posted finds nothing left to do.
void PlaylistView::refresh() {
    refreshQueued_ = false;
    refreshing_ = true;
    // Rows read outside a pass are not this pass's rows.
    if (rowsScope_++ == 0) rowsCache_.reset();
    refreshLibrary();
    refreshItems();
    stage_->refresh();
    refreshTransport();
    if (--rowsScope_ == 0) rowsCache_.reset();
    // Lowered after the parts are done, so that changes they cause in the manager don't post a
    // further refresh.
    refreshing_ = false;
    updateRegions();
}

// Outside a pass this asks the manager directly. Inside one, the first call takes a shared hold on
// the rows and later calls return the same list, so it stays alive and unchanged for the pass even
// if the manager builds a new one. Callers must not keep the reference beyond the pass, when the
// cache is dropped.
const std::vector<PlaylistItemKind>& PlaylistView::currentRows() const {
    if (rowsScope_ == 0) return manager_.orderedItems();
    if (!rowsCache_) rowsCache_ = manager_.orderedItemsShared();
    return *rowsCache_;
}

// ---- Library ----

PlaylistPanel* PlaylistView::buildLibrary() {
    auto* panel = new PlaylistPanel(&ThemeColors::secondaryBackground, PlaylistPanel::kRegionRadius);
    panel->setObjectName(QStringLiteral("playlistLibrary"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    libraryDock_ = new DockButton(panel);
    libraryDock_->setObjectName(QStringLiteral("libraryDockButton"));
    // Goes through togglePopOut(), so the same button takes the library out into its own window
    // and back.
    connect(libraryDock_, &QToolButton::clicked, this, [this] { togglePopOut(SidePanel::library); });
    libraryHeader_ = new PlaylistLibraryHeader(
        12, [this] { showCreateSheet(); }, [this] { session_.isLeftSidebarCollapsed = !session_.isLeftSidebarCollapsed.get(); },
        libraryDock_, panel);
    libraryHeader_->followWidth(PlaylistScreenRules::libraryHeaderPadding);
    libraryHeader_->newButton()->setObjectName(QStringLiteral("newPlaylistButton"));
    column->addWidget(libraryHeader_);

    library_ = new QListWidget(panel);
    library_->setObjectName(QStringLiteral("playlistLibraryList"));
    library_->setFrameShape(QFrame::NoFrame);
    library_->setContextMenuPolicy(Qt::CustomContextMenu);
    library_->setDragDropMode(QAbstractItemView::InternalMove);
    // The list's own selection is off because the row widgets draw the open playlist as selected
    // themselves, from the manager's state.
    library_->setSelectionMode(QAbstractItemView::NoSelection);
    library_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    library_->setSpacing(2);
    library_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; padding: 0 6px; }"
                                           "QListWidget::item { background: transparent; }"));
    connect(library_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Only a row without its widget comes here; a row's own widget takes its clicks.
        if (library_->itemWidget(item)) return;
        if (const auto p = storedPlaylist(item->data(Qt::UserRole).toString().toStdString())) selectPlaylist(*p);
    });
    connect(library_, &QListWidget::customContextMenuRequested, this, &PlaylistView::showLibraryMenu);
    // Drag events go to the viewport of a scrolling view, not to the list, so the filter has to
    // sit there to see clips dragged over from the item list.
    library_->viewport()->installEventFilter(this);
    connect(library_->model(), &QAbstractItemModel::rowsMoved, this, [this](const QModelIndex&, int from, int, const QModelIndex&, int to) {
        // The list moved its own row; the stored order follows, then the list is rebuilt from it.
        const auto& list = manager_.playlists.get();
        if (from < 0 || from >= static_cast<int>(list.size()) || list.empty()) return;
        // When a row moves down, the model gives the place in front of which it goes, counted
        // before the move. Moving row 1 below row 3 reports 4, so the target is 3; moving row 3 up
        // to row 1 reports 1, which is used as it is. The clamp keeps the result inside the list.
        const int target = std::clamp(to > from ? to - 1 : to, 0, static_cast<int>(list.size()) - 1);
        // Copied as ids, because the posted call below runs later, when references into the list
        // may no longer hold.
        const std::string dragged = list[static_cast<size_t>(from)].id;
        const std::string onto = list[static_cast<size_t>(target)].id;
        // Posted because refresh() may clear and refill this list, which must not happen while the
        // list is still finishing its own move. The refresh runs even when the playlist was
        // dropped on itself.
        QMetaObject::invokeMethod(this, [this, dragged, onto] {
            if (dragged != onto) manager_.reorderPlaylists(dragged, onto);
            refresh();
        }, Qt::QueuedConnection);
    });
    column->addWidget(library_, 1);
    libraryEmpty_ = new PlaylistLibraryEmptyState(localized("Create a playlist to get started"), panel);
    column->addWidget(libraryEmpty_);
    column->addStretch();
    generateButton_ = playlistHeaderButton(localized("Generate from Filters"), panel);
    generateButton_->setObjectName(QStringLiteral("generateFromFiltersButton"));
    generateButton_->setIcon(Symbols::icon(QStringLiteral("slider.horizontal.3")));
    connect(generateButton_, &QPushButton::clicked, this, &PlaylistView::showFilterSheet);
    auto* import = playlistHeaderButton(localized("Import"), panel);
    import->setObjectName(QStringLiteral("importPlaylistButton"));
    import->setToolTip(localized("Import Playlist"));
    import->setIcon(Symbols::tintedIcon(QStringLiteral("square.and.arrow.down"), ThemeColors::current().primaryText));
    connect(import, &QPushButton::clicked, playlistLibrary_, &PlaylistLibrary::importPlaylistFile);
    importButton_ = import;
    auto* bottom = new StackingRowLayout(6);
    bottom->setContentsMargins(12, 8, 12, 0);
    bottom->add(generateButton_, 1);
    bottom->add(import);
    column->addLayout(bottom);
    return panel;
}

// Rebuilds the library's rows from the manager, but first compares a text of what they show with
// the one from the last rebuild. When they match, the method returns before the rows and the
// buttons are touched, so whatever a row comes to depend on has to be added to that text.
void PlaylistView::refreshLibrary() {
    const ThemeColors theme = ThemeColors::current();
    const auto& list = manager_.playlists.get();
    const auto& current = manager_.currentPlaylist.get();
    const std::optional<std::string> tipRow = dragTipPlaylistId();
    // The rows are built again only when something they show changed, not on every refresh.
    QString shown = theme.accent.name() + theme.primaryText.name() + QString::number(isVisible());
    // Control characters separate the parts, so that neighbouring values can't run together:
    // without them a name ending in 1 with 2 clips would read the same as one without the 1 and
    // with 12 clips. The clip count is included because the subtitle shows it.
    for (const Playlist& p : list)
        shown += QString::fromStdString(p.id + '\x1f' + p.name + '\x1f' + std::to_string(p.clipIds.size())) +
                 QChar(0x1f) + playlistPurposeAndType(p) + QChar(0x1e);
    shown += QString::fromStdString('\x1d' + (current ? current->id : std::string()) + '\x1d' +
                                    libraryDropTargetId_.value_or("") + '\x1d' + tipRow.value_or(""));
    // The row count is compared as well, so a list that has gained or lost rows by itself is
    // rebuilt even if the text is the same.
    if (shown == libraryShown_ && library_->count() == static_cast<int>(list.size())) return;
    libraryShown_ = shown;
    const QSignalBlocker block(library_);
    library_->clear();
    QPointer<PlaylistView> self(this);
    QWidget* tipAnchor = nullptr;
    for (const Playlist& p : list) {
        auto* item = new QListWidgetItem(QString::fromStdString(p.name) + QStringLiteral("\n") + playlistPurposeAndType(p));
        // The id stored here is how a click, the context menu and a drop find their way from a row
        // back to its playlist.
        item->setData(Qt::UserRole, QString::fromStdString(p.id));
        // The text stays under the row's widget for accessibility; it is not drawn.
        item->setForeground(Qt::transparent);
        library_->addItem(item);
        const bool standalone = p.playlistType == PlaylistType::standalone;
        PlaylistRowShell::Fields fields;
        fields.isSelected = current && current->id == p.id;
        fields.isDropTargeted = libraryDropTargetId_ == p.id;
        // Holds the id rather than the playlist and looks it up on the click, so a renamed or
        // changed playlist is opened as it is stored then. If it has been deleted, the click does
        // nothing. Deletion below works the same way.
        fields.onTap = [self, id = p.id] {
            if (!self) return;
            if (const auto stored = self->storedPlaylist(id)) self->selectPlaylist(*stored);
        };
        fields.onDelete = [self, id = p.id] {
            if (!self) return;
            if (const auto stored = self->storedPlaylist(id)) self->playlistLibrary_->deletePlaylist(*stored);
        };
        auto* subtitle = new PlaylistRowSubtitle(
            QString::fromStdString(localizedName(p.purpose)), static_cast<int64_t>(p.clipIds.size()),
            PlaylistRowSubtitle::TypeBadge{standalone ? QStringLiteral("tray.full.fill") : QStringLiteral("link"),
                                           QString::fromStdString(localizedName(p.playlistType)), standalone});
        // The selected row's tint lies over the library's background.
        if (fields.isSelected) subtitle->readOn(ThemeColors::laidOver(theme.accent, 0.2, theme.secondaryBackground));
        auto* row = new PlaylistRowShell(std::move(fields), new PlaylistRowTitle(QString::fromStdString(p.name)), subtitle);
        row->setObjectName(QStringLiteral("playlistRow"));
        QWidget* cell = row;
        if (fields.isDropTargeted) {
            // The targeted row carries the drop marker under it.
            cell = new QWidget;
            auto* stack = new QVBoxLayout(cell);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(2);
            stack->addWidget(row);
            auto* marker = new QFrame(cell);
            marker->setObjectName(QStringLiteral("playlistDropMarker"));
            marker->setFixedHeight(2);
            marker->setStyleSheet(QStringLiteral("background: %1;").arg(theme.accent.name()));
            auto* inset = new QHBoxLayout;
            inset->setContentsMargins(12, 0, 12, 0);
            inset->addWidget(marker);
            stack->addLayout(inset);
        }
        // Measured from the cell, not the row, as the targeted row is taller by its drop marker.
        // The list takes an item's height from this hint, not from the widget set on it.
        item->setSizeHint(cell->sizeHint());
        library_->setItemWidget(item, cell);
        if (p.id == tipRow) tipAnchor = row;
    }
    // The tip on dragging clips onto another playlist sits on the first other playlist's row.
    if (tipAnchor && isVisible()) {
        // The rows may be rebuilt before the timer fires, which destroys this widget; the guarded
        // pointer is then null and no tip is shown.
        QPointer<QWidget> anchor(tipAnchor);
        QTimer::singleShot(Tips::kSettleMs, this, [anchor] {
            if (anchor && anchor->isVisible()) Tips::showIfEligible(Tip::playlistDrag, anchor);
        });
    }
    library_->setVisible(!list.empty());
    libraryEmpty_->setVisible(list.empty());
    // Generating from filters needs an open playlist; without one the button is disabled and drawn
    // in muted colours.
    generateButton_->setEnabled(current.has_value());
    // An alpha of 230 out of 255 draws the accent at about 90 per cent, and HexArgb keeps that
    // alpha in the colour's text.
    generateButton_->setStyleSheet(
        current ? QStringLiteral("QPushButton { color: white; background: %1; border-radius: 6px; padding: 8px 12px; }")
                      .arg(QColor(theme.accent.red(), theme.accent.green(), theme.accent.blue(), 230).name(QColor::HexArgb))
                : QStringLiteral("QPushButton { color: %1; background: %2; border-radius: 6px; padding: 8px 12px; }")
                      .arg(theme.tertiaryText.name(), theme.secondaryBorder.name()));
    importButton_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 6px; padding: 7px 12px; }")
            .arg(theme.primaryText.name(), theme.surfaceBackground.name(), theme.primaryBorder.name()));
}

// Passes four kinds of drag event on to libraryDragEvent(). Its answer decides what happens next:
// true stops the event here, while false lets the list handle it.
bool PlaylistView::eventFilter(QObject* watched, QEvent* event) {
    if (library_ && watched == library_->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop: return libraryDragEvent(event);
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Handles a clip dragged from the item list over the library. While it moves, the playlist under
// it is marked as the target; on the drop, the clip is added to that playlist. Drags that carry
// something else are left to the list, which uses them to reorder playlists.
bool PlaylistView::libraryDragEvent(QEvent* event) {
    if (event->type() == QEvent::DragLeave) {
        setLibraryDropTarget(std::nullopt);
        return false; // the list's own reorder hears it too
    }
    // Qt's enter and move events derive from QDropEvent, so one cast serves all three. A leave
    // event doesn't, which is why it is dealt with above.
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    // Only a clip row of the item list is taken here; the list reorders its own playlists.
    const QString text = data && data->hasText() && !data->hasUrls() ? data->text() : QString();
    if (!text.startsWith(QStringLiteral("clip-"))) return false;
    // The filter sits on the viewport, so the event's position is already in the coordinates
    // itemAt() expects.
    QListWidgetItem* item = library_->itemAt(drop->position().toPoint());
    const auto target = item ? storedPlaylist(item->data(Qt::UserRole).toString().toStdString()) : std::nullopt;
    // Over empty space, or a playlist that no longer exists, the drop is refused. The event still
    // counts as handled, so the list doesn't take the clip's drag for one of its own.
    if (!target) {
        setLibraryDropTarget(std::nullopt);
        drop->ignore();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        // The marker goes before the clip is added, as no leave event follows a drop.
        setLibraryDropTarget(std::nullopt);
        drop->acceptProposedAction();
        // Drops the five characters of the prefix, so clip-42 gives the clip id 42.
        const std::string clipId = text.mid(5).toStdString();
        // After the drag has returned: the add may ask a question.
        QMetaObject::invokeMethod(this, [this, clipId, playlist = *target] { addDroppedClip(clipId, playlist); },
                                  Qt::QueuedConnection);
        return true;
    }
    setLibraryDropTarget(target->id);
    // Shown as a copy because the clip stays in the playlist it was dragged from.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    return true;
}

// Drag moves arrive in a steady stream, most of them over the same row. Returning when the target
// is unchanged avoids asking for new library rows at every one of them; a real change alters the
// compared text and so rebuilds the rows with the marker in its new place.
void PlaylistView::setLibraryDropTarget(const std::optional<std::string>& playlistId) {
    if (libraryDropTargetId_ == playlistId) return;
    libraryDropTargetId_ = playlistId;
    refreshLibrary();
}

// The first playlist in the list that isn't open. There is none when no playlist is open, or when
// the open one is the only one.
std::optional<std::string> PlaylistView::dragTipPlaylistId() const {
    const auto& current = manager_.currentPlaylist.get();
    if (!current) return std::nullopt;
    for (const Playlist& p : manager_.playlists.get())
        if (p.id != current->id) return p.id;
    return std::nullopt;
}

// Takes the same path as copying in bulk, with a single clip: addClipsAsking() gets the target,
// and the open playlist as the source, or no source if none is open. Without a project nothing
// happens and the tip stays.
void PlaylistView::addDroppedClip(const std::string& clipId, const Playlist& playlist) {
    if (!projectId()) return;
    Tips::invalidate(Tip::playlistDrag); // the user has found the drag the tip teaches
    const auto& current = manager_.currentPlaylist.get();
    const std::optional<std::string> source = current ? std::optional(current->id) : std::nullopt;
    addClipsAsking({clipId}, playlist, source, PlaylistEntryInheritance::RowColorPolicy{});
}

// Opens a playlist and stages its first clip, paused. The custom item is left before the manager
// loads, while the old playlist is still the current one. The overlay comes next, then the
// selection and the first clip, and a refresh shows the result at the end.
void PlaylistView::selectPlaylist(const Playlist& playlist) {
    leaveCustomItem();
    manager_.loadPlaylist(playlist);
    // Done before the session's overlay settings are assigned, because their change signal leads
    // to items_->storeOverlayConfig(), which should by then be dealing with this playlist.
    items_->showOverlayOf(playlist.id);
    // Announced only when it differs: each announcement lays out the regions and rows again.
    if (const OverlayConfig config = playlist.overlayConfig.value_or(OverlayConfig{}); config != session_.overlayConfig.get())
        session_.overlayConfig = config;
    manager_.selectedCustomItem = std::nullopt;
    const auto shared = manager_.orderedItemsShared();
    const auto& rows = *shared;
    // Stops at the first clip row, whether or not it can be loaded. With rows slide, clip A, clip
    // B, row 1 is selected but clip index 0 is loaded: the selection counts rows, while loadClip()
    // counts clips. In a playlist without clips the loop loads nothing.
    for (size_t row = 0; row < rows.size(); ++row) {
        if (!rows[row].isClip()) continue;
        if (const auto index = PlaylistScreenRules::clipIndexForRow(rows, manager_.enrichedClips.get(),
                                                                    static_cast<int64_t>(row))) {
            manager_.selectedClipIndex = static_cast<int64_t>(row);
            loadClip(*index, false);
        }
        break;
    }
    refresh();
}

void PlaylistView::showCreateSheet() {
    showCreateSheet_ = true;
    createSheet_->refresh();
}

// The export sheet is opened without naming a playlist, so the one to export has to be made the
// current one first.
void PlaylistView::exportPlaylist(const Playlist& playlist) {
    selectPlaylist(playlist);
    showExportSheet();
}

// Builds the context menu for the playlist under the pointer; over empty space, or for a playlist
// that has gone, no menu appears. The actions hold their own copy of the playlist, so a change in
// the manager while the menu is open doesn't pull it away from them.
void PlaylistView::showLibraryMenu(const QPoint& at) {
    auto* item = library_->itemAt(at);
    if (!item) return;
    const auto playlist = storedPlaylist(item->data(Qt::UserRole).toString().toStdString());
    if (!playlist) return;
    QMenu menu(this);
    menu.addAction(playlistMenuIcon(QStringLiteral("pencil")), localized("Rename"), this,
                   [this, playlist] { playlistLibrary_->askToRenamePlaylist(*playlist); });
    QMenu* purposes = menu.addMenu(localized("Purpose"));
    for (const PlaylistPurpose purpose : {PlaylistPurpose::teaching, PlaylistPurpose::development,
                                          PlaylistPurpose::scouting, PlaylistPurpose::situational}) {
        // No symbol: a menu draws either an entry's symbol or its check mark, and the check says more.
        QAction* action = purposes->addAction(QString::fromStdString(localizedName(purpose)), this,
                                              [this, playlist, purpose] { playlistLibrary_->changePurpose(*playlist, purpose); });
        action->setCheckable(true);
        action->setChecked(playlist->purpose == purpose);
    }
    // The library in its own window converts no playlist types.
    QMenu* types = session_.isLeftSidebarPoppedOut.get() ? nullptr : menu.addMenu(localized("Playlist Type"));
    // In the popped-out library types is null, so the loop ends before its first entry.
    for (const PlaylistType type : {PlaylistType::reference, PlaylistType::standalone}) {
        if (!types) break;
        QAction* action = types->addAction(QString::fromStdString(localizedName(type)), this,
                                           [this, playlist, type] { playlistLibrary_->askToConvertPlaylist(*playlist, type); });
        action->setCheckable(true);
        action->setChecked(playlist->playlistType == type);
    }
    menu.addSeparator();
    QMenu* playbook = menu.addMenu(localized("Add to Playbook"));
    // Creating a playbook is a hook that may not be set; without it neither the entry nor the
    // separator below is added.
    if (createPlaybook)
        playbook->addAction(playlistMenuIcon(QStringLiteral("plus")), localized("New Playbook..."), this, [this, playlist] {
            // The new playbook is delivered through a callback, which may come after this screen
            // has gone, hence the guarded pointer.
            QPointer<PlaylistView> self(this);
            // The playlist goes into the playbook just made, whichever manager holds it.
            createPlaybook([self, playlist](PlaybookManager& created) {
                if (self) self->addPlaylistToPlaybook(*playlist, created);
            });
        });
    const auto& recent = playbooks().recentPlaybooks.get();
    if (!recent.empty() && createPlaybook) playbook->addSeparator();
    // The url is copied into the action, as the list of recent playbooks may change before the
    // action runs.
    for (const RecentPlaybook& book : recent)
        playbook->addAction(QString::fromStdString(book.name), this,
                            [this, playlist, url = book.url] { addPlaylistToRecentPlaybook(*playlist, url); });
    // With no way to create a playbook and no recent ones, the submenu is empty and is greyed out
    // instead of opening on nothing.
    playbook->setEnabled(!playbook->isEmpty());
    menu.addSeparator();
    menu.addAction(playlistMenuIcon(QStringLiteral("square.and.arrow.up")), localized("Export"), this,
                   [this, playlist] { exportPlaylist(*playlist); });
    menu.addAction(playlistMenuIcon(QStringLiteral("doc.on.doc")), localized("Duplicate"), this, [this, playlist] {
        // A duplicate is made for the current project, so without one nothing is copied; the
        // refresh runs regardless.
        if (const auto project = projectId()) manager_.duplicatePlaylist(*playlist, *project);
        refresh();
    });
    menu.addAction(playlistMenuIcon(QStringLiteral("arrow.uturn.backward")), localized("Restore Removed Clips…"), this,
                   [this, playlist] { items_->showRemovedClips(*playlist); });
    menu.addSeparator();
    menu.addAction(playlistMenuIcon(QStringLiteral("trash")), localized("Delete"), this,
                   [this, playlist] { playlistLibrary_->deletePlaylist(*playlist); });
    // The point is relative to the viewport, the same one itemAt() used above, so the viewport
    // does the mapping to the screen. exec() returns once the menu closes, which is why the menu
    // can live on the stack.
    menu.exec(library_->viewport()->mapToGlobal(at));
}

} // namespace vantorel
