/*
 * Builds the playbook window and keeps it in step with its data: a header over three columns,
 * which hold the playlists, the stage and the open playlist's items. State flows one way: the
 * manager and PlaybookContent announce changes, and refresh() reads them again and writes the
 * result into the widgets. User actions go back as calls on those two objects. The build order
 * matters, because later parts reach into widgets made by earlier ones. Refreshes come often, so
 * the costlier parts remember what they last showed and skip the rebuild when nothing differs.
 * Several child widgets outlive the content during teardown and therefore hold it through a
 * QPointer.
 */
#include "screens/voice/VoiceNoteButton.h"
#include "screens/voice/VoiceNoteTakeView.h"
#include "screens/playbook/PlaybookWindow.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/playbook/PlaybookManager.h"
#include "keys/KeyDispatcher.h"
#include "keys/KeyHandlers.h"
#include "window/ProjectOpenRouter.h"
#include "screens/playback/table/TableRules.h"
#include "screens/compare/CompareView.h"
#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookExportMenu.h"
#include "screens/playbook/PlaybookPlaylistRows.h"
#include "screens/playbook/PlaybookOverlayPopover.h"
#include "screens/playbook/PlaybookRowMenus.h"
#include "screens/playbook/PlaybookSelectionBar.h"
#include "screens/playbook/PlaybookSlideViewer.h"
#include "screens/playbook/PlaybookStagePicture.h"
#include "screens/playbook/PlaybookTransportBar.h"
#include "screens/playbook/PlaybookVideoPlayerView.h"
#include "screens/playbook/PlaybookWindow+Lists.h"
#include "screens/playbook/PlaybookWindowController.h"
#include "screens/presentation/ExternalDisplayController.h"
#include "screens/presentation/PresentationStatusBanner.h"
#include "screens/playlists/PlaylistHeader.h"
#include "screens/playlists/PlaylistItemsHeader.h"
#include "ui/PresentToggleButton.h"
#include "ui/Alerts.h"
#include "ui/AppMark.h"
#include "ui/DismissableSheet.h"
#include "ui/LayoutTools.h"
#include "screens/video/VideoPlayerView.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "ui/CleanButton.h"
#include "ui/Symbols.h"
#include "ui/PoppedOutContentPusher.h"
#include "ui/ResizableSidebarLayout.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeManager.h"
#include "ui/ThemeCarry.h"
#include "ui/ToastContainer.h"
#include "ui/ToastManager.h"

namespace vantorel {

namespace {

// Kept without the leading '#', which is put in front wherever a QColor is made from it.
constexpr const char* kPlaybookTint = "8b5fbf";
constexpr int kHeaderHeight = 38;

// These are indices into stagePages_, so their order must match the order in which makeStage()
// adds the pages: picture, slide viewer, empty state.
enum Page { kPlayerPage, kSlidePage, kEmptyPage };

// The icon is tinted once, here, with the colour passed in. The parent owns the button.
QToolButton* symbolButton(const char* symbol, const QColor& color, QWidget* parent) {
    auto* button = new CleanButton(parent);
    button->setIcon(Symbols::tintedIcon(QString::fromLatin1(symbol), color));
    button->setIconSize(QSize(18, 18));
    return button;
}

// Gives the text of a row, and is also part of the key by which refreshItems() decides whether to
// rebuild the list. A clip's title is followed by its running time.
std::string itemTitle(const PlaybookItemKind& item) {
    if (const auto* clip = std::get_if<PlaybookItemKind::Clip>(&item.row)) {
        const auto& info = clip->clip;
        // Each bound falls back by itself, so a clip trimmed at one end only still gets the right
        // length: start 10000, end 25000 and a trimmed start of 12000 with no trimmed end give
        // 13000 ms, shown as 13 seconds.
        const int64_t start = info.trimStartMs.value_or(info.startTimeMs);
        const int64_t end = info.trimEndMs.value_or(info.endTimeMs);
        return info.title + "   " + clockText(static_cast<double>(end - start) / 1000.0);
    }
    const auto& custom = std::get<PlaybookItemKind::Custom>(item.row).item;
    if (custom.title.empty() && custom.itemType == "video") return AppLanguage::utf8("Untitled Video");
    return custom.title;
}

// The names are symbol names for Symbols::tintedIcon(). A custom item that is not a video counts
// as a picture.
const char* itemSymbol(const PlaybookItemKind& item) {
    if (std::holds_alternative<PlaybookItemKind::Clip>(item.row)) return "film";
    return std::get<PlaybookItemKind::Custom>(item.row).item.itemType == "video" ? "video.fill" : "photo";
}

} // namespace

// Works out the frame for a double-click on the header, which toggles between filling the screen
// and a smaller centred window. It keeps no earlier frame: the choice rests on the current size
// alone.
QRect PlaybookWindow::zoomedFrame(const QRect& frame, const QRect& visible) {
    // With no known screen the caller passes an empty rectangle, and the window then stays where
    // it is.
    if (visible.isEmpty()) return frame;
    // A window that already fills the screen shrinks to most of it; any other fills it.
    if (frame.width() < visible.width() - kZoomTolerance || frame.height() < visible.height() - kZoomTolerance)
        return visible;
    // The least size wins over the share of the screen. On a very small screen the result can be
    // larger than the visible area, and the offsets below then turn negative, which keeps the
    // window centred.
    const QSize size(std::max(static_cast<int>(visible.width() * kZoomedShare), kMinimumWidth),
                     std::max(static_cast<int>(visible.height() * kZoomedShare), kMinimumHeight));
    return QRect(visible.topLeft() + QPoint((visible.width() - size.width()) / 2, (visible.height() - size.height()) / 2),
                 size);
}

QRect PlaybookWindow::openingFrame(const QRect& visible, int shift) {
    // The first window fills the visible screen; each later one starts `shift` further right and
    // is as much narrower, down to the window's least width, still ending at the screen's edge.
    const int width = std::max(visible.width() - shift, std::min(visible.width(), kMinimumWidth));
    // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 with width 1920, a
    // window 1880 wide starts at 1919 + 1 - 1880 = 40 and ends at the screen's edge. The max()
    // keeps the window from starting left of the visible area.
    return {std::max(visible.left(), visible.right() + 1 - width), visible.top(), width, visible.height()};
}

// The content comes first because the builders below hand it to their widgets. The columns follow
// the header, the covers follow the stage they lie on, and the first refresh() comes last because
// it touches widgets from all of them. The entry and the controller are held by reference and must
// outlive the window.
PlaybookWindow::PlaybookWindow(PlaybookWindowEntry& entry, PlaybookController& controller, QWidget* parent)
    : QWidget(parent, Qt::Window), entry_(entry), controller_(controller),
      content_(std::make_unique<PlaybookContent>(entry.manager(), &entry.keyRouter)) {
    // An accepted close deletes the window, so the destructor is where closing is finished and
    // reported.
    setAttribute(Qt::WA_DeleteOnClose);
    // First of all, so that the parts which follow a theme themselves get the last word.
    followThemeInPlace(this, ThemeManager::shared());
    // Lets the content reach the manager of another playbook by its id. The controller is captured
    // by reference, so it must live at least as long as the content.
    content_->managerForPlaybook = [&controller](const std::string& playbookId) { return controller.manager(playbookId); };
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setWindowTitle(AppLanguage::string("Playbook"));
    const ThemeColors& colors = ThemeManager::shared().colors();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors.primaryBackground);
    setPalette(palette);
    setAutoFillBackground(true);

    toasts_ = new ToastManager(/*listensForGlobal=*/true, nullptr, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    auto* headerRule = new QFrame(this);
    headerRule->setFixedHeight(1);
    headerRule->setStyleSheet(QStringLiteral("background: %1;").arg(ThemeManager::shared().colors().primaryBorder.name()));
    column->addWidget(headerRule);
    columns_ = new QSplitter(Qt::Horizontal, this);
    // A column dragged to width 0 counts as collapsed, and the code that shows the chevrons tests
    // for exactly that width.
    columns_->setChildrenCollapsible(true);
    // The order fixes the splitter's indices: 0 for the playlists, 1 for the stage, 2 for the
    // items. The collapse code reads and writes sizes by these numbers.
    columns_->addWidget(makeSidebar());
    columns_->addWidget(makeStage());
    columns_->addWidget(makeItemList());
    // Only the stage has a stretch factor, so it takes up the extra width when the window grows
    // and the side columns keep theirs.
    columns_->setStretchFactor(1, 1);
    columns_->setSizes({kPlaylistSidebarWidth, 800, kItemListWidth});
    // Dragged shut or open by the splitter's handle: the chevrons follow.
    connect(columns_, &QSplitter::splitterMoved, this, [this] { reopenItems_->setVisible(isItemListCollapsed()); });
    column->addWidget(columns_, 1);
    new ToastContainer(this, *toasts_, ToastEdge::top, 12);

    // Saving has no button while nothing changed, yet Ctrl+S always saves.
    auto* save = new QAction(this);
    save->setShortcut(QKeySequence::Save);
    // The shortcut works wherever the focus is within this window, and does not reach into another
    // playbook window.
    save->setShortcutContext(Qt::WindowShortcut);
    connect(save, &QAction::triggered, this, [this] { content_->savePlaybook(); });
    addAction(save);
    // The content gets plain pointers into the entry, so the entry must still exist when the
    // content is destroyed.
    content_->compareHost = &entry_.compare;
    content_->voiceNotes = &entry_.voiceNotes;
    compareCover_ = new CompareCover(entry_.compare, this, std::nullopt);
    compareCover_->attach(&entry_.covers(), &entry_.keyRouter);
    // A take covers the picture only; the headers above it stay in view, held.
    voiceCover_ = new VoiceNoteTakeCover(
        entry_.voiceNotes, stagePicture_, std::nullopt,
        [this] {
            // Keeping a take may return a report, for instance to tell the user how it went;
            // without one no toast appears.
            if (const auto report = content_->keepVoiceNoteTake()) report->show(*toasts_);
        },
        [this] { entry_.voiceNotes.discardTake(); });
    // Attached to the same covers and key router as the comparison cover, so both take part in one
    // shared order of covers and keys.
    voiceCover_->attach(&entry_.covers(), &entry_.keyRouter);
    holdByVoiceNoteTake(entry_.voiceNotes, header_);
    holdByVoiceNoteTake(entry_.voiceNotes, stageHeader_);
    askBeforeDeletingVoiceNotes(entry_.voiceNotes, this,
                                [this](const std::string& clipId) { content_->deleteVoiceNote(clipId); });
    // The sheet has no open flag of its own: it counts as open while bulkRenaming_ holds an edit.
    // Dismissing it drops the edit, and setting the edit followed by refresh() opens it.
    renameSheet_ = new DismissableSheet(
        this,
        Binding<bool>{[this] { return bulkRenaming_ != nullptr; },
                      [this](bool open) {
                          if (!open) bulkRenaming_.reset();
                      }},
        [this]() -> QWidget* {
            // Dereferences bulkRenaming_, so this builder may run only while an edit is held. The
            // binding above reports the sheet as closed otherwise.
            return PlaybookBulkDialogs::renameSheet(entry_.manager(), *bulkRenaming_, [this] {
                bulkRenaming_.reset();
                // This callback comes from inside the sheet's own contents. Queuing the refresh
                // lets the callback return before the sheet is taken down, instead of removing the
                // widgets that are still running it.
                QMetaObject::invokeMethod(renameSheet_, [this] { renameSheet_->refresh(); }, Qt::QueuedConnection);
            });
        });
    makeSheets();
    KeyDispatcher::registerWindow(this, &entry_.keyRouter);
    // Popovers and sheets find the window's open-dialog set here and hold its keys while open.
    OpenDialogs::attach(this, &entry_.keyRouter.openDialogs);
    new WindowKeys(this, &entry_.keyRouter, [this](const RoutedKey& key) { return content_->handleKey(key); });
    // The content hands over its player here when the picture must change. The destructor clears
    // this hook before it drops the content.
    content_->attachPicture = [this](MediaPlayer* player) {
        if (stagePicture_) stagePicture_->setPlayer(player);
    };
    // Both sources lead to the same full refresh, and one user action may set off both. That is
    // why the parts of refresh() compare with what they last showed before rebuilding.
    connect(content_.get(), &PlaybookContent::changed, this, &PlaybookWindow::refresh);
    connect(&entry_.manager(), &SessionObject::changed, this, &PlaybookWindow::refresh);
    // A take opened, kept or dropped: both side columns show it, and the stage shows its picture.
    connect(&entry_.voiceNotes, &SessionObject::changed, this, [this] {
        refreshPlaylists();
        refreshItems();
        refreshStage();
    });
    refresh();
}

// Runs in a fixed order: first cut the signals, then the picture hook, then drop the content, and
// tell the controller last. The child widgets are deleted only afterwards, by the QWidget
// destructor, so for that stretch they exist without a content.
PlaybookWindow::~PlaybookWindow() {
    // Closing the playbook announces changes this half-gone window must not show.
    disconnect(&entry_.manager(), nullptr, this, nullptr);
    disconnect(content_.get(), nullptr, this, nullptr);
    disconnect(&entry_.voiceNotes, nullptr, this, nullptr);
    // Cleared before the reset, so that the content's own teardown cannot reach back into the
    // stage picture.
    content_->attachPicture = nullptr;
    content_.reset();
    controller_.windowDidClose(entry_.id);
}

// The entry can veto the close, and then the window stays open with nothing changed. Accepting
// leads to deletion through WA_DeleteOnClose.
void PlaybookWindow::closeEvent(QCloseEvent* event) {
    if (!entry_.mayClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

void PlaybookWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again when a window is hidden and shown once more. The controller hears
    // about the first one only.
    if (appeared_) return;
    appeared_ = true;
    controller_.windowDidAppear(entry_, *this);
}

// Watches two widgets: the header for double-clicks and resizes, and the stage header for resizes.
// Apart from the double-click, which is consumed, the events go on to their widget as usual.
bool PlaybookWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ && event->type() == QEvent::MouseButtonDblClick) {
        // A window without a screen passes an empty rectangle, for which zoomedFrame() returns the
        // frame unchanged.
        setGeometry(zoomedFrame(geometry(), screen() ? screen()->availableGeometry() : QRect()));
        return true;
    }
    if (watched == stageHeader_ && event->type() == QEvent::Resize) fitStageHeader();
    // The filter is installed before the title label is made, hence the check for the label.
    if (watched == header_ && event->type() == QEvent::Resize && headerTitle_) {
        // The title is not part of the header's layout, so it is centred by hand at each resize: a
        // title 80 wide in a bar of 1000 starts at 460.
        headerTitle_->adjustSize();
        headerTitle_->move((header_->width() - headerTitle_->width()) / 2, (header_->height() - headerTitle_->height()) / 2);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Building ----

QWidget* PlaybookWindow::makeHeader() {
    const ThemeColors& colors = ThemeManager::shared().colors();
    auto* bar = new QWidget(this);
    // Set before the filter is installed, since eventFilter() recognises the bar by comparing with
    // this pointer.
    header_ = bar;
    bar->installEventFilter(this);
    bar->setFixedHeight(kHeaderHeight);
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colors.secondaryBackground);
    bar->setPalette(palette);
    // "PLAYBOOK" stands in the middle of the bar, whatever the row around it holds.
    headerTitle_ = new QLabel(AppLanguage::string("PLAYBOOK"), bar);
    headerTitle_->setObjectName(QStringLiteral("playbookHeaderTitle"));
    QFont titleFont = headerTitle_->font();
    titleFont.setPointSizeF(10);
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    headerTitle_->setFont(titleFont);
    // Mouse events pass through the label to what lies under it, so a double-click on the title
    // still zooms the window.
    headerTitle_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColor(headerTitle_, QColor(QLatin1Char('#') + QLatin1String(kPlaybookTint)));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    addAppMark(*row, bar, colors.primaryBorder, QStringLiteral("playbookHeader"));
    auto* icon = new QLabel(bar);
    icon->setPixmap(Symbols::tinted(QStringLiteral("book.fill"), 13, QColor(QLatin1Char('#') + QLatin1String(kPlaybookTint))));
    row->addWidget(icon);
    // Left empty here; refreshHeader() fills in the playbook's name and hides the label when no
    // playbook is open.
    name_ = new QLabel(bar);
    setTextColor(name_, colors.primaryText);
    row->addWidget(name_);
    row->addStretch(1);
    save_ = symbolButton("square.and.arrow.down.fill", colors.accent, bar);
    save_->setToolTip(AppLanguage::string("Save Playbook"));
    connect(save_, &QToolButton::clicked, this, [this] { content_->savePlaybook(); });
    row->addWidget(save_);
    auto* open = symbolButton("folder", colors.secondaryText, bar);
    // Named beside their icons: the empty stage tells the user to use them by these names.
    open->setText(AppLanguage::string("Open Playlist"));
    open->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    open->setObjectName(QStringLiteral("playbookOpenPlaylistButton"));
    open->setToolTip(AppLanguage::string("Open Playlist"));
    connect(open, &QToolButton::clicked, this, &PlaybookWindow::openPlaylistFile);
    row->addWidget(open);
    auto* import = symbolButton("plus", QColor(QLatin1Char('#') + QLatin1String(kPlaybookTint)), bar);
    import->setText(AppLanguage::string("Import Playlist"));
    import->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    import->setObjectName(QStringLiteral("playbookImportPlaylistButton"));
    import->setToolTip(AppLanguage::string("Import Playlist"));
    // The manager runs the whole import, panel included. The window learns of the result through
    // the manager's changed signal.
    connect(import, &QToolButton::clicked, this, [this] { entry_.manager().playlistImport().importPlaylistWithPanel(); });
    row->addWidget(import);
    // The item list collapsed to the window's edge opens again here.
    reopenItems_ = new CollapseSidebarButton(CollapseSidebarButton::Direction::left, [this] { setItemListCollapsed(false); },
                                             nullptr, bar);
    reopenItems_->setObjectName(QStringLiteral("playbookReopenItems"));
    // The list starts open, so its chevrons start hidden. Later they are shown and hidden by
    // setItemListCollapsed() and by the splitter's signal.
    reopenItems_->hide();
    row->addWidget(reopenItems_);
    return bar;
}

// Must run after makeHeader(), because the button that reopens this column is placed in the
// header's row. At this point the sidebar is still a child of the window; the splitter takes it
// over once this method has returned.
QWidget* PlaybookWindow::makeSidebar() {
    auto* sidebar = new QWidget(this);
    sidebar->setMinimumWidth(200);
    sidebar->setMaximumWidth(380);
    QPalette ground = sidebar->palette();
    ground.setColor(QPalette::Window, ThemeManager::shared().colors().secondaryBackground);
    sidebar->setPalette(ground);
    sidebar->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(0);
    // Collapsed to the window's edge; the header's chevrons or the splitter's handle open it again.
    auto* reopen = new CollapseSidebarButton(CollapseSidebarButton::Direction::right, {}, nullptr, header_);
    reopen->setObjectName(QStringLiteral("playbookReopenPlaylists"));
    reopen->hide();
    // The cast relies on makeHeader() having given the bar a box layout. Index 0 puts the chevrons
    // at the left edge, in front of the app mark.
    static_cast<QBoxLayout*>(header_->layout())->insertWidget(0, reopen);
    const auto resize = [sidebar, reopen](int width) {
        // The splitter is looked up at each call, since it becomes the sidebar's parent only after
        // this method. Until then the cast gives null and nothing happens.
        auto* columns = qobject_cast<QSplitter*>(sidebar->parentWidget());
        if (!columns) return;
        QList<int> sizes = columns->sizes();
        // The stage takes or gives the difference, so the total stays the same: sizes 250, 800,
        // 300 collapsed to width 0 become 0, 1050, 300.
        sizes[1] += sizes[0] - width;
        sizes[0] = width;
        columns->setSizes(sizes);
        // setSizes() does not emit splitterMoved, so the button has to be updated here as well as
        // in the handler for dragging.
        reopen->setVisible(width == 0);
    };
    connect(reopen, &QAbstractButton::clicked, sidebar, [resize] { resize(kPlaylistSidebarWidth); });
    column->addWidget(new PlaylistLibraryHeader(12, [this] { newPlaylist(); }, [resize] { resize(0); }, nullptr, sidebar));
    // Dragged shut or open by the splitter's handle: the chevrons follow.
    QTimer::singleShot(0, sidebar, [sidebar, reopen] {
        // Runs from the event loop, when the splitter has already adopted the sidebar. Looked up
        // directly in this method, the parent would still be the window, and the connection would
        // not be made.
        if (auto* columns = qobject_cast<QSplitter*>(sidebar->parentWidget()))
            connect(columns, &QSplitter::splitterMoved, reopen, [columns, reopen] { reopen->setVisible(columns->sizes()[0] == 0); });
    });
    playlists_ = new PlaybookPlaylistListWidget(*content_, sidebar);
    playlists_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The row's own delete control takes the same path as the context menu, including the question
    // to the user.
    playlists_->onDelete = [this](const std::string& id) { askToDeletePlaylist(id); };
    // A click on the list's own ground; a row's widget takes the clicks on it.
    connect(playlists_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The list can hold further rows below the real playlists. Those at or past
        // playlistCount() cannot be selected.
        if (playlists_->row(item) < playlists_->playlistCount())
            content_->selectPlaylist(item->data(Qt::UserRole).toString().toStdString());
    });
    connect(playlists_, &QListWidget::customContextMenuRequested, this, &PlaybookWindow::playlistMenu);
    column->addWidget(playlists_, 1);
    // Shares the column with the list; refreshPlaylists() shows exactly one of the two.
    playlistsEmpty_ = new PlaylistLibraryEmptyState(
        AppLanguage::string("Click '+' to create a playlist or\nimport an exported Vantorel playlist"), sidebar);
    column->addWidget(playlistsEmpty_);
    column->addStretch(0);
    return sidebar;
}

// Builds the stage column from its header, a stack of three pages and the transport bar. Which
// page shows is decided in refreshStage() from the content's stage mode.
QWidget* PlaybookWindow::makeStage() {
    const ThemeColors& colors = ThemeManager::shared().colors();
    auto* stage = new QWidget(this);
    stage->setMinimumWidth(400);
    // The audience display follows whatever the stage column shows after each of its updates.
    QPointer<PlaybookContent> presenter(content_.get());
    // The pusher is a child of the stage and can outlive the content during teardown, so it checks
    // the guarded pointer before it pushes.
    audiencePusher_ = new PoppedOutContentPusher([presenter] { if (presenter) presenter->pushAudienceState(); }, stage);
    auto* column = new QVBoxLayout(stage);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(makeStageHeader());
    stagePages_ = new QStackedWidget(stage);

    // Added first, which makes it page 0, kPlayerPage. The pages below have to follow in the order
    // of the Page enum.
    stagePicture_ = new PlaybookStagePicture(*content_, stagePages_);
    // A shortcut to the view inside the stage picture, which remains its owner.
    video_ = stagePicture_->video();
    stagePages_->addWidget(stagePicture_);

    slideViewer_ = new PlaybookSlideViewer(stagePages_);
    stagePages_->addWidget(slideViewer_);

    auto* empty = new QWidget(stagePages_);
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(16);
    emptyColumn->addStretch(1);
    // The state's symbol; its shape and tint are set with the state (showEmptySymbol).
    emptySymbol_ = new QLabel(empty);
    emptySymbol_->setObjectName(QStringLiteral("stageEmptySymbol"));
    emptySymbol_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptySymbol_);
    emptyTitle_ = new QLabel(empty);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyTitle_->setFont(scaledSystemFont(14, QFont::Medium));
    setTextColor(emptyTitle_, colors.secondaryText);
    emptyLine_ = new QLabel(empty);
    emptyLine_->setObjectName(QStringLiteral("stageEmptyLine"));
    emptyLine_->setAlignment(Qt::AlignCenter);
    setTextColor(emptyLine_, colors.tertiaryText);
    playFirstClip_ = new QPushButton(Symbols::tintedIcon(QStringLiteral("play.fill"), Qt::white),
                                     AppLanguage::string("Play First Clip"), empty);
    playFirstClip_->setObjectName(QStringLiteral("playFirstClip"));
    playFirstClip_->setIconSize(QSize(11, 11));
    playFirstClip_->setFont(scaledSystemFont(12, QFont::Medium));
    playFirstClip_->setCursor(Qt::PointingHandCursor);
    // The accent is written into the style sheet as a fixed colour name at the moment the button
    // is built.
    playFirstClip_->setStyleSheet(QStringLiteral("QPushButton#playFirstClip { color: white; background: %1; border: none;"
                                                 " border-radius: 8px; padding: 8px 16px; }")
                                      .arg(colors.accent.name()));
    connect(playFirstClip_, &QPushButton::clicked, this, [this] { content_->playFirstClip(); });
    emptyColumn->addWidget(emptyTitle_);
    // While the open playlist's clips are prepared: how far they have come.
    preparingBadge_ = new QWidget(empty);
    preparingBadge_->setMaximumWidth(280);
    // The badge is an empty holder whose layout showPreparingProgress() fills and empties. Passing
    // the widget to the constructor installs the layout on it.
    new QVBoxLayout(preparingBadge_);
    preparingBadge_->layout()->setContentsMargins(0, 0, 0, 0);
    preparingBadge_->hide();
    emptyColumn->addWidget(preparingBadge_, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(emptyLine_);
    // The column's own spacing of 16 applies between the line and the button, so a spacer of 4 -
    // 16 = -12 leaves the 4 that are wanted.
    emptyColumn->addSpacing(4 - emptyColumn->spacing()); // the button sits 4 under its line
    emptyColumn->addWidget(playFirstClip_, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    stagePages_->addWidget(empty);
    // The symbol is a picture: a new theme tints it again.
    connect(&ThemeManager::shared(), &ThemeManager::changed, this, [this] { refreshStage(); });

    column->addWidget(stagePages_, 1);
    // The transport bar sits outside the stack, so refreshStage() has to hide it itself when the
    // stage is not in player mode.
    transport_ = new PlaybookTransportBar(*content_, &entry_.voiceNotes, stage);
    column->addWidget(transport_);
    return stage;
}

QWidget* PlaybookWindow::makeStageHeader() {
    stageHeader_ = new QWidget(this);
    stageHeader_->setObjectName(QStringLiteral("playbookStageHeader"));
    auto* column = new QVBoxLayout(stageHeader_);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    column->addLayout(row);
    // The title block is rebuilt whenever what it shows changes (refreshStageTitle).
    stageTitleSlot_ = new QWidget(stageHeader_);
    (new QHBoxLayout(stageTitleSlot_))->setContentsMargins(0, 0, 0, 0);
    // The title has the only stretch in the row and so takes the width which the actions leave
    // over.
    row->addWidget(stageTitleSlot_, 1, Qt::AlignTop);
    // The same gap is counted in stageHeaderFitsLabels(); the two must stay equal for the fit to
    // be right.
    row->addSpacing(kStageHeaderGap);
    auto* actions = new QWidget(stageHeader_);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    // fitStageHeader() reads this spacing back from the layout, so a change here carries over to
    // its sum.
    actionRow->setSpacing(12);
    copyFromPlaylist_ = new ToolbarActionButton(QStringLiteral("arrow.triangle.branch"), AppLanguage::string("Copy from Playlist"),
                                                true, [this] { openCopyFromPlaylist(); }, actions);
    copyFromPlaylist_->setObjectName(QStringLiteral("playbookCopyFromPlaylist"));
    copyFromPlaylist_->setToolTip(AppLanguage::string("Copy clips from another playlist in this playbook"));
    actionRow->addWidget(copyFromPlaylist_);
    exportMenu_ = new PlaybookExportMenu(true, [this] { openVideoExportSheet(); }, [this] { content_->exportBundle(); },
                                         actions);
    actionRow->addWidget(exportMenu_);
    overlayButton_ = new OverlayConfigButton(actions);
    connect(overlayButton_, &QToolButton::clicked, this,
            [this] { PlaybookOverlayPopover::toggle(overlayPopover_, entry_.manager(), overlayButton_); });
    actionRow->addWidget(overlayButton_);
    // Keeps its text in both forms of the row.
    headerPresent_ = new PresentToggleButton(actions);
    headerPresent_->setObjectName(QStringLiteral("playbookPresentButton"));
    headerPresent_->setToolTip(AppLanguage::string("Present this playlist"));
    connect(headerPresent_, &QAbstractButton::clicked, this, [this] { content_->togglePresenting(); });
    actionRow->addWidget(headerPresent_);
    row->addWidget(actions, 0, Qt::AlignTop);
    // The row drops its buttons' texts when the labelled form does not fit beside the title.
    stageHeader_->installEventFilter(this);
    QPointer<PlaybookContent> content(content_.get());
    presentationBanner_ = new PresentationStatusBanner(ExternalDisplayController::shared(), [content](int index) {
        // The index comes from the banner on the window; a banner that outlives the content does
        // nothing.
        if (content) content->selectItem(index, true);
    }, stageHeader_);
    presentationBanner_->hide();
    column->addWidget(presentationBanner_);
    return stageHeader_;
}

// Rebuilds the title block when its playlist name, clip count, running time or selected video has
// changed. It is called at every stage refresh, so the unchanged case has to be cheap.
void PlaybookWindow::refreshStageTitle() {
    const PlaybookManager& manager = entry_.manager();
    const QString name = content_->playlistName();
    // Counts clips only; slides and other custom items do not enter the figure.
    const auto clips = static_cast<int64_t>(manager.currentClips->size());
    const QString running = QString::fromStdString(clockText(static_cast<double>(content_->runningTimeMs()) / 1000.0));
    const auto video = content_->selectedVideoItem();
    // The separators keep neighbouring fields from running together, so that name "A1" with 2
    // clips differs from name "A" with 12. The "v" tells a selected video with an empty title from
    // no selected video at all.
    const std::string shown = name.toStdString() + '\x1f' + std::to_string(clips) + '\x1f' + running.toStdString() +
                              '\x1f' + (video ? "v" + video->title : std::string());
    if (shown == stageTitleShown_ && stageTitle_) return;
    stageTitleShown_ = shown;
    auto* slot = stageTitleSlot_->layout();
    // takeAt() hands over the layout item but not its widget's deletion, so both are deleted here.
    // Until the new title is assigned below, stageTitle_ points to a deleted widget and must not
    // be used.
    while (QLayoutItem* old = slot->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    QWidget* badge = video ? new HeaderVideoBadge(QString::fromStdString(video->title)) : nullptr;
    stageTitle_ = new PlaylistHeaderTitle(name, std::nullopt, std::nullopt, PlaylistHeaderTitle::Stats{clips, running},
                                          badge, stageTitleSlot_);
    slot->addWidget(stageTitle_);
    // A new title may need more or less room, so the button labels are decided again.
    fitStageHeader();
}

bool PlaybookWindow::stageHeaderFitsLabels(int width, int titleWidth, int labelledActionsWidth) {
    // An exact fit counts as fitting: a title of 300 and actions of 400 need 700 plus the gap, and
    // that width still shows the labels.
    return titleWidth + kStageHeaderGap + labelledActionsWidth <= width;
}

// Decides whether two of the action buttons show their texts. It measures the labelled form
// whichever form is showing now; measuring the current form would let the short one fit, bring the
// labels back and start over.
void PlaybookWindow::fitStageHeader() {
    // The stage header can be resized before its first title exists; the fit is then made when
    // refreshStageTitle() sets one.
    if (!stageHeader_ || !stageTitle_) return;
    const QMargins margins = stageHeader_->layout()->contentsMargins();
    const int width = stageHeader_->width() - margins.left() - margins.right();
    // The action buttons share one parent, so any of them leads to the layout whose spacing is
    // needed.
    const auto* row = static_cast<QBoxLayout*>(headerPresent_->parentWidget()->layout());
    int labelled = 0, shown = 0;
    for (QWidget* each : {static_cast<QWidget*>(copyFromPlaylist_), static_cast<QWidget*>(exportMenu_),
                          static_cast<QWidget*>(overlayButton_), static_cast<QWidget*>(headerPresent_)}) {
        // isHidden() asks about the button itself, not whether the window is on screen. Hidden
        // buttons take neither width nor spacing.
        if (each->isHidden()) continue;
        if (each == copyFromPlaylist_) labelled += ToolbarActionLabel::size(copyFromPlaylist_->text(), true).width();
        else if (each == exportMenu_) labelled += ToolbarActionLabel::size(exportMenu_->text(), true).width();
        else labelled += each->sizeHint().width();
        ++shown;
    }
    // There is one gap fewer than there are buttons: four shown at spacing 12 add 36. With none
    // shown the max() gives 0 instead of a negative width.
    labelled += std::max(0, shown - 1) * row->spacing();
    const bool fits = stageHeaderFitsLabels(width, stageTitle_->minimumSizeHint().width(), labelled);
    // Only these two have a short form. The overlay and present buttons were counted at their size
    // hints and stay as they are.
    copyFromPlaylist_->setShowLabel(fits);
    exportMenu_->setShowLabel(fits);
}

QWidget* PlaybookWindow::makeItemList() {
    const ThemeColors& colors = ThemeManager::shared().colors();
    auto* list = new QWidget(this);
    // refreshItems() raises this while the selection bar shows and then returns to the same 240,
    // so the two figures belong together. The bar's hint plus the right margin of 6 counts: a hint
    // of 300 asks for 306, one of 200 stays at 240.
    list->setMinimumWidth(240);
    list->setMaximumWidth(460);
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 6, 6, 6);
    itemsHeader_ = new PlaylistItemsHeader(0, 12, [this] { setItemListCollapsed(true); }, nullptr, list);
    column->addWidget(itemsHeader_);
    // Makes one thin line per call; it is used under the list's header and again under the
    // selection bar. The colours are captured by reference, so it is for use within this method
    // only.
    const auto rule = [&colors, list] {
        auto* line = new QFrame(list);
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        QPalette ruled = line->palette();
        ruled.setColor(QPalette::Window, colors.secondaryBorder);
        line->setPalette(ruled);
        return line;
    };
    column->addWidget(rule());
    // The bar, a child, outlives the content while the window is torn down.
    QPointer<PlaybookContent> content(content_.get());
    // Works on the content's selection through the binding and keeps no copy here. Once the
    // content is gone it reads an empty selection and its writes are dropped.
    selectionBar_ = new PlaybookSelectionBar(
        entry_.manager(),
        Binding<PlaybookMultiSelection>{[content] { return content ? content->multiSelection() : PlaybookMultiSelection(); },
                                        [content](PlaybookMultiSelection picked) {
                                            if (content) content->setMultiSelection(std::move(picked));
                                        }},
        list);
    selectionBar_->onAskRemoval = [content](PlaybookContent::RemovalQuestion question) {
        if (content) content->askRemoval(std::move(question));
    };
    selectionBar_->onCompare = [content](const std::vector<PlaylistFileManifest::ClipInfo>& clips) {
        if (content) content->openCompare(clips);
    };
    selectionBar_->onRename = [this](const PlaybookBulkEdit& edit) {
        // The edit is copied and stored before the refresh, because the sheet's binding looks at
        // this pointer to tell whether it is open.
        bulkRenaming_ = std::make_unique<PlaybookBulkEdit>(edit);
        renameSheet_->refresh(true);
    };
    selectionBar_->hide();
    column->addWidget(selectionBar_);
    selectionRule_ = rule();
    selectionRule_->hide();
    column->addWidget(selectionRule_);
    items_ = new PlaybookItemListWidget(*content_, list);
    // Rows are drawn by widgets which the list asks for through these two hooks. They are set
    // before the first refreshItems() calls syncRowWidgets().
    items_->rowWidget = [this](int row, QWidget* shown) { return itemRowWidget(row, shown); };
    items_->rowFits = [this](int row, const QWidget& spare) { return itemRowFits(row, spare); };
    items_->dragTitle = [this](int row) {
        // Answers from rowsListed_, the items as the list last showed them, so the title matches
        // the row under the mouse. A row outside that list gives an empty title.
        if (row < 0 || row >= static_cast<int>(rowsListed_.size())) return QString();
        const auto& item = rowsListed_[static_cast<size_t>(row)].row;
        // Takes the bare title, without the running time that itemTitle() adds for the row.
        const std::string title = std::holds_alternative<PlaybookItemKind::Clip>(item)
                                      ? std::get<PlaybookItemKind::Clip>(item).clip.title
                                      : std::get<PlaybookItemKind::Custom>(item).item.title;
        // The number of picked rows goes along, so the preview can speak for the whole selection
        // when the dragged row is part of it.
        return QString::fromStdString(PlaybookRowMenus::dragPreviewTitle(title, rowsPicked_.contains(row), rowsPicked_.size()));
    };
    items_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(items_, &QListWidget::customContextMenuRequested, this, &PlaybookWindow::itemMenu);
    // The list and the "No clips" label have the same stretch, and refreshItems() shows one of
    // them at a time, so either fills the space.
    column->addWidget(items_, 1);
    itemsEmpty_ = new QLabel(AppLanguage::string("No clips"), list);
    itemsEmpty_->setFont(scaledSystemFont(12));
    itemsEmpty_->setAlignment(Qt::AlignCenter);
    setTextColor(itemsEmpty_, colors.tertiaryText);
    column->addWidget(itemsEmpty_, 1);
    addMenu_ = makeAddMenu(list);
    column->addSpacing(8);
    column->addWidget(addMenu_);
    return list;
}

// ---- Showing the state ----

void PlaybookWindow::refresh() {
    // The sheets read their bindings again first, so one whose state has gone closes even if
    // nothing else in the window changes.
    for (DismissableSheet* sheet : sheets_) sheet->refresh();
    // The question opens a modal alert with its own event loop. Queuing it keeps that loop out of
    // the middle of a change signal and this refresh. Several refreshes may queue several calls;
    // askPendingRemoval() checks again and drops the surplus.
    if (content_->pendingRemoval()) QMetaObject::invokeMethod(this, &PlaybookWindow::askPendingRemoval, Qt::QueuedConnection);
    refreshHeader();
    refreshPlaylists();
    refreshItems();
    // Has to follow refreshItems(), because the banner's position is worked out from rowsListed_,
    // which is filled there.
    refreshStage();
    transport_->refresh();
    // Comes last, so the audience display is updated from a stage that is already current.
    audiencePusher_->viewUpdated();
}

void PlaybookWindow::refreshHeader() {
    // The manifest is optional: without an open playbook the label is emptied and hidden.
    const auto& manifest = entry_.manager().currentPlaybook.get();
    name_->setText(manifest ? QString::fromStdString(manifest->name) : QString());
    name_->setVisible(manifest.has_value());
    save_->setVisible(entry_.manager().hasUnsavedChanges.get());
}

void PlaybookWindow::refreshPlaylists() {
    const PlaybookManager& manager = entry_.manager();
    playlists_->refreshRows();
    // Playlists being copied in wait for the first playlist of their own to be listed.
    playlists_->setVisible(!manager.playlists->empty());
    playlistsEmpty_->setVisible(manager.playlists->empty());
}

// Works in two stages: the rows are rebuilt only when their ids, titles or heights differ, and
// then the selection marks are brought up to date on as few rows as possible. Everything that
// follows relies on the rows standing in the order of mergedItems().
void PlaybookWindow::refreshItems() {
    const PlaybookManager& manager = entry_.manager();
    auto merged = manager.mergedItems();
    // A text key of all rows, with one separator inside a row and another between rows. The height
    // is part of it because it goes into the size hint, which is set only during a rebuild.
    std::string shown;
    for (const auto& item : merged)
        shown += item.id() + '\x1f' + itemTitle(item) + '\x1f' + std::to_string(itemRowHeight(item)) + '\x1e';
    const bool rebuilt = shown != itemsShown_;
    if (rebuilt) {
        itemsShown_ = shown;
        // Clearing and refilling would otherwise emit signals of the list for what is not a user's
        // action.
        const QSignalBlocker quiet(items_);
        items_->clear();
        const QColor tint = ThemeManager::shared().colors().secondaryText;
        for (size_t i = 0; i < merged.size(); ++i) {
            // Passing the list to the constructor appends the row and makes the list its owner.
            // The number shown counts from 1, while the stored position below counts from 0.
            auto* item = new QListWidgetItem(Symbols::tintedIcon(QString::fromLatin1(itemSymbol(merged[i])), tint),
                                             QStringLiteral("%1. ").arg(i + 1) + QString::fromStdString(itemTitle(merged[i])),
                                             items_);
            item->setData(Qt::UserRole, static_cast<int>(i));
            // Only the height matters here; the width is left at 0.
            item->setSizeHint(QSize(0, itemRowHeight(merged[i])));
        }
    }
    const auto position = content_->currentMergedPosition();
    // Another item selected (not the same one moved, nor the selection cleared): its row is
    // brought into view, wherever the list was scrolled.
    std::optional<std::string> selectedId;
    // The position can lie outside the list. It then counts as no selection, and nothing is
    // scrolled to.
    if (position && *position >= 0 && *position < static_cast<int>(merged.size()))
        selectedId = merged[static_cast<size_t>(*position)].id();
    // Compares ids and not positions: an item moved from row 2 to row 5 keeps its id and does not
    // scroll the list. A cleared selection has no id and does not either.
    const bool revealSelected = selectedId && selectedId != selectedIdShown_;
    // Stored even when empty, so selecting the same item again after clearing the selection brings
    // it into view once more.
    selectedIdShown_ = selectedId;
    {
        // Only the rows whose marks change are touched: a long list is not walked each redraw.
        const QSignalBlocker quiet(items_);
        const auto pickedNow = content_->multiSelectedPositions();
        const std::set<int> picked(pickedNow.begin(), pickedNow.end());
        // Joins the old and new marks, since a row may have to lose its mark as well as gain one.
        // With rows 2 and 3 picked before, 3 and 5 now, and the current row going from 4 to 5,
        // only 2, 3, 4 and 5 are touched.
        std::set<int> touched = picked;
        touched.insert(rowsPicked_.begin(), rowsPicked_.end());
        if (position) touched.insert(*position);
        if (rowShown_) touched.insert(*rowShown_);
        // New rows carry no marks at all, and the remembered positions belong to the old rows, so
        // the whole list is gone through.
        if (rebuilt) {
            touched.clear();
            for (int i = 0; i < items_->count(); ++i) touched.insert(i);
        }
        QColor pickedTint = ThemeManager::shared().colors().accent;
        pickedTint.setAlphaF(0.22f);
        for (const int i : touched) {
            // Remembered or current positions may lie beyond the list; item() would return null
            // for them.
            if (i < 0 || i >= items_->count()) continue;
            // Selection shows the current item and the tinted background shows the picked ones, so
            // a row can carry both. An empty position equals no row.
            items_->item(i)->setSelected(position == i);
            items_->item(i)->setBackground(picked.contains(i) ? QBrush(pickedTint) : QBrush());
        }
        rowsPicked_ = picked;
        rowShown_ = position;
    }
    // From here on merged is moved out and rowsListed_ has to be used. It is replaced before the
    // row widgets are synced, so the row callbacks see the new items.
    rowsListed_ = std::move(merged);
    items_->syncRowWidgets();
    // The position is known to be valid here, because an id is set only after the range check.
    // Scrolling waits until the row widgets are in place.
    if (revealSelected) items_->scrollToItem(items_->item(*position));
    const bool picking = !content_->multiSelection().isEmpty();
    selectionBar_->setVisible(picking);
    selectionRule_->setVisible(picking);
    if (picking) selectionBar_->refresh();
    // The column widens while the bar shows, so its buttons keep their words.
    items_->parentWidget()->setMinimumWidth(picking ? std::max(240, selectionBar_->sizeHint().width() + 6) : 240);
    itemsHeader_->setTotalCount(static_cast<int64_t>(rowsListed_.size()));
    items_->setVisible(!rowsListed_.empty());
    itemsEmpty_->setVisible(rowsListed_.empty());
    // Adding needs a playlist to add to, so the menu is hidden while none is selected.
    addMenu_->setVisible(manager.selectedPlaylistId().has_value());
}

// Updates the stage header, then picks the page for the current mode. The player and slide modes
// return early; the remaining modes share the empty page and differ in symbol, texts and button.
// It also runs on theme changes and voice note changes, apart from refresh().
void PlaybookWindow::refreshStage() {
    const PlaybookManager& manager = entry_.manager();
    stageHeader_->setVisible(manager.selectedPlaylistId().has_value());
    // Copying needs a second playlist to copy from.
    copyFromPlaylist_->setVisible(manager.playlists->size() >= 2);
    refreshStageTitle();
    headerPresent_->setPresenting(content_->isPresenting());
    overlayButton_->setHasActiveFields(!manager.currentOverlayConfig->fields.empty());
    presentationBanner_->setVisible(content_->isPresenting());
    // The list's rows are the merged items already: not merged again for every refresh.
    if (content_->isPresenting())
        presentationBanner_->setPosition(PlaybookContent::presentationPosition(content_->currentMergedPosition(), rowsListed_));
    // A playlist that holds slides but no clips can be presented too.
    headerPresent_->setEnabled(!manager.currentClips->empty() || !manager.currentCustomItems->empty());
    const PlaybookStageMode mode = content_->stageMode();
    transport_->setVisible(mode == PlaybookStageMode::player);
    playFirstClip_->setVisible(mode == PlaybookStageMode::clipsReady);
    stagePicture_->refresh();
    if (mode == PlaybookStageMode::player) {
        stagePages_->setCurrentIndex(kPlayerPage);
        return;
    }
    if (mode == PlaybookStageMode::slide) {
        // Without a model the slide page is still brought up, but the viewer is not given anything
        // new.
        if (const auto model = PlaybookSlideViewer::modelFor(*content_))
            slideViewer_->show(*model, content_->stage().currentPlayer(), PlaybookSlideViewer::actionsFor(*content_));
        stagePages_->setCurrentIndex(kSlidePage);
        return;
    }
    stagePages_->setCurrentIndex(kEmptyPage);
    // Leaving the preparing state takes the progress badge away, since the other empty states
    // share this page.
    if (mode != PlaybookStageMode::preparing) showPreparingProgress(std::nullopt);
    // Ready are the clips the list does not mark unavailable.
    const auto clips = static_cast<long long>(std::ranges::count_if(
        manager.currentClips.get(), [](const PlaylistFileManifest::ClipInfo& clip) { return clip.mediaFilename.has_value(); }));
    const auto slides = static_cast<long long>(manager.currentCustomItems->size());
    const auto symbol = PlaybookWindow::emptyStateSymbol(mode);
    showEmptySymbol(symbol.name, symbol.accented);
    // The counted lines read a size larger than the advice lines.
    emptyLine_->setFont(scaledSystemFont(mode == PlaybookStageMode::clipsReady || mode == PlaybookStageMode::slidesOnly ? 12 : 11));
    // The player and slide modes have returned above. The default stands for a playbook with
    // nothing imported, and its place among the cases has no effect.
    switch (mode) {
    case PlaybookStageMode::clipsReady:
        emptyTitle_->setText(AppLanguage::string("Click a clip to start playing"));
        emptyLine_->setText(localizedCount(clips, "%lld clip ready", "%lld clips ready"));
        break;
    case PlaybookStageMode::slidesOnly:
        emptyTitle_->setText(AppLanguage::string("Tap a slide to view it"));
        // The singular is used for exactly one slide; the count goes in as an argument for the
        // placeholder.
        emptyLine_->setText(AppLanguage::string(slides == 1 ? "%lld slide in this playlist" : "%lld slides in this playlist",
                                                std::nullopt, {slides}));
        break;
    case PlaybookStageMode::preparing:
        emptyTitle_->setText(AppLanguage::string("Preparing clips…"));
        emptyLine_->setText(AppLanguage::string("Clips appear as soon as they're ready"));
        // Reads the progress of the selected playlist only. The badge compares it with the last
        // one shown, so repeated refreshes at the same progress do not rebuild it.
        showPreparingProgress(PlaybookPlaylistRows::rowProgress(manager.selectedPlaylistId().value_or(""),
                                                                manager.extractionProgress.get(), {}));
        return;
    case PlaybookStageMode::noSelection:
        emptyTitle_->setText(AppLanguage::string("Select a playlist"));
        emptyLine_->setText(AppLanguage::string("Choose a playlist from the left to view its clips"));
        break;
    default:
        emptyTitle_->setText(AppLanguage::string("Import a playlist to get started"));
        emptyLine_->setText(AppLanguage::string("Use \"Import Playlist\" or \"Open Playlist\" above"));
        break;
    case PlaybookStageMode::clipVideoMissing:
        emptyTitle_->setText(AppLanguage::string("This clip's video isn't in the playlist"));
        // The content words this advice, as it depends on the clip concerned and not on the mode
        // alone.
        emptyLine_->setText(content_->missingVideoAdvice());
        break;
    }
}

// Pairs each empty state with a symbol and a flag for the accent colour. The flag is set where
// clips or slides are at hand or on their way, and left off where something is absent.
PlaybookWindow::EmptySymbol PlaybookWindow::emptyStateSymbol(PlaybookStageMode mode) {
    switch (mode) {
    case PlaybookStageMode::clipsReady:
    case PlaybookStageMode::slidesOnly: return {"hand.tap", true};
    case PlaybookStageMode::preparing: return {"film.stack", true};
    case PlaybookStageMode::noSelection: return {"list.bullet.rectangle", false};
    case PlaybookStageMode::clipVideoMissing: return {"exclamationmark.triangle", false};
    default: return {"square.stack.3d.up", false};
    }
}

void PlaybookWindow::showEmptySymbol(const char* symbol, bool accented) {
    const ThemeColors& colors = ThemeManager::shared().colors();
    // What to do next in the accent, a place with nothing in it faint.
    QColor tint = accented ? colors.accent : colors.tertiaryText;
    tint.setAlphaF(accented ? 0.4f : 0.3f);
    // The symbol follows the user's font scale, and the point size is rounded to the nearest whole
    // number, as the drawing call takes an int.
    const int points = static_cast<int>(std::lround(scaledSystemFont(36).pointSizeF()));
    // Drawn at the window's pixel ratio, so the symbol stays sharp on a high-density screen.
    emptySymbol_->setPixmap(Symbols::tinted(QString::fromLatin1(symbol), points, tint, devicePixelRatioF()));
    // A pixmap cannot tell which symbol it shows, so the name is kept as a property that can be
    // read back.
    emptySymbol_->setProperty("symbol", QString::fromLatin1(symbol));
}

// Replaces the badge when the progress differs from the one last shown; an empty value removes it
// and hides the holder.
void PlaybookWindow::showPreparingProgress(const std::optional<ClipBatchProgress>& progress) {
    if (progress == preparingShown_) return;
    preparingShown_ = progress;
    // The old badge is deleted together with its layout item, since taking an item out of the
    // layout does not delete its widget.
    while (QLayoutItem* item = preparingBadge_->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (progress) preparingBadge_->layout()->addWidget(new PlaybookPlaylistProgressBadge(*progress, false, preparingBadge_));
    preparingBadge_->setVisible(progress.has_value());
}

// ---- Actions ----

void PlaybookWindow::playlistMenu(const QPoint& at) {
    // A negative row means the click hit no playlist, and no menu opens.
    const int row = playlists_->playlistRowAt(at);
    if (row < 0) return;
    // The id is copied before the menu opens. exec() runs an event loop in which the rows may be
    // rebuilt, so the actions hold the id and not the list item.
    const std::string id = playlists_->item(row)->data(Qt::UserRole).toString().toStdString();
    QMenu menu(this);
    fillPlaybookMenu(menu, PlaybookRowMenus::playlistRowMenu([this, id] { content_->beginPlaylistRename(id); },
                                                             [this, id] { entry_.manager().duplicatePlaylistEntry(id); },
                                                             [this, id] { askToDeletePlaylist(id); }));
    menu.exec(playlists_->viewport()->mapToGlobal(at));
}

void PlaybookWindow::askToDeletePlaylist(const std::string& id) {
    PlaybookManager& manager = entry_.manager();
    const auto entry = std::ranges::find(manager.playlists.get(), id, &PlaybookPlaylistEntry::id);
    // An id that is no longer in the list is ignored, before the user is asked anything.
    if (entry == manager.playlists.get().end()) return;
    if (SettingsManager::shared().confirmBeforeDelete()) {
        Alert alert;
        alert.title = AppLanguage::string("Delete Playlist?");
        alert.text = AppLanguage::string("This will remove the playlist and all its clips from this playbook.");
        alert.buttons = {AppLanguage::string("Delete"), AppLanguage::string("Cancel")};
        alert.parent = this;
        // Index 0 is the first button, "Delete". Any other result leaves the playlist alone.
        if (Alerts::present(alert) != 0) return;
    }
    // Removes by id and not through the entry found above: the alert runs an event loop, and the
    // list may have changed meanwhile.
    manager.removePlaylist(id);
}

void PlaybookWindow::itemMenu(const QPoint& at) {
    QListWidgetItem* item = items_->itemAt(at);
    if (!item) return;
    const auto merged = entry_.manager().mergedItems();
    const int position = item->data(Qt::UserRole).toInt();
    // The position comes from the row as it was last built, while the items are merged afresh
    // here, so it is checked against the new list before use.
    if (position < 0 || position >= static_cast<int>(merged.size())) return;
    QMenu menu(this);
    if (const auto* clip = std::get_if<PlaybookItemKind::Clip>(&merged[static_cast<size_t>(position)].row)) {
        clipMenu(menu, position, *clip);
    } else {
        const auto& custom = std::get<PlaybookItemKind::Custom>(merged[static_cast<size_t>(position)].row);
        // Two different numbers are in play: the custom item's own index, used for editing and
        // removing, and the position in the merged list, used for moving. They differ as soon as
        // clips and slides are mixed and must not be exchanged.
        const auto index = static_cast<int64_t>(custom.index);
        fillPlaybookMenu(menu, PlaybookRowMenus::slideMenu(
                                   custom.item, position, static_cast<int64_t>(merged.size()),
                                   [this, index] { content_->editSlide(index); },
                                   [this, position] { content_->moveItem(position, -1); },
                                   [this, position] { content_->moveItem(position, 1); },
                                   [this, index] { content_->askToRemoveCustomItem(index); }));
    }
    menu.exec(items_->viewport()->mapToGlobal(at));
}

// Runs queued from refresh(), possibly several times for one question, so it first checks that a
// question is still pending and that no alert is open already.
void PlaybookWindow::askPendingRemoval() {
    const auto& question = content_->pendingRemoval();
    if (!question || askingRemoval_) return;
    // While the alert is open, further refreshes can queue this method again; the flag keeps a
    // second alert from opening over the first.
    askingRemoval_ = true;
    Alert alert;
    // The texts are copied into the alert, and the question is not read again after the alert
    // returns, when it may have changed.
    alert.title = question->title;
    alert.text = question->message;
    alert.buttons = {AppLanguage::string("Remove"), AppLanguage::string("Cancel")};
    alert.parent = this;
    const bool remove = Alerts::present(alert) == 0;
    askingRemoval_ = false;
    // Both answers go to the content, since a refusal has to settle the pending question too.
    content_->answerRemoval(remove);
}

void PlaybookWindow::newPlaylist() {
    openNewPlaylistSheet();
}

void PlaybookWindow::openPlaylistFile() {
    // A cancelled panel returns no file, and nothing is opened.
    if (const auto file = ProjectOpenRouter::openPlaylistFilePanel()) entry_.manager().saving().openPlaylistFile(*file);
}

// Collapses or reopens the item list by trading width with the stage, as the sidebar's own
// function does on the other side.
void PlaybookWindow::setItemListCollapsed(bool collapsed) {
    QList<int> sizes = columns_->sizes();
    // Does nothing when the list is already in the wanted state, so asking to open it does not
    // undo a width the user has dragged.
    if (sizes.size() < 3 || (sizes[2] == 0) == collapsed) return;
    const int width = collapsed ? 0 : kItemListWidth;
    // The total is kept: sizes 250, 800, 300 collapse to 250, 1100, 0. Reopening uses the standard
    // width and not the one before the collapse.
    sizes[1] += sizes[2] - width;
    sizes[2] = width;
    columns_->setSizes(sizes);
    // Set here because setSizes() does not emit splitterMoved, the signal that updates the
    // chevrons during dragging.
    reopenItems_->setVisible(collapsed);
}

bool PlaybookWindow::isItemListCollapsed() const {
    const QList<int> sizes = columns_->sizes();
    // Reads the state from the splitter itself, so a list dragged shut and one closed by its
    // button give the same answer.
    return sizes.size() >= 3 && sizes[2] == 0;
}

QAbstractButton* PlaybookWindow::reopenItemsButton() const { return reopenItems_; }

} // namespace vantorel
