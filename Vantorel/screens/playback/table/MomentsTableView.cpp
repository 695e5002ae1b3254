/*
 * Shows moments in a grid, docked or popped out, and turns clicks, drags and menu choices into
 * calls on the bridge. Change signals from the data and the selection come back here and queue
 * either a whole rebuild or a refresh of named rows, both fed by rowsBuilder. One cell edit can be
 * open at a time: edits_ holds its draft, the popup writes into that draft, and committing,
 * cancelling or moving closes the popup before the rows are refreshed. The flags rebuilding_,
 * rebuildPending_ and detached_ keep these paths from running into one another.
 */
#include "screens/playback/table/MomentsTableView.h"

#include <algorithm>
#include <iterator>

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "screens/blueprints/LayerChipEditor.h"
#include "screens/compare/CompareView.h"
#include "state/FloatingPanelBridge.h"
#include "screens/playback/table/MomentCellDelegate.h"
#include "screens/playback/table/MomentsEmptyState.h"
#include "screens/playback/table/MomentNoteCell.h"
#include "screens/playback/table/MomentTableHeader.h"
#include "screens/playback/table/MomentTableModel.h"
#include "screens/playback/table/TableRules.h"
#include "screens/timeline/TimelineMenus.h"
#include "services/AppLanguage.h"
#include "state/MomentsTableData.h"
#include "state/PlaybackSelection.h"
#include "state/TimelineStateManager.h"
#include "state/PlaybackSession.h"
#include "ui/Badges.h"
#include "ui/ColorControls.h"
#include "ui/ScaledFont.h"
#include "ui/Symbols.h"
#include "ui/ThemeColors.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// A row drag carries the moment's id under this type, and the viewport takes a drag for reordering
// by the same type, so both ends must use this constant.
constexpr const char* kMomentReorderType = "com.vantorel.moment-reorder";
constexpr int kTableRowHeight = 30;

// The bar's buttons take the theme's text colour, as the screen's own do.
QIcon tableBarIcon(const QString& symbol) { return Symbols::tintedIcon(symbol, ThemeColors::current().primaryText); }
// A section is this much wider than its column's stored width: added when the sections are sized,
// taken off again when a resize is reported.
constexpr int kCellTrailing = MomentTableHeader::kCellTrailing;


// A popup at a cell: closing it by a click outside stores the edit, Escape drops it.
class CellEditorPopup : public QFrame {
public:
    // `accent`: the chips' colour, the layer type's own where it has one.
    CellEditorPopup(MomentsTableView& table, const TableCellEdit& edit, const QColor& accent, QWidget* parent)
        : QFrame(parent, Qt::Popup), table_(table) {
        setFrameShape(QFrame::StyledPanel);
        // Closing deletes the popup later, from the event loop, so finish() can close it first and
        // still run a step that reaches the table through this object.
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(10, 10, 10, 10);
        // The kind of content picks the editor: a plain text box for notes, the chip editor for a
        // layer. One of notes_ and chips_ therefore stays null, and the code below tests them to
        // tell the two apart.
        if (const auto* notes = std::get_if<TableCellEdit::Notes>(&edit.content)) {
            notes_ = new QPlainTextEdit(this);
            notes_->setObjectName(QStringLiteral("noteCellEditor"));
            notes_->setPlaceholderText(localized("Add note\u2026"));
            notes_->setPlainText(QString::fromStdString(notes->text));
            notes_->setFixedWidth(280);
            // Room for six lines and 12 points around them: a line spacing of 16 gives 6 * 16 + 12
            // = 108.
            notes_->setFixedHeight(notes_->fontMetrics().lineSpacing() * 6 + 12);
            notes_->moveCursor(QTextCursor::End);
            notes_->installEventFilter(this);
            // Connected after the text is filled in, so opening the editor does not count as a
            // change. The edit is captured by value because the one passed in belongs to the table
            // and may be replaced; its original text goes along unchanged with each draft, for the
            // commit to hand on.
            QObject::connect(notes_, &QPlainTextEdit::textChanged, this, [this, edit] {
                table_.updateDraft(TableCellEdit::Notes{std::get<TableCellEdit::Notes>(edit.content).original,
                                                        notes_->toPlainText().toStdString()});
            });
            layout->addWidget(notes_);
        } else {
            const auto& layer = std::get<TableCellEdit::Layer>(edit.content);
            LayerChipEditor::Actions actions;
            // The layer type is copied into the callback, since the edit it is read from belongs
            // to the table.
            actions.changed = [this, type = layer.layerType](const LayerDraft& draft) {
                table_.updateDraft(TableCellEdit::Layer{type, draft});
            };
            actions.onDone = [this] { finish([this] { table_.commitCellEdit(); }); };
            actions.onCancel = [this] { finish([this] { table_.cancelCellEdit(); }); };
            chips_ = new LayerChipEditor(layer.draft, accent, std::move(actions), this);
            line_ = chips_->field();
            // After the chip editor's own filter: Tab and Shift-Tab still step through the cells.
            line_->installEventFilter(this);
            layout->addWidget(chips_);
        }
    }

    // The widget that takes the focus once the popup is shown.
    QWidget* field() const { return notes_ ? static_cast<QWidget*>(notes_) : line_; }
    // For when the table itself ends the edit. The flag has to be set before close(), because
    // closing hides the popup at once and hideEvent would otherwise queue a commit.
    void closeQuietly() {
        quiet_ = true;
        close();
    }

protected:
    // Turns keys in the field into steps of the table. Returning true swallows the key, so Tab
    // neither enters a tab in the note nor moves the focus; returning false leaves it to the
    // field.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
        // Return and Escape belong to the chip editor, which commits typed values first.
        if (chips_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape))
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (notes_ && shift) return false; // a new line
            finish([this] { table_.commitCellEdit(); });
            return true;
        case Qt::Key_Escape:
            finish([this] { table_.cancelCellEdit(); });
            return true;
        case Qt::Key_Tab:
            finish([this] { table_.moveCellEdit(false); });
            return true;
        // Qt reports Shift and Tab together as Key_Backtab, so the shift flag need not be tested
        // here.
        case Qt::Key_Backtab:
            finish([this] { table_.moveCellEdit(true); });
            return true;
        default:
            return false;
        }
    }
    // Closed by a click outside: the edit is stored.
    void hideEvent(QHideEvent* event) override {
        QFrame::hideEvent(event);
        if (!quiet_) {
            // Set here as well, so that a second hide of the same popup queues no second commit.
            quiet_ = true;
            QPointer<MomentsTableView> table(&table_);
            // Queued, so the commit and the rebuild it brings run after the popup has finished
            // closing. The application is the receiver because a call queued on the popup would be
            // dropped when the popup is deleted; the table may be gone by then, hence the guarded
            // pointer.
            QMetaObject::invokeMethod(qApp, [table] { if (table) table->commitCellEdit(); }, Qt::QueuedConnection);
        }
    }

private:
    // Marks the close as deliberate, closes, then runs the step. In another order hideEvent would
    // queue a commit after the step, so a cancelled edit or the next cell's edit could be met by
    // it. If the table goes away during close(), the step is skipped.
    void finish(const std::function<void()>& step) {
        quiet_ = true;
        QPointer<MomentsTableView> table(&table_);
        close();
        if (table) step();
    }

    MomentsTableView& table_;
    QLineEdit* line_ = nullptr;
    LayerChipEditor* chips_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    bool quiet_ = false;
};

// Escape in the header's rename field: nothing is renamed.
class HeaderRenameEscape : public QObject {
public:
    explicit HeaderRenameEscape(MomentsTableView* table) : QObject(table), table_(table) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Other keys and events go on to the field, Return among them, which the field reports as
        // returnPressed.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        table_->cancelHeaderRename();
        // Deleted later, not at once: the field is still in the middle of handling this key.
        watched->deleteLater();
        return true;
    }

private:
    MomentsTableView* table_;
};

// Builds the popup that lists a moment's players, with a button to remove each, a team choice and
// a menu to add players from that team. The linked players are read once, when it opens.
QWidget* playerPopover(MomentsTableView& table, FloatingPanelBridge& bridge, MomentsTableData& data,
                       PlaybackSession& session, const std::string& momentId, QWidget* parent) {
    auto* popup = new QFrame(parent, Qt::Popup);
    popup->setObjectName(QStringLiteral("playerPopover"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFixedWidth(240);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto* title = new QLabel(localized("Players"), popup);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    // A bridge without this callback gives an empty list, and the popup then offers just the
    // adding part.
    const auto linked = bridge.getLinkedPlayers ? bridge.getLinkedPlayers(momentId) : std::vector<PlayerInfo>{};
    for (const PlayerInfo& player : linked) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromStdString(player.jerseyText()), popup));
        row->addWidget(new QLabel(QString::fromStdString(player.name), popup), 1);
        auto* remove = new QToolButton(popup);
        remove->setText(QStringLiteral("\u2715"));
        remove->setAutoRaise(true);
        // The ids are captured by value because the list they come from is local. Closing after
        // the removal spares the popup from updating its rows, which were built from the list read
        // at opening.
        QObject::connect(remove, &QToolButton::clicked, popup, [&bridge, momentId, id = player.id, popup] {
            FloatingPanelBridge::call(bridge.removePlayerFromMoment, momentId, id);
            popup->close();
        });
        row->addWidget(remove);
        layout->addLayout(row);
    }
    auto* teams = new QComboBox(popup);
    // This entry carries no data, so currentData() gives an invalid variant for it, which the code
    // below reads as no team chosen.
    teams->addItem(localized("Select team"));
    // Where the table has its own chosenTeamId callback its answer wins, even when that is no
    // team; otherwise the team kept in the session is used.
    const auto teamId = table.chosenTeamId ? table.chosenTeamId() : session.selectedTeamForNote.get();
    for (const Team& team : data.allTeams.get()) {
        teams->addItem(QString::fromStdString(team.name), QString::fromStdString(team.id));
        // The entry just added is the last one: for the third team the box holds 4 entries,
        // counting the one without a team, and index 3 is chosen.
        if (teamId && team.id == *teamId) teams->setCurrentIndex(teams->count() - 1);
    }
    layout->addWidget(teams);
    auto* add = new QToolButton(popup);
    add->setText(localized("Add player"));
    add->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(add);
    // Refills the add menu for the team now in the box. It runs once below and again on each
    // change of team, and takes a copy of the linked players because it outlives this function. A
    // message from offeredPlayers appears as a disabled entry.
    auto fill = [&data, &bridge, menu, momentId, linked, teams] {
        menu->clear();
        const QVariant chosen = teams->currentData();
        const auto offer = offeredPlayers(chosen.isValid() ? std::optional(chosen.toString().toStdString()) : std::nullopt,
                                          data.allPlayers.get(), linked);
        if (offer.message) menu->addAction(localized(offer.message->c_str()))->setEnabled(false);
        for (const PlayerInfo& player : offer.players)
            menu->addAction(QString::fromStdString(player.jerseyLabel()), menu, [&bridge, momentId, player] {
                FloatingPanelBridge::call(bridge.addPlayerToMoment, momentId, player);
            });
    };
    fill();
    // Connected after the team was preselected above, so merely opening the popup does not write
    // to the session.
    QObject::connect(teams, &QComboBox::currentIndexChanged, popup, [&session, teams, fill] {
        const QVariant chosen = teams->currentData();
        session.selectedTeamForNote = chosen.isValid() ? std::optional(chosen.toString().toStdString()) : std::nullopt;
        // A player picked under the former team need not belong to the new one, so the choice is
        // dropped with it.
        session.selectedPlayerForNote = std::nullopt;
        fill();
    });
    add->setMenu(menu);
    layout->addWidget(add);
    // Covers every way of closing, a click outside included. With the id forgotten, the next
    // rebuild does not open the popover again.
    QObject::connect(popup, &QObject::destroyed, &table, [&table] { table.setPlayerPopover(std::nullopt); });
    return popup;
}

// The header's leading corner above the row numbers and stars: the column configuration, the
// "#" of the numbers and the star header, which puts starred moments first.
class TableGutterHeader : public QWidget {
public:
    TableGutterHeader(FloatingPanelBridge& bridge, PlaybackSession& session, QWidget* parent)
        : QWidget(parent), session_(session) {
        setObjectName(QStringLiteral("tableGutterHeader"));
        // The widget lies on top of the table's corner, so it needs a filled background of its own
        // to hide what is beneath.
        setAutoFillBackground(true);
        QPalette shade = palette();
        shade.setColor(QPalette::Window, ThemeColors::current().surfaceBackground);
        setPalette(shade);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(MomentTableGutter::kLeadingInset, 0, 0, 0);
        row->setSpacing(0);
        auto* numbers = new QWidget(this);
        // The same widths and inset as in the gutter, so the "#" and the star stand straight above
        // the numbers and the stars of the rows.
        numbers->setFixedWidth(MomentTableGutter::kNumberWidth);
        auto* slot = new QHBoxLayout(numbers);
        slot->setContentsMargins(0, 0, 0, 0);
        slot->setSpacing(2);
        const QColor tertiary = ThemeColors::current().tertiaryText;
        configure_ = new QToolButton(numbers);
        configure_->setObjectName(QStringLiteral("gutterConfigureColumns"));
        configure_->setAutoRaise(true);
        configure_->setIcon(Symbols::tintedIcon(QStringLiteral("slider.horizontal.3"), tertiary));
        configure_->setIconSize({10, 10});
        configure_->setToolTip(localized("Configure columns"));
        QObject::connect(configure_, &QToolButton::clicked, this,
                         [&bridge] { FloatingPanelBridge::call(bridge.showColumnConfiguration); });
        auto* number = new QLabel(QStringLiteral("#"), numbers);
        QFont medium = scaledSystemFont(10, QFont::Medium);
        number->setFont(medium);
        number->setStyleSheet(QStringLiteral("color: %1;").arg(tertiary.name()));
        slot->addStretch();
        slot->addWidget(configure_);
        slot->addWidget(number);
        slot->addStretch();
        row->addWidget(numbers);
        star_ = new QToolButton(this);
        star_->setObjectName(QStringLiteral("gutterStarHeader"));
        star_->setAutoRaise(true);
        star_->setFixedWidth(MomentTableGutter::kStarWidth);
        star_->setStyleSheet(QStringLiteral("QToolButton { color: #ffd700; border: none; }"));
        // The click just asks the bridge for the change; the arrow appears when the session
        // reports it and refresh() runs.
        QObject::connect(star_, &QToolButton::clicked, this,
                         [&bridge] { FloatingPanelBridge::call(bridge.toggleStarredFirst); });
        row->addWidget(star_);
        row->addStretch();
        refresh();
    }

    // The star shows the small up arrow while starred moments come first.
    void refresh() { star_->setText(session_.sortStarredFirst ? QStringLiteral("\u2605\u2191") : QStringLiteral("\u2605")); }

private:
    PlaybackSession& session_;
    QToolButton* configure_ = nullptr;
    QToolButton* star_ = nullptr;
};

} // namespace

// Builds the model, view, delegate and headers, wires their callbacks to the bridge, then adds the
// bar and the empty state. The order matters at the end: rebuild() touches the headers, the empty
// state and the bar's widgets, so it comes last.
MomentsTableView::MomentsTableView(Kind kind, MomentsTableData& tableData, PlaybackSelection& selection,
                                   PlaybackSession& session, FloatingPanelBridge& bridge, QWidget* parent)
    : QWidget(parent), kind_(kind), tableData_(tableData), selection_(selection), session_(session), bridge_(bridge) {
    setObjectName(kind == Kind::docked ? QStringLiteral("momentsTable") : QStringLiteral("poppedOutMomentsTable"));
    model_ = new MomentTableModel(this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("momentsTableGrid"));
    view_->setModel(model_);
    // A row's new look reaches the gutter through the model's header signal, on which the table
    // itself would lay every row out again (a click's worth of time at 100,000 rows); its rows keep
    // their heights, so only new column titles call for that.
    QObject::disconnect(model_, &QAbstractItemModel::headerDataChanged, view_, nullptr);
    connect(model_, &QAbstractItemModel::headerDataChanged, view_, [view = view_](Qt::Orientation orientation) {
        if (orientation == Qt::Horizontal) view->doItemsLayout();
    });
    delegate_ = new MomentCellDelegate(*model_, view_);
    view_->setItemDelegate(delegate_);
    delegate_->selectedCount = [this] { return selection_.selectedMomentIds->size(); };
    // Whether a note shows its symbol depends on the cell's rectangle, which the view knows and
    // the model does not, so the model asks back through this callback.
    model_->showsNoteSymbol = [this](const QModelIndex& index) {
        return delegate_->noteSymbolRect(index, view_->visualRect(index)).has_value();
    };
    // Qt's own selection and editing stay off: the selected moments live in selection_ and are
    // painted from the row data, and cells are edited in popups opened by cellPressed.
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setShowGrid(false);
    view_->setWordWrap(true);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->setCornerButtonEnabled(false);
    header_ = new MomentTableHeader(*model_, tableData_, session_, kind == Kind::docked, view_);
    view_->setHorizontalHeader(header_);
    gutter_ = new MomentTableGutter(*model_, view_);
    view_->setVerticalHeader(gutter_);
    gutter_->setDefaultSectionSize(kTableRowHeight);
    // Over the table's corner, which scrolls with nothing: it stays at the left like the gutter.
    gutterHeader_ = new TableGutterHeader(bridge_, session_, view_);

    header_->layerDotColor = [this](const std::string& type) {
        const auto colour = bridge_.colorForLayerType ? bridge_.colorForLayerType(type) : std::nullopt;
        return colour.value_or(ThemeManager::shared().colors().tertiaryText);
    };
    header_->onClick = [this](int section) {
        const auto modifiers = QApplication::keyboardModifiers();
        headerClicked(section, modifiers.testFlag(Qt::ShiftModifier) || modifiers.testFlag(Qt::ControlModifier));
    };
    // doubleClickInterval() is in milliseconds and the clicks are timed in seconds: 400 becomes
    // 0.4. headerClicked divides its clock in the same way.
    headerClicks_.window = QApplication::doubleClickInterval() / 1000.0;
    header_->onModeClick = [this](int section, const QPoint& at) {
        const MomentRowColumn* column = model_->column(section);
        const auto modeKey = column ? sortModeKeyForColumn(column->def.id) : std::nullopt;
        // Columns without a sort mode key have no mode menu.
        if (!modeKey) return;
        const auto it = session_.columnSortModes->find(*modeKey);
        // A column with no entry in the map counts as alphabetical, so that item is ticked.
        const bool frequency = it != session_.columnSortModes->end() && it->second == ColumnSortMode::frequency;
        QMenu menu(this);
        QAction* alpha = menu.addAction(localized("Alphabetical"), this, [this, key = *modeKey] {
            FloatingPanelBridge::call(bridge_.setSortMode, key, ColumnSortMode::alphabetical);
        });
        QAction* freq = menu.addAction(localized("Frequency"), this, [this, key = *modeKey] {
            FloatingPanelBridge::call(bridge_.setSortMode, key, ColumnSortMode::frequency);
        });
        alpha->setCheckable(true);
        freq->setCheckable(true);
        (frequency ? freq : alpha)->setChecked(true);
        menu.exec(at);
    };
    header_->onMenu = [this](int section, const QPoint& at) {
        const MomentRowColumn* column = model_->column(section);
        if (!column) return;
        QMenu menu(this);
        fillColumnMenu(menu, column->def.id);
        // fillColumnMenu adds nothing for the actions column, and an empty menu is not shown.
        if (!menu.isEmpty()) menu.exec(at);
    };
    connect(header_, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        const MomentRowColumn* column = model_->column(section);
        // The signal also comes when rebuild() or the correction below sets a size. rebuilding_
        // marks those, so that just a width dragged by the user reaches the bridge.
        if (rebuilding_ || !column) return;
        // With a trailing space of 6, a section dragged to 126 asks for a width of 120. Should the
        // column's limits give 140 instead, the section is set to 146 and 140 is what gets stored.
        const double width = resizedColumnWidth(size - kCellTrailing, 0, column->def.minWidth, column->def.maxWidth);
        if (width + kCellTrailing != size) {
            rebuilding_ = true;
            header_->resizeSection(section, static_cast<int>(width) + kCellTrailing);
            rebuilding_ = false;
        }
        FloatingPanelBridge::call(bridge_.setColumnWidth, column->def.id, width);
    });
    connect(header_, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        // Moving the section back below sends this signal a second time; the flag stops that call
        // here.
        if (rebuilding_) return;
        // The model holds the order: put the header back and move the column there.
        rebuilding_ = true;
        // With the header in its old order again, section numbers and model columns agree, so from
        // and to can be looked up in the model.
        header_->moveSection(to, from);
        rebuilding_ = false;
        const MomentRowColumn* dragged = model_->column(from);
        const MomentRowColumn* target = model_->column(to);
        if (!dragged || !target) return;
        auto order = tableData_.columnOrder.get();
        // moveOnto changes the local copy of the order. If it reports no move, nothing is sent;
        // otherwise the bridge gets the whole new order.
        if (!moveOnto(order, dragged->def.id, target->def.id, &TableColumnDef::id)) return;
        FloatingPanelBridge::call(bridge_.setColumnOrder, order);
    });

    gutter_->onSelect = [this](int row) {
        // The row may have gone between the press and this call, so it is looked up again and
        // ignored when absent.
        if (const MomentRowData* data = model_->row(row)) {
            const auto modifiers = QApplication::keyboardModifiers();
            FloatingPanelBridge::call(bridge_.handleRowTap, data->moment, modifiers.testFlag(Qt::ControlModifier),
                                      modifiers.testFlag(Qt::ShiftModifier));
        }
    };
    gutter_->onStar = [this](int row) {
        if (const MomentRowData* data = model_->row(row)) FloatingPanelBridge::call(bridge_.toggleStar, data->moment);
    };
    // Reordering by drag belongs to the docked table; the popped-out one neither starts such drags
    // nor takes drops.
    if (kind == Kind::docked)
        gutter_->onDragStart = [this](int row) {
            const MomentRowData* data = model_->row(row);
            if (!data) return;
            auto* drag = new QDrag(this);
            auto* mime = new QMimeData;
            mime->setData(QString::fromLatin1(kMomentReorderType), QByteArray::fromStdString(data->moment.id));
            drag->setMimeData(mime);
            showReorderDragPreview(*drag, QString::fromStdString(data->moment.momentCategory), this);
            // Lets the gutter paint the dragged row differently until the drag ends.
            gutter_->draggedMomentId = data->moment.id;
            gutter_->viewport()->update();
            // exec() runs its own event loop until the drag is over, and the table with its gutter
            // can be destroyed meanwhile; the guarded pointer tells.
            QPointer<MomentTableGutter> gutter(gutter_);
            drag->exec(Qt::MoveAction);
            if (gutter) {
                gutter->draggedMomentId.reset();
                gutter->viewport()->update();
            }
        };
    view_->viewport()->setAcceptDrops(kind == Kind::docked);
    // Left presses, drags and resizes of the grid are handled in eventFilter, ahead of the table
    // view's own handling.
    view_->viewport()->installEventFilter(this);
    // Tab and Return reach the popped-out table through the screen's keys.
    if (kind == Kind::poppedOut) view_->setTabKeyNavigation(false);

    connect(view_, &QTableView::customContextMenuRequested, this, &MomentsTableView::showRowMenu);
    empty_ = new MomentsEmptyState(view_->viewport());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBar());
    column->addWidget(view_, 1);

    auto changed = [this] { rebuildSoon(); };
    // Notes which moment was replaced; the work waits for the changed signal. This relies on
    // momentReplaced being sent before the changed signal that belongs to it.
    connect(&tableData_, &MomentsTableData::momentReplaced, this, [this](const std::string& id) {
        replacing_ = true;
        replacedRows_.insert(id);
    });
    connect(&tableData_, &SessionObject::changed, this, [this] {
        // Reads and clears the mark in one go. A change announced by momentReplaced refreshes the
        // noted rows, and the next one without such an announcement rebuilds the table whole.
        if (!std::exchange(replacing_, false)) {
            rebuildSoon();
            return;
        }
        refreshRowsSoon();
    });
    connect(&selection_, &SessionObject::changed, this, &MomentsTableView::selectionChanged);
    connect(&session_, &SessionObject::changed, this, [this] {
        // Sort state lives in the session, so the header is repainted and the star's arrow set
        // again, while the rows are left alone.
        header_->viewport()->update();
        static_cast<TableGutterHeader*>(gutterHeader_)->refresh();
        // The game's moments arriving ends the loading state even when there are none.
        if (empty_->isVisibleTo(view_)) empty_->setLoading(bridge_.isLoadingMoments && bridge_.isLoadingMoments());
    });
    // Row colours come from the theme by way of rowsBuilder, so a new theme needs new rows.
    connect(&ThemeManager::shared(), &ThemeManager::changed, this, changed);
    // The popped-out table answers the screen's requests to edit and to step through cells; the
    // docked one leaves these callbacks as they are.
    if (kind == Kind::poppedOut) {
        bridge_.editFirstCellRequested = [this] { editFirstCell(); };
        bridge_.moveToNextCellRequested = [this] { moveToAdjacentCell(false); };
        bridge_.moveToPreviousCellRequested = [this] { moveToAdjacentCell(true); };
    }
    rebuild();
}

MomentsTableView::~MomentsTableView() {
    // Closed quietly, so no commit is queued for a table that is being destroyed. A draft still
    // open is dropped.
    if (editorPopup_) static_cast<CellEditorPopup*>(editorPopup_.data())->closeQuietly();
    // A player popover still open goes now, without telling a table that is going.
    if (QWidget* popover = playerPopup_.data()) {
        // Without this, the popup's destroyed signal would call setPlayerPopover and start a
        // rebuild in the middle of the destructor.
        popover->disconnect(this);
        // Deleted here, while the members still exist. As a child widget it would otherwise go in
        // the base class's destructor, after them.
        delete popover;
    }
}

// Makes the row of buttons above the grid. The title with the count, the star filter and the
// search field exist in the popped-out bar alone, which is why rebuild() and rowsBuilder() test
// those pointers before using them.
QWidget* MomentsTableView::buildBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    auto button = [bar](const QString& symbol, const QString& text, const QString& tip) {
        auto* b = new QToolButton(bar);
        b->setIcon(Symbols::icon(symbol));
        if (!text.isEmpty()) {
            b->setText(text);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        b->setToolTip(tip);
        b->setAutoRaise(true);
        return b;
    };
    if (kind_ == Kind::poppedOut) {
        auto* dock = button(QStringLiteral("pip.exit"), localized("Dock"), {});
        connect(dock, &QToolButton::clicked, this, [this] { FloatingPanelBridge::call(bridge_.onDockInTable); });
        row->addWidget(dock);
        title_ = new QLabel(bar);
        title_->setObjectName(QStringLiteral("poppedOutTitle"));
        row->addWidget(title_);
    } else {
        // Collapse to this bar, pop the table out, then the panel's title.
        // Light icons: the bar sits on the dark panel background.
        collapseButton_ = button(QStringLiteral("chevron.down"), {}, localized("Collapse"));
        collapseButton_->setIcon(tableBarIcon(QStringLiteral("chevron.down")));
        collapseButton_->setObjectName(QStringLiteral("momentsCollapseButton"));
        // The callback is tested at the moment of the click, so the owner may set it after the
        // table has been built.
        connect(collapseButton_, &QToolButton::clicked, this, [this] {
            if (onToggleCollapsed) onToggleCollapsed();
        });
        row->addWidget(collapseButton_);
        auto* dock = button(QStringLiteral("pip.enter"), {}, localized("Pop out panel"));
        dock->setIcon(tableBarIcon(QStringLiteral("pip.enter")));
        dock->setObjectName(QStringLiteral("momentsDockButton"));
        connect(dock, &QToolButton::clicked, this, [this] {
            if (onToggleDock) onToggleDock();
        });
        row->addWidget(dock);
        auto* title = new QLabel(localized("Moments"), bar);
        title->setObjectName(QStringLiteral("momentsPanelTitle"));
        title->setStyleSheet(QStringLiteral("color: %1; font-weight: 500;").arg(ThemeManager::shared().colors().secondaryText.name()));
        row->addWidget(title);
    }
    row->addStretch(1);
    if (kind_ == Kind::poppedOut) {
        starFilter_ = button(QStringLiteral("star"), {}, {});
        starFilter_->setObjectName(QStringLiteral("starredOnlyButton"));
        starFilter_->setCheckable(true);
        // A checkable button flips by itself when clicked. The tick that lasts is the one
        // rebuild() sets from showOnlyStarred.
        connect(starFilter_, &QToolButton::clicked, this, [this] { FloatingPanelBridge::call(bridge_.onToggleStarFilter); });
        row->addWidget(starFilter_);
    }
    // Table text: wrapping and colour, shared by both tables.
    auto* text = button(QStringLiteral("textformat"), {}, localized("Table text: wrapping and color"));
    text->setObjectName(QStringLiteral("tableTextMenu"));
    text->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(text);
    // Filled anew at each opening, because both tables share these settings and the ticks could
    // otherwise be out of date.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        QSettings settings;
        const QString mode = settings.value(kTableTextColorModeKey, QStringLiteral("default")).toString();
        // The argument is the item's new tick: choosing it while unticked stores true. The value
        // is stored before rebuild(), which reads the settings again.
        QAction* wrap = menu->addAction(localized("Wrap Text"), this, [this](bool on) {
            QSettings().setValue(kTableWrapsTextKey, on);
            rebuild();
        });
        wrap->setCheckable(true);
        wrap->setChecked(settings.value(kTableWrapsTextKey, false).toBool());
        menu->addSeparator();
        // The keys are string literals, which live as long as the program, so the callbacks may
        // keep plain pointers to them.
        for (auto [key, label] : {std::pair{"default", "Themed (default)"}, {"white", "All White"}, {"black", "All Black"}}) {
            QAction* item = menu->addAction(localized(label), this, [this, key] {
                QSettings().setValue(kTableTextColorModeKey, QString::fromLatin1(key));
                rebuild();
            });
            item->setCheckable(true);
            item->setChecked(mode == QLatin1String(key));
        }
    });
    text->setMenu(menu);
    row->addWidget(text);
    if (kind_ == Kind::poppedOut) {
        auto* filter = button(QStringLiteral("line.3.horizontal.decrease.circle"), {}, localized("Filters"));
        connect(filter, &QToolButton::clicked, this, [this] { FloatingPanelBridge::call(bridge_.onShowFilter); });
        row->addWidget(filter);
        auto* add = button(QStringLiteral("plus"), {}, localized("Add column"));
        add->setObjectName(QStringLiteral("addColumnButton"));
        connect(add, &QToolButton::clicked, this, [this] { FloatingPanelBridge::call(bridge_.addCustomColumn); });
        row->addWidget(add);
        search_ = new QLineEdit(bar);
        search_->setObjectName(QStringLiteral("poppedOutSearch"));
        search_->setPlaceholderText(localized("Search moments..."));
        search_->setFixedWidth(160);
        search_->setClearButtonEnabled(true);
        // The search text lives in this field and reaches the rows through rowsBuilder, so a
        // change of text needs nothing but a rebuild.
        connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
        row->addWidget(search_);
    } else {
        auto* configure = button(QStringLiteral("slider.horizontal.3"), {}, localized("Configure columns"));
        connect(configure, &QToolButton::clicked, this,
                [this] { FloatingPanelBridge::call(bridge_.showColumnConfiguration); });
        // Made after the text menu but placed in front of it.
        row->insertWidget(row->indexOf(text), configure);
        // What setCollapsed hides. The collapse and pop-out buttons and the title stay, so the
        // panel can be opened again.
        collapsible_ = {configure, text, view_};
    }
    return bar;
}

void MomentsTableView::setCollapsed(bool collapsed) {
    // The popped-out bar has no collapse button, so going on would use a pointer that buildBar did
    // not set.
    if (kind_ != Kind::docked) return;
    collapsed_ = collapsed;
    for (QWidget* widget : collapsible_) widget->setVisible(!collapsed);
    collapseButton_->setIcon(tableBarIcon(collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down")));
    collapseButton_->setToolTip(collapsed ? localized("Expand") : localized("Collapse"));
}

// Gathers changes that arrive close together: the first call queues a rebuild and the others
// return at once, so three signals in a row cost one rebuild. If rebuild() runs directly before
// the queued call, it clears the flag and that call does nothing.
void MomentsTableView::rebuildSoon() {
    if (std::exchange(rebuildPending_, true)) return;
    QPointer<MomentsTableView> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (self && self->rebuildPending_) self->rebuild();
    }, Qt::QueuedConnection);
}

void MomentsTableView::refreshRowsSoon() {
    QPointer<MomentsTableView> self(this);
    QMetaObject::invokeMethod(this, [self] {
        // A pending rebuild covers these rows too, so the refresh is left to it.
        if (!self || self->rebuildPending_ || self->detached_) return;
        // The set is emptied as it is taken. When several refreshes are queued, the first handles
        // the ids gathered so far and the later ones find none.
        if (!self->replacedRows_.empty()) self->rebuildRows(std::exchange(self->replacedRows_, {}));
        self->revealSelectedRow();
    }, Qt::QueuedConnection);
}

// A new selection changes the look of the rows it leaves and enters alone (and of the selected
// row, which shows whether it leads several); a large change rebuilds every row.
void MomentsTableView::selectionChanged() {
    // Up to this many rows are refreshed one by one; 65 or more bring a whole rebuild.
    constexpr size_t kRowsRefreshedAlone = 64;
    const auto& selected = selection_.selectedMoment.get();
    std::optional<std::string> lead = selected ? std::optional(selected->id) : std::nullopt;
    const std::set<std::string>& ids = selection_.selectedMomentIds.get();
    std::set<std::string> touched;
    // Finds the ids that are in one set but not in both: from {a, b} to {b, c} that is a and c,
    // while b keeps its look. The algorithm needs sorted input, which std::set gives.
    std::ranges::set_symmetric_difference(shownSelectionIds_, ids, std::inserter(touched, touched.end()));
    // The old and the new lead are added even when they stay selected. Going from {a} to {a, b}
    // with a as the lead, the difference is just b, yet a must be redrawn because it now leads two
    // rows.
    if (lead != shownSelectionLead_ || !touched.empty())
        for (const auto* id : {&lead, &shownSelectionLead_})
            if (*id) touched.insert(**id);
    // What is shown is updated after the comparison above, and is the starting point for the next
    // one.
    shownSelectionLead_ = std::move(lead);
    shownSelectionIds_ = ids;
    if (touched.size() > kRowsRefreshedAlone) {
        rebuildSoon();
        return;
    }
    replacedRows_.merge(touched);
    refreshRowsSoon();
}

// Ends the table's work ahead of its destruction. The flag comes first, so that calls already
// queued and the popups closing below find it set and rebuild nothing. An edit still open is
// closed without being stored.
void MomentsTableView::detach() {
    detached_ = true;
    disconnect(&tableData_, nullptr, this, nullptr);
    disconnect(&selection_, nullptr, this, nullptr);
    disconnect(&session_, nullptr, this, nullptr);
    if (editorPopup_) static_cast<CellEditorPopup*>(editorPopup_.data())->closeQuietly();
    if (playerPopup_) playerPopup_->close();
    if (wholeNote_) wholeNote_->close();
}

// Gathers what the look of the rows depends on: data, selection, theme, text settings, the open
// edit, the open player popover and the search text. Both kinds of refresh use it, so a row looks
// the same whichever way it was updated. Settings not yet stored mean the default colour and no
// wrapping.
MomentTableRows MomentsTableView::rowsBuilder() const {
    QSettings settings;
    MomentTableRows builder{tableData_, selection_, bridge_, ThemeManager::shared().colors(),
                            ThemeManager::shared().isLightMode()};
    builder.textColorMode = settings.value(kTableTextColorModeKey, QStringLiteral("default")).toString().toStdString();
    builder.wrapsText = settings.value(kTableWrapsTextKey, false).toBool();
    builder.editing = edits_.editing;
    builder.playerPopoverMomentId = playerPopoverMomentId_;
    if (search_) builder.searchText = search_->text().toStdString();
    return builder;
}

// Updates the named rows in place and falls back to a whole rebuild where that is not enough.
// During a rebuild, or after detach(), it does nothing.
void MomentsTableView::rebuildRows(const std::set<std::string>& momentIds) {
    if (rebuilding_ || detached_) return;
    // Running the awaited rebuild now also clears its flag, so the queued call finds nothing left
    // to do.
    if (rebuildPending_) {
        rebuild();
        return;
    }
    const MomentTableRows builder = rowsBuilder();
    // Wrapped rows take their heights from every row's text: those rebuild whole.
    const int changed = builder.wrapsText != rowsWrap_ || builder.wrapsText ? -1 : model_->refreshRows(builder, momentIds);
    // A negative number asks for a whole rebuild: text is wrapped, wrapping has just been
    // switched, or the model could not refresh these rows alone.
    if (changed < 0) {
        rebuild();
        return;
    }
    lastChanged_ = changed;
}

// Brings the rows, section sizes, empty state, bar and popups in line with the current data. It
// takes over whatever was waiting, so the pending flag and the noted rows are cleared at the
// start.
void MomentsTableView::rebuild() {
    if (rebuilding_ || detached_) return;
    rebuildPending_ = false;
    replacedRows_.clear();
    // Held while the sections are resized below, so that the sizes set here are not reported to
    // the bridge as widths chosen by the user.
    rebuilding_ = true;
    const auto& selected = selection_.selectedMoment.get();
    // Records the selection these rows are built with, so that selectionChanged compares the next
    // one with what is on screen.
    shownSelectionLead_ = selected ? std::optional(selected->id) : std::nullopt;
    shownSelectionIds_ = selection_.selectedMomentIds.get();
    const MomentTableRows builder = rowsBuilder();
    lastChanged_ = model_->refresh(builder);
    // Wrapped text makes a row as tall as its lines; otherwise every row has the one height.
    if (rowsWrap_ != builder.wrapsText) {
        rowsWrap_ = builder.wrapsText;
        // The header measures the rows itself while text wraps. Turning that off leaves the
        // measured heights in place, so the next line puts the single height back on each row.
        gutter_->setSectionResizeMode(builder.wrapsText ? QHeaderView::ResizeToContents : QHeaderView::Interactive);
        if (!builder.wrapsText) for (int i = 0; i < model_->rowCount(); ++i) gutter_->resizeSection(i, kTableRowHeight);
    }
    // Every cell is its column's width and 6 points of trailing space.
    for (int i = 0; i < model_->columnCount(); ++i) {
        // A width of 120 gives a section of 126. Fractions are cut off, and a section that already
        // has its size is left alone.
        const int size = static_cast<int>(model_->column(i)->def.width) + kCellTrailing;
        if (header_->sectionSize(i) != size) header_->resizeSection(i, size);
    }
    rebuilding_ = false;
    if (model_->rowCount() == 0) {
        empty_->setLoading(bridge_.isLoadingMoments && bridge_.isLoadingMoments());
        empty_->setGeometry(0, 40, view_->viewport()->width(), MomentsEmptyState::kHeight);
        empty_->show();
    } else {
        empty_->hide();
    }
    if (title_)
        title_->setText(AppLanguage::string("Moments (%lld)", std::nullopt, {static_cast<long long>(model_->rowCount())}));
    if (starFilter_) {
        const bool on = tableData_.showOnlyStarred;
        starFilter_->setChecked(on);
        starFilter_->setIcon(Symbols::icon(on ? QStringLiteral("star.fill") : QStringLiteral("star")));
        starFilter_->setToolTip(localized(on ? "Show all moments" : "Show starred only"));
        starFilter_->setAccessibleDescription(starFilter_->toolTip());
    }
    // An edit or player popover that has no popup yet gets one here, after the rows and columns it
    // is placed by are up to date.
    if (edits_.editing && !editorPopup_) showEditor();
    if (playerPopoverMomentId_ && !playerPopup_) showPlayerPopover();
    revealSelectedRow();
}

// Asks the model and the bridge directly, so the answer does not depend on what the empty state
// widget last showed. With rows present it is an empty string.
QString MomentsTableView::emptyText() const {
    if (model_->rowCount() > 0) return {};
    const bool loading = bridge_.isLoadingMoments && bridge_.isLoadingMoments();
    return AppLanguage::string(loading ? "Loading moments..." : "No moments found");
}

// ---- Clicks ----

void MomentsTableView::placeGutterHeader() {
    if (!gutterHeader_) return;
    const int frame = view_->frameWidth();
    gutterHeader_->setGeometry(frame, frame, gutter_->width(), header_->height());
    gutterHeader_->raise();
}

bool MomentsTableView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_->viewport()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        // The empty state spans the rows' width, which the table only has once it is laid out.
        if (empty_) empty_->setGeometry(0, 40, view_->viewport()->width(), MomentsEmptyState::kHeight);
        placeGutterHeader();
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons go on to the view, which needs the right one for its context menu request.
        if (mouse->button() != Qt::LeftButton) return false;
        const QPoint at = mouse->position().toPoint();
        const QModelIndex index = view_->indexAt(at);
        if (index.isValid()) cellPressed(index, at);
        // A left press is used up even where there is no cell, so the table view does not act on
        // it as well.
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Drags of another type are left to the view.
        if (!drag->mimeData()->hasFormat(QString::fromLatin1(kMomentReorderType))) return false;
        drag->acceptProposedAction();
        const QModelIndex index = view_->indexAt(drag->position().toPoint());
        const MomentRowData* target = model_->row(index.row());
        const std::string dragged = drag->mimeData()->data(QString::fromLatin1(kMomentReorderType)).toStdString();
        // The rows change places while the drag is still passing over them. Dragging a over b asks
        // for the move at once; when a has taken that place, the row under the pointer is a
        // itself, and the comparison keeps the move from being asked for again.
        if (target && target->moment.id != dragged) FloatingPanelBridge::call(bridge_.moveMoment, dragged, target->moment.id);
        return true;
    }
    case QEvent::Drop:
        // The order was already changed during the drag, so the drop is merely accepted.
        static_cast<QDropEvent*>(event)->acceptProposedAction();
        return true;
    default:
        return false;
    }
}

// Decides by column what a left press does: star, play or delete, the player popover, the whole
// note, an edit, or selecting the row.
void MomentsTableView::cellPressed(const QModelIndex& index, const QPoint& at) {
    const MomentRowData* row = model_->row(index.row());
    const MomentRowColumn* column = model_->column(index.column());
    if (!row || !column) return;
    // Copies, because the bridge calls below can change the model, and row and column point into
    // it.
    const Moment moment = row->moment;
    const std::string key = column->def.id;
    if (key == "starred") {
        FloatingPanelBridge::call(bridge_.toggleStar, moment);
        return;
    }
    if (key == "actions") {
        const QRect cell = view_->visualRect(index);
        // Left of the middle plays, the rest deletes: in a cell from x 100 to 159 the middle is
        // 129, so 128 plays and 129 deletes. When chosenMoments gives more than one moment, they
        // go in a single call.
        if (at.x() < cell.center().x()) FloatingPanelBridge::call(bridge_.playMoment, moment);
        else if (const auto chosen = chosenMoments(moment, selection_.selectedMomentIds.get(), tableData_.tableRows.get());
                 chosen.size() > 1)
            FloatingPanelBridge::call(bridge_.deleteMoments, chosen);
        else FloatingPanelBridge::call(bridge_.deleteMoment, moment);
        return;
    }
    if (key == "player") {
        // A second press on the same cell closes the popover.
        setPlayerPopover(row->isPlayerPopoverOpen ? std::nullopt : std::optional(moment.id));
        return;
    }
    if (key == "notes") {
        const QRect cell = view_->visualRect(index);
        // The symbol takes presses slightly outside its edge, 2 points at the sides and 4 above
        // and below, so one of 12 by 12 answers in an area of 16 by 20. Elsewhere in the cell the
        // press opens the note for editing.
        if (const auto symbol = delegate_->noteSymbolRect(index, cell); symbol && symbol->adjusted(-2, -4, 2, 4).contains(at)) {
            showWholeNote(index);
            return;
        }
    }
    if (isLayerColumnKey(key) || key == "notes") {
        // An edit names its column by column->index; showEditor looks for the section with the
        // same index.
        openCell(moment, column->index);
        return;
    }
    // An edit still open is stored before the tap can change the selection.
    commitCellEdit();
    const auto modifiers = QApplication::keyboardModifiers();
    FloatingPanelBridge::call(bridge_.handleRowTap, moment, modifiers.testFlag(Qt::ControlModifier),
                              modifiers.testFlag(Qt::ShiftModifier));
}

void MomentsTableView::showWholeNote(const QModelIndex& index) {
    const MomentRowData* row = model_->row(index.row());
    const MomentRowColumn* column = model_->column(index.column());
    const QRect cell = view_->visualRect(index);
    const auto symbol = delegate_->noteSymbolRect(index, cell);
    if (!row || !column || !row->noteText || !symbol) return;
    // One whole note is open at a time.
    if (wholeNote_) wholeNote_->close();
    auto* popover = new MomentWholeNote(QString::fromStdString(*row->noteText), MomentTableModel::cellColor(*row, *column), this);
    wholeNote_ = popover;
    // The popover is placed in screen coordinates, while the symbol's rectangle is measured in the
    // viewport.
    popover->popUp(QRect(view_->viewport()->mapToGlobal(symbol->topLeft()), symbol->size()));
}

// Sorts by the clicked column, or starts a rename on a double click on a custom column of the
// docked table. With the sort stack at S, the first click saves S and sorts; the second click
// within the interval restores S and opens the name field, so the double click leaves the sorting
// as it was.
void MomentsTableView::headerClicked(int section, bool modified) {
    const MomentRowColumn* column = model_->column(section);
    if (!column) return;
    const std::string key = column->def.id;
    if (key == "starred") {
        FloatingPanelBridge::call(bridge_.toggleStarredFirst);
        return;
    }
    const auto sortKey = sortColumnForKey(key);
    // Columns that cannot be sorted ignore the click.
    if (!sortKey) return;
    if (kind_ == Kind::docked && isLayerColumnKey(key)) {
        const std::string type = layerTypeOfKey(key);
        const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        if (headerClicks_.registerClick(type, now, modified)) {
            // For a layer column that is not custom, the second click goes on to onSort like a
            // single one.
            if (isCustomColumn(type)) {
                if (sortStackBeforeHeaderClick_)
                    FloatingPanelBridge::call(bridge_.restoreSortStack, *sortStackBeforeHeaderClick_);
                beginHeaderRename(type);
                return;
            }
        } else {
            // Saved on the first click alone, before onSort changes the stack. Saving on the
            // second would keep the order that the first click had just made.
            sortStackBeforeHeaderClick_ = tableData_.sortStack.get();
        }
    }
    FloatingPanelBridge::call(bridge_.onSort, *sortKey);
}

void MomentsTableView::setPlayerPopover(const std::optional<std::string>& momentId) {
    // Also ends the circle with the popup: closing it leads back here through its destroyed
    // signal, with an id that is by then already cleared.
    if (playerPopoverMomentId_ == momentId) return;
    playerPopoverMomentId_ = momentId;
    if (playerPopup_ && !momentId) playerPopup_->close();
    // The rebuild opens the popover when there is an id and no popup yet, and refreshes the cell
    // that shows whether it is open.
    rebuild();
}

// Needs playerPopoverMomentId_ to be set, as rebuild() checks before calling.
void MomentsTableView::showPlayerPopover() {
    const int row = model_->rowOf(*playerPopoverMomentId_);
    int playerColumn = -1;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (model_->column(c)->def.id == "player") playerColumn = c;
    // Without a player column the popover never shows.
    if (row < 0 || playerColumn < 0) return;
    QWidget* popup = playerPopover(*this, bridge_, tableData_, session_, *playerPopoverMomentId_, this);
    playerPopup_ = popup;
    const QRect cell = view_->visualRect(model_->index(row, playerColumn));
    popup->adjustSize();
    // Places the popup's lower edge on the top of the cell: a cell at 300 and a popup 180 high
    // give 120. adjustSize() comes first because the height is needed here.
    popup->move(view_->viewport()->mapToGlobal(QPoint(cell.left(), cell.top() - popup->height())));
    popup->show();
}

// ---- Editing ----

TableCellEditor MomentsTableView::cellEditor() const {
    TableCellEditor editor;
    editor.columns = tableData_.columnOrder.get();
    editor.hiddenKeys = tableData_.hiddenColumnKeys.get();
    editor.moment = [this](const std::string& id) -> std::optional<Moment> {
        // When the bridge can look moments up its answer is final, even if it finds none; the rows
        // are searched just where it has no such callback.
        if (bridge_.findMoment) return bridge_.findMoment(id);
        const auto& rows = tableData_.tableRows.get();
        const auto it = std::ranges::find(rows, id, &Moment::id);
        return it == rows.end() ? std::nullopt : std::optional(*it);
    };
    editor.layerColumn = [this](const Layer& layer) {
        return bridge_.effectiveColumn ? bridge_.effectiveColumn(layer) : std::string();
    };
    editor.layerValue = [this](const Layer& layer) {
        return bridge_.effectiveValue ? bridge_.effectiveValue(layer) : std::string();
    };
    editor.noteContent = [this](const Moment& m) { return bridge_.noteText ? bridge_.noteText(m) : m.notes; };
    editor.applyLayer = [this](const Moment& m, const std::string& type, const std::string& text, const std::string& original) {
        FloatingPanelBridge::call(bridge_.commitLayerEdit, m, type, text, original);
    };
    editor.applyNotes = [this](const Moment& m, const std::string& text, const std::string& original) {
        FloatingPanelBridge::call(bridge_.commitNotesEdit, m, text, original);
    };
    editor.onLost = [this](const TableCellEdit& edit) { FloatingPanelBridge::call(bridge_.editLost, edit.momentId); };
    return editor;
}

// Holds the edited moment's id, or nothing when no edit is open. Callers take it before and after
// a step and refresh both.
std::set<std::string> MomentsTableView::editedRows() const {
    std::set<std::string> ids;
    if (edits_.editing) ids.insert(edits_.editing->momentId);
    return ids;
}

// An edit opening, closing or moving changes the look of the rows it leaves and enters alone.
void MomentsTableView::openCell(const Moment& moment, int columnIndex) {
    if (editorPopup_) static_cast<CellEditorPopup*>(editorPopup_.data())->closeQuietly();
    // Taken before open(), which replaces the edit. Going from a cell of a to one of b, the merged
    // set is {a, b}, and both rows are refreshed.
    auto rows = editedRows();
    if (!edits_.open(cellEditor(), moment, columnIndex)) return;
    rows.merge(editedRows());
    rebuildRows(rows);
    // Rows refreshed in place bring no whole rebuild, which is where the editor otherwise opens.
    if (edits_.editing && !editorPopup_) showEditor();
}

// Stores the open edit. With an id given, it acts just when that edit is still the open one, so a
// late request cannot store a different cell; without one it stores whichever is open.
std::optional<TableCellEdit> MomentsTableView::commitCellEdit(const std::optional<TableCellEdit::ID>& id) {
    if (!edits_.editing || (id && *id != edits_.editing->id())) return std::nullopt;
    if (editorPopup_) static_cast<CellEditorPopup*>(editorPopup_.data())->closeQuietly();
    auto rows = editedRows();
    auto committed = edits_.commit(cellEditor(), id);
    rows.merge(editedRows());
    // Storing can replace the moment at once and note its id. Taking those ids here shows the new
    // value straight away, and the refresh already queued finds nothing left.
    rows.merge(std::exchange(replacedRows_, {}));
    rebuildRows(rows);
    return committed;
}

void MomentsTableView::cancelCellEdit() {
    if (editorPopup_) static_cast<CellEditorPopup*>(editorPopup_.data())->closeQuietly();
    // Read before cancel(), after which the edited row is no longer known.
    auto rows = editedRows();
    edits_.cancel();
    rebuildRows(rows);
}

// Moves the edit to the neighbouring cell, forward for Tab and backward for Shift-Tab, and gathers
// the rows to refresh in the same way as commitCellEdit.
void MomentsTableView::moveCellEdit(bool backward) {
    if (editorPopup_) static_cast<CellEditorPopup*>(editorPopup_.data())->closeQuietly();
    auto rows = editedRows();
    edits_.move(cellEditor(), backward);
    rows.merge(editedRows());
    rows.merge(std::exchange(replacedRows_, {}));
    rebuildRows(rows);
}

void MomentsTableView::updateDraft(const TableCellEdit::Content& content) {
    // The draft changes without a refresh, so typing costs no work in the table. A change that
    // arrives after the edit has ended is ignored.
    if (edits_.editing) edits_.editing->content = content;
}

// Opens the first editable column of the selected moment; without a selection or an editable
// column it does nothing.
void MomentsTableView::editFirstCell() {
    const auto& selected = selection_.selectedMoment.get();
    if (!selected) return;
    const auto editable = editableColumns(tableData_.columnOrder.get(), tableData_.hiddenColumnKeys.get());
    if (editable.empty()) return;
    openCell(*selected, editable.front());
}

// An open edit moves to the next cell. Otherwise the selection moves: the bridge does it when a
// moment is selected and tabToMoment is set, and failing that the neighbouring row is chosen here.
void MomentsTableView::moveToAdjacentCell(bool backward) {
    if (edits_.editing) {
        moveCellEdit(backward);
        return;
    }
    const auto& selected = selection_.selectedMoment.get();
    if (selected && bridge_.tabToMoment) {
        bridge_.tabToMoment(backward);
        return;
    }
    const auto& rows = tableData_.tableRows.get();
    if (rows.empty()) return;
    size_t target = 0;
    if (selected)
        if (const auto it = std::ranges::find(rows, selected->id, &Moment::id); it != rows.end()) {
            const size_t i = static_cast<size_t>(it - rows.begin());
            // Stops at both ends instead of wrapping round: with 5 rows, forward from index 4
            // gives min(5, 4) = 4 and backward from 0 stays at 0. A selection missing from the
            // rows leaves the target at the first row.
            target = backward ? (i == 0 ? 0 : i - 1) : std::min(i + 1, rows.size() - 1);
        }
    FloatingPanelBridge::call(bridge_.selectMoment, rows[target]);
}

void MomentsTableView::showEditor() {
    const auto& edit = *edits_.editing;
    const int row = model_->rowOf(edit.momentId);
    int column = -1;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (model_->column(c)->index == edit.columnIndex) column = c;
    // The edited row can be filtered out or its column hidden; the edit then stays open without a
    // popup.
    if (row < 0 || column < 0) return;
    const QModelIndex index = model_->index(row, column);
    // Scrolled first, because the cell's rectangle read below depends on the scroll position.
    view_->scrollTo(index);
    QColor accent = ThemeColors::current().accent;
    if (const auto* layer = std::get_if<TableCellEdit::Layer>(&edit.content))
        if (const MomentRowData* shown = model_->row(row))
            accent = shown->layerColor(layer->layerType).value_or(accent);
    auto* popup = new CellEditorPopup(*this, edit, accent, this);
    editorPopup_ = popup;
    const QRect cell = view_->visualRect(index);
    popup->adjustSize();
    QPoint at = view_->viewport()->mapToGlobal(QPoint(cell.left(), cell.top() - popup->height()));
    // If the popup would start above the top of the screen, it goes below the cell instead: a cell
    // at screen height 80 and a popup 120 high give -40.
    if (at.y() < 0) at = view_->viewport()->mapToGlobal(cell.bottomLeft());
    popup->move(at);
    popup->show();
    popup->field()->setFocus();
}

// ---- Header rename ----

bool MomentsTableView::isCustomColumn(const std::string& name) const {
    return bridge_.isCustomColumn && bridge_.isCustomColumn(name);
}

void MomentsTableView::beginHeaderRename(const std::string& name) {
    // Set before the field opens. It marks the rename as under way, and both Return and Escape
    // clear it.
    renaming_ = name;
    // A column just made comes into the header with the rebuild under way: the field opens after
    // it, unless the rename was given up meanwhile.
    if (rebuildPending_) {
        QPointer<MomentsTableView> self(this);
        // Queued calls to the same object run in the order they were made, so this one comes after
        // the rebuild that is already waiting.
        QMetaObject::invokeMethod(this, [self, name] {
            if (self && self->renaming_ == name) self->beginHeaderRename(name);
        }, Qt::QueuedConnection);
        return;
    }
    int section = -1;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (model_->column(c)->def.id == layerColumnKey(name)) section = c;
    if (section < 0) return;
    auto* field = new QLineEdit(header_);
    field->setObjectName(QStringLiteral("headerRenameField"));
    field->setPlaceholderText(localized("Column name"));
    field->setText(QString::fromStdString(name));
    // Slightly smaller than the section, so its edges stay visible: a section 126 wide and 28 high
    // gives a field of 118 by 24.
    field->setGeometry(header_->sectionViewportPosition(section) + 2, 2, header_->sectionSize(section) - 8,
                       header_->height() - 4);
    field->selectAll();
    field->show();
    // Asked from "Configure Columns", a window of its own that stays open: the table's window
    // takes the keys so that typing goes into the name.
    field->window()->activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    connect(field, &QLineEdit::returnPressed, this, [this, field] {
        const std::string text = field->text().toStdString();
        // The text is read before this, and the field is deleted later because it is still sending
        // its own signal.
        field->deleteLater();
        commitHeaderRename(text);
    });
    field->installEventFilter(new HeaderRenameEscape(this));
}

void MomentsTableView::commitHeaderRename(const std::string& text) {
    if (!renaming_) return;
    // Cleared before the bridge is called, so a second Return on a field not yet deleted renames
    // nothing.
    const std::string old = *std::exchange(renaming_, std::nullopt);
    FloatingPanelBridge::call(bridge_.renameColumn, old, text);
}

void MomentsTableView::cancelHeaderRename() { renaming_.reset(); }

// ---- Menus ----

void MomentsTableView::fillColumnMenu(QMenu& menu, const std::string& key) {
    const bool docked = kind_ == Kind::docked;
    if (key == "actions") return;
    if (key == "starred") {
        const long long starred = tableData_.starredCount;
        QAction* unstar = menu.addAction(AppLanguage::string("Unstar All (%lld)", std::nullopt, {starred}), this,
                                         [this] { FloatingPanelBridge::call(bridge_.unstarAllMoments); });
        unstar->setEnabled(starred > 0);
        return;
    }
    if (isLayerColumnKey(key)) {
        const std::string type = layerTypeOfKey(key);
        menu.addAction(localized("Clear Column Data"), this, [this, type] { FloatingPanelBridge::call(bridge_.clearColumnData, type); });
        if (isCustomColumn(type)) {
            menu.addAction(localized("Rename Column"), this, [this, type] { beginHeaderRename(type); });
            menu.addSeparator();
            menu.addAction(localized("Delete Column"), this,
                           [this, type] { FloatingPanelBridge::call(bridge_.deleteCustomColumn, type); });
        }
        menu.addSeparator();
    }
    QMenu* colours = menu.addMenu(localized("Column Text Color"));
    for (const NamedColor& swatch : columnTextColorPalette()) {
        if (!docked && std::string_view(swatch.name) == "Black") continue;
        QPixmap dot(10, 10);
        // A new pixmap's content is undefined, so the corners around the dot are cleared first.
        dot.fill(Qt::transparent);
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(QStringLiteral("#") + QLatin1String(swatch.hex)));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(0, 0, 10, 10);
        // The painter must let go of the pixmap before the icon takes its copy.
        painter.end();
        colours->addAction(QIcon(dot), QString::fromLatin1(swatch.name), this, [this, key, hex = std::string(swatch.hex)] {
            FloatingPanelBridge::call(bridge_.setColumnTextColor, key, hex);
        });
    }
    colours->addSeparator();
    colours->addAction(localized("Reset All to Default"), this,
                       [this, key] { FloatingPanelBridge::call(bridge_.clearColumnTextColor, key); });
    menu.addSeparator();
    menu.addAction(localized("Hide Column"), this, [this, key] { FloatingPanelBridge::call(bridge_.hideColumn, key); });
    if (docked) {
        const auto hidden = static_cast<long long>(tableData_.hiddenColumnKeys->size());
        menu.addAction(hidden > 0 ? AppLanguage::string("Show Hidden Columns (%lld)\u2026", std::nullopt, {hidden})
                                  : localized("Configure Columns\u2026"),
                       this, [this] { FloatingPanelBridge::call(bridge_.showColumnConfiguration); });
    }
}

// Fills the menu for the moments chosen by the clicked row and the selection. They are copied into
// the actions, so these work on what was chosen when the menu opened. The clip player and the note
// editor take the clicked moment alone.
void MomentsTableView::fillRowMenu(QMenu& menu, const Moment& clicked) {
    const auto chosen = chosenMoments(clicked, selection_.selectedMomentIds.get(), tableData_.tableRows.get());
    const auto n = static_cast<long long>(chosen.size());
    // One moment gives "Copy"; three give "Copy 3 Moments".
    auto label = [n](const char* one, const char* many) {
        return n > 1 ? AppLanguage::string(many, std::nullopt, {n}) : AppLanguage::string(one);
    };
    menu.addAction(Symbols::icon(QStringLiteral("doc.on.doc")), label("Copy", "Copy %lld Moments"), this,
                   [this, chosen] { FloatingPanelBridge::call(bridge_.copyMoments, chosen); });
    menu.addAction(Symbols::icon(QStringLiteral("scissors")), label("Cut", "Cut %lld Moments"), this,
                   [this, chosen] { FloatingPanelBridge::call(bridge_.cutMoments, chosen); });
    if (!bridge_.clipboardEmpty())
        menu.addAction(Symbols::icon(QStringLiteral("doc.on.clipboard")), localized("Paste"), this,
                       [this] { FloatingPanelBridge::call(bridge_.pasteMoments); });
    menu.addSeparator();
    menu.addAction(Symbols::icon(QStringLiteral("plus.square.on.square")), label("Duplicate", "Duplicate %lld Moments"),
                   this, [this, chosen] { FloatingPanelBridge::call(bridge_.duplicateMoments, chosen); });
    menu.addSeparator();
    // A mixed choice offers Star; Unstar appears when every chosen moment already has a star.
    const bool anyUnstarred = std::ranges::any_of(chosen, [](const Moment& m) { return !m.isStarred; });
    menu.addAction(Symbols::icon(anyUnstarred ? QStringLiteral("star.fill") : QStringLiteral("star.slash")),
                   anyUnstarred ? localized("Star") : localized("Unstar"), this,
                   [this, chosen] { FloatingPanelBridge::call(bridge_.toggleStarForMoments, chosen); });
    QMenu* starColours = menu.addMenu(label("Star Color", "Star Color (%lld)"));
    addStarColorItems(starColours, [this, chosen](std::optional<QString> hex) {
        FloatingPanelBridge::call(bridge_.setStarColorForMoments, chosen,
                                  hex ? std::optional(hex->toStdString()) : std::nullopt);
    });
    menu.addAction(Symbols::icon(QStringLiteral("text.badge.plus")), localized("Add to Playlist\u2026"), this,
                   [this, chosen] { FloatingPanelBridge::call(bridge_.addMomentsToPlaylist, chosen); });
    menu.addAction(Symbols::icon(QStringLiteral("play.rectangle")), localized("Open in Clip Player"), this,
                   [this, clicked] { FloatingPanelBridge::call(bridge_.openClipPlayer, clicked); });
    addCompareMenuItem(menu, bridge_.canCompareMoments && bridge_.canCompareMoments(chosen),
                       [this, chosen] { FloatingPanelBridge::call(bridge_.compareMoments, chosen); });
    menu.addAction(Symbols::icon(QStringLiteral("note.text.badge.plus")), localized("Add Note to Moment"), this,
                   [this, id = clicked.id] { FloatingPanelBridge::call(bridge_.openNoteEditor, id); });
    // Needs the owner's callback, which gets the ids instead of the moments.
    if (kind_ == Kind::docked && onAlignToPlayhead) {
        std::set<std::string> ids;
        for (const Moment& m : chosen) ids.insert(m.id);
        menu.addMenu(TimelineMenus::alignMenu(static_cast<int>(n), true,
                                              [this, ids](MomentAlignment::Mode mode) { onAlignToPlayhead(mode, ids); },
                                              &menu));
    }
    menu.addSeparator();
    menu.addAction(Symbols::icon(QStringLiteral("trash")), label("Delete", "Delete %lld Moments"), this,
                   [this, chosen] { FloatingPanelBridge::call(bridge_.deleteMoments, chosen); });
}

void MomentsTableView::showRowMenu(const QPoint& at) {
    const MomentRowData* row = model_->row(view_->indexAt(at).row());
    if (!row) return;
    // A copy, because exec() runs an event loop in which a rebuild can replace the row.
    const Moment clicked = row->moment;
    QMenu menu(this);
    fillRowMenu(menu, clicked);
    menu.exec(view_->viewport()->mapToGlobal(at));
}

// Only a keyboard move brings the row into view: 55 below the header or 30 above the bottom.
void MomentsTableView::revealSelectedRow() {
    const auto& selected = selection_.selectedMoment.get();
    const std::optional<std::string> id = selected ? std::optional(selected->id) : std::nullopt;
    // This runs after each refresh, but acts once for a new selection. Otherwise an unrelated
    // change would pull the table back to the selected row after the user had scrolled away.
    if (id == lastSelectedId_) return;
    // Recorded for clicks as well, so that a later refresh does not take the same row for a new
    // selection.
    lastSelectedId_ = id;
    if (!id || selection_.lastNavigationDirection.get() == NavigationDirection::none) return;
    const int row = model_->rowOf(*id);
    if (row < 0) return;
    const QRect rect = view_->visualRect(model_->index(row, 0));
    const int height = view_->viewport()->height();
    const double headerHeight = header_->height();
    // The viewport begins below the header, so the header's height is added to measure from the
    // top of the header. No anchor means the row needs no scrolling.
    const auto anchor = revealAnchorY(rect.top() + headerHeight, rect.bottom() + headerHeight, height + headerHeight);
    if (!anchor) return;
    // The anchor is a fraction of the whole height, header included. With a header of 28, a
    // viewport of 572 and an anchor of 0.5, the row should start at 300 - 28 = 272 in the
    // viewport; a row now at 600 scrolls the table by 328. The scroll bar counts in pixels because
    // of ScrollPerPixel.
    const int wantedTop = static_cast<int>(*anchor * (height + headerHeight)) - static_cast<int>(headerHeight);
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value() + rect.top() - wantedTop);
}

} // namespace vantorel
