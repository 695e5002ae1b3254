/*
 * Shows moments as one-line rows and keeps the list's selection in step with a set of moment ids.
 * New rows and the wanted selection come in together through setMoments, which replaces the
 * model's vector and then selects the matching rows. What the user selects goes out again as a set
 * of ids, and a double click sends the whole moment. A flag separates the two directions, so a
 * selection set by code is not reported as the user's.
 */
#include "screens/tagging/MomentsStandInList.h"

#include "records/TimeFormat.h"
#include "ui/HexColor.h"
#include "ui/ScaledFont.h"
#include "ui/ThemeColors.h"

namespace vantorel {

void MomentRowsModel::setMoments(std::vector<Moment> moments) {
    beginResetModel();
    moments_ = std::move(moments);
    endResetModel();
}

int MomentRowsModel::rowCount(const QModelIndex& parent) const {
    // A list has no children, so a valid parent gets 0 rows.
    return parent.isValid() ? 0 : static_cast<int>(moments_.size());
}

QString MomentRowsModel::rowText(const Moment& m) {
    QString text = QString::fromStdString(m.momentCategory) + QStringLiteral("    ") +
                   QString::fromStdString(TimeFormat::clock(m.startTimestampMs)) + QStringLiteral(" \u2013 ") +
                   (m.endTimestampMs ? QString::fromStdString(TimeFormat::clock(*m.endTimestampMs))
                                     : QStringLiteral("\u25CF"));
    QStringList layers;
    for (const auto& layer : m.layers)
        layers << QString::fromStdString(layer.value ? layer.layerType + ": " + *layer.value : layer.layerType);
    if (!layers.isEmpty()) text += QStringLiteral("    ") + layers.join(QStringLiteral(", "));
    return text;
}

QVariant MomentRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(moments_.size())) return {};
    const Moment& m = moments_[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole: return rowText(m);
    case Qt::DecorationRole: return m.color ? HexColor::color(QString::fromStdString(*m.color)) : QColor(Qt::gray);
    case Qt::UserRole: return QString::fromStdString(m.id);
    default: return {};
    }
}

MomentsStandInList::MomentsStandInList(QWidget* parent) : QListView(parent) {
    setModel(&model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setFocusPolicy(Qt::ClickFocus);
    setFont(scaledSystemFont(11));
    const auto theme = ThemeColors::current();
    setStyleSheet(QStringLiteral("QListView { background: %1; color: %2; border: none; }")
                      .arg(theme.surfaceBackground.name(), theme.primaryText.name()));
    // Connected after setModel, because that call gives the view the selection model listened to
    // here. The signal carries the full selection, not the change.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (applying_) return;
        std::set<std::string> ids;
        for (const auto& index : selectionModel()->selectedIndexes())
            ids.insert(index.data(Qt::UserRole).toString().toStdString());
        emit selectionChangedTo(ids);
    });
    connect(this, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.row() < static_cast<int>(model_.moments().size()))
            emit momentActivated(model_.moments()[static_cast<size_t>(index.row())]);
    });
}

// Ids in the set that match no row are dropped without a signal. The flag stays up until the new
// selection is in place, so the select call does not echo back through selectionChangedTo.
void MomentsStandInList::setMoments(std::vector<Moment> moments, const std::set<std::string>& selected) {
    applying_ = true;
    model_.setMoments(std::move(moments));
    QItemSelection selection;
    for (int row = 0; row < model_.rowCount(); ++row)
        if (selected.contains(model_.moments()[static_cast<size_t>(row)].id))
            selection.select(model_.index(row), model_.index(row));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    applying_ = false;
}

} // namespace vantorel
