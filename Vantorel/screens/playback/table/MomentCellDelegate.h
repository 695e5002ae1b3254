#pragma once

#include <functional>
#include <optional>

#include <QStyledItemDelegate>

namespace vantorel {

class MomentTableModel;
struct MomentRowData;
struct MomentRowColumn;

// Paints a cell from its row data: the row's tint, the category dot, stars, the two action
// icons, the note symbol, and every text in the colour its cell rule gives. Its help event
// gives the glyphs their tips.
class MomentCellDelegate : public QStyledItemDelegate {
public:
    MomentCellDelegate(MomentTableModel& model, QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where a notes cell at `cell` (viewport coordinates) draws its note symbol; none when the
    // note shows whole, or the cell is no notes cell.
    std::optional<QRect> noteSymbolRect(const QModelIndex& index, const QRect& cell) const;
    // The tip at `at` in a cell at `cell`: the play and trash glyphs and the note symbol have one.
    QString tipAt(const QModelIndex& index, const QRect& cell, const QPoint& at) const;
    // The actions cell's glyphs.
    static QRect playRect(const QRect& cell);
    static QRect trashRect(const QRect& cell);
    // The area a cell's content is laid out in.
    static QRect contentRect(const QRect& cell);
    // The font of a column's text.
    QFont textFont(const std::string& columnKey) const;

    // How many moments are selected: the trash glyph of a selected row deletes them all when
    // there are several.
    std::function<size_t()> selectedCount;

private:
    MomentTableModel& model_;
    QAbstractItemView* view_;
};

} // namespace vantorel
