/*
 * Feeds the moments table to Qt's views. The rows come from shown_, which holds what the view was
 * last told, while numbers and notes are looked up in the table data as each cell is asked for.
 * When the table data changes, rowsChanged either repaints a range or resets the model. A change
 * of selection or theme repaints the whole table, because colours and fonts are worked out in
 * data() from the selection and the current accent.
 */
#include "screens/playback/MomentRowsModel.h"

#include <QColor>
#include <QFont>

#include "records/MomentPreview.h"
#include "records/TimeFormat.h"
#include "screens/notes/NoteBrowse.h"
#include "screens/playback/PlaybackRules.h"
#include "services/AppLanguage.h"
#include "state/MomentsTableData.h"
#include "state/PlaybackSelection.h"
#include "ui/ThemeManager.h"

namespace vantorel {

MomentRowsModel::MomentRowsModel(MomentsTableData& tableData, PlaybackSelection& selection, QObject* parent)
    : QAbstractTableModel(parent), tableData_(tableData), selection_(selection) {
    shown_.adopt(tableData_.tableRows);
    // The view hears nothing at this point: shown_ just notes the id, and a repaint waits for the
    // table data's changed signal, which runs rowsChanged.
    connect(&tableData_, &MomentsTableData::momentReplaced, this,
            [this](const std::string& momentId) { shown_.noteReplaced(momentId); });
    connect(&tableData_, &SessionObject::changed, this, &MomentRowsModel::rowsChanged);
    // The selection's highlight and the category colours follow both the selection and the accent.
    const auto repaint = [this] {
        const auto count = static_cast<int>(shown_.rows().size());
        // With no rows the last index would be row -1, so an empty table emits nothing.
        if (count > 0) emit dataChanged(index(0, 0), index(count - 1, kColumnCount - 1));
    };
    connect(&selection_, &SessionObject::changed, this, repaint);
    connect(&ThemeManager::shared(), &ThemeManager::changed, this, repaint);
}

// A new row list resets the model; the same rows only repaint.
void MomentRowsModel::rowsChanged() {
    // follow answers with a first and last row when the ids still match, and with nothing when the
    // list itself differs. An answer of 3 and 5 repaints rows 3 to 5 across the columns; a
    // negative first row means there is nothing to repaint. Repainting instead of resetting lets
    // the view keep its scroll position and current cell.
    if (const auto changed = shown_.follow(tableData_.tableRows, ShownMoments::Shape::sameIds)) {
        if (changed->first >= 0) emit dataChanged(index(changed->first, 0), index(changed->second, kColumnCount - 1));
        return;
    }
    // The rows must be swapped between these two calls: Qt's views drop their old indexes on a
    // reset and read the counts again once it ends.
    beginResetModel();
    shown_.adopt(tableData_.tableRows);
    endResetModel();
}

int MomentRowsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(shown_.rows().size());
}

int MomentRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Column::kColumnCount; }

const Moment* MomentRowsModel::momentAt(int row) const {
    const auto& rows = shown_.rows();
    // The pointer leads into the rows of shown_, so don't hold it across a change of the table
    // data. A row outside the list gives null.
    return row >= 0 && row < static_cast<int>(rows.size()) ? &rows[static_cast<size_t>(row)] : nullptr;
}

int MomentRowsModel::rowOf(const std::string& momentId) const {
    const auto& rows = shown_.rows();
    // A linear search by id; -1 stands for an id that isn't shown.
    const auto it = std::ranges::find(rows, momentId, &Moment::id);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

QString MomentRowsModel::layersText(const Moment& moment) {
    QStringList labels;
    for (const Layer& layer : moment.layers) labels << QString::fromStdString(localizedText(layerDisplayName(layer)));
    return labels.join(QStringLiteral(", "));
}

int MomentRowsModel::originalNumber(const Moment& moment) const {
    const auto& numbers = tableData_.originalMomentNumbers.get();
    const auto it = numbers.find(moment.id);
    return it == numbers.end() ? 0 : it->second;
}

// The roles are tried in turn and the first match returns, so the column switch is reached for
// display and tooltip text alone. A cell with no special colour, highlight or font gets an empty
// value, which leaves the view's default.
QVariant MomentRowsModel::data(const QModelIndex& index, int role) const {
    const Moment* moment = momentAt(index.row());
    // An invalid index has row -1 and ends here too.
    if (!moment) return {};
    if (role == kMomentIdRole) return QString::fromStdString(moment->id);
    if (role == Qt::ForegroundRole && index.column() == Column::star && moment->isStarred)
        return QColor(QStringLiteral("#") + QString::fromStdString(moment->displayStarColor()));
    const QColor accent = ThemeManager::shared().colors().accent;
    // The accent is passed as bare hex digits: name() gives a form like "#3a7bd5", mid(1) makes it
    // "3a7bd5", and the "#" is put back in front of the result.
    if (role == Qt::ForegroundRole && index.column() == Column::moment)
        return QColor(QStringLiteral("#") + QString::fromStdString(categoryColorHex(
                                                moment->momentCategory, accent.name().mid(1).toStdString())));
    // The highlight marks the set of selected ids, the bold font below marks the single selected
    // moment; a row can have both.
    if (role == Qt::BackgroundRole && selection_.selectedMomentIds->contains(moment->id)) {
        QColor highlight = accent;
        highlight.setAlphaF(0.28);
        return highlight;
    }
    if (role == Qt::FontRole && selection_.selectedMoment.get() && selection_.selectedMoment.get()->id == moment->id) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
    case Column::star: return moment->isStarred ? QStringLiteral("\u2605") : QString();
    case Column::number: return originalNumber(*moment);
    case Column::moment: return QString::fromStdString(localizedText(moment->momentCategory));
    case Column::start: return QString::fromStdString(TimeFormat::clock(moment->startTimestampMs));
    case Column::duration: {
        // One decimal and a unit, so 12.34 reads "12.3 s"; a moment without a duration leaves the
        // cell blank.
        const auto seconds = moment->durationSeconds();
        return seconds ? QString::number(*seconds, 'f', 1) + QStringLiteral(" s") : QString();
    }
    case Column::layers: return layersText(*moment);
    case Column::notes:
        return QString::fromStdString(NoteBrowse::noteText(*moment, tableData_.momentNotesCache.get()).value_or(""));
    default: return {};
    }
}

QVariant MomentRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers get no text, which replaces the running row numbers Qt would show by
    // default.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case Column::star: return QStringLiteral("\u2605");
    case Column::number: return QStringLiteral("#");
    case Column::moment: return AppLanguage::string("Moment");
    case Column::start: return AppLanguage::string("Start");
    case Column::duration: return AppLanguage::string("Duration");
    case Column::layers: return AppLanguage::string("Layers");
    case Column::notes: return AppLanguage::string("Notes");
    default: return {};
    }
}

} // namespace vantorel
