/*
 * Connects the moments table, docked or in its own window, to the playback controller.
 * buildMomentsTable picks a bridge, fills it with callbacks and hands it to the docked table; the
 * popped-out table and event log later act through the same bridge, so an action behaves alike
 * wherever it starts. Changes to sorting and row order are written to the session or table data
 * first, then applyFilters is run to apply them. Popping out hides the docked panel and sets a
 * session flag, and docking undoes both through applyLayout. Tab, Return and the other keys
 * pressed in panel windows are routed back to this view.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTableView>

#include "log/DiagnosticLog.h"
#include "engines/tagging/MomentClipboard.h"
#include "engines/playback/SyncedVideoPlayerManager.h"
#include "keys/ShortcutStore.h"
#include "records/MomentPreview.h"
#include "screens/clipplayer/ClipPlayerManager.h"
#include "screens/notes/NoteBrowse.h"
#include "screens/playback/EventLogPanel.h"
#include "screens/playback/PanelWindowKeys.h"
#include "screens/playback/PlaybackView.h"
#include "state/FloatingPanelBridge.h"
#include "window/ProjectContext.h"
#include "screens/playback/table/MomentTableHeader.h"
#include "screens/playback/table/MomentsTableView.h"
#include "screens/playback/table/PoppedOutEventLog.h"
#include "screens/playback/table/TableColumnOperations.h"
#include "screens/playback/table/TableRules.h"
#include "screens/shell/PanelWindow.h"
#include "services/AppLanguage.h"
#include "services/SettingsManager.h"
#include "state/MomentsTableData.h"
#include "state/KeyBundles.h"
#include "state/NavigationState.h"
#include "state/PlaybackSelection.h"
#include "state/PlaybackSession.h"
#include "ui/TextEntry.h"
#include "ui/ThemeManager.h"
#include "ui/ToastManager.h"

namespace vantorel {

namespace {

// The screen's Tab step without an open cell, for its own keys and the popped-out table's.
void tabStep(PlaybackController& c, bool backward) {
    if (backward) c.previousMomentOrRestart();
    else c.selectAdjacentMoment(1, NavigationDirection::down);
}

} // namespace

// Null until buildMomentsTable has run.
QTableView* PlaybackView::momentsTable() const { return dockedTable_ ? dockedTable_->tableView() : nullptr; }

// The docked table, the bridge both tables act through and the column operations behind it.
QWidget* PlaybackView::buildMomentsTable() {
    auto& c = *controller_;
    // With a project context the view uses that context's bridge, which it does not own. Without
    // one it creates its own, so bridge_ is set in either case before anything below uses it.
    if (ProjectContext* context = navigation_ ? ProjectContext::context(*navigation_) : nullptr) {
        windowBridge_ = &context->panelBridge();
        bridge_ = windowBridge_.data();
    } else {
        ownBridge_ = std::make_unique<FloatingPanelBridge>();
        bridge_ = ownBridge_.get();
    }
    bridge_->momentPanelsOwner = this;
    TableColumnOperations::Environment ops;
    ops.moments = c.environment().moments;
    ops.session = &c.session();
    ops.tableData = &c.tableData();
    ops.undoStack = c.environment().undoStack;
    ops.currentGameId = c.environment().currentGameId;
    ops.confirmBeforeDelete = c.environment().confirmBeforeDelete;
    // With no confirm handler set on the controller the answer is yes, so the operation goes ahead
    // without asking.
    ops.confirm = [&c](const ConfirmationText& text) { return !c.confirm || c.confirm(text); };
    ops.reload = [&c] { c.reloadData(); };
    ops.resort = [this] { resortTable(); };
    columnOps_ = new TableColumnOperations(std::move(ops), this);
    // The callbacks are filled in before the table is constructed with the bridge, and columnOps_
    // already exists for those that use it.
    connectPanelBridge();
    dockedTable_ = new MomentsTableView(MomentsTableView::Kind::docked, c.tableData(), c.selection(), c.session(),
                                        *bridge_, this);
    dockedTable_->onToggleCollapsed = [this] { toggleMomentsTableCollapsed(); };
    dockedTable_->onToggleDock = [this] { toggleMomentsTableDock(); };
    dockedTable_->onAlignToPlayhead = [&c](MomentAlignment::Mode mode, const std::set<std::string>& ids) {
        c.alignToPlayhead(mode, ids);
    };
    dockedTable_->chosenTeamId = [&c] { return c.resolvedTeamId(); };
    dockedTable_->setCollapsed(c.session().isMomentsTableCollapsed);
    // Reloaded moments can bring layer groups that have no column yet, so the columns are checked
    // after each reload.
    connect(&c, &PlaybackController::dataReloaded, this, &PlaybackView::syncTableColumns);
    connect(&MomentClipboard::shared(), &MomentClipboard::changed, this,
            [this] { bridge_->setClipboardEmpty(MomentClipboard::shared().moments().empty()); });
    syncTableColumns();
    return dockedTable_;
}

// The column order holds the built-in columns, every layer group of the game and its custom
// columns; a column the user hid or moved keeps its state.
void PlaybackView::syncTableColumns() {
    // Gathers the column names the game needs, then adds those missing from the current order.
    // Existing entries are never removed or reordered here, so a group that no longer occurs keeps
    // its column.
    auto& c = *controller_;
    const auto gameId = c.environment().currentGameId();
    // Custom columns are read from the store once per game. The game is noted only when a database
    // is there, so a call made too early leaves the load to a later one. With no game open the
    // list becomes empty.
    if (gameId != columnsLoadedForGame_ && c.hasDatabase()) {
        columnsLoadedForGame_ = gameId;
        c.session().customColumns = gameId ? c.momentStore().getCustomColumns(*gameId) : std::vector<CustomColumn>{};
    }
    // Names are kept once each in order of first appearance, layer groups before custom columns. A
    // custom column sharing its name with a group therefore gets no second entry.
    std::vector<std::string> wanted;
    for (const Moment& moment : c.session().allMoments.get())
        for (const Layer& layer : moment.layers) {
            std::string group = layerGroupName(layer);
            if (!holds(wanted, group)) wanted.push_back(std::move(group));
        }
    for (const CustomColumn& column : c.session().customColumns.get())
        if (!holds(wanted, column.name)) wanted.push_back(column.name);
    const auto before = c.tableData().columnOrder.get();
    // A copy is edited and the original kept, so that fitNewTitles below can tell new columns from
    // old ones.
    auto order = before.empty() ? defaultTableColumns() : before;
    bool changed = false;
    for (const std::string& type : wanted)
        if (!holds(order, layerColumnKey(type), &TableColumnDef::id)) {
            // New columns go directly before the notes column, or at the end if there is none. The
            // position is looked up again each time because insert invalidates iterators. Adding A
            // and then B to an order ending in notes gives A, B, notes.
            const auto notes = std::ranges::find(order, std::string("notes"), &TableColumnDef::id);
            order.insert(notes, layerColumnDef(type));
            changed = true;
        }
    // Nothing is written back when no column was added, so an unchanged order causes no update. An
    // order that was empty is still stored, as it now holds the defaults.
    if (!changed && !before.empty()) return;
    MomentTableHeader::fitNewTitles(order, before); // new columns start wide enough for their titles
    c.tableData().columnOrder = std::move(order);
}

// A header sort ends a manual row order.
void PlaybackView::resortTable() {
    // The snapshot holds the manual row order set by moveMoment. It is cleared before filtering,
    // so that the new sort is not applied on top of the old arrangement.
    controller_->session().sortedOrderSnapshot = {};
    controller_->applyFilters();
}

// Assigns the bridge's callbacks in three groups. They capture the controller or this view
// directly, so both must be alive whenever the bridge calls them.
void PlaybackView::connectPanelBridge() {
    bridgeMomentActions();
    bridgeRowContents();
    bridgeSortAndColumns();
}

// What the panel's rows and their menus do to moments: choose, play, delete, star, copy, move.
void PlaybackView::bridgeMomentActions() {
    auto& c = *controller_;
    auto& b = *bridge_;
    b.handleRowTap = [&c](const Moment& m, bool command, bool shift) { c.handleRowTap(m, command, shift); };
    b.selectMoment = [&c](const Moment& m) { c.selectMoment(m); };
    b.tabToMoment = [&c](bool backward) { tabStep(c, backward); };
    // If the moment is already selected and has a clip, playback is resumed, and a clip already
    // playing is left alone instead of being paused. In other cases the moment is selected with
    // the second argument true.
    b.playMoment = [&c](const Moment& m) {
        const auto& selected = c.selection().selectedMoment.get();
        if (selected && selected->id == m.id && c.selection().selectedClip.get()) {
            if (!c.session().isPlaying) c.togglePlayback();
        } else {
            c.selectMoment(m, true);
        }
    };
    b.deleteMoment = [&c](const Moment& m) { c.requestDeleteMoment(m); };
    b.deleteMoments = [&c](const std::vector<Moment>& chosen) { c.requestDeleteMoments(chosen); };
    b.toggleStar = [&c](const Moment& m) { c.toggleStar(m); };
    b.toggleStarForMoments = [&c](const std::vector<Moment>& chosen) {
        // A single moment takes the same route as a click on its star; two or more go through the
        // batch call.
        if (chosen.size() == 1) c.toggleStar(chosen.front());
        else c.toggleStarForMoments(chosen);
    };
    b.setStarColorForMoments = [&c](const std::vector<Moment>& chosen, const std::optional<std::string>& hex) {
        c.setStarColorForMoments(chosen, hex);
    };
    b.copyMoments = [&c](const std::vector<Moment>& chosen) { c.copyMoments(chosen); };
    b.cutMoments = [&c](const std::vector<Moment>& chosen) { c.cutMoments(chosen); };
    b.pasteMoments = [&c] { c.pasteMoments(); };
    b.duplicateMoments = [&c](const std::vector<Moment>& chosen) { c.duplicateMoments(chosen); };
    b.addMomentsToPlaylist = [this](const std::vector<Moment>& chosen) { offerPlaylistSelector(chosen); };
    // The unique connection keeps a second pass through this method from connecting the slot
    // twice, which would open the sheet twice for one request.
    connect(&b, &FloatingPanelBridge::showPlaylistSelectorChanged, this, &PlaybackView::showPanelPlaylistSelector,
            Qt::UniqueConnection);
    b.openClipPlayer = [&c](const Moment& m) {
        ClipPlayerManager::shared().openFromTable(c.selection().selectedMomentIds.get(), c.tableData().tableRows.get(), m.id,
                                                  c.environment().navigation);
    };
    // The menu's check and the action share the compareSources rule: a choice can be compared when
    // that returns a value.
    b.canCompareMoments = [this](const std::vector<Moment>& chosen) { return compareSources(chosen).has_value(); };
    b.compareMoments = [this](const std::vector<Moment>& chosen) { compareMomentsFromPanel(chosen); };
    b.openNoteEditor = [&c](const std::string& momentId) { c.openNoteEditor(momentId); };
    // The dragged row takes the index the target had before the move. From A B C D, dropping A on
    // C gives B C A D, so a row moved down lands after its target. Dropping D on B gives A D B C,
    // so a row moved up lands before it.
    b.moveMoment = [&c](const std::string& dragged, const std::string& target) {
        std::vector<std::string> order;
        for (const Moment& m : c.tableData().tableRows.get()) order.push_back(m.id);
        const auto from = std::ranges::find(order, dragged);
        const auto to = std::ranges::find(order, target);
        // An unknown id, or a row dropped on itself, changes nothing and so does not start a
        // manual order.
        if (from == order.end() || to == order.end() || from == to) return;
        // The index and the id are saved first because erase invalidates both iterators. The index
        // stays valid afterwards: it is at most the old size minus one, which is the new size.
        const auto toIndex = to - order.begin();
        std::string moving = *from;
        order.erase(from);
        order.insert(order.begin() + toIndex, std::move(moving));
        // The whole sequence of ids is stored, and applyFilters is called directly. resortTable
        // would clear the snapshot just made.
        c.session().sortedOrderSnapshot = std::move(order);
        c.applyFilters();
    };
}

// What the panel reads and edits in a row: the moment, its colours, notes, cells and players.
void PlaybackView::bridgeRowContents() {
    auto& c = *controller_;
    auto& b = *bridge_;
    // Searches all moments of the session, not only the filtered rows, and returns a copy, so the
    // result stays usable after the list changes.
    b.findMoment = [&c](const std::string& id) -> std::optional<Moment> {
        const auto& all = c.session().allMoments.get();
        const auto it = std::ranges::find(all, id, &Moment::id);
        return it == all.end() ? std::nullopt : std::optional(*it);
    };
    // True while a game is open and the loaded moments belong to another game or to none. With no
    // game open it is false, so an empty screen does not count as loading.
    b.isLoadingMoments = [&c] {
        const auto gameId = c.environment().currentGameId();
        return gameId && c.session().momentsLoadedForGameId.get() != gameId;
    };
    b.colorForCategory = [](const std::string& category) {
        // QColor::name gives a form such as #5adc8c; mid(1) drops the leading # because
        // categoryColorHex works with bare digits and the # is added again below.
        const QString accent = ThemeManager::shared().colors().accent.name().mid(1);
        return QColor(QStringLiteral("#") + QString::fromStdString(categoryColorHex(category, accent.toStdString())));
    };
    // A layer type without a cached colour gives no value, which leaves the choice of a fallback
    // to the caller.
    b.colorForLayerType = [&c](const std::string& type) -> std::optional<QColor> {
        const auto& colours = c.tableData().cachedLayerTypeColors.get();
        const auto it = colours.find(type);
        if (it == colours.end()) return std::nullopt;
        return QColor(QStringLiteral("#") + QString::fromStdString(it->second));
    };
    // The same layerGroupName builds the column list in syncTableColumns, so a layer's value falls
    // under the column that was made for it.
    b.effectiveColumn = [](const Layer& layer) { return layerGroupName(layer); };
    b.effectiveValue = [](const Layer& layer) { return layerDisplayName(layer); };
    b.noteText = [&c](const Moment& m) { return NoteBrowse::noteText(m, c.tableData().momentNotesCache.get()); };
    b.commitLayerEdit = [&c](const Moment& m, const std::string& type, const std::string& text,
                             const std::string& original) { c.commitLayerEdit(m, type, text, original); };
    b.commitNotesEdit = [&c](const Moment& m, const std::string& text, const std::string& original) {
        (void)c.commitNotesEdit(m, text, original);
    };
    // The lost edit is both logged and shown to the user. The id is not used, as the moment it
    // named can no longer be found.
    b.editLost = [&c](const std::string&) {
        DiagnosticLog::log(DiagnosticSeverity::warning, DiagnosticSubsystem::app,
                           "A cell edit was not saved: its moment is gone");
        emit c.session().toastRequested(ToastText::key("The edit was not saved: the moment no longer exists"),
                                        QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("f5c14e"));
    };
    b.setCellColor = [this](const std::string& id, const std::string& key, const std::string& hex) {
        columnOps_->applyCellColor(id, key, hex);
    };
    b.clearCellColor = [this](const std::string& id, const std::string& key) { columnOps_->clearCellColor(id, key); };
    b.getLinkedPlayers = [&c](const std::string& momentId) {
        std::vector<PlayerInfo> linked;
        const auto links = c.tableData().momentPlayerIds->find(momentId);
        if (links == c.tableData().momentPlayerIds->end()) return linked;
        // Players come in the order of the links. An id with no entry in playersById is skipped,
        // so the result can be shorter than the list of links.
        for (const std::string& id : links->second)
            if (const auto it = c.tableData().playersById.find(id); it != c.tableData().playersById.end())
                linked.push_back(it->second);
        return linked;
    };
    b.addPlayerToMoment = [&c](const std::string& momentId, const PlayerInfo& player) {
        c.addPlayerToMomentUI(momentId, player);
    };
    b.removePlayerFromMoment = [&c](const std::string& momentId, const std::string& playerId) {
        c.removePlayerFromMoment(momentId, playerId);
    };
}

// The header's sorting and the columns' order, widths, colours and menus.
void PlaybackView::bridgeSortAndColumns() {
    auto& c = *controller_;
    // The click is applied to a copy of the sort stack by clickSortStack and the result stored
    // before the rows are sorted. As with the other sort callbacks here, resortTable then drops
    // any manual row order.
    auto& b = *bridge_;    b.onSort = [this, &c](const PlaybackTableColumn& column) {
        auto stack = c.tableData().sortStack.get();
        clickSortStack(stack, column);
        c.tableData().sortStack = std::move(stack);
        resortTable();
    };
    b.setSortMode = [this, &c](const std::string& key, ColumnSortMode mode) {
        c.session().columnSortModes.modify([&](auto& modes) { modes[key] = mode; });
        resortTable();
    };
    // Replaces the whole stack as given, without the click rules that onSort applies.
    b.restoreSortStack = [this, &c](std::vector<MomentsTableData::SortKey> stack) {
        c.tableData().sortStack = std::move(stack);
        resortTable();
    };
    b.toggleStarredFirst = [this, &c] {
        c.session().sortStarredFirst = !c.session().sortStarredFirst;
        resortTable();
    };
    // Widths are held within the column's own limits: with a minimum of 60 and a maximum of 400, a
    // drag to 500 stores 400. An unknown key or a width equal to the stored one is ignored, which
    // avoids needless updates of the column order.
    b.setColumnWidth = [&c](const std::string& key, double width) {
        auto order = c.tableData().columnOrder.get();
        const auto it = std::ranges::find(order, key, &TableColumnDef::id);
        if (it == order.end() || it->width == width) return;
        it->width = std::clamp(width, it->minWidth, it->maxWidth);
        c.tableData().columnOrder = std::move(order);
    };
    b.setColumnOrder = [&c](std::vector<TableColumnDef> order) { c.tableData().columnOrder = std::move(order); };
    b.clearColumnData = [this](const std::string& name) { clearColumnData(name); };
    b.deleteCustomColumn = [this](const std::string& name) { deleteCustomColumn(name); };
    b.renameColumn = [this](const std::string& from, const std::string& to) { renameColumn(from, to); };
    b.setColumnTextColor = [this](const std::string& key, const std::string& hex) { applyColumnColor(key, hex); };
    b.clearColumnTextColor = [this](const std::string& key) { resetColumnColor(key); };
    b.hideColumn = [this](const std::string& key) { toggleColumnVisibility(key); };
    b.isCustomColumn = [this](const std::string& name) { return hasCustomColumn(name); };
    // The new column's header opens for renaming at once, in the docked table, but only if a
    // column was created and its name returned.
    b.addCustomColumn = [this] {
        if (const auto name = createCustomColumn({}); name && dockedTable_) dockedTable_->beginHeaderRename(*name);
    };
    b.unstarAllMoments = [&c] { c.requestUnstarAll(); };
    b.showColumnConfiguration = [this] { openColumnConfiguration(); };
    b.onDockInTable = [this] { dockMomentsTable(); };
    b.onDockInEventLog = [this] { dockEventLog(); };
    // Starred-only is a filter and not a sort, so applyFilters is called directly and a manual row
    // order is kept.
    b.onToggleStarFilter = [&c] {
        c.tableData().showOnlyStarred = !c.tableData().showOnlyStarred;
        c.applyFilters();
    };
    b.onShowFilter = [this] { openFilterPopover(); };
    // Sets the starting state; later changes arrive through the clipboard connection made in
    // buildMomentsTable.
    b.setClipboardEmpty(MomentClipboard::shared().moments().empty());
}

// The screen's key bundle: Tab and Return choose between the popped-out table, the open cell and
// the selected moment; the other entries are the screen's transport, moment steps and clipboard.
PlaybackKeys PlaybackView::playbackKeys() {
    // The bundle is made afresh on each call and holds closures instead of values, so playback
    // state, selection and open cell are read when a key is handled.
    auto& c = *controller_;
    PlaybackKeys keys;
    // The window pointer is null while the table is docked, which is how the bundle tells where
    // Tab and Return should go.
    keys.poppedOutTable = [this]() -> QWidget* { return momentsWindow_.data(); };
    keys.poppedOutTab = [this](bool backward) {
        FloatingPanelBridge::call(backward ? bridge_->moveToPreviousCellRequested : bridge_->moveToNextCellRequested);
    };
    keys.poppedOutEditFirstCell = [this] { FloatingPanelBridge::call(bridge_->editFirstCellRequested); };
    keys.isEditingCell = [this] { return dockedTable_ && dockedTable_->isEditingCell(); };
    // This and commitOpenCell use dockedTable_ without a check, so they may only be called after
    // isEditingCell has returned true.
    keys.moveEditingCell = [this](bool backward) { dockedTable_->moveCellEdit(backward); };
    keys.commitOpenCell = [this] { dockedTable_->commitCellEdit(); };
    keys.tabToMoment = [&c](bool backward) { tabStep(c, backward); };
    keys.transport.isPlaying = [&c] { return c.session().isPlaying.get(); };
    keys.transport.togglePlayPause = [&c] { c.togglePlayback(); };
    keys.transport.seekBy = [&c](double seconds) { c.skip(seconds); };
    keys.transport.stepByTime = [&c](double seconds) { c.stepBySeconds(seconds); };
    keys.transport.toggleMute = [&c] { c.toggleMute(); };
    keys.previousMoment = [&c] { c.selectAdjacentMoment(-1, NavigationDirection::up); };
    keys.nextMoment = [&c] { c.selectAdjacentMoment(1, NavigationDirection::down); };
    // The table layout opens the moment's first editable cell, the three-panel layout its note.
    keys.editSelectedMoment = [this, &c] {
        const auto& selected = c.selection().selectedMoment.get();
        if (!selected) return false;
        if (layout_ == PlaybackLayout::table) dockedTable_->editFirstCell();
        else c.requestNoteEditor(*selected);
        return true;
    };
    keys.deleteSelection = [&c] {
        if (c.selection().selectedMomentIds->empty()) return false;
        c.requestDeleteSelection();
        return true;
    };
    // The return value reports whether there was anything to copy, so with an empty selection the
    // key is not taken. Cut follows the same rule.
    keys.copySelection = [&c] {
        const auto chosen = c.selectedMoments();
        if (!chosen.empty()) c.copyMoments(chosen);
        return !chosen.empty();
    };
    keys.cutSelection = [&c] {
        const auto chosen = c.selectedMoments();
        if (!chosen.empty()) c.cutMoments(chosen);
        return !chosen.empty();
    };
    keys.paste = [&c] {
        // Pasting needs both something on the clipboard and an open game to receive it; if either
        // is missing the key is passed on.
        if (MomentClipboard::shared().moments().empty() || !c.environment().currentGameId()) return false;
        c.pasteMoments();
        return true;
    };
    return keys;
}

// Tab and Return go through the key bundle, from the screen and from the popped-out table alike.
bool PlaybackView::handleTableKey(const RoutedKey& key) {
    // A chord whose key is a character, or a named key other than these two, is refused here
    // before a bundle is built.
    const auto* named = std::get_if<NamedKey>(&key.chord.key);
    if (!named || (*named != NamedKey::tab && *named != NamedKey::returnKey)) return false;
    return playbackKeys().handle(bundleKey(key));
}

namespace {

// Watches the application's key presses for those made in one window; a child of that window.
class PanelWindowKeyFilter : public QObject {
public:
    // The filter sits on the application because key presses go to whichever child has focus, not
    // to the window itself. Being a child of the window, it is destroyed with it, and Qt then
    // removes it from the application.
    PanelWindowKeyFilter(QWidget* window, std::function<bool(const RoutedKey&)> handle)
        : QObject(window), window_(window), handle_(std::move(handle)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        // Qt also passes a key press through the QWindow behind the widgets. That object is not a
        // QWidget, so the cast fails and the press is left to travel on to the focused widget.
        auto* widget = qobject_cast<QWidget*>(watched);
        // Presses in other windows are let through, so several panel windows can each have a
        // filter without answering for one another.
        if (!widget || widget->window() != window_) return false;
        const auto chord = KeyChord::fromEvent(*static_cast<QKeyEvent*>(event));
        if (!chord) return false;
        RoutedKey routed;
        routed.chord = *chord;
        routed.window = window_;
        routed.windowChain = {window_};
        // Records whether a text field in this window is being edited, so the handler can tell
        // typing from a shortcut.
        routed.isTyping = isEditingText(window_);
        routed.keymap = ShortcutStore::shared().keymap();
        // True stops the event before the focused widget sees it; false lets the widget handle the
        // key as usual.
        return handle_(routed);
    }

private:
    QWidget* window_;
    std::function<bool(const RoutedKey&)> handle_;
};

} // namespace

void routePanelWindowKeys(QWidget* window, std::function<bool(const RoutedKey&)> handle) {
    // The new filter needs no owner here because the window becomes its parent. A null window is
    // ignored.
    if (window) new PanelWindowKeyFilter(window, std::move(handle));
}

// ---- Pop-out windows ----

void PlaybackView::installClipNavigation() {
    // The callback goes on the project context's bridge, so without a context there is nothing to
    // install. Calling this again replaces the callback, so both pop-out methods can do so.
    ProjectContext* context = navigation_ ? ProjectContext::context(*navigation_) : nullptr;
    if (!context) return;
    // The context's bridge is not owned by this view and can outlive it, so the callback holds a
    // weak pointer and does nothing once the view is gone.
    QPointer<PlaybackView> self(this);
    context->panelBridge().onClipNavigated = [self](const std::string& clipId) {
        if (!self) return;
        FloatingPanelBridge& b = *self->bridge_;
        if (!b.findMoment) return;
        // A clip id that matches no moment of the session is ignored and the selection stays as it
        // is.
        if (const auto moment = b.findMoment(clipId)) FloatingPanelBridge::call(b.selectMoment, *moment);
    };
}

void PlaybackView::popOutMomentsTable() {
    // Only one moments window exists at a time; asking again brings the open one forward.
    if (momentsWindow_) {
        momentsWindow_->raise();
        return;
    }
    installClipNavigation();
    auto& c = *controller_;
    // A second table over the same data, selection, session and bridge as the docked one, so
    // nothing has to be copied between them.
    poppedOutTable_ = new MomentsTableView(MomentsTableView::Kind::poppedOut, c.tableData(), c.selection(), c.session(),
                                           *bridge_);
    poppedOutTable_->chosenTeamId = [&c] { return c.resolvedTeamId(); };
    // The fixed 1600 by 1000 area is used only when no screen is reported, so a window rectangle
    // can still be worked out.
    const QRectF available = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                              : QRectF(0, 0, 1600, 1000);
    PanelWindowRequest request;
    request.title = AppLanguage::string("Moments");
    request.placement = PanelWindowPlacement::frame(panelWindowRect(PanelWindow::moments, available).toRect());
    request.minSize = QSize(600, 300);
    request.localUndo = true;
    request.navigation = navigation_;
    request.content = poppedOutTable_;
    QPointer<PlaybackView> self(this);
    // Closing the window by any means that runs onClose also docks the table. The weak pointer
    // covers a window that closes after the view has gone.
    request.onClose = [self] {
        if (self) self->dockMomentsTable();
    };
    c.session().isMomentsTablePoppedOut = true;
    momentsWindow_ = openPanelWindow(std::move(request));
    // The window's keys go to the view's handleKey; once the view is gone the handler returns
    // false and the keys go to the widgets.
    routePanelWindowKeys(momentsWindow_, [self](const RoutedKey& key) { return self && self->handleKey(key); });
    dockedTable_->hide();
}

void PlaybackView::closePanelWindows() {
    // Deletes both windows at once instead of waiting for the event loop as docking does, and
    // neither clears the session flags nor applies the layout. It must not be called from a
    // handler inside one of these windows.
    for (QPointer<QWidget>* window : {&momentsWindow_, &eventLogWindow_})
        if (QWidget* open = std::exchange(*window, nullptr).data()) {
            open->hide();
            delete open;
        }
    poppedOutTable_ = nullptr;
}

// The window goes once the current event is over: its own Dock button may be what asked.
void PlaybackView::dockMomentsTable() {
    if (QWidget* window = momentsWindow_.data()) {
        // Cleared before close(), because closing can run onClose and come back into this method.
        // The nested call then finds no window and only repeats the resets below, which do no harm
        // twice.
        momentsWindow_ = nullptr;
        // The table is detached while it still exists; it then lives on with its window until the
        // deferred deletion.
        if (poppedOutTable_) poppedOutTable_->detach();
        poppedOutTable_ = nullptr;
        window->close();
        window->deleteLater();
    }
    // These three requests serve the popped-out table's Tab and Return keys. They are cleared so
    // that none is left pointing at a table that is going away.
    bridge_->editFirstCellRequested = nullptr;
    bridge_->moveToNextCellRequested = nullptr;
    bridge_->moveToPreviousCellRequested = nullptr;
    controller_->session().isMomentsTablePoppedOut = false;
    // The docked table was hidden on popping out, so the layout is applied after the flag is
    // cleared and sees the table as docked.
    applyLayout();
}

// Collapsed, the panel keeps only its bar; the video takes the height it leaves.
void PlaybackView::toggleMomentsTableCollapsed() {
    auto& session = controller_->session();
    // The flag is changed first, since both the table and the layout take the new state from it.
    session.isMomentsTableCollapsed = !session.isMomentsTableCollapsed;
    dockedTable_->setCollapsed(session.isMomentsTableCollapsed);
    applyLayout();
}

void PlaybackView::toggleMomentsTableDock() {
    // The existence of the window decides the direction, not the session flag.
    if (momentsWindow_) dockMomentsTable();
    else popOutMomentsTable();
}

void PlaybackView::popOutEventLog() {
    // As with the moments table, a second request raises the open window instead of making
    // another.
    if (eventLogWindow_) {
        eventLogWindow_->raise();
        return;
    }
    installClipNavigation();
    auto& c = *controller_;
    // No member keeps this pointer; dockEventLog finds the log again by searching the window's
    // children.
    auto* content = new PoppedOutEventLog(c.tableData(), c.selection(), *bridge_);
    const QRectF available = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                              : QRectF(0, 0, 1600, 1000);
    PanelWindowRequest request;
    request.title = AppLanguage::string("Event Log");
    request.placement = PanelWindowPlacement::frame(panelWindowRect(PanelWindow::eventLog, available).toRect());
    request.minSize = QSize(280, 300);
    request.localUndo = true;
    request.navigation = navigation_;
    request.content = content;
    QPointer<PlaybackView> self(this);
    request.onClose = [self] {
        if (self) self->dockEventLog();
    };
    c.session().isLeftSidebarPoppedOut = true;
    eventLogWindow_ = openPanelWindow(std::move(request));
    // The same handler as for the moments window, so a shortcut reaches the view alike from either
    // panel.
    routePanelWindowKeys(eventLogWindow_, [self](const RoutedKey& key) { return self && self->handleKey(key); });
    eventLogPanel_->hide();
}

void PlaybackView::dockEventLog() {
    if (QWidget* window = eventLogWindow_.data()) {
        // Emptied before close() for the same reason as in dockMomentsTable: onClose calls this
        // method again, and that call must not find the window.
        eventLogWindow_ = nullptr;
        // The log is detached before the window closes, since the window and its content remain
        // until the event loop deletes them.
        for (auto* log : window->findChildren<PoppedOutEventLog*>()) log->detach();
        window->close();
        window->deleteLater();
    }
    controller_->session().isLeftSidebarPoppedOut = false;
    applyLayout();
}

} // namespace vantorel
