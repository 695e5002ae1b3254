/*
 * Keeps a flat Qt item model in step with freshly built row data. A caller first tries refreshRows
 * with the ids it knows changed and falls back to refresh when that answers -1; both hand the
 * changed row numbers to announce, which emits the signals. Rows hold shared pointers to the
 * column list, so the model's own list and the rows' lists have to be replaced together. Text and
 * colour are worked out from the stored row when data is asked for, not kept per cell.
 */
#include "screens/playback/table/MomentTableModel.h"

#include <algorithm>

#include "records/MomentLanes.h"
#include "records/TimeFormat.h"
#include "screens/playback/table/TableRules.h"
#include "services/AppLanguage.h"

namespace vantorel {

// On a reset the result is the full row count, otherwise the count of rows that were replaced. A
// width change alone gives 0 and emits nothing from here.
int MomentTableModel::refresh(const MomentTableRows& builder) {
    const auto shared = builder.shared();
    const auto shown = builder.shownMoments();
    const auto& columns = *shared.columns;
    // Widths alone do not change the shape: a resize drag must not reset the view under it.
    const bool sameColumns = columns.size() == columns_->size() &&
                             std::equal(columns.begin(), columns.end(), columns_->begin(), [](const auto& a, const auto& b) {
                                 return a.index == b.index && a.def.id == b.def.id;
                             });
    // Ids are compared by position, so the same moments in another order also count as a new set
    // and cause a reset.
    const bool sameRows = shown.size() == rows_.size() &&
                          std::equal(shown.begin(), shown.end(), rows_.begin(),
                                     [](const Moment* a, const MomentRowData& b) { return a->id == b.moment.id; });
    if (!sameColumns || !sameRows) {
        beginResetModel();
        rows_.clear();
        rows_.reserve(shown.size());
        for (size_t i = 0; i < shown.size(); ++i) rows_.push_back(builder.rowData(*shown[i], static_cast<int>(i), shared));
        columns_ = shared.columns;
        endResetModel();
        return static_cast<int>(rows_.size());
    }
    // Same ids, but widths may be new, so the fresh list is taken over before the signals go out
    // and a view that reads columns() on a signal sees the current one.
    columns_ = shared.columns;
    std::vector<int> changed;
    MomentRowData next;
    for (size_t i = 0; i < shown.size(); ++i) {
        builder.fillLook(next, *shown[i], static_cast<int>(i), shared);
        MomentRowData& row = rows_[i];
        // fillLook leaves the moment alone, so the moment is compared by itself and the rest
        // through sameLook.
        const bool sameMoment = row.moment == *shown[i];
        if (sameMoment && row.sameLook(next)) {
            row.columns = shared.columns; // one list for every row, also when unchanged
            row.layerColors = shared.layerColors;
            continue;
        }
        // An unchanged moment is moved out of the old row, which is overwritten on the next line,
        // so its strings are not copied when just the look differs.
        next.moment = sameMoment ? std::move(row.moment) : *shown[i];
        row = std::move(next);
        // The moved-from row is replaced by an empty one before the next pass fills it again.
        next = MomentRowData();
        changed.push_back(static_cast<int>(i));
    }
    announce(changed);
    return static_cast<int>(changed.size());
}

// Every return of -1 comes before the loop that writes rows, so a caller told -1 still has the
// model as it was and can run refresh on it.
int MomentTableModel::refreshRows(const MomentTableRows& builder, const std::set<std::string>& momentIds) {
    // With a search, positions in the table data no longer match positions in rows_, and the
    // lookups below depend on that match.
    if (!builder.searchText.empty()) return -1;
    const auto& moments = builder.tableData.tableRows.get();
    if (moments.size() != rows_.size() || rows_.empty()) return -1;
    auto shared = builder.shared();
    const auto& columns = *shared.columns;
    const bool sameColumns = columns.size() == columns_->size() &&
                             std::equal(columns.begin(), columns.end(), columns_->begin(), [](const auto& a, const auto& b) {
                                 // Widths count here, unlike in refresh: rows outside the set are
                                 // not visited and would go on holding the old list.
                                 return a.index == b.index && a.def.id == b.def.id && a.def.width == b.def.width;
                             });
    if (!sameColumns) return -1;
    // The list just built equals the held one, so the held one is used and rebuilt rows go on
    // sharing a single list with the rows left alone.
    shared.columns = columns_;
    shared.layerColors = rows_.front().layerColors;
    std::vector<size_t> targets;
    for (const std::string& id : momentIds) {
        const auto it = std::ranges::find(moments, id, &Moment::id);
        if (it == moments.end()) continue; // not a row of this table
        const auto i = static_cast<size_t>(it - moments.begin());
        // Another id at this position means the rows have moved since the last refresh.
        if (rows_[i].moment.id != id) return -1;
        targets.push_back(i);
    }
    // The set runs in id order, not row order. Both the binary search below and announce, which
    // takes the first and last entry as a range, need ascending rows.
    std::ranges::sort(targets);
    // A row outside the set shows whether anything shared by every row changed.
    size_t probe = 0;
    while (probe < rows_.size() && std::ranges::binary_search(targets, probe)) ++probe;
    MomentRowData next;
    // For targets 0, 1 and 3 the probe is row 2. When the targets cover every row there is nothing
    // left to compare, and nothing outside them that could be stale.
    if (probe < rows_.size()) {
        builder.fillLook(next, moments[probe], static_cast<int>(probe), shared);
        if (!(rows_[probe].moment == moments[probe]) || !rows_[probe].sameLook(next)) return -1;
    }
    std::vector<int> changed;
    for (size_t i : targets) {
        next = MomentRowData();
        builder.fillLook(next, moments[i], static_cast<int>(i), shared);
        MomentRowData& row = rows_[i];
        const bool sameMoment = row.moment == moments[i];
        if (sameMoment && row.sameLook(next)) continue;
        next.moment = sameMoment ? std::move(row.moment) : moments[i];
        row = std::move(next);
        changed.push_back(static_cast<int>(i));
    }
    announce(changed);
    return static_cast<int>(changed.size());
}

// Expects row numbers in ascending order. Without columns there is no cell index to build, so
// nothing is emitted.
void MomentTableModel::announce(const std::vector<int>& changed) {
    const int last = static_cast<int>(columns_->size()) - 1;
    if (last < 0 || changed.empty()) return;
    // Many changed rows are one announcement; a few are told one by one.
    if (changed.size() > kSeparateAnnouncements) {
        // The range runs from the first to the last changed row, including unchanged ones between:
        // 65 changes spread over rows 3 to 900 become one signal for 3 to 900, while 64 changes
        // are still sent singly.
        emit dataChanged(index(changed.front(), 0), index(changed.back(), last));
        emit headerDataChanged(Qt::Vertical, changed.front(), changed.back());
        return;
    }
    for (int row : changed) {
        emit dataChanged(index(row, 0), index(row, last));
        emit headerDataChanged(Qt::Vertical, row, row); // the pinned gutter draws from the row too
    }
}

// A valid parent is a cell, and cells have no children in a table, so the answer there is 0.
int MomentTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MomentTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_->size());
}

// Null when out of range, which includes the -1 of an invalid index. The pointer leads into rows_,
// so it must not be kept across a refresh.
const MomentRowData* MomentTableModel::row(int index) const {
    return index >= 0 && index < static_cast<int>(rows_.size()) ? &rows_[static_cast<size_t>(index)] : nullptr;
}

// Takes the position among the visible columns, not the column's own index field. The next refresh
// may replace the list it points into.
const MomentRowColumn* MomentTableModel::column(int index) const {
    return index >= 0 && index < static_cast<int>(columns_->size()) ? &(*columns_)[static_cast<size_t>(index)] : nullptr;
}

int MomentTableModel::rowOf(const std::string& momentId) const {
    const auto it = std::ranges::find_if(rows_, [&](const MomentRowData& r) { return r.moment.id == momentId; });
    return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

// The "-" placeholder is also what cellColor looks for, so the two have to change together.
QString MomentTableModel::cellText(const MomentRowData& row, const MomentRowColumn& column) {
    const std::string& key = column.def.id;
    const Moment& m = row.moment;
    if (isLayerColumnKey(key)) {
        const std::string text = row.layerText(layerTypeOfKey(key));
        return text.empty() ? QStringLiteral("-") : QString::fromStdString(text);
    }
    if (key == "moment") return QString::fromStdString(localizedText(m.momentCategory));
    if (key == "originalMomentNum") return QString::fromStdString(MomentNumbering::label(m.momentCategory, row.originalNumber));
    if (key == "startTime") return QString::fromStdString(TimeFormat::clock(m.startTimestampMs));
    if (key == "duration") {
        if (!m.endTimestampMs) return AppLanguage::string("Active");
        // Milliseconds become seconds with the fraction kept: from 1000 to 3500 gives 2.5.
        return QString::fromStdString(MomentRow::durationText(static_cast<double>(*m.endTimestampMs - m.startTimestampMs) / 1000.0));
    }
    if (key == "player") {
        if (row.players.empty()) return QStringLiteral("-");
        QStringList names;
        for (const auto& name : row.players) names << QString::fromStdString(name);
        return names.join(QStringLiteral(", "));
    }
    if (key == "notes") return row.noteText && !row.noteText->empty() ? QString::fromStdString(*row.noteText) : QStringLiteral("-");
    // An unknown column key gives an empty text, not the placeholder.
    return {};
}

QColor MomentTableModel::cellColor(const MomentRowData& row, const MomentRowColumn& column) {
    const std::string& key = column.def.id;
    const auto& p = row.palette;
    // Going through the text spares a second set of emptiness checks; a cell whose real text is
    // "-" takes the placeholder colour as well.
    const QString text = cellText(row, column);
    if (text == QStringLiteral("-")) return p.quaternaryText; // placeholders keep their colour
    if (isLayerColumnKey(key)) {
        return row.textColor(key, row.layerColor(layerTypeOfKey(key)).value_or(p.secondaryText));
    }
    if (key == "moment") return row.textColor(key, p.primaryText);
    // No end time is the same condition under which cellText writes "Active".
    if (key == "duration" && !row.moment.endTimestampMs) return row.textColor(key, p.activeDuration);
    return row.textColor(key, p.secondaryText);
}

QVariant MomentTableModel::data(const QModelIndex& index, int role) const {
    const MomentRowData* r = row(index.row());
    const MomentRowColumn* c = column(index.column());
    if (!r || !c) return {};
    switch (role) {
    case Qt::DisplayRole: return cellText(*r, *c);
    case Qt::AccessibleDescriptionRole:
        // An unset callback counts as no symbol, so the description stays empty.
        if (c->def.id == "notes" && showsNoteSymbol && showsNoteSymbol(index)) return AppLanguage::string("Show the whole note");
        return {};
    case Qt::ForegroundRole: return cellColor(*r, *c);
    case kColumnKeyRole: return QString::fromStdString(c->def.id);
    case kMomentIdRole: return QString::fromStdString(r->moment.id);
    default: return {};
    }
}

// Columns answer with their key, not a title for display; rows answer with their position counted
// from 1.
QVariant MomentTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    const MomentRowColumn* c = column(section);
    return c ? QString::fromStdString(c->def.id) : QVariant();
}

} // namespace vantorel
