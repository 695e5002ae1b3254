#include "ui/LiveRowWidgets.h"

#include <algorithm>

#include <QAbstractItemView>

namespace vantorel {

namespace {
// Spares kept beyond a screenful, so a list that is empty for a moment (a reset in two steps, a
// playlist being switched) does not build its rows again.
constexpr size_t kSpareFloor = 12;
} // namespace

void LiveRowWidgets::sync() {
    QAbstractItemModel* model = view_.model();
    if (!rowWidget || !model) return;
    std::erase_if(own_, [](const QPointer<QWidget>& widget) { return widget.isNull(); });
    std::erase_if(spares_, [](const QPointer<QWidget>& widget) { return widget.isNull(); });
    const int rows = model->rowCount();
    const QRect sight = view_.viewport()->rect();
    int first = rows;
    if (rows > 0) {
        const QModelIndex top = view_.indexAt(QPoint(sight.width() / 2, 0));
        first = top.isValid() ? top.row() : 0;
    }
    // The rows in sight are found before any widget is placed: a placement asks the view for a new
    // layout, which the next frame asked for would run over the whole list.
    std::vector<QPersistentModelIndex> shown;
    for (int r = first; r < rows; ++r) {
        const QModelIndex index = model->index(r, 0);
        const QRect rect = view_.visualRect(index);
        if (rect.top() > sight.bottom()) break;
        if (rect.bottom() < sight.top()) continue;
        shown.emplace_back(index);
    }
    for (const QPersistentModelIndex& old : live_)
        if (old.isValid() && std::ranges::find(shown, old) == shown.end()) release(old);

    bool placedAny = false;
    for (const QPersistentModelIndex& index : shown) {
        const int row = index.row();
        QWidget* current = view_.indexWidget(index);
        QWidget* spare = current ? nullptr : takeSpare(row);
        QWidget* widget = rowWidget(row, current ? current : spare);
        if (widget == current) continue;
        if (spare && widget != spare) spares_.emplace_back(spare);
        if (!widget) continue;
        if (current) release(index); // a widget of another form: a spare for another row
        if (widget != spare) {
            own_.emplace_back(widget);
            if (placed) placed(widget);
        }
        view_.setIndexWidget(index, widget);
        placedAny = true;
    }
    live_ = std::move(shown);

    const size_t kept = std::max(live_.size(), kSpareFloor);
    while (spares_.size() > kept) {
        QPointer<QWidget> extra = spares_.back();
        spares_.pop_back();
        forget(extra);
        if (extra) extra->deleteLater();
    }
    // The widgets just placed take their frames now, not at the view's next layout, which may come
    // after a paint.
    if (placedAny) view_.visualRect(live_.front());
}

bool LiveRowWidgets::keep(QWidget* widget) {
    if (!widget || std::find(own_.begin(), own_.end(), widget) == own_.end()) return false;
    widget->hide();
    if (std::find(spares_.begin(), spares_.end(), widget) == spares_.end()) spares_.emplace_back(widget);
    return true;
}

QWidget* LiveRowWidgets::takeSpare(int row) {
    auto spare = spares_.end();
    if (!fits) {
        if (!spares_.empty()) spare = std::prev(spares_.end());
    } else {
        spare = std::find_if(spares_.begin(), spares_.end(), [&](const QPointer<QWidget>& w) { return w && fits(row, *w); });
    }
    if (spare == spares_.end()) return nullptr;
    QWidget* widget = *spare;
    spares_.erase(spare);
    return widget;
}

void LiveRowWidgets::release(const QPersistentModelIndex& index) {
    QWidget* widget = view_.indexWidget(index);
    if (!widget) return;
    // Closing hands the widget to the delegate's destroyEditor, which keeps it as a spare.
    view_.closePersistentEditor(index);
    if (view_.indexWidget(index) != widget) return;
    // A view that holds on to it: the widget goes the plain way, deleted by the view.
    forget(widget);
    view_.setIndexWidget(index, nullptr);
}

void LiveRowWidgets::forget(QWidget* widget) {
    const auto same = [widget](const QPointer<QWidget>& kept) { return kept == widget; };
    std::erase_if(own_, same);
    std::erase_if(spares_, same);
}

void RowWidgetDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    if (liveRows && liveRows->keep(editor)) return;
    QStyledItemDelegate::destroyEditor(editor, index);
}

} // namespace vantorel
