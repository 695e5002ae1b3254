#pragma once

#include <optional>

#include <QListWidget>
#include <QPoint>

namespace vantorel {

class PlaybookContent;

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

    // Where a drop at `y` of the viewport goes: the merged position it lands before.
    int insertionRow(int y) const;
    std::optional<int> insertionShown() const { return insertion_; }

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

private:
    void dragRow(int row);

    PlaybookContent& content_;
    std::optional<QPoint> pressedAt_;
    int pressedRow_ = -1;
    bool pressedPlain_ = false;
    std::optional<int> insertion_;
};

} // namespace vantorel
