#include "ui/LiveRowWidgets.h"

#include <algorithm>

#include <QAbstractItemView>

namespace vantorel {

void syncLiveRowWidgets(QAbstractItemView& view, std::vector<QPersistentModelIndex>& live,
                        const std::function<QWidget*(int row, QWidget* shown)>& rowWidget,
                        const std::function<void(QWidget*)>& placed) {
    QAbstractItemModel* model = view.model();
    if (!rowWidget || !model) return;
    const int rows = model->rowCount();
    const QRect sight = view.viewport()->rect();
    int first = rows;
    if (rows > 0) {
        const QModelIndex top = view.indexAt(QPoint(sight.width() / 2, 0));
        first = top.isValid() ? top.row() : 0;
    }
    std::vector<QPersistentModelIndex> shown;
    for (int r = first; r < rows; ++r) {
        const QModelIndex index = model->index(r, 0);
        const QRect rect = view.visualRect(index);
        if (rect.top() > sight.bottom()) break;
        if (rect.bottom() < sight.top()) continue;
        QWidget* current = view.indexWidget(index);
        QWidget* widget = rowWidget(r, current);
        if (widget != current) {
            if (placed) placed(widget);
            view.setIndexWidget(index, widget);
        }
        shown.emplace_back(index);
    }
    for (const QPersistentModelIndex& old : live)
        if (old.isValid() && std::ranges::find(shown, old) == shown.end()) view.setIndexWidget(old, nullptr);
    live = std::move(shown);
}

} // namespace vantorel
