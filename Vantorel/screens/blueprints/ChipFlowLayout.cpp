/*
 * Arranges items in wrapping rows for Qt's layout system. Two static functions hold the
 * arithmetic: sizeThatFits measures the flow and placements positions it, with the same rule for
 * breaking a row. The QLayout overrides feed them the items' size hints and account for the
 * margins. Qt asks heightForWidth for the height at a given width, then setGeometry places the
 * items.
 */
#include "screens/blueprints/ChipFlowLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QWidget>

namespace vantorel {

ChipFlowLayout::ChipFlowLayout(QWidget* parent, double spacing) : QLayout(parent), gap_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, but deleting a widget's item leaves the widget itself to its parent.
ChipFlowLayout::~ChipFlowLayout() {
    for (auto* item : items_) delete item;
}

QSizeF ChipFlowLayout::sizeThatFits(const std::vector<QSizeF>& items, std::optional<double> width, double spacing) {
    const double limit = width.value_or(std::numeric_limits<double>::infinity());
    double x = 0, rowHeight = 0, total = 0, widest = 0;
    for (const auto& s : items) {
        // `x` already includes the gap after the last item. Three items of 40 by 20 with spacing 5
        // and width 100 break before the third (90 + 40 > 100), giving 85 by 45. The `x > 0` test
        // keeps an item that is too wide from leaving an empty row before it.
        if (x > 0 && x + s.width() > limit) {
            widest = std::max(widest, x - spacing);
            total += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        x += s.width() + spacing;
        rowHeight = std::max(rowHeight, s.height());
    }
    // Takes off the last row's trailing gap; with no items this is negative and the clamp makes it
    // 0.
    double w = std::max(widest, x - spacing);
    w = std::clamp(w, 0.0, limit);
    return {w, total + rowHeight};
}

std::vector<QPointF> ChipFlowLayout::placements(const std::vector<QSizeF>& items, const QRectF& bounds, double spacing) {
    std::vector<QPointF> out(items.size());
    size_t i = 0;
    double y = bounds.top();
    while (i < items.size()) {
        size_t end = i;
        double x = bounds.left(), rowHeight = 0;
        while (end < items.size()) {
            const auto& s = items[end];
            // The first item of a row is accepted whatever its width, so each pass takes at least
            // one item and the outer loop ends.
            if (x > bounds.left() && x + s.width() > bounds.right()) break;
            rowHeight = std::max(rowHeight, s.height());
            x += s.width() + spacing;
            ++end;
        }
        x = bounds.left();
        for (size_t k = i; k < end; ++k) {
            // The row height is known only once the row is complete, hence the second loop. In a
            // row 20 high, an item 10 high sits 5 lower.
            out[k] = {x, y + (rowHeight - items[k].height()) / 2};
            x += items[k].width() + spacing;
        }
        y += rowHeight + spacing;
        i = end;
    }
    return out;
}

void ChipFlowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* ChipFlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<size_t>(index)] : nullptr;
}

// Ownership passes to the caller, who must delete the item.
QLayoutItem* ChipFlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    auto* item = items_[static_cast<size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
}

std::vector<QSizeF> ChipFlowLayout::itemSizes() const {
    std::vector<QSizeF> sizes;
    for (auto* item : items_) sizes.emplace_back(item->sizeHint());
    return sizes;
}

// With no width limit everything goes in a single row; rounding up keeps fractions from being cut
// off.
QSize ChipFlowLayout::sizeHint() const {
    const auto m = contentsMargins();
    const QSizeF s = sizeThatFits(itemSizes(), std::nullopt, gap_);
    return QSize(static_cast<int>(std::ceil(s.width())), static_cast<int>(std::ceil(s.height()))) +
           QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize ChipFlowLayout::minimumSize() const {
    QSize widest;
    for (auto* item : items_) widest = widest.expandedTo(item->minimumSize());
    const auto m = contentsMargins();
    return widest + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int ChipFlowLayout::heightForWidth(int width) const {
    const auto m = contentsMargins();
    const QSizeF s = sizeThatFits(itemSizes(), double(width - m.left() - m.right()), gap_);
    return static_cast<int>(std::ceil(s.height())) + m.top() + m.bottom();
}

void ChipFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRectF inner = rect.marginsRemoved(contentsMargins());
    // Measured once, so that positions and sizes agree. Items keep their hinted size and are not
    // stretched to the row.
    const auto sizes = itemSizes();
    const auto at = placements(sizes, inner, gap_);
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i]->setGeometry(QRect(at[i].toPoint(), sizes[i].toSize()));
}

} // namespace vantorel
