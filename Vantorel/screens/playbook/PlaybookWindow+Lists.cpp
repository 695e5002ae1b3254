#include "screens/playbook/PlaybookWindow+Lists.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "screens/playbook/PlaybookContent.h"
#include "ui/ThemeManager.h"

namespace vantorel {

namespace {

// A drag ends when exec returns, dropped or not: only then is what it started cleared.
void runTextDrag(QWidget* source, const QString& text, Qt::DropActions actions) {
    auto* drag = new QDrag(source);
    auto* mime = new QMimeData();
    mime->setText(text);
    drag->setMimeData(mime);
    drag->exec(actions, Qt::MoveAction);
}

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
    runTextDrag(this, text, Qt::MoveAction | Qt::CopyAction);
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
}

int PlaybookItemListWidget::insertionRow(int y) const {
    for (int i = 0; i < count(); ++i) {
        const QRect rect = visualItemRect(item(i));
        if (y < rect.center().y()) return i;
    }
    return count();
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
    runTextDrag(this, text, Qt::MoveAction | Qt::CopyAction);
    content_.endItemDrag();
    insertion_.reset();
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
    viewport()->update();
    event->accept();
}

void PlaybookItemListWidget::dropEvent(QDropEvent* event) {
    insertion_.reset();
    viewport()->update();
    const auto before = content_.arrangementBeforeDrag();
    if (!before) return event->ignore();
    const auto order = PlaybookContent::movedOrder(content_.mergedOrder(), content_.draggedPositions(),
                                                   insertionRow(event->position().toPoint().y()));
    content_.commitItemDrop(order, *before);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void PlaybookItemListWidget::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!insertion_) return;
    int y = 2;
    if (*insertion_ < count()) y = visualItemRect(item(*insertion_)).top();
    else if (count() > 0) y = visualItemRect(item(count() - 1)).bottom() + 1;
    QPainter painter(viewport());
    painter.setPen(QPen(ThemeManager::shared().colors().accent, 3));
    painter.drawLine(6, y, viewport()->width() - 6, y);
}

} // namespace vantorel
