#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QHeaderView>

#include "records/PlaybackColumns.h"

namespace vantorel {

class MomentTableModel;
class MomentsTableData;
class PlaybackSession;

// The column headers: titles with the layer colour dot, sort chevrons numbered by their place in
// the sort stack, the sort-mode label, a click that sorts and a secondary click that opens the
// column's menu. Resizing keeps each column within its limits; dragging reorders.
class MomentTableHeader : public QHeaderView {
public:
    MomentTableHeader(MomentTableModel& model, const MomentsTableData& tableData, const PlaybackSession& session,
                      bool showsSecondary, QWidget* parent);

    std::function<void(int section)> onClick;
    std::function<void(int section, const QPoint& global)> onModeClick; // the "(A-Z)" label
    std::function<void(int section, const QPoint& global)> onMenu;
    std::function<QColor(const std::string& layerType)> layerDotColor;

    // The header's title of a column ("Moment", a layer type, ...).
    static QString title(const std::string& columnKey, bool poppedOut);
    // The title of a section as drawn: whole where it fits, else cut short with an ellipsis.
    QString shownTitle(int section) const;
    // Widens the columns of `order` that `before` did not hold (up to their largest width) where
    // their width would cut their title in this language, as the docked table's header draws it.
    static void fitNewTitles(std::vector<TableColumnDef>& order, const std::vector<TableColumnDef>& before);
    // The padding that follows every cell and header of a column, beyond the column's width.
    static constexpr int kCellTrailing = 6;
    QRect modeLabelRect(int section) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool showsModeLabel(const std::string& key) const;

    MomentTableModel& model_;
    const MomentsTableData& tableData_;
    const PlaybackSession& session_;
    bool showsSecondary_;
    QPoint pressAt_;
    int pressed_ = -1;
};

// The pinned gutter at the left of the rows: number and star, tinted like its row.
class MomentTableGutter : public QHeaderView {
public:
    static constexpr int kNumberWidth = 36, kStarWidth = 26, kLeadingInset = 4;

    MomentTableGutter(MomentTableModel& model, QWidget* parent);

    std::function<void(int row)> onSelect;
    std::function<void(int row)> onStar;
    std::function<void(int row)> onDragStart; // none: rows do not drag
    // The moment whose row is being dragged: its gutter takes the accent.
    std::optional<std::string> draggedMomentId;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sizeHint() const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MomentTableModel& model_;
    QPoint pressAt_;
    int pressedRow_ = -1;
    bool dragged_ = false;
};

} // namespace vantorel
