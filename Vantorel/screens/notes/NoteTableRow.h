#pragma once

#include <string>
#include <vector>

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "records/Note.h"

namespace vantorel {

class NotesSession;

// The notes the notes screen lists, as rows: the session's notes through its filter and search.
class NoteTableModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { placeRole = Qt::UserRole + 1, selectedRole };

    explicit NoteTableModel(NotesSession& session, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const Note* note(int row) const;
    // Filters and searches the session's notes again.
    void refresh();

private:
    NotesSession& session_;
    std::vector<size_t> rows_;
};

// One note as a table row: content, attached-to chip, created, modified, and a view mark; the
// column widths match the table's header.
class NoteTableRow final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kAttachedWidth = 150;
    static constexpr int kDateWidth = 120;
    static constexpr int kMarkWidth = 24;
    static constexpr int kSidePadding = 16;
    static constexpr int kContentLimit = 60;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The content cell: "—" when empty, the first 60 user-perceived characters and "..." when longer.
    static QString contentText(const std::string& content);
    static QString dateText(const Date& date);
};

} // namespace vantorel
