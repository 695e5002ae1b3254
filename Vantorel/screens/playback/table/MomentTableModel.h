#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "screens/playback/table/MomentRowData.h"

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

    // Takes the rows a host built; the number of rows announced as changed.
    int setRows(std::vector<MomentRowData> rows, std::vector<MomentRowColumn> columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const MomentRowData* row(int index) const;
    const MomentRowColumn* column(int index) const;
    const std::vector<MomentRowColumn>& columns() const { return columns_; }
    const std::vector<MomentRowData>& rows() const { return rows_; }
    int rowOf(const std::string& momentId) const;

    // The text a cell shows ("-" for an empty player, layer or notes cell).
    static QString cellText(const MomentRowData& row, const MomentRowColumn& column);
    // The colour that text is drawn in.
    static QColor cellColor(const MomentRowData& row, const MomentRowColumn& column);

private:
    std::vector<MomentRowData> rows_;
    std::vector<MomentRowColumn> columns_;
};

} // namespace vantorel
