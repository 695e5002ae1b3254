/*
 * Shows the playlist's items as a Qt list and turns drags over it into callbacks for reordering,
 * dropped files and foreign content. The model holds one set of rows and answers by role; the
 * delegate paints from those roles until a live row widget covers the row. The view caches the row
 * heights and queues one sync of the live widgets after layout and data changes. A row drag is
 * shared state in the view, the dragged id and the target id, which the drag handlers, the end
 * zone and the drop marker work from. A drop reports the two ids through the model's onReorder;
 * the model does not move rows itself.
 */
#include "screens/playlists/PlaylistItemList.h"

#include "screens/playlists/PlaylistRowRules.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include <QAccessible>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleOption>
#include <QUrl>

#include "records/PlaylistItemOrder.h"
#include "screens/playlists/KeptScrollBar.h"
#include "screens/playlists/PlaylistScreenRules.h"
#include "services/AppLanguage.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

namespace {

constexpr int kItemRowHeight = 56;
// Row ids travel as plain text, the type QMimeData::setText writes. Text from elsewhere looks the
// same, so the view tells its own drags by the dragged id it keeps.
const QString kItemRowIdMime = QStringLiteral("text/plain");

QColor itemBadgeColour(const PlaylistItemKind& item) {
    if (const auto* custom = item.customItem())
        return custom->itemType == PlaylistItemType::video ? QColor(0xff, 0x57, 0x22) : QColor(0x9c, 0x27, 0xb0);
    return ThemeColors::current().accent;
}

// Whether two rows have one row id, without building the ids.
bool sameRowId(const PlaylistItemKind& a, const PlaylistItemKind& b) {
    // The kind comes first: a clip and a custom item with equal ids are different rows, and the
    // next line may then read the same kind from both.
    if (a.isClip() != b.isClip()) return false;
    return a.isClip() ? a.clipRow()->clip.id == b.clipRow()->clip.id : a.customItem()->id == b.customItem()->id;
}

// Only local files count, so a dragged web link is not taken for a file. One local file among
// several URLs is enough.
bool dragCarriesFiles(const QMimeData* data) {
    if (!data || !data->hasUrls()) return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return true;
    return false;
}

} // namespace

PlaylistItemListModel::PlaylistItemListModel(QObject* parent) : QAbstractListModel(parent) {}

void PlaylistItemListModel::setRows(Rows rows) {
    // A null list becomes an empty one, because rowCount, data and the comparison below read
    // through the pointer without a test.
    if (!rows.items) rows.items = std::make_shared<const std::vector<PlaylistItemKind>>();
    // The same rows with another selection or text only repaint: a reset would drop the view's
    // press, so the second click of a double-click would go unseen.
    const bool sameRows = rows.items == rows_.items || std::ranges::equal(*rows.items, *rows_.items, sameRowId);
    // Two empty lists are equal as well, but have no first and last index to report, so they take
    // the reset.
    if (sameRows && !rows_.items->empty()) {
        // The new rows are in place before the signal, since the view measures heights and reads
        // texts while handling it.
        rows_ = std::move(rows);
        emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int PlaylistItemListModel::rowCount(const QModelIndex& parent) const {
    // A list's rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : static_cast<int>(rows_.items->size());
}

QVariant PlaylistItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const PlaylistItemKind& item = (*rows_.items)[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: {
        if (const auto* custom = item.customItem(); custom && custom->title.empty())
            return localized(custom->itemType == PlaylistItemType::video ? "Untitled Video" : "Untitled Slide");
        return QString::fromStdString(item.title());
    }
    case rowIdRole: return QString::fromStdString(item.id());
    case badgeRole: return QString::fromStdString(item.badge());
    case badgeColorRole: return itemBadgeColour(item);
    case numberRole: return index.row() + 1;
    // Selection here is the row given with the rows, not the view's own selection model.
    case selectedRole: return rows_.selectedRow && *rows_.selectedRow == index.row();
    case starredRole: return item.clipRow() && item.clipRow()->clip.isStarred;
    case durationRole: {
        if (const auto* clip = item.clipRow())
            return QString::fromStdString(PlaylistScreenRules::clockText(clip->effectiveDurationMs()));
        return QString::fromStdString(item.formattedDuration());
    }
    case detailRole: {
        const auto* clip = item.clipRow();
        if (!clip) return {};
        // The detail joins what is known, in a fixed order: moment number, game, notes. Number 12
        // with the notes "good" and "press" on two lines gives "#12 · good press", as simplified()
        // folds the line break into a space. With no parts the text is empty and the delegate
        // draws no second line.
        QStringList parts;
        if (clip->moment)
            if (const auto n = rows_.momentNumbers.find(clip->moment->id); n != rows_.momentNumbers.end())
                parts << QStringLiteral("#%1").arg(n->second);
        // With a single game its name would be the same on each clip, so it is shown from two
        // games up.
        if (rows_.games.size() > 1)
            if (const auto g = rows_.games.find(clip->clip.gameId); g != rows_.games.end())
                parts << QString::fromStdString(g->second.displayName());
        if (const std::string notes = clip->resolvedNotes(); !notes.empty())
            parts << QString::fromStdString(notes).simplified();
        return parts.join(QStringLiteral(" · "));
    }
    default: return {};
    }
}

Qt::ItemFlags PlaylistItemListModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    // The invalid index stands for the space between and below the rows, which has to take drops
    // too.
    if (!index.isValid()) return base | Qt::ItemIsDropEnabled;
    return base | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList PlaylistItemListModel::mimeTypes() const { return {kItemRowIdMime, QStringLiteral("text/uri-list")}; }

QMimeData* PlaylistItemListModel::mimeData(const QModelIndexList& indexes) const {
    // On null Qt's view starts no drag. Otherwise the caller owns the returned object.
    if (indexes.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    // One row id is carried even when more indexes come in; a multiple selection joins the drag
    // later, through multiSelection in the view.
    data->setText(indexes.front().data(rowIdRole).toString());
    return data;
}

bool PlaylistItemListModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int, const QModelIndex&) const {
    return dragCarriesFiles(data) || (data && data->hasText());
}

bool PlaylistItemListModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) {
    // Files are asked for first, because a file drag can carry text as well and would then pass
    // for a row id.
    if (dragCarriesFiles(data)) {
        std::vector<std::filesystem::path> files;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) files.emplace_back(url.toLocalFile().toStdString());
        if (onFilesDropped) onFilesDropped(files);
        return false; // the rows change through the playlist, never by the view's own move
    }
    // Without rows there is no target, and the clamp below would get an upper bound of -1.
    if (!data || !data->hasText() || rows_.items->empty()) return false;
    const std::string dragged = data->text().toStdString();
    // Onto a row: that row; between rows or past the end: the row above the gap.
    int target = parent.isValid() ? parent.row() : row < 0 ? rowCount() - 1 : std::max(0, row - 1);
    // With five rows, the gap above row 3 gives 2, the gap above row 0 gives 0, and row -1 without
    // a parent gives 4. The clamp keeps an index past the end on the last row.
    target = std::clamp(target, 0, rowCount() - 1);
    const std::string targetId = (*rows_.items)[static_cast<size_t>(target)].id();
    if (onReorder && targetId != dragged) onReorder(dragged, targetId);
    return false;
}

void PlaylistItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A live row widget draws itself; this drawing only fills a row until its widget is placed.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget); view && view->indexWidget(index)) return;
    const ThemeColors theme = ThemeColors::current();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(option.rect).adjusted(8, 2, -8, -2);
    const bool selected = index.data(PlaylistItemListModel::selectedRole).toBool();
    const bool hovered = option.state & QStyle::State_MouseOver;
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    // Selection wins over hover: a selected row under the pointer keeps its darkened accent.
    painter->fillPath(shape, selected ? theme.accent.darker(180) : hovered ? theme.hover : theme.cardBackground);
    if (selected) {
        painter->setPen(QPen(theme.accent, 1.5));
        painter->drawPath(shape);
    }

    QFont numberFont = scaledSystemFont(11, QFont::DemiBold);
    painter->setFont(numberFont);
    painter->setPen(theme.tertiaryText);
    const QRectF numberBox(box.left() + 8, box.top(), 24, box.height());
    painter->drawText(numberBox, Qt::AlignCenter, QString::number(index.data(PlaylistItemListModel::numberRole).toInt()));

    const QString badge = index.data(PlaylistItemListModel::badgeRole).toString();
    const QColor badgeColor = index.data(PlaylistItemListModel::badgeColorRole).value<QColor>();
    QFont badgeFont = scaledSystemFont(8, QFont::Bold);
    painter->setFont(badgeFont);
    const QFontMetrics badgeMetrics(badgeFont);
    // The boxes follow one another from the left. With the row box starting at 8, the number takes
    // 16 to 40 and the badge starts at 44; a badge text 30 wide makes it 40 wide, so the title
    // starts at 92.
    const QRectF badgeBox(numberBox.right() + 4, box.top() + 9, badgeMetrics.horizontalAdvance(badge) + 10, 16);
    QColor badgeFill = badgeColor;
    badgeFill.setAlphaF(0.18);
    painter->setPen(Qt::NoPen);
    painter->setBrush(badgeFill);
    painter->drawRoundedRect(badgeBox, 4, 4);
    painter->setPen(badgeColor);
    painter->drawText(badgeBox, Qt::AlignCenter, badge);

    const QString duration = index.data(PlaylistItemListModel::durationRole).toString();
    QFont smallFont = scaledSystemFont(10);
    painter->setFont(smallFont);
    const QFontMetrics smallMetrics(smallFont);
    const double durationWidth = smallMetrics.horizontalAdvance(duration) + 4;
    painter->setPen(theme.secondaryText);
    painter->drawText(QRectF(box.right() - durationWidth - 10, box.top() + 8, durationWidth, 18),
                      Qt::AlignRight | Qt::AlignVCenter, duration);

    QFont titleFont = scaledSystemFont(12, QFont::DemiBold);
    painter->setFont(titleFont);
    painter->setPen(theme.primaryText);
    const double titleLeft = badgeBox.right() + 8;
    // The title ends 6 before the duration's box. With the row box ending at 292 and a duration
    // width of 28, the title runs from 92 to 248 and the duration's box starts at 254.
    const QRectF titleBox(titleLeft, box.top() + 6, box.right() - durationWidth - 16 - titleLeft, 20);
    QString title = index.data(Qt::DisplayRole).toString();
    // The star joins the title before it is shortened, so its width is counted.
    if (index.data(PlaylistItemListModel::starredRole).toBool()) title = QStringLiteral("★ ") + title;
    painter->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, static_cast<int>(titleBox.width())));

    const QString detail = index.data(PlaylistItemListModel::detailRole).toString();
    if (!detail.isEmpty()) {
        painter->setFont(smallFont);
        painter->setPen(theme.tertiaryText);
        // Starts under the badge and ends 10 before the right edge of the row box, below the
        // duration, so it may run wider than the title.
        const QRectF detailBox(numberBox.right() + 4, box.top() + 30, box.right() - numberBox.right() - 14, 18);
        painter->drawText(detailBox, Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(detail, Qt::ElideRight, static_cast<int>(detailBox.width())));
    }
    painter->restore();
}

// The heights come from the view that is the delegate's parent, so the layout uses the measured
// ones; under another parent each row gets the default height.
QSize PlaylistItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (const auto* view = qobject_cast<const PlaylistItemListView*>(parent()))
        return {option.rect.width(), view->rowHeightAt(index.row())};
    return {option.rect.width(), kItemRowHeight};
}

void PlaylistItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex&) const {
    // The widget gets the whole row, the same area the delegate paints while no widget is there.
    if (editor) editor->setGeometry(option.rect);
}

PlaylistItemListView::PlaylistItemListView(QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("playlistItemList"));
    auto* delegate = new PlaylistItemDelegate(this);
    // The delegate points into a member of the view and is the view's child.
    delegate->liveRows = &liveRows_;
    setItemDelegate(delegate);
    // These lambdas read rowWidget and rowFits when called, so both can be set after construction.
    // Without rowFits each spare widget counts as fitting.
    liveRows_.rowWidget = [this](int row, QWidget* shown) { return rowWidget(row, shown); };
    liveRows_.fits = [this](int row, const QWidget& spare) { return !rowFits || rowFits(row, spare); };
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAttribute(Qt::WA_Hover);
    // The region behind shows through: nothing fills the viewport. Not a style sheet, which would
    // put every row below on the slow style-sheet style.
    viewport()->setAutoFillBackground(false);
    // Replaced before the connect below, which would otherwise hold on to the old bar. Scrolling
    // syncs the row widgets at once, not through the queue.
    setVerticalScrollBar(new KeptScrollBar(Qt::Vertical, this));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PlaylistItemListView::syncRowWidgets);
}

void PlaylistItemListView::setModel(QAbstractItemModel* model) {
    // Drops the connections made here for the former model, which would otherwise go on triggering
    // measurements of the new one.
    if (this->model()) disconnect(this->model(), nullptr, this, nullptr);
    rowHeights_.clear();
    // Ahead of the list's own handler (connected by the list's setModel), which lays the rows
    // out again only when this found a height changed.
    if (model)
        connect(model, &QAbstractItemModel::dataChanged, this, [this] { heightsChanged_ = measureRowHeights(); });
    QListView::setModel(model);
    if (!model) return;
    // New or moved rows are laid out by the list itself; their heights are asked here first.
    const auto remeasure = [this] { measureRowHeights(); };
    connect(model, &QAbstractItemModel::modelReset, this, remeasure);
    connect(model, &QAbstractItemModel::layoutChanged, this, remeasure);
    connect(model, &QAbstractItemModel::rowsInserted, this, remeasure);
    connect(model, &QAbstractItemModel::rowsRemoved, this, remeasure);
    connect(model, &QAbstractItemModel::rowsMoved, this, remeasure);
    // Rows the model already has send no signal, so they are measured here.
    measureRowHeights();
}

void PlaylistItemListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QList<int>& roles) {
    // New texts can change a row's height (a notes line comes or goes) and every live row's look.
    // Qt's list lays all its rows out again on any change (a placed row widget reports one too);
    // here only a changed height does.
    if (std::exchange(heightsChanged_, false)) {
        // The exchange has cleared the flag, so one measured change causes one new layout and
        // later changes start afresh.
        QListView::dataChanged(topLeft, bottomRight, roles);
    } else if (topLeft == bottomRight) {
        // This goes past QListView to its base class, which repaints the one row without laying
        // out the list.
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    } else {
        // The rows keep their places: what is in sight is painted again, without asking where
        // every changed row lies, as the base view does for the whole range.
        viewport()->update();
        // This branch calls no base version, so the change is announced to assistive tools here.
        if (QAccessible::isActive()) {
            QAccessibleTableModelChangeEvent change(this, QAccessibleTableModelChangeEvent::DataChanged);
            change.setFirstRow(topLeft.row());
            change.setLastRow(bottomRight.row());
            change.setFirstColumn(topLeft.column());
            change.setLastColumn(bottomRight.column());
            QAccessible::updateAccessibility(&change);
        }
    }
    scheduleRowSync();
}

// Returns whether a height differs from the cache, which includes a changed number of rows.
// Without a rowHeight callback each row gets the default.
bool PlaylistItemListView::measureRowHeights() {
    const int rows = model() ? model()->rowCount() : 0;
    std::vector<int> heights(static_cast<size_t>(rows), kItemRowHeight);
    if (rowHeight)
        for (int r = 0; r < rows; ++r) heights[static_cast<size_t>(r)] = rowHeight(r);
    if (heights == rowHeights_) return false;
    rowHeights_ = std::move(heights);
    // Looks for two neighbours that differ: 56, 56, 80 has such a pair and is not uniform; 56, 56,
    // 56 and an empty list are. Uniform sizes let Qt reuse one size hint, so the flag must be off
    // as soon as one row differs.
    setUniformItemSizes(std::ranges::adjacent_find(rowHeights_, std::not_equal_to<>()) == rowHeights_.end());
    return true;
}

int PlaylistItemListView::rowHeightAt(int row) const {
    if (row >= 0 && row < static_cast<int>(rowHeights_.size())) return rowHeights_[static_cast<size_t>(row)];
    // A row not in the cache yet is asked directly.
    return rowHeight ? rowHeight(row) : kItemRowHeight;
}

void PlaylistItemListView::updateGeometries() {
    QListView::updateGeometries();
    // Qt calls this when the layout or the viewport size changes, and either can bring other rows
    // into sight.
    scheduleRowSync();
}

// Many calls in one turn of the event loop lead to one sync, and queueing lets the running layout
// finish first. Without a rowWidget callback the delegate's painting stays and nothing is queued.
void PlaylistItemListView::scheduleRowSync() {
    if (rowSyncQueued_ || !rowWidget) return;
    rowSyncQueued_ = true;
    QMetaObject::invokeMethod(this, &PlaylistItemListView::syncRowWidgets, Qt::QueuedConnection);
}

void PlaylistItemListView::syncRowWidgets() {
    // Cleared before the sync, so that a request made during it is queued again and not lost.
    rowSyncQueued_ = false;
    if (rowWidget) liveRows_.sync();
}

void PlaylistItemListView::startDrag(Qt::DropActions supportedActions) {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return;
    // The drag below blocks while its events reach the handlers of this view and of the end zone;
    // they know a row drag by this id, so it is set before and cleared after.
    beginRowDrag(current.data(PlaylistItemListModel::rowIdRole).toString().toStdString());
    QListView::startDrag(supportedActions); // runs the drag to its end, dropped or abandoned
    endRowDrag();
}

void PlaylistItemListView::beginRowDrag(const std::string& rowId) {
    draggedItemId_ = rowId;
    dropTargetId_.reset();
}

void PlaylistItemListView::endRowDrag() {
    draggedItemId_.reset();
    dropTargetId_.reset();
    viewport()->update();
}

// `y` is in viewport coordinates, like the frames from visualRect. Outside a drag of this list's
// rows nothing happens.
void PlaylistItemListView::updateDropTarget(double y) {
    if (!draggedItemId_ || !model()) return;
    const auto dragged = PlaylistRowRules::draggedSet(*draggedItemId_, multiSelection ? multiSelection() : std::set<std::string>{});
    std::vector<std::string> rows;
    std::map<std::string, PlaylistRowRules::RowFrame> frames;
    for (int r = 0; r < model()->rowCount(); ++r) {
        const QModelIndex index = model()->index(r, 0);
        const std::string id = index.data(PlaylistItemListModel::rowIdRole).toString().toStdString();
        rows.push_back(id);
        const QRect rect = visualRect(index);
        // QRect's bottom is the last pixel inside, hence the 1: a row at 56 with height 56 has
        // bottom 111 and the frame 56 to 112, so neighbouring frames meet. A row without a valid
        // rectangle stays in the order but has no frame.
        if (rect.isValid()) frames[id] = {double(rect.top()), double(rect.bottom() + 1)};
    }
    const auto target = PlaylistRowRules::nearestTarget(y, rows, frames, dragged);
    // Without a new target the last one stays marked.
    if (!target) return;
    if (dropTargetId_ != target) {
        dropTargetId_ = target;
        viewport()->update();
    }
    // The viewport's frames are the same rectangles: the list scrolls in its viewport.
    if (const auto reveal = PlaylistRowRules::edgeReveal(*target, rows, frames, viewport()->height(), dragged)) {
        // Turns the id back into a row number; `rows` is in model order, so the position is the
        // row.
        const auto at = std::ranges::find(rows, *reveal);
        scrollTo(model()->index(static_cast<int>(at - rows.begin()), 0));
    }
}

// Takes the target afresh at the release point, then reports the move. False means there was
// nothing to move: no row drag, no target, or the row dropped on itself.
bool PlaylistItemListView::performRowDrop(double y) {
    updateDropTarget(y);
    // Copied before the reset below clears the target. The dragged id itself stays until
    // endRowDrag.
    const auto dragged = draggedItemId_, target = dropTargetId_;
    dropTargetId_.reset();
    viewport()->update();
    if (!dragged || !target || *dragged == *target) return false;
    auto* rowsModel = qobject_cast<PlaylistItemListModel*>(model());
    if (rowsModel && rowsModel->onReorder) rowsModel->onReorder(*dragged, *target);
    return true;
}

// Works out the target from the current rows, so marking and dropping in the end zone follow the
// same rule. There is none outside a row drag.
std::optional<std::string> PlaylistItemListView::endTargetId() const {
    if (!draggedItemId_ || !model()) return std::nullopt;
    const auto dragged = PlaylistRowRules::draggedSet(*draggedItemId_, multiSelection ? multiSelection() : std::set<std::string>{});
    std::vector<std::string> ids;
    for (int r = 0; r < model()->rowCount(); ++r)
        ids.push_back(model()->index(r, 0).data(PlaylistItemListModel::rowIdRole).toString().toStdString());
    // A block that already ends the list stays where it is.
    return PlaylistReorderMath::dropTargetAtEnd(ids, std::unordered_set<std::string>(dragged.begin(), dragged.end()));
}

void PlaylistItemListView::markEndTarget() {
    const auto target = endTargetId();
    // Move events repeat while the pointer stays in the zone; an unchanged target needs no
    // repaint.
    if (dropTargetId_ == target) return;
    dropTargetId_ = target;
    viewport()->update();
}

void PlaylistItemListView::markNoTarget() {
    dropTargetId_.reset();
    viewport()->update();
}

bool PlaylistItemListView::performEndDrop() {
    // Asks for the end target again rather than using the marked one, which may date from before
    // the rows changed.
    const auto dragged = draggedItemId_, target = endTargetId();
    dropTargetId_.reset();
    viewport()->update();
    if (!dragged || !target) return false;
    auto* rowsModel = qobject_cast<PlaylistItemListModel*>(model());
    if (rowsModel && rowsModel->onReorder) rowsModel->onReorder(*dragged, *target);
    return true;
}

// The filter is a child of the zone and goes with it. The list is held by reference and has to
// outlive the drags over the zone.
PlaylistEndDropZone::PlaylistEndDropZone(PlaylistItemListView& list, QWidget& zone)
    : QObject(&zone), list_(list), zone_(zone) {
    zone.setAcceptDrops(true);
    zone.installEventFilter(this);
}

// A row move needs a drag begun in the list and a payload of text without local files or an image;
// anything else is left to the import.
bool PlaylistEndDropZone::isRowMove(const QMimeData* data) const {
    return list_.draggedItemId() && data && !dragCarriesFiles(data) && !data->hasImage() && data->hasText();
}

void PlaylistEndDropZone::setTargeted(bool targeted) {
    if (targeted_ == targeted) return;
    targeted_ = targeted;
    // The property carries the state to whatever draws the zone.
    zone_.setProperty("dropTargeted", targeted);
    zone_.update();
}

bool PlaylistEndDropZone::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &zone_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    // QDragEnterEvent derives from QDragMoveEvent, so the cast below fits both events.
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (isRowMove(drag->mimeData())) {
            list_.markEndTarget();
            drag->setDropAction(Qt::MoveAction);
        } else {
            setTargeted(true);
            drag->setDropAction(Qt::CopyAction);
        }
        // Accepts with the action just set; acceptProposedAction would put the proposed one back.
        drag->accept();
        return true;
    }
    case QEvent::DragLeave:
        // Leaving does not tell which kind of drag it was, so both marks are cleared.
        list_.markNoTarget();
        setTargeted(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        setTargeted(false);
        bool handled = false;
        // A row move that changes nothing is ignored, not passed on to the import.
        if (isRowMove(drop->mimeData())) handled = list_.performEndDrop();
        else if (drop->mimeData() && onImport) handled = onImport(*drop->mimeData());
        list_.markNoTarget();
        if (handled) drop->acceptProposedAction();
        else drop->ignore();
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

void PlaylistItemListView::dragEnterEvent(QDragEnterEvent* event) {
    // Decided once on entry and kept until the drag leaves or drops; the move and drop handlers
    // rely on it.
    fileHover_ = dragCarriesFiles(event->mimeData());
    viewport()->update();
    if (fileHover_) {
        event->acceptProposedAction();
        return;
    }
    // What does not come from one of these rows goes to the import, when there is one.
    if (!draggedItemId_) {
        if (onForeignDrop) event->acceptProposedAction();
        else event->ignore();
        return;
    }
    event->acceptProposedAction();
    updateDropTarget(event->position().y());
}

void PlaylistItemListView::dragMoveEvent(QDragMoveEvent* event) {
    if (fileHover_) {
        event->acceptProposedAction();
        return;
    }
    if (!draggedItemId_) {
        if (onForeignDrop) event->acceptProposedAction();
        else event->ignore();
        return;
    }
    event->acceptProposedAction();
    // QListView's own handler is not called, so scrolling near an edge comes from
    // updateDropTarget.
    updateDropTarget(event->position().y());
}

void PlaylistItemListView::dragLeaveEvent(QDragLeaveEvent* event) {
    fileHover_ = false;
    // The dragged id stays, so a row drag that comes back into the list goes on.
    dropTargetId_.reset();
    viewport()->update();
    QListView::dragLeaveEvent(event);
}

void PlaylistItemListView::dropEvent(QDropEvent* event) {
    // Kept in a local, since the hover is cleared before the drop is handled so that its zone
    // vanishes at the next paint.
    const bool files = fileHover_;
    fileHover_ = false;
    viewport()->update();
    if (files) {
        // For files the model uses neither row nor parent, so -1 and an invalid index will do.
        model()->dropMimeData(event->mimeData(), Qt::CopyAction, -1, 0, {});
        event->acceptProposedAction();
        return;
    }
    // Text from elsewhere without an import handler falls through to performRowDrop, which returns
    // false without a dragged id, and the drop is ignored.
    if (!draggedItemId_ && onForeignDrop && event->mimeData()) {
        if (onForeignDrop(*event->mimeData())) event->acceptProposedAction();
        else event->ignore();
        return;
    }
    if (performRowDrop(event->position().y()))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool PlaylistItemListView::event(QEvent* event) {
    if (event->type() != QEvent::Paint) return QListView::event(event);
    // The list's own paint is only the corner between its scroll bars (it has no frame), drawn
    // over a clear window colour so that the region behind shows through it as through the viewport.
    const QWidget* vertical = verticalScrollBar()->parentWidget();
    const QWidget* horizontal = horizontalScrollBar()->parentWidget();
    if (vertical && horizontal && vertical->isVisible() && horizontal->isVisible()) {
        QStyleOption option;
        option.initFrom(this);
        // Column of the vertical bar, line of the horizontal one: a vertical bar at x 290 and 10
        // wide with a horizontal one at y 390 and 10 high gives a 10 by 10 square at (290, 390).
        option.rect = QRect(vertical->x(), horizontal->y(), vertical->width(), horizontal->height());
        option.palette.setBrush(QPalette::Window, Qt::transparent);
        QPainter painter(this);
        style()->drawPrimitive(QStyle::PE_PanelScrollAreaCorner, &option, &painter, this);
    }
    return true;
}

std::optional<QRect> PlaylistItemListView::dropMarkerRect() const {
    if (!draggedItemId_ || !dropTargetId_ || *draggedItemId_ == *dropTargetId_ || !model()) return std::nullopt;
    std::optional<int> dragged, target;
    for (int r = 0; r < model()->rowCount(); ++r) {
        const std::string id = model()->index(r, 0).data(PlaylistItemListModel::rowIdRole).toString().toStdString();
        if (id == *draggedItemId_) dragged = r;
        if (id == *dropTargetId_) target = r;
    }
    // The target row may have gone during the drag; then there is no marker.
    if (!target) return std::nullopt;
    const QRect row = visualRect(model()->index(*target, 0));
    // Moving down, the row lands after its target; moving up, before it. Row 1 dragged to row 4 is
    // marked under row 4, and dragged to row 0 at the very top, where the maximum keeps the line
    // from starting at -1.
    const bool below = dragged && *dragged < *target;
    const int top = below ? row.bottom() : std::max(0, row.top() - 1);
    return QRect(12, top, viewport()->width() - 24, 2);
}

void PlaylistItemListView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    const ThemeColors theme = ThemeColors::current();
    // Painted after the rows, so it lies over the delegate's drawing. This painter ends with the
    // statement, as only one may be active on the viewport at a time.
    if (const auto marker = dropMarkerRect()) QPainter(viewport()).fillRect(*marker, theme.accent);
    if (!fileHover_) return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // The top moves down by the height less 80, the bottom up by 8, so the zone is 72 high in any
    // viewport: at a height of 400 it spans 320 to 392.
    const QRectF zone = QRectF(viewport()->rect()).adjusted(10, viewport()->height() - 80.0, -10, -8);
    QColor fill = theme.accent;
    fill.setAlphaF(0.1);
    painter.setBrush(fill);
    painter.setPen(QPen(theme.accent, 2));
    painter.drawRoundedRect(zone, 8, 8);
    painter.setFont(scaledSystemFont(12, QFont::Medium));
    painter.drawText(zone, Qt::AlignCenter, localized("Drop image or video here"));
}

} // namespace vantorel
