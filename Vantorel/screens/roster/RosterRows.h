#pragma once

#include <map>
#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include "records/PlayerInfo.h"

class QLabel;

namespace vantorel {

// The centred symbol, title and subtitle shown where a list is empty.
class EmptyStateView final : public QWidget {
    Q_OBJECT
public:
    explicit EmptyStateView(QWidget* parent = nullptr);
    void setContent(const QString& icon, const char* titleKey, const char* subtitleKey);
    QString title() const;

private:
    QLabel* icon_;
    QLabel* title_;
    QLabel* subtitle_;
};

// One line of the sidebar's lists: a dot, the name and a count; team rows and position rows.
struct SidebarRow {
    std::string id;
    QString name;
    QString count;
    QColor dot;
    bool selected = false;
};

class SidebarRowsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(std::vector<SidebarRow> rows);
    const std::vector<SidebarRow>& rows() const { return rows_; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<SidebarRow> rows_;
};

// Paints TeamRow and PositionRow.
class SidebarRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The players of the selected team as the table shows them.
class RosterPlayersModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { name, number, position, size, nationality, notes, linked, exportClips, columnCount_ };
    static constexpr int kNotesPreview = 40;

    using QAbstractTableModel::QAbstractTableModel;
    void setPlayers(std::vector<PlayerInfo> players, std::map<std::string, int> clipCounts,
                    std::optional<std::string> selectedId);
    const PlayerInfo* player(int row) const;
    int clipCount(int row) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The text of a cell, "—" for what the player lacks.
    static QString cellText(const PlayerInfo& player, int column, int clipCount);

private:
    std::vector<PlayerInfo> players_;
    std::map<std::string, int> clipCounts_;
    std::optional<std::string> selectedId_;
};

// Paints the Linked count with the player's dot and the Export capsule.
class RosterPlayerDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace vantorel
