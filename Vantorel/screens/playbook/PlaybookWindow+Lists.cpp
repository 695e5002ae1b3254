#include "screens/playbook/PlaybookWindow+Lists.h"

#include <cmath>
#include <map>

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "screens/playbook/PlaybookContent.h"
#include "screens/playbook/PlaybookDragPreview.h"
#include "screens/playbook/PlaybookDropHole.h"
#include "ui/LiveRowWidgets.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// A drag ends when exec returns, dropped or not: only then is what it started cleared.
void runTextDrag(QWidget* source, const QString& text, Qt::DropActions actions, const QString& title) {
    auto* drag = new QDrag(source);
    auto* mime = new QMimeData();
    mime->setText(text);
    drag->setMimeData(mime);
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
}

void PlaybookPlaylistListWidget::startDrag(Qt::DropActions) {
    QListWidgetItem* item = currentItem();
    if (!item) return;
    const QString text = content_.beginPlaylistDrag(item->data(Qt::UserRole).toString().toStdString());
    runTextDrag(this, text, Qt::MoveAction | Qt::CopyAction, item->text().section(QLatin1Char('\n'), 0, 0));
    content_.endPlaylistDrag();
    setDropTarget(std::nullopt);
}

void PlaybookPlaylistListWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasText()) return event->ignore();
    event->setDropAction(content_.draggingPlaylistId() ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void PlaybookPlaylistListWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData()->hasText()) return event->ignore();
    const int row = indexAt(event->position().toPoint()).row();
    if (content_.draggingPlaylistId()) {
        if (row >= 0) content_.playlistDragEntered(row);
        event->setDropAction(Qt::MoveAction);
    } else {
        setDropTarget(row >= 0 ? std::optional(row) : std::nullopt);
        event->setDropAction(Qt::CopyAction);
    }
    event->accept();
}

void PlaybookPlaylistListWidget::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropTarget(std::nullopt);
    event->accept();
}

void PlaybookPlaylistListWidget::dropEvent(QDropEvent* event) {
    setDropTarget(std::nullopt);
    const QString text = event->mimeData()->text();
    const int row = indexAt(event->position().toPoint()).row();
    const bool own = content_.draggingPlaylistId().has_value();
    const bool taken = row >= 0 ? content_.dropOnPlaylistRow(text, row) : (own || content_.acceptListDrop(text));
    if (own) content_.endPlaylistDrag();
    if (!taken) return event->ignore();
    event->setDropAction(own ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void PlaybookPlaylistListWidget::setDropTarget(std::optional<int> row) {
    if (dropTarget_ == row) return;
    dropTarget_ = row;
    viewport()->update();
}

void PlaybookPlaylistListWidget::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!dropTarget_ || !item(*dropTarget_)) return;
    QPainter painter(viewport());
    painter.setPen(QPen(ThemeManager::shared().colors().accent, 2));
    painter.drawRoundedRect(visualItemRect(item(*dropTarget_)).adjusted(1, 1, -2, -2), 6, 6);
}

// ---- Items ----

PlaybookItemListWidget::PlaybookItemListWidget(PlaybookContent& content, QWidget* parent)
    : QListWidget(parent), content_(content) {
    setAcceptDrops(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    auto* delegate = new LiveRowDelegate(this);
    delegate->liveRows = &liveRows_;
    setItemDelegate(delegate);
    liveRows_.rowWidget = [this](int row, QWidget* shown) { return rowWidget(row, shown); };
    liveRows_.fits = [this](int row, const QWidget& spare) { return !rowFits || rowFits(row, spare); };
    liveRows_.placed = [this](QWidget* row) { row->installEventFilter(this); };
    setSpacing(2);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &PlaybookItemListWidget::syncRowWidgets);
    hole_ = new PlaybookDropHole(indicator_, ThemeManager::shared().colors().accent, viewport());
    connect(&indicator_, &PlaybookDropIndicator::changed, this, &PlaybookItemListWidget::placePartedRows);
}

void PlaybookItemListWidget::updateGeometries() {
    QListWidget::updateGeometries();
    scheduleRowSync();
}

void PlaybookItemListWidget::scheduleRowSync() {
    if (rowSyncQueued_ || !rowWidget) return;
    rowSyncQueued_ = true;
    QMetaObject::invokeMethod(this, &PlaybookItemListWidget::syncRowWidgets, Qt::QueuedConnection);
}

void PlaybookItemListWidget::syncRowWidgets() {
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
    if (!row || row->parentWidget() != viewport()) return QListWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Other buttons are left to the row, so a right click's menu request reaches the list's menu.
    if (type == QEvent::MouseMove ? !(mouse->buttons() & Qt::LeftButton) : mouse->button() != Qt::LeftButton)
        return false;
    const QPointF at = row->mapTo(viewport(), mouse->position());
    QMouseEvent forwarded(type, at, viewport()->mapToGlobal(at), mouse->button(), mouse->buttons(), mouse->modifiers());
    switch (type) {
    case QEvent::MouseButtonPress: mousePressEvent(&forwarded); break;
    case QEvent::MouseButtonRelease: mouseReleaseEvent(&forwarded); break;
    case QEvent::MouseButtonDblClick: mouseDoubleClickEvent(&forwarded); break;
    default: mouseMoveEvent(&forwarded); break;
    }
    return true;
}

int PlaybookItemListWidget::insertionRow(int y) {
    if (!partition_) {
        // Taken once per drag: the frames stay as they are while it runs.
        dragOrder_ = content_.mergedOrder();
        dragMoving_.clear();
        for (const int at : content_.draggedPositions())
            if (at >= 0 && at < static_cast<int>(dragOrder_.size())) dragMoving_.insert(dragOrder_[static_cast<size_t>(at)]);
        std::map<PlaybookItemID, QRectF> frames;
        for (int i = 0; i < count() && i < static_cast<int>(dragOrder_.size()); ++i)
            frames.emplace(dragOrder_[static_cast<size_t>(i)], QRectF(visualItemRect(item(i))));
        partition_.emplace(dragOrder_, dragMoving_, frames, 2.0 * spacing());
    }
    const auto insertion = partition_->insertion(y);
    if (!insertion) return count();
    indicator_.set(partition_->parted(insertion->index), PlaybookDropMotion::easeInOut);
    // The place among the rows that stay, as a position of the whole order.
    size_t staying = 0;
    for (size_t at = 0; at < dragOrder_.size(); ++at) {
        if (dragMoving_.contains(dragOrder_[at])) continue;
        if (staying++ == insertion->index) return static_cast<int>(at);
    }
    return static_cast<int>(dragOrder_.size());
}

void PlaybookItemListWidget::placePartedRows() {
    if (!indicator_.parted()) {
        updateEditorGeometries(); // back where the list lays them out
        for (const QPersistentModelIndex& row : liveRows_.rows())
            if (QWidget* widget = indexWidget(row)) widget->show();
        return;
    }
    for (const QPersistentModelIndex& row : liveRows_.rows()) {
        QWidget* widget = indexWidget(row);
        if (!widget || row.row() >= static_cast<int>(dragOrder_.size())) continue;
        const PlaybookItemID& id = dragOrder_[static_cast<size_t>(row.row())];
        widget->setVisible(!dragMoving_.contains(id));
        const QRect rect = visualRect(row);
        widget->move(widget->x(), rect.top() + static_cast<int>(std::lround(indicator_.offset(id))));
    }
}

void PlaybookItemListWidget::endParting() {
    partition_.reset();
    dragOrder_.clear();
    dragMoving_.clear();
    indicator_.set(std::nullopt, PlaybookDropMotion::none);
}

void PlaybookItemListWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QListWidget::mousePressEvent(event);
    const int row = indexAt(event->position().toPoint()).row();
    pressedAt_ = event->position().toPoint();
    pressedRow_ = row;
    pressedPlain_ = false;
    if (row < 0) return;
    const auto mode = PlaybookContent::clickMode(event->modifiers());
    if (mode == PlaybookContent::ClickMode::plain) {
        // Decided on release: a press that becomes a drag keeps the multi-selection it drags.
        pressedPlain_ = true;
        return;
    }
    content_.handleRowClick(row, mode);
}

void PlaybookItemListWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_ || pressedRow_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
    const int row = pressedRow_;
    pressedAt_.reset();
    pressedRow_ = -1;
    pressedPlain_ = false;
    dragRow(row);
}

void PlaybookItemListWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QListWidget::mouseReleaseEvent(event);
    const int row = pressedRow_;
    const bool plain = pressedPlain_;
    pressedAt_.reset();
    pressedRow_ = -1;
    pressedPlain_ = false;
    if (plain && row >= 0 && row == indexAt(event->position().toPoint()).row() &&
        content_.handleRowClick(row, PlaybookContent::ClickMode::plain))
        content_.selectItem(row, true);
}

void PlaybookItemListWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void PlaybookItemListWidget::keyPressEvent(QKeyEvent* event) {
    const bool remove = (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
                        !(event->modifiers() & ~Qt::KeypadModifier);
    if (remove && content_.askToRemoveSelectedItem()) return event->accept();
    QListWidget::keyPressEvent(event);
}

void PlaybookItemListWidget::dragRow(int row) {
    const QString text = content_.beginItemDrag(row);
    if (text.isEmpty()) return;
    runTextDrag(this, text, Qt::MoveAction | Qt::CopyAction, dragTitle ? dragTitle(row) : QString());
    endItemDrag();
}

void PlaybookItemListWidget::endItemDrag() {
    content_.endItemDrag();
    insertion_.reset();
    endParting();
    viewport()->update();
}

void PlaybookItemListWidget::dragEnterEvent(QDragEnterEvent* event) {
    // Only this window's own rows reorder here.
    if (!event->mimeData()->hasText() || !content_.arrangementBeforeDrag()) return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PlaybookItemListWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!content_.arrangementBeforeDrag()) return event->ignore();
    const int row = insertionRow(event->position().toPoint().y());
    if (insertion_ != row) {
        insertion_ = row;
        viewport()->update();
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PlaybookItemListWidget::dragLeaveEvent(QDragLeaveEvent* event) {
    insertion_.reset();
    endParting();
    viewport()->update();
    event->accept();
}

void PlaybookItemListWidget::dropEvent(QDropEvent* event) {
    insertion_.reset();
    viewport()->update();
    const auto before = content_.arrangementBeforeDrag();
    if (!before) return endParting(), event->ignore();
    const int row = insertionRow(event->position().toPoint().y());
    endParting();
    const auto order = PlaybookContent::movedOrder(content_.mergedOrder(), content_.draggedPositions(), row);
    content_.commitItemDrop(order, *before);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PlaybookItemListWidget::paintEvent(QPaintEvent* event) {
    // The hole shows where a drag lands; only a drag without parted rows gets the plain line.
    QListWidget::paintEvent(event);
    if (!insertion_ || indicator_.parted()) return;
    int y = 2;
    if (*insertion_ < count()) y = visualItemRect(item(*insertion_)).top();
    else if (count() > 0) y = visualItemRect(item(count() - 1)).bottom() + 1;
    QPainter painter(viewport());
    painter.setPen(QPen(ThemeManager::shared().colors().accent, 3));
    painter.drawLine(6, y, viewport()->width() - 6, y);
}

} // namespace vantorel
