#pragma once

#include <QAbstractTableModel>
#include <QPointer>

#include "records/Moment.h"
#include "screens/playback/ShownMoments.h"

namespace vantorel {

class MomentsTableData;
class PlaybackSelection;

// The moments table's rows, read straight from the window's table data: one row per moment of
// `tableRows`, in display order. Read-only; edits go through the screen.
class MomentRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { star, number, moment, start, duration, layers, notes, kColumnCount };
    static constexpr int kMomentIdRole = Qt::UserRole + 1;

    MomentRowsModel(MomentsTableData& tableData, PlaybackSelection& selection, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const Moment* momentAt(int row) const;
    int rowOf(const std::string& momentId) const;

    // The row's layer labels as the table shows them, joined with ", ".
    static QString layersText(const Moment& moment);
    // A row's number: its place in its category, 0 when unknown.
    int originalNumber(const Moment& moment) const;

private:
    void rowsChanged();

    MomentsTableData& tableData_;
    PlaybackSelection& selection_;
    ShownMoments shown_; // what the view was last told
};

} // namespace vantorel
