#pragma once

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <QListWidget>
#include <QPoint>

#include "ui/LiveRowWidgets.h"
#include "screens/playbook/PlaybookDropIndicator.h"

namespace vantorel {

class PlaybookContent;
class PlaybookDropHole;

// The sidebar's playlists: a row dragged along the list reorders the playlists as it crosses the
// rows; playlists of other playbook windows and item rows dropped on a row are copied in.
class PlaybookPlaylistListWidget : public QListWidget {
public:
    PlaybookPlaylistListWidget(PlaybookContent& content, QWidget* parent);

    std::optional<int> dropTargetRow() const { return dropTarget_; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setDropTarget(std::optional<int> row);

    PlaybookContent& content_;
    std::optional<int> dropTarget_;
};

// The open playlist's items: Ctrl-click and Shift-click pick several rows, a plain click plays one,
// and dragging rows reorders them, or copies them when dropped on a playlist.
class PlaybookItemListWidget : public QListWidget {
public:
    PlaybookItemListWidget(PlaybookContent& content, QWidget* parent);

    // Where a drop at `y` of the viewport goes: the merged position it lands before. While one of
    // the list's own drags runs, the rows part around the hole where the dragged rows will land.
    int insertionRow(int y);
    std::optional<int> insertionShown() const { return insertion_; }
    const PlaybookDropIndicator& dropIndicator() const { return indicator_; }
    PlaybookDropHole* dropHole() const { return hole_; }
    // A row drag ended, dropped or not: the rows close the hole and go back to their places.
    void endItemDrag();

    // The rows in sight are live widgets: `rowWidget` builds the one for a row, or brings `shown`
    // (the widget there already, or one a row out of sight gave up) up to date and returns it;
    // `rowFits` tells whether such a spare suits a row. Rows out of sight give theirs up, so a long
    // list holds a screenful of widgets. Clicks and drags on a row's body reach the list.
    std::function<QWidget*(int row, QWidget* shown)> rowWidget;
    std::function<bool(int row, const QWidget& spare)> rowFits;
    // The drag preview's title for a drag started on a row.
    std::function<QString(int row)> dragTitle;
    // Places, refreshes and drops the live rows now (it also runs after scrolls and resizes).
    void syncRowWidgets();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dragRow(int row);
    void scheduleRowSync();
    // Moves the live rows by the indicator's offsets; the dragged rows are hidden meanwhile.
    void placePartedRows();
    void endParting();

    PlaybookDropIndicator indicator_;
    PlaybookDropHole* hole_ = nullptr;
    // The running drag's frozen geometry and its rows in merged order.
    std::optional<PlaybookDropInsertion::Partition<PlaybookItemID>> partition_;
    std::vector<PlaybookItemID> dragOrder_;
    std::set<PlaybookItemID> dragMoving_;
    bool rowSyncQueued_ = false;
    LiveRowWidgets liveRows_{*this};

    PlaybookContent& content_;
    std::optional<QPoint> pressedAt_;
    int pressedRow_ = -1;
    bool pressedPlain_ = false;
    std::optional<int> insertion_;
};

} // namespace vantorel
