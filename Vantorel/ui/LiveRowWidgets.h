#pragma once

#include <functional>
#include <vector>

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QWidget;

namespace vantorel {

// Live widgets for the rows of a list that are in sight, so a long list holds a screenful of
// widgets. A row that leaves sight gives its widget up as a spare and a row that comes into sight
// takes one, brought up to date: a scroll or a jump across the list refreshes widgets instead of
// building and deleting a screenful. The view's delegate must be a `RowWidgetDelegate` pointed here,
// so the widgets the view itself lets go of (a reset, removed rows) come back as spares too.
class LiveRowWidgets final {
public:
    explicit LiveRowWidgets(QAbstractItemView& view) : view_(view) {}

    // Builds the widget for a row, or brings `shown` (the row's own widget, or a spare) up to date
    // and returns it.
    std::function<QWidget*(int row, QWidget* shown)> rowWidget;
    // Whether a spare can serve a row (it was built for rows of that form); none: any spare can.
    std::function<bool(int row, const QWidget& spare)> fits;
    // Told of each newly built widget before the view takes it.
    std::function<void(QWidget*)> placed;

    // Places, refreshes and gives up the rows' widgets for what is in sight now.
    void sync();
    // The rows that have a widget, as of the last sync.
    const std::vector<QPersistentModelIndex>& rows() const { return live_; }
    int spareCount() const { return static_cast<int>(spares_.size()); } // for tests

    // Keeps a widget of these rows that the view lets go of as a spare; false for any other.
    bool keep(QWidget* widget);

private:
    QWidget* takeSpare(int row);
    void release(const QPersistentModelIndex& index);
    void forget(QWidget* widget);

    QAbstractItemView& view_;
    std::vector<QPersistentModelIndex> live_;
    std::vector<QPointer<QWidget>> own_; // every widget placed and not let go of for good
    std::vector<QPointer<QWidget>> spares_;
};

// The delegate of a list with live rows: a row widget the view lets go of goes back to `liveRows`
// instead of being deleted.
class RowWidgetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    LiveRowWidgets* liveRows = nullptr;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
};

} // namespace vantorel
