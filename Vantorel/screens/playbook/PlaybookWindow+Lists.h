#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QListWidget>
#include <QPoint>

#include "ui/LiveRowWidgets.h"
#include "screens/playbook/PlaybookDropIndicator.h"
#include "screens/playbook/PlaybookReorderDelegates.h"
#include "screens/playlists/ClipTitleEditors.h"
#include "screens/playlists/PlaylistLibrarySidebar.h"

namespace vantorel {

struct ClipBatchProgress;
class PlaybookContent;
struct PlaybookPlaylistEntry;
class PlaybookDropHole;
class PlaybookIncomingPlaylistRow;

// The sidebar's playlists, then the playlists still being copied in. A row dragged along the list
// reorders the playlists as it crosses the rows; playlists of other playbook windows and item rows
// dropped on a row are copied in. Its name can be edited in place.
class PlaybookPlaylistListWidget : public QListWidget {
public:
    PlaybookPlaylistListWidget(PlaybookContent& content, QWidget* parent);

    // A row's delete button; the window asks first when the settings say so.
    std::function<void(const std::string& playlistId)> onDelete;
    // Builds the rows again when anything they show changed.
    void refreshRows();
    int playlistCount() const { return static_cast<int>(shells_.size()); }
    PlaylistRowShell* playlistRow(int row) const;
    InlineTitleField* renameField() const { return renameField_; }
    PlaybookIncomingPlaylistRow* incomingRow(int at) const; // for tests
    // The playlist row under a point of the viewport; -1 below them or on an incoming row.
    int playlistRowAt(const QPoint& at) const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setDropTarget(std::optional<int> row);
    // The drop handling of the playlist row at `row`, its highlight this list's drop target.
    PlaylistRowDropDelegate rowDrop(int row);
    void addPlaylistRow(const PlaybookPlaylistEntry& entry, const std::optional<ClipBatchProgress>& progress);

    PlaybookContent& content_;
    std::optional<int> dropTarget_;
    std::optional<int> hoveredRow_; // the row the running drag is over
    std::string shown_;
    std::vector<std::pair<PlaylistRowShell*, PlaylistRowShell::Fields>> shells_;
    InlineTitleField* renameField_ = nullptr;
};

// The open playlist's items: Ctrl-click and Shift-click pick several rows, a plain click plays one,
// and dragging rows reorders them, or copies them when dropped on a playlist.
class PlaybookItemListWidget : public QListWidget {
public:
    PlaybookItemListWidget(PlaybookContent& content, QWidget* parent);

    // Where a drop at `y` of the viewport goes: the merged position it lands before. While one of
    // the list's own drags runs, the rows part around the hole where the dragged rows will land.
    int insertionRow(int y); // for tests
    const PlaybookDropIndicator& dropIndicator() const { return indicator_; } // for tests
    PlaybookDropHole* dropHole() const { return hole_; } // for tests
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
    void updateGeometries() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dragRow(int row);
    void scheduleRowSync();
    // Moves the live rows by the indicator's offsets; the dragged rows are hidden meanwhile.
    void placePartedRows();
    void endParting();
    // The drop handling of this window's running row drag, made at its first use with the rows'
    // frames as they stand then; none without one.
    PlaybookItemListDropDelegate* itemDrop();

    PlaybookDropIndicator indicator_;
    PlaybookDropHole* hole_ = nullptr;
    std::optional<PlaybookItemListDropDelegate> drop_;
    // The running drag's rows in merged order, and those it carries.
    std::vector<PlaybookItemID> dragOrder_;
    std::set<PlaybookItemID> dragMoving_;
    bool rowSyncQueued_ = false;
    LiveRowWidgets liveRows_{*this};

    PlaybookContent& content_;
    std::optional<QPoint> pressedAt_;
    int pressedRow_ = -1;
    bool pressedPlain_ = false;
};

} // namespace vantorel
