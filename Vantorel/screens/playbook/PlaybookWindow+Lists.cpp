/*
 * Turns mouse, key and drag events on two lists, one of playlists and one of items, into calls on
 * PlaybookContent. The playlist list rebuilds its rows when a text summary of them changes, and
 * passes drops to a delegate made for the row under the pointer. The item list handles left clicks
 * itself, settling click or drag on move or release, and keeps one drop delegate per drag with the
 * row order and frames taken at its start. A drag blocks in runTextDrag(), and its state is
 * cleared once that returns.
 */
#include "screens/playbook/PlaybookWindow+Lists.h"

#include <cmath>
#include <map>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookDragPreview.h"
#include "screens/playbook/PlaybookDropHole.h"
#include "screens/playbook/PlaybookPlaylistRows.h"
#include "records/Playlist.h"
#include "screens/playlists/ClipItemRow.h"
#include "ui/LiveRowWidgets.h"
#include "ui/ThemeManager.h"
#include "ui/UiClock.h"

namespace vantorel {

namespace {

// A drag ends when exec returns, dropped or not: only then is what it started cleared.
void runTextDrag(QWidget* source, const QString& text, Qt::DropActions actions, const QString& title) {
    // Made on the heap and not deleted here, because Qt disposes of a QDrag after exec. The drag
    // in turn owns the mime data.
    auto* drag = new QDrag(source);
    auto* mime = new QMimeData();
    mime->setText(text);
    drag->setMimeData(mime);
    // Without a title the drag keeps Qt's default picture, and the hot spot, which belongs to the
    // preview image, is left alone.
    if (!title.isEmpty()) {
        drag->setPixmap(PlaybookDragPreview::image(title, ThemeManager::shared().colors(), source->devicePixelRatioF()));
        drag->setHotSpot(QPoint(12, 16));
    }
    drag->exec(actions, Qt::MoveAction);
}

// The rows draw themselves as live widgets; the item's own text stays for tests and accessibility.
class LiveRowDelegate final : public RowWidgetDelegate {
public:
    using RowWidgetDelegate::RowWidgetDelegate;
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
    // The whole row, not the text's part of it beside the item's icon.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }
};

} // namespace

// ---- Playlists ----

PlaybookPlaylistListWidget::PlaybookPlaylistListWidget(PlaybookContent& content, QWidget* parent)
    : QListWidget(parent), content_(content) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new LiveRowDelegate(this));
    setStyleSheet(QStringLiteral("QListWidget { background: transparent; padding: 0 6px; }"));
}

// shells_ runs parallel to the playlist rows at the top of the list. Incoming rows follow them and
// have no shell, so they give null like a row out of range.
PlaylistRowShell* PlaybookPlaylistListWidget::playlistRow(int row) const {
    if (row < 0 || row >= playlistCount()) return nullptr;
    return shells_[static_cast<size_t>(row)].first;
}

// Incoming rows start right after the playlists: with 3 playlists, incoming row 1 is list row 4.
PlaybookIncomingPlaylistRow* PlaybookPlaylistListWidget::incomingRow(int at) const {
    return qobject_cast<PlaybookIncomingPlaylistRow*>(itemWidget(item(playlistCount() + at)));
}

// Gives -1 for an incoming row as well as for free space, where indexAt() already yields row -1.
// Callers can thus treat a negative row as "no playlist here".
int PlaybookPlaylistListWidget::playlistRowAt(const QPoint& at) const {
    const int row = indexAt(at).row();
    return row < playlistCount() ? row : -1;
}

// Sums up what the rows show in one string and rebuilds them only if it differs from the last one.
// Whatever a row comes to display must be added to the string, or a change in it alone will not
// appear. The drop highlight is left out on purpose of the comparison, as setDropTarget() updates
// it in place.
void PlaybookPlaylistListWidget::refreshRows() {
    const PlaybookManager& manager = content_.manager();
    const auto& extraction = manager.extractionProgress.get();
    const auto& copies = manager.copyProgress.get();
    // Progress is compared as the text the row shows, so a step that changes neither status nor
    // percentage causes no rebuild.
    const auto progressText = [](const std::optional<ClipBatchProgress>& progress) {
        return progress ? PlaybookRowMenus::progressStatus(*progress, true) + ' ' + PlaybookRowMenus::progressPercent(*progress)
                        : std::string();
    };
    std::string shown;
    // Control characters keep the parts apart: \x1f between fields, \x1e after a row, \x1d between
    // sections. Without them "ab" + "c" and "a" + "bc" would compare equal.
    for (const auto& entry : manager.playlists.get())
        shown += entry.id + '\x1f' + entry.name + '\x1f' + entry.purpose + '\x1f' + std::to_string(entry.clipCount) +
                 '\x1f' + progressText(PlaybookPlaylistRows::rowProgress(entry.id, extraction, copies)) + '\x1e';
    shown += '\x1d';
    for (const auto& incoming : manager.incomingPlaylists.get()) {
        const auto copy = copies.find(incoming.id);
        shown += incoming.id + '\x1f' + incoming.name + '\x1f' +
                 progressText(copy == copies.end() ? std::nullopt : std::optional(copy->second)) + '\x1e';
    }
    shown += '\x1d' + manager.selectedPlaylistId().value_or("") + '\x1d' + content_.renamingPlaylistId.value_or("");
    // The text being typed is not part of the comparison, so an open rename field is asked to
    // reload it here instead.
    if (shown == shown_) {
        if (renameField_) renameField_->reload();
        return;
    }
    shown_ = shown;

    // A field rebuilt under the typing keeps the focus and the cursor where they were.
    const bool typing = renameField_ && renameField_->hasFocus();
    const int cursor = renameField_ ? renameField_->cursorPosition() : 0;
    // Clearing and reselecting rows would otherwise send selection signals for a change the user
    // did not make.
    const QSignalBlocker quiet(this);
    clear();
    // The shells and the rename field belong to the rows just cleared, so both are forgotten
    // before new rows are added.
    shells_.clear();
    renameField_ = nullptr;
    for (const auto& entry : manager.playlists.get())
        addPlaylistRow(entry, PlaybookPlaylistRows::rowProgress(entry.id, extraction, copies));
    for (const auto& incoming : manager.incomingPlaylists.get()) {
        const auto copy = copies.find(incoming.id);
        auto* row = new PlaybookIncomingPlaylistRow(QString::fromStdString(incoming.name),
                                                    copy == copies.end() ? std::nullopt : std::optional(copy->second));
        auto* item = new QListWidgetItem(QString::fromStdString(incoming.name), this);
        // No flags: a playlist still on its way in can be neither selected nor dragged.
        item->setFlags(Qt::NoItemFlags);
        item->setSizeHint(row->sizeHint());
        setItemWidget(item, row);
    }
    // The field exists again only if its playlist is still being renamed. Selecting all on show is
    // turned off because the next key would then replace the whole name.
    if (renameField_ && typing) {
        renameField_->selectsAllOnShow = false;
        renameField_->setFocus(Qt::OtherFocusReason);
        renameField_->setCursorPosition(cursor);
    }
}

// Adds one row with its shell and keeps the shell's fields beside it in shells_, so that
// setDropTarget() can change one flag and hand the rest back unaltered. Rows must be added in
// playlist order, since their position is their index.
void PlaybookPlaylistListWidget::addPlaylistRow(const PlaybookPlaylistEntry& entry,
                                                const std::optional<ClipBatchProgress>& progress) {
    const PlaybookManager& manager = content_.manager();
    QPointer<PlaybookPlaylistListWidget> self(this);
    // One of the four purposes reads in the chosen language; another word is shown capitalised.
    const std::string capitalised = PlaybookPlaylistRows::capitalisedWords(entry.purpose);
    const auto known = playlistPurposeFromString(capitalised);
    const std::string purpose = known ? localizedName(*known) : capitalised;
    // The row's text stays under its widget for tests and accessibility; it is not drawn.
    auto* item = new QListWidgetItem(
        QString::fromStdString(entry.name + '\n' + purpose + " · " + std::to_string(entry.clipCount)), this);
    // startDrag() reads the id back from here.
    item->setData(Qt::UserRole, QString::fromStdString(entry.id));
    PlaylistRowShell::Fields fields;
    fields.isSelected = manager.selectedPlaylistId() == entry.id;
    // Read before this row's shell is appended, so the count equals the row's own index: with two
    // rows built, the third compares against 2.
    fields.isDropTargeted = dropTarget_ == playlistCount();
    // The callbacks copy the id, because entry refers to a list that may have changed by the time
    // of the click, and check self in case the widget is gone.
    fields.onTap = [self, id = entry.id] {
        if (self) self->content_.selectPlaylist(id);
    };
    fields.onDelete = [self, id = entry.id] {
        if (self && self->onDelete) self->onDelete(id);
    };
    QWidget* title = nullptr;
    if (content_.renamingPlaylistId == entry.id) {
        PlaybookContent* content = &content_;
        // The text lives in PlaybookContent, not in the field, so what was typed survives when a
        // rebuild replaces the field.
        renameField_ = new InlineTitleField(
            {"Name", QFont::Medium,
             Binding<std::string>{[content] { return content->renamingPlaylistText; },
                                  [content](std::string text) { content->renamingPlaylistText = std::move(text); }},
             [self, id = entry.id] {
                 if (self) self->content_.commitPlaylistRename(id);
             },
             [self] {
                 if (self) self->content_.cancelPlaylistRename();
             }});
        renameField_->setObjectName(QStringLiteral("playlistRenameField"));
        title = renameField_;
    } else {
        title = new PlaylistRowTitle(QString::fromStdString(entry.name));
    }
    // While a copy or extraction runs, the badge takes the place of the purpose and clip count.
    QWidget* subtitle = progress ? static_cast<QWidget*>(new PlaybookPlaylistProgressBadge(*progress, true))
                                 : new PlaylistRowSubtitle(QString::fromStdString(purpose), entry.clipCount, std::nullopt);
    auto* shell = new PlaylistRowShell(fields, title, subtitle);
    shell->setObjectName(QStringLiteral("playbookPlaylistRow"));
    // The shell lets clicks through its title to itself; the field must take them.
    if (title == renameField_) renameField_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    item->setSizeHint(shell->sizeHint());
    setItemWidget(item, shell);
    if (fields.isSelected) item->setSelected(true);
    shells_.emplace_back(shell, std::move(fields));
}

void PlaybookPlaylistListWidget::startDrag(Qt::DropActions) {
    QListWidgetItem* item = currentItem();
    // Incoming rows come after the playlists and are not dragged.
    if (!item || row(item) >= playlistCount()) return;
    const QString text = content_.beginPlaylistDrag(item->data(Qt::UserRole).toString().toStdString());
    // The item's text is name, line break, purpose and count; the part before the first break is
    // the name for the preview.
    runTextDrag(this, text, Qt::MoveAction | Qt::CopyAction, item->text().section(QLatin1Char('\n'), 0, 0));
    // Runs however the drag ended. A drop on this same list has already called it from
    // dropEvent(), inside exec, so one drag can end twice.
    content_.endPlaylistDrag();
    hoveredRow_.reset();
    setDropTarget(std::nullopt);
}

void PlaybookPlaylistListWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasText()) return event->ignore();
    // A playlist dragged from this window is moved; other text is offered as a copy.
    event->setDropAction(content_.draggingPlaylistId() ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

// Qt reports moves for the list as a whole, while the delegates work per row. Comparing with
// hoveredRow_ turns the moves into one exit and one entry per crossing: going from row 1 to row 2
// sends dropExited() to 1, then dropEntered() to 2.
void PlaybookPlaylistListWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasText()) return event->ignore();
    const int row = playlistRowAt(event->position().toPoint());
    const std::optional<int> over = row >= 0 ? std::optional(row) : std::nullopt;
    if (over != hoveredRow_) {
        if (hoveredRow_) rowDrop(*hoveredRow_).dropExited();
        hoveredRow_ = over;
        if (over) rowDrop(*over).dropEntered();
    }
    // Over a row the delegate decides between move and copy; beside the rows a dragged playlist of
    // this window moves and the rest copies.
    const bool moves = over ? rowDrop(*over).dropUpdated() == PlaylistRowDropDelegate::Operation::move
                            : content_.draggingPlaylistId().has_value();
    event->setDropAction(moves ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void PlaybookPlaylistListWidget::dragLeaveEvent(QDragLeaveEvent* event) {
    if (hoveredRow_) rowDrop(*hoveredRow_).dropExited();
    hoveredRow_.reset();
    setDropTarget(std::nullopt);
    event->accept();
}

void PlaybookPlaylistListWidget::dropEvent(QDropEvent* event) {
    hoveredRow_.reset();
    const QString text = event->mimeData()->text();
    const int row = playlistRowAt(event->position().toPoint());
    // Noted before the drag is ended further down, because the final drop action still depends on
    // it.
    const bool own = content_.draggingPlaylistId().has_value();
    // An own playlist let go beside the rows counts as taken without further work; other text
    // there is offered to acceptListDrop().
    const bool taken = row >= 0 ? rowDrop(row).performDrop({text}) : (own || content_.acceptListDrop(text));
    setDropTarget(std::nullopt);
    if (own) content_.endPlaylistDrag();
    if (!taken) return event->ignore();
    event->setDropAction(own ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

// Made afresh for each event, so nothing kept in the delegate lasts; the highlight lives in
// dropTarget_ and is reached through the binding. Turning it off works only while this row still
// holds it, so a late exit cannot clear another row's highlight.
PlaylistRowDropDelegate PlaybookPlaylistListWidget::rowDrop(int row) {
    return content_.playlistRowDrop(row, Binding<bool>{[this, row] { return dropTarget_ == row; },
                                                       [this, row](bool targeted) {
                                                           if (targeted) setDropTarget(row);
                                                           else if (dropTarget_ == row) setDropTarget(std::nullopt);
                                                       }});
}

void PlaybookPlaylistListWidget::setDropTarget(std::optional<int> row) {
    if (dropTarget_ == row) return;
    const auto old = dropTarget_;
    // Stored first, because the loop derives both flags from it. Going from row 1 to row 2, shell
    // 1 gets false and shell 2 true; the other shells are not touched.
    dropTarget_ = row;
    for (const auto& at : {old, row}) {
        // A remembered row may lie past the end after the list was rebuilt shorter.
        if (!at || *at < 0 || *at >= playlistCount()) continue;
        auto& [shell, fields] = shells_[static_cast<size_t>(*at)];
        fields.isDropTargeted = dropTarget_ == at;
        shell->setFields(fields);
    }
}

// ---- Items ----

PlaybookItemListWidget::PlaybookItemListWidget(PlaybookContent& content, QWidget* parent)
    : QListWidget(parent), content_(content) {
    setAcceptDrops(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    auto* delegate = new LiveRowDelegate(this);
    delegate->liveRows = &liveRows_;
    setItemDelegate(delegate);
    // The callbacks are looked up when called, so rowWidget and rowFits may be set after
    // construction. Without rowFits, any spare widget is accepted for any row.
    liveRows_.rowWidget = [this](int row, QWidget* shown) { return rowWidget(row, shown); };
    liveRows_.fits = [this](int row, const QWidget& spare) { return !rowFits || rowFits(row, spare); };
    // Puts each placed row's mouse events through eventFilter().
    liveRows_.placed = [this](QWidget* row) { row->installEventFilter(this); };
    setSpacing(2);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PlaybookItemListWidget::syncRowWidgets);
    hole_ = new PlaybookDropHole(indicator_, ThemeManager::shared().colors().accent, viewport());
    connect(&indicator_, &PlaybookDropIndicator::changed, this, &PlaybookItemListWidget::placePartedRows);
}

// Qt calls this whenever the layout or size changes, which is when the rows that need live widgets
// may change.
void PlaybookItemListWidget::updateGeometries() {
    QListWidget::updateGeometries();
    scheduleRowSync();
}

// Queued rather than run at once, since placing widgets in the middle of Qt's layout pass could
// start another one. The flag folds several layout changes into one sync.
void PlaybookItemListWidget::scheduleRowSync() {
    if (rowSyncQueued_ || !rowWidget) return;
    rowSyncQueued_ = true;
    QMetaObject::invokeMethod(this, &PlaybookItemListWidget::syncRowWidgets, Qt::QueuedConnection);
}

void PlaybookItemListWidget::syncRowWidgets() {
    // Cleared before the sync, so a layout change that the sync itself causes can queue another.
    rowSyncQueued_ = false;
    if (rowWidget) liveRows_.sync();
}

bool PlaybookItemListWidget::eventFilter(QObject* watched, QEvent* event) {
    // A row's body (its labels and gaps, not its buttons) clicks and drags like the list itself,
    // so Ctrl, Shift and dragging work the same on a live row.
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonDblClick)
        return QListWidget::eventFilter(watched, event);
    auto* row = qobject_cast<QWidget*>(watched);
    // Only widgets placed directly in the viewport are rows; others keep their normal handling.
    if (!row || row->parentWidget() != viewport()) return QListWidget::eventFilter(watched, event);
    // A move reports no button of its own, just the buttons held down, so it is tested differently
    // from a press or release.
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Other buttons are left to the row, so a right click's menu request reaches the list's menu.
    if (type == QEvent::MouseMove ? !(mouse->buttons() & Qt::LeftButton) : mouse->button() != Qt::LeftButton)
        return false;
    // The handlers look rows up by viewport position, so the point is translated: a press 10
    // pixels down a row that starts at 120 becomes 130.
    const QPointF at = row->mapTo(viewport(), mouse->position());
    QMouseEvent forwarded(type, at, viewport()->mapToGlobal(at), mouse->button(), mouse->buttons(), mouse->modifiers());
    switch (type) {
    case QEvent::MouseButtonPress: mousePressEvent(&forwarded); break;
    case QEvent::MouseButtonRelease: mouseReleaseEvent(&forwarded); break;
    case QEvent::MouseButtonDblClick: mouseDoubleClickEvent(&forwarded); break;
    default: mouseMoveEvent(&forwarded); break;
    }
    // Handled here, so the row widget does not get the event as well.
    return true;
}

// Returns the delegate of the running item drag, building it on first use, or null if this window
// drags no item. endParting() drops it, after which the next call measures the rows again.
PlaybookItemListDropDelegate* PlaybookItemListWidget::itemDrop() {
    if (!drop_ && content_.draggingItemID() && content_.arrangementBeforeDrag()) {
        // Taken once per drag: the frames stay as they are while it runs.
        dragOrder_ = content_.mergedOrder();
        std::map<PlaybookItemID, QRectF> frames;
        // Stops at the shorter of the two, in case the list and the merged order differ in length
        // for a moment.
        for (int i = 0; i < count() && i < static_cast<int>(dragOrder_.size()); ++i)
            frames.emplace(dragOrder_[static_cast<size_t>(i)], QRectF(visualItemRect(item(i))));
        // The list puts its spacing on both sides of a row, so neighbours lie twice that apart: 4
        // pixels for a spacing of 2.
        drop_.emplace(content_.itemListDrop(std::move(frames), indicator_, 2.0 * spacing()));
        dragMoving_ = drop_->movingRows(*content_.draggingItemID());
    }
    return drop_ ? &*drop_ : nullptr;
}

// Gives the row in the whole order where a drop at y would insert, or count() when no valid drag
// is running or no place is found.
int PlaybookItemListWidget::insertionRow(int y) {
    PlaybookItemListDropDelegate* drop = itemDrop();
    if (!drop || !drop->validateDrop()) return count();
    drop->dropUpdated(y);
    const auto insertion = drop->insertion(y);
    if (!insertion) return count();
    // The place among the rows that stay, as a position of the whole order.
    size_t staying = 0;
    // The delegate counts only rows that stay. With A B C D and B moving, index 2 means D among A
    // C D; skipping B, the loop returns position 3. An index past the last staying row falls
    // through to the end of the order.
    for (size_t at = 0; at < dragOrder_.size(); ++at) {
        if (dragMoving_.contains(dragOrder_[at])) continue;
        if (staying++ == insertion->index) return static_cast<int>(at);
    }
    return static_cast<int>(dragOrder_.size());
}

// Opens the gap by shifting live widgets, leaving the list's own layout as it is. Rows being
// dragged are hidden, and both effects are undone once the indicator is no longer parted.
void PlaybookItemListWidget::placePartedRows() {
    if (!indicator_.parted()) {
        updateEditorGeometries(); // back where the list lays them out
        for (const QPersistentModelIndex& row : liveRows_.rows())
            if (QWidget* widget = indexWidget(row)) widget->show();
        return;
    }
    for (const QPersistentModelIndex& row : liveRows_.rows()) {
        QWidget* widget = indexWidget(row);
        // A row beyond the order taken at the start of the drag has no id to look up, so it stays
        // where it is.
        if (!widget || row.row() >= static_cast<int>(dragOrder_.size())) continue;
        const PlaybookItemID& id = dragOrder_[static_cast<size_t>(row.row())];
        widget->setVisible(!dragMoving_.contains(id));
        const QRect rect = visualRect(row);
        // Measured from the list's own rectangle, not from where the widget is now, so repeated
        // calls do not add up: top 40 with offset 23.6 gives 64 each time.
        widget->move(widget->x(), rect.top() + static_cast<int>(std::lround(indicator_.offset(id))));
    }
}

// Also called when the drag merely leaves the list, so it must not end the drag itself; that is
// left to endItemDrag().
void PlaybookItemListWidget::endParting() {
    drop_.reset();
    dragOrder_.clear();
    dragMoving_.clear();
    indicator_.set(std::nullopt, PlaybookDropMotion::none);
}

// Left presses skip the base class, so Qt's own selection and drag handling do not compete with
// PlaybookContent. The position and row are kept for the move and release that follow.
void PlaybookItemListWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QListWidget::mousePressEvent(event);
    const int row = indexAt(event->position().toPoint()).row();
    pressedAt_ = event->position().toPoint();
    pressedRow_ = row;
    pressedPlain_ = false;
    // On free space pressedRow_ is -1, which makes both the move and the release do nothing.
    if (row < 0) return;
    const auto mode = PlaybookContent::clickMode(event->modifiers());
    if (mode == PlaybookContent::ClickMode::plain) {
        // Decided on release: a press that becomes a drag keeps the multi-selection it drags.
        pressedPlain_ = true;
        return;
    }
    // Clicks with a modifier take effect on the press, and pressedPlain_ stays false so the
    // release does not count them again.
    content_.handleRowClick(row, mode);
}

void PlaybookItemListWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_ || pressedRow_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
    // Sideways and vertical travel are added: with a drag distance of 10, 6 and 5 pixels start a
    // drag, 6 and 3 do not.
    if ((event->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    const int row = pressedRow_;
    // Forgotten before the drag, because dragRow() blocks until it is over and no later move or
    // release may take the press up again.
    pressedAt_.reset();
    pressedRow_ = -1;
    pressedPlain_ = false;
    dragRow(row);
}

void PlaybookItemListWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QListWidget::mouseReleaseEvent(event);
    // Copied and cleared first, so the press is over whichever way this returns and whatever the
    // click sets off.
    const int row = pressedRow_;
    const bool plain = pressedPlain_;
    pressedAt_.reset();
    pressedRow_ = -1;
    pressedPlain_ = false;
    // Counts as a click only if the button comes up over the row it went down on.
    if (!plain || row < 0 || row != indexAt(event->position().toPoint()).row()) return;
    // A clip row keeps its own click memory: a second click on its title edits the title.
    if (auto* clip = qobject_cast<ClipItemRow*>(indexWidget(model()->index(row, 0)))) {
        clip->click(clip->targetAt(clip->mapFrom(viewport(), event->position().toPoint())), UiClock::main().now(), false);
        return;
    }
    // The item is opened only if the click handler agrees.
    if (content_.handleRowClick(row, PlaybookContent::ClickMode::plain)) content_.selectItem(row, true);
}

// Qt sends a double click in place of the second press. Treating it as a press gives the second
// release a row to act on; otherwise the second click would be lost.
void PlaybookItemListWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void PlaybookItemListWidget::keyPressEvent(QKeyEvent* event) {
    // The keypad's Delete carries the keypad modifier and is allowed; with another modifier, or if
    // nothing is there to remove, the key goes to the base class.
    const bool remove = (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
                        !(event->modifiers() & ~Qt::KeypadModifier);
    if (remove && content_.askToRemoveSelectedItem()) return event->accept();
    QListWidget::keyPressEvent(event);
}

void PlaybookItemListWidget::dragRow(int row) {
    const QString text = content_.beginItemDrag(row);
    // An empty text means that PlaybookContent started no drag, so there is nothing to end either.
    if (text.isEmpty()) return;
    runTextDrag(this, text, Qt::MoveAction | Qt::CopyAction, dragTitle ? dragTitle(row) : QString());
    endItemDrag();
}

void PlaybookItemListWidget::endItemDrag() {
    // Ends the drag in PlaybookContent first, so that itemDrop() cannot build a new delegate for
    // it after endParting() has dropped this one.
    content_.endItemDrag();
    endParting();
    viewport()->update();
}

void PlaybookItemListWidget::dragEnterEvent(QDragEnterEvent* event) {
    // Only this window's own running row drag reorders here; one that left the list is over.
    PlaybookItemListDropDelegate* drop = itemDrop();
    if (!event->mimeData()->hasText() || !drop || !drop->validateDrop()) return event->ignore();
    drop->dropEntered();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// Goes through itemDrop() and validates again on each move, so a drag that has become invalid is
// refused midway.
void PlaybookItemListWidget::dragMoveEvent(QDragMoveEvent* event) {
    PlaybookItemListDropDelegate* drop = itemDrop();
    if (!drop || !drop->validateDrop()) return event->ignore();
    drop->dropUpdated(event->position().y());
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PlaybookItemListWidget::dragLeaveEvent(QDragLeaveEvent* event) {
    // Uses drop_ and not itemDrop(), because leaving should not build a delegate just to tell it
    // goodbye.
    if (drop_) drop_->dropExited();
    endParting();
    viewport()->update();
    event->accept();
}

void PlaybookItemListWidget::dropEvent(QDropEvent* event) {
    // Must run before endParting(), which destroys the delegate. Without a delegate the drop is
    // refused.
    const bool taken = drop_ && drop_->performDrop(event->position().y());
    endParting();
    viewport()->update();
    if (!taken) return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

} // namespace vantorel
