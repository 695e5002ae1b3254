/*
 * Builds the item column of the playlist screen and keeps it in step with the manager and the
 * session. Clicks, drops and footer actions are mostly handed to items_, which reaches back into
 * the screen through the callbacks from itemsScreen. refreshItems goes the other way: it feeds the
 * ordered rows to the model, then sets the count, the visibility and the scroll position.
 * buildItems has to run before refreshItems, which uses its widgets unchecked, and items_ must
 * exist before buildItems, because the bulk bar asks it for its fields at once.
 */
#include "screens/playlists/PlaylistView.h"

#include <cmath>

#include <QGuiApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "engines/playlist/PlaylistManager.h"
#include "playlist/PlaylistRows.h"
#include "log/DiagnosticLog.h"
#include "movie/MediaProbe.h"
#include "screens/playlists/CustomItemMediaImport.h"
#include "screens/playlists/PlaylistItemList.h"
#include "screens/playlists/ItemBulkActionBar.h"
#include "screens/playlists/PlaylistItemsHeader.h"
#include "screens/playlists/PlaylistPanel.h"
#include "screens/playlists/RowMenus.h"
#include "services/AppLanguage.h"
#include "services/WindowUndoStack.h"
#include "state/PlaylistSession.h"
#include "ui/Alerts.h"
#include "ui/DismissableSheet.h"
#include "ui/DockButton.h"
#include "ui/ResizableSidebarLayout.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "window/ProjectContext.h"

namespace vantorel {


// Hands the screen's own actions out as functions, so the receiver needs no access to PlaylistView
// itself. Every one captures this, so none may be called after the view is gone.
PlaylistItems::Screen PlaylistView::itemsScreen() {
    PlaylistItems::Screen screen;
    screen.projectId = [this] { return projectId(); };
    screen.refresh = [this] { refresh(); };
    screen.showRow = [this](int64_t row, bool autoplay) { showRow(row, autoplay); };
    screen.loadClip = [this](int64_t clipIndex, bool autoplay) { loadClip(clipIndex, autoplay); };
    screen.selectPlaylist = [this](const Playlist& playlist) { selectPlaylist(playlist); };
    screen.leaveCustomItem = [this] { leaveCustomItem(); };
    screen.tearDownPlaybackObservers = [this] { tearDownPlaybackObservers(); };
    screen.presentClipSheet = [this](QWidget* content, std::function<void()> onClosed) {
        presentClipSheet(content, std::move(onClosed));
    };
    screen.closeClipSheet = [this] { closeClipSheet(); };
    screen.clipSheetContent = [this] { return clipSheetContent(); };
    screen.loadCustomVideo = [this](const PlaylistCustomItem& item, bool autoplay) { loadCustomVideo(item, autoplay); };
    screen.toast = [this](const QString& text, bool failure) { toast(text, failure); };
    screen.addClipsAsking = [this](const std::vector<std::string>& clipIds, const Playlist& target,
                                   const std::optional<std::string>& source,
                                   const PlaylistEntryInheritance::RowColorPolicy& rowColor) {
        addClipsAsking(clipIds, target, source, rowColor);
    };
    return screen;
}

PlaylistPanel* PlaylistView::buildItems() {
    const ThemeColors theme = ThemeColors::current();
    auto* panel = new PlaylistPanel(&ThemeColors::secondaryBackground, PlaylistPanel::kRegionRadius);
    panel->setObjectName(QStringLiteral("playlistItems"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    // Made before the header, which takes the button as one of its arguments.
    itemsDock_ = new DockButton(panel);
    itemsDock_->setObjectName(QStringLiteral("itemsDockButton"));
    connect(itemsDock_, &QToolButton::clicked, this, [this] { togglePopOut(SidePanel::items); });
    itemsHeader_ = new PlaylistItemsHeader(
        0, 12, [this] { session_.isRightSidebarCollapsed = !session_.isRightSidebarCollapsed.get(); }, itemsDock_, panel);
    itemsHeader_->followWidth(PlaylistScreenRules::itemsHeaderPadding);
    column->addWidget(itemsHeader_);
    auto* divider = new QFrame(panel);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme.secondaryBorder.name()));
    column->addWidget(divider);

    itemModel_ = new PlaylistItemListModel(this);
    itemModel_->onReorder = [this](const std::string& dragged, const std::string& target) {
        // After the view's drop has returned: the model is rebuilt from the stored order.
        QMetaObject::invokeMethod(this, [this, dragged, target] { items_->reorderItem(dragged, target); }, Qt::QueuedConnection);
    };
    // Queued like the reorder above. The paths are copied into the call, since the list passed in
    // by reference may no longer exist when it runs.
    itemModel_->onFilesDropped = [this](const std::vector<std::filesystem::path>& files) {
        QMetaObject::invokeMethod(this, [this, files] { items_->importMediaFiles(files); }, Qt::QueuedConnection);
    };
    itemList_ = new PlaylistItemListView(panel);
    // The row callbacks are in place before setModel, so the view can already build and measure
    // rows when the model arrives.
    itemList_->rowWidget = [this](int row, QWidget* shown) { return itemRowWidget(row, shown); };
    itemList_->rowFits = [this](int row, const QWidget& spare) { return itemRowFits(row, spare); };
    itemList_->rowHeight = [this](int row) { return itemRowHeight(row); };
    itemList_->setModel(itemModel_);
    // Asked for on demand, so the list works from the session's present selection and keeps no
    // copy that could fall behind.
    itemList_->multiSelection = [this] { return session_.multiSelectedItemIds.get(); };
    // Answers at once instead of being queued, because the list needs to know whether the drop was
    // taken.
    itemList_->onForeignDrop = [this](const QMimeData& data) { return items_->importDroppedMedia(data); };
    itemList_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The keyboard modifiers are read at the moment of the click, and itemClickMode turns them
    // into the kind of click that items_ handles.
    connect(itemList_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) items_->handleItemClick(index.row(), itemClickMode(QGuiApplication::keyboardModifiers()));
    });
    // A row's own widget takes its clicks (the click rule plays on the second); the list's
    // signals serve a row until its widget is placed.
    connect(itemList_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && !itemList_->indexWidget(index)) showRow(index.row(), true);
    });
    connect(itemList_, &QListView::customContextMenuRequested, this, &PlaylistView::showItemMenu);
    // Placed between the header and the list, so the bar pushes the rows down instead of covering
    // them when it appears.
    column->addWidget(buildBulkBar(panel));
    column->addWidget(itemList_, 1);
    // Shown only in the list's own window: on the screen an empty playlist has no list column.
    itemsEmpty_ = new QLabel(localized("No items in this playlist"), panel);
    itemsEmpty_->setObjectName(QStringLiteral("playlistItemsEmpty"));
    itemsEmpty_->setAlignment(Qt::AlignCenter);
    itemsEmpty_->setFont(scaledSystemFont(12));
    itemsEmpty_->setStyleSheet(QStringLiteral("color: %1; padding: 32px 0;").arg(theme.tertiaryText.name()));
    itemsEmpty_->hide();
    column->addWidget(itemsEmpty_);
    // The list's footer: slides, videos and media files join the playlist from here.
    auto* addMenu = new AddSlideVideoMenu(panel);
    addMenu->setObjectName(QStringLiteral("addSlideVideoMenu"));
    addMenu->entries()->addAction(playlistMenuIcon(QStringLiteral("photo.fill")), localized("Add Slide"), this,
                                  [this] { showNewItemSheet(PlaylistItemType::slide); });
    addMenu->entries()->addAction(playlistMenuIcon(QStringLiteral("video.fill")), localized("Add Video"), this,
                                  [this] { showNewItemSheet(PlaylistItemType::video); });
    addMenu->entries()->addSeparator();
    addMenu->entries()->addAction(playlistMenuIcon(QStringLiteral("folder.fill")), localized("Import Media File..."), items_,
                                  &PlaylistItems::chooseMediaFiles);
    auto* endZone = new PlaylistEndDropZone(*itemList_, *addMenu);
    // A media drop on the end zone takes the same import path as a drop on the list.
    endZone->onImport = [this](const QMimeData& data) { return items_->importDroppedMedia(data); };
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(10, 8, 10, 0);
    footer->addWidget(addMenu);
    column->addLayout(footer);
    return panel;
}

QWidget* PlaylistView::buildBulkBar(QWidget* parent) {
    bulkBar_ = new ItemBulkActionBar(items_->bulkActionBar(), parent);
    bulkBar_->setObjectName(QStringLiteral("playlistBulkBar"));
    bulkBar_->hide();
    // The signal stands for a change anywhere in the session, not just in the selection, so
    // refreshBulkBar has to work out its state afresh and bear being called often.
    connect(&session_, &SessionObject::changed, this, &PlaylistView::refreshBulkBar);
    return bulkBar_;
}

void PlaylistView::refreshBulkBar() {
    // Session changes and refreshes can come before the bar is built.
    if (!bulkBar_) return;
    // The bar depends on the multiple selection alone: it shows from the first selected item on
    // and hides when the set is empty.
    const bool shown = !session_.multiSelectedItemIds->empty();
    if (shown) {
        // The fields are renewed only while the bar is shown; a hidden bar may hold old ones,
        // since they are replaced before it is visible again.
        bulkBar_->setFields(items_->bulkActionBar());
        const auto clips = items_->multiSelectedClips();
        QPointer<PlaylistView> self(this);
        // The compare button exists only for a selection that can be compared, and null takes the
        // place of one that no longer can. It keeps its own copy of the clips, so a press opens
        // the same entries that were checked here.
        bulkBar_->setAccessory(compareSources(clips) ? new ComparePill([self, clips] {
            if (self) self->openCompare(clips);
        }) : nullptr);
    }
    bulkBar_->setVisible(shown);
}

QToolButton* PlaylistView::addItemButton(QWidget* parent) {
    auto* add = new QToolButton(parent);
    add->setObjectName(QStringLiteral("addItemMenuButton"));
    add->setText(localized("Add"));
    // The button has no action of its own; a single press opens the menu.
    add->setPopupMode(QToolButton::InstantPopup);
    // Drawn as its neighbours in the toolbar: an outlined label with its symbol.
    const ThemeColors theme = ThemeColors::current();
    add->setIcon(Symbols::tintedIcon(QStringLiteral("plus"), theme.primaryText));
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    add->setFont(scaledSystemFont(11, QFont::Medium));
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; border-radius: 6px;"
                                      " padding: 5px 10px; }"
                                      "QToolButton::menu-indicator { image: none; width: 0; }")
                           .arg(theme.primaryText.name(), theme.surfaceBackground.name(), theme.primaryBorder.name()));
    // The button is the menu's parent because QToolButton::setMenu does not take ownership; this
    // way both are destroyed together.
    auto* menu = new QMenu(add);
    menu->addAction(localized("Browse Clips..."), this, &PlaylistView::showClipBrowser);
    menu->addAction(localized("Copy from Playlist..."), this, &PlaylistView::showClipPicker);
    menu->addAction(localized("Generate from Filters..."), this, &PlaylistView::showFilterSheet);
    menu->addSeparator();
    menu->addAction(localized("Add Slide"), this, [this] { showNewItemSheet(PlaylistItemType::slide); });
    menu->addAction(localized("Add Video"), this, [this] { showNewItemSheet(PlaylistItemType::video); });
    menu->addSeparator();
    menu->addAction(localized("Import Media File..."), items_, &PlaylistItems::chooseMediaFiles);
    add->setMenu(menu);
    return add;
}

// Rebuilds the list from the manager's present state. The rows go in first, then the count and
// visibility, and the scrolling comes last because it measures rows that must already be in the
// model.
void PlaylistView::refreshItems() {
    PlaylistItemListModel::Rows rows;
    rows.items = manager_.orderedItemsShared();
    // A reference into the shared list held by rows, so it is read only before rows is moved into
    // the model.
    const auto& items = *rows.items;
    rows.selectedRow = selectedRowIndex(items, manager_.selectedCustomItem.get(), manager_.selectedClipIndex.get());
    // With nothing selected, a leading clip is marked as the selected row. A playlist of clip,
    // slide marks row 0; one of slide, clip marks none.
    if (!rows.selectedRow && !manager_.selectedCustomItem.get() && !items.empty() && items.front().isClip())
        rows.selectedRow = 0;
    rows.momentNumbers = manager_.originalMomentNumbers.get();
    rows.games = manager_.gamesById.get();
    // Count and selection are taken out now because rows is moved away two lines further on.
    const auto count = static_cast<long long>(items.size());
    const auto selected = rows.selectedRow;
    itemModel_->setRows(std::move(rows));
    itemsHeader_->setTotalCount(count);
    itemsEmpty_->setVisible(count == 0);
    itemList_->setVisible(count > 0);
    // The list shows only while the playlist has rows.
    if (regions_) regions_->setSidesShown(!session_.isLeftSidebarPoppedOut.get(),
                                          count > 0 && !session_.isRightSidebarPoppedOut.get());
    // Without a selected row the list keeps its scroll position.
    if (selected) keepSelectedRowVisible(static_cast<int>(*selected));
}

// Scrolls no further than needed: the rule in PlaylistScreenRules decides whether the row must
// move and which edge or point it is aligned to.
void PlaylistView::keepSelectedRowVisible(int row) {
    const QModelIndex index = itemModel_->index(row);
    const QRect frame = itemList_->visualRect(index);
    const int height = itemList_->viewport()->height();
    // Before the list has been laid out there is no rectangle to reckon with, so the view is left
    // to centre the row by itself.
    if (!frame.isValid() || height <= 0) return itemList_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    const auto anchor = PlaylistScreenRules::keepVisibleAnchor(frame.top(), frame.top() + frame.height(), height);
    // No anchor means that no scrolling is called for.
    if (!anchor) return;
    // The row's point at `anchor` of its height comes to lie at `anchor` of the viewport's.
    const double top = *anchor * height - *anchor * frame.height();
    QScrollBar* bar = itemList_->verticalScrollBar();
    // The distance between the present and the wanted top is added to the scroll value. A row at
    // 320 that should lie at 260 moves the bar on by 60.
    bar->setValue(bar->value() + static_cast<int>(std::lround(frame.top() - top)));
}

// Chooses one of three menus for the row under the pointer: bulk, clip or custom item. A click on
// empty space opens none.
void PlaylistView::showItemMenu(const QPoint& at) {
    const QModelIndex index = itemList_->indexAt(at);
    if (!index.isValid()) return;
    const int64_t row = index.row();
    const auto key = orderedItem(row);
    // The bulk menu needs more than one selected item and a click on one of them. With three items
    // selected, a right click on a fourth opens that row's own menu.
    if (key && session_.multiSelectedItemIds->size() > 1 && session_.multiSelectedItemIds->contains(key->id())) {
        QMenu bulk(this);
        fillBulkMenu(bulk);
        // The position is relative to the viewport, not to the list widget with its frame, so the
        // viewport has to map it to the screen.
        bulk.exec(itemList_->viewport()->mapToGlobal(at));
        return;
    }
    // A clip row gets its menu without being focused first, so a right click on it does not change
    // what the screen shows.
    if (key && key->isClip()) {
        QMenu clipMenu(this);
        fillClipMenu(clipMenu, row);
        clipMenu.exec(itemList_->viewport()->mapToGlobal(at));
        return;
    }
    // A right click shows the row whose menu it opens (never during a presentation).
    focusRow(row);
    QMenu menu(this);
    fillCustomItemMenu(menu, row);
    menu.exec(itemList_->viewport()->mapToGlobal(at));
}

void PlaylistView::showNewItemSheet(PlaylistItemType type) {
    if (!manager_.currentPlaylist.get()) return;
    // The type is set before the refresh, which passes no argument and so leaves the sheet to go
    // by the screen's state.
    addingNewItemType_ = type;
    newItemSheet_->refresh();
}

void PlaylistView::editCustomItem(const PlaylistCustomItem& item) {
    // Stores a copy of the item first, for the same reason as with a new item: refresh itself is
    // told nothing about what is being edited.
    editingCustomItem_ = item;
    editItemSheet_->refresh();
}

bool PlaylistView::isCustomItemEditorOpen() const { return editItemSheet_->isOpen(); }

} // namespace vantorel
