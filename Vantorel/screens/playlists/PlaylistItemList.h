#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include "records/Game.h"
#include "records/PlaylistClipWithMetadata.h"
#include "ui/LiveRowWidgets.h"

namespace vantorel {

// The open playlist's rows for the item list: clips and custom items in their display order. Rows
// drag as their row id in plain text; files dropped on the list arrive as URLs.
class PlaylistItemListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        rowIdRole = Qt::UserRole + 1,
        badgeRole,
        badgeColorRole,
        durationRole,
        detailRole,
        numberRole,
        selectedRole,
        starredRole,
    };

    explicit PlaylistItemListModel(QObject* parent = nullptr);

    // The rows with what the list shows beside them; resets the model. The rows are shared with
    // the playlist's own list, which the manager replaces rather than changes.
    struct Rows {
        std::shared_ptr<const std::vector<PlaylistItemKind>> items = std::make_shared<const std::vector<PlaylistItemKind>>();
        std::optional<int64_t> selectedRow;
        std::map<std::string, int64_t> momentNumbers;
        std::map<std::string, Game> games;
    };
    void setRows(Rows rows);
    const std::vector<PlaylistItemKind>& items() const { return *rows_.items; }

    // A row was dropped onto another: dragged id, target id.
    std::function<void(const std::string&, const std::string&)> onReorder;
    // Files were dropped on the list, in the order the drag lists them.
    std::function<void(const std::vector<std::filesystem::path>&)> onFilesDropped;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    Rows rows_;
};

// Paints one row: its number, a kind badge, the title, and the length with the moment's number
// or the game.
class PlaylistItemDelegate final : public RowWidgetDelegate {
    Q_OBJECT
public:
    using RowWidgetDelegate::RowWidgetDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A row's widget takes the whole row, placed without laying out the row's text.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The item list: drags reorder its rows, files dropped on it are imported; while files hover the
// drop zone text shows at its end.
class PlaylistItemListView final : public QListView {
    Q_OBJECT
public:
    explicit PlaylistItemListView(QWidget* parent = nullptr);
    // The row being dragged, set while one of the list's own rows is dragged; none otherwise.
    const std::optional<std::string>& draggedItemId() const { return draggedItemId_; }
    // For tests: the row a drag would drop on.
    const std::optional<std::string>& dropTargetId() const { return dropTargetId_; }
    // Where the drop marker shows (viewport coordinates): the seam the moved row lands in, below
    // the target when dragged down, above it when dragged up; none while no other row is targeted.
    std::optional<QRect> dropMarkerRect() const;
    // The rows of the multi-selection, which move together when one of them is dragged.
    std::function<std::set<std::string>()> multiSelection;
    // A drop that is neither a row of this list nor files (a picture, a text snippet): the
    // import says what it makes of it. Unset, such drops are refused.
    std::function<bool(const QMimeData& data)> onForeignDrop;
    // Marks the row nearest `y` (viewport coordinates) as the drop target and scrolls when it
    // nears an edge; a row drag's enter and move.
    void updateDropTarget(double y);
    // Begins and ends a row drag as the drag source does; the end clears the dragged row, so that
    // a later drop of foreign text is never taken for a reorder.
    void beginRowDrag(const std::string& rowId);
    void endRowDrag();
    // A row drag's drop: the reorder when the target differs from the dragged row.
    bool performRowDrop(double y);

    // The row a move onto the zone below the list is reported against: the last row, unless it is
    // itself dragged (the block already ends the list); none while no row is dragged.
    std::optional<std::string> endTargetId() const;
    // A row drag's drop on that zone: the dragged set moves to the end. False without a target.
    bool performEndDrop();
    // Marks the end target while a row drag hovers over the zone; `markNoTarget` clears it.
    void markEndTarget();
    void markNoTarget();

    // The rows in sight are live widgets: `rowWidget` builds the one for a row, or brings `shown`
    // (the widget there already, or one a row out of sight gave up) up to date and returns it;
    // `rowFits` tells whether such a spare suits a row. Rows out of sight give theirs up, so a long
    // list holds a screenful of widgets. `rowHeight` gives each row's height; it is asked once per
    // row for each change of the rows, and the rows are laid out again only when a height changed.
    std::function<QWidget*(int row, QWidget* shown)> rowWidget;
    std::function<bool(int row, const QWidget& spare)> rowFits;
    std::function<int(int row)> rowHeight;
    // The height the list lays `row` out at.
    int rowHeightAt(int row) const;
    // Places, refreshes and drops the live rows now (it also runs by itself after scrolls,
    // resizes and model changes).
    void syncRowWidgets();
    void setModel(QAbstractItemModel* model) override;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = {}) override;
    bool event(QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;

private:
    void scheduleRowSync();
    // Asks every row's height again; true when one differs from before. All rows of one height
    // are laid out as one size, without asking each.
    bool measureRowHeights();

    bool fileHover_ = false;
    std::vector<int> rowHeights_;
    bool heightsChanged_ = false; // by the model's change being handled
    bool rowSyncQueued_ = false;
    LiveRowWidgets liveRows_{*this};
    std::optional<std::string> draggedItemId_;
    std::optional<std::string> dropTargetId_;
};

// The zone below the last row (the list's add menu): a drag of one of the list's rows moves to
// the end, anything else (files, pictures) is imported. It highlights while an import hovers.
class PlaylistEndDropZone final : public QObject {
    Q_OBJECT
public:
    PlaylistEndDropZone(PlaylistItemListView& list, QWidget& zone);
    bool isTargeted() const { return targeted_; }
    // What a foreign drop hands on; false refuses it.
    std::function<bool(const QMimeData&)> onImport;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isRowMove(const QMimeData* data) const;
    void setTargeted(bool targeted);

    PlaylistItemListView& list_;
    QWidget& zone_;
    bool targeted_ = false;
};

} // namespace vantorel
