#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QAbstractTableModel>

#include "screens/playback/table/MomentRowData.h"
#include "screens/playback/table/MomentTableRows.h"

namespace vantorel {

// One model of a moments table: a row per moment, a column per visible column. Rebuilding from
// fresh row data repaints only the rows whose data differ; a new set of rows or columns resets.
class MomentTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnKeyRole = Qt::UserRole + 1;
    static constexpr int kMomentIdRole = Qt::UserRole + 2;
    static constexpr size_t kSeparateAnnouncements = 64;

    using QAbstractTableModel::QAbstractTableModel;

    // Brings the rows up to what the host's builder gives now; the number of rows announced as
    // changed. Rows of the same moments and columns are compared before anything is copied, so
    // a change to one moment rebuilds and announces that row alone.
    int refresh(const MomentTableRows& builder);
    // The same for the rows of the given moments alone, when nothing else can have changed
    // (the same rows in the same order, no search, the same columns and look); -1 when that
    // cannot be told cheaply, and the caller refreshes every row.
    int refreshRows(const MomentTableRows& builder, const std::set<std::string>& momentIds);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Whether a notes cell shows its note symbol (the view that draws it knows); the symbol's
    // text is then the cell's accessible description.
    std::function<bool(const QModelIndex&)> showsNoteSymbol;

    const MomentRowData* row(int index) const;
    const MomentRowColumn* column(int index) const;
    const std::vector<MomentRowColumn>& columns() const { return *columns_; }
    const std::vector<MomentRowData>& rows() const { return rows_; }
    int rowOf(const std::string& momentId) const;

    // The text a cell shows ("-" for an empty player, layer or notes cell).
    static QString cellText(const MomentRowData& row, const MomentRowColumn& column);
    // The colour that text is drawn in.
    static QColor cellColor(const MomentRowData& row, const MomentRowColumn& column);

private:
    void announce(const std::vector<int>& changed);

    std::vector<MomentRowData> rows_;
    MomentRowColumns columns_ = std::make_shared<const std::vector<MomentRowColumn>>();
};

} // namespace vantorel
