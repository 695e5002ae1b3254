/*
 * Wraps items into rows with one routine, arrange, that either measures or places them.
 * heightForWidth runs it without placing and setGeometry runs it with placing, so the height
 * promised for a width matches the rows laid out there. The layout owns its items until takeAt
 * hands one to the caller.
 */
#include "ui/FlowLayout.h"

#include <algorithm>

#include <QWidget>

namespace vantorel {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent) {
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
    QSize size;
    // Room for the widest and the tallest single item; the height of wrapped rows comes from
    // heightForWidth.
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const int gap = spacing();
    int x = area.x(), y = area.y(), rowHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue; // a hidden widget takes no room
        // An item wider than the row gets the row's width, and the height it needs there.
        QSize hint = item->sizeHint();
        if (hint.width() > area.width() && area.width() > 0) {
            hint.setWidth(std::max(area.width(), item->minimumSize().width()));
            if (item->hasHeightForWidth()) hint.setHeight(item->heightForWidth(hint.width()));
        }
        // QRect::right() is x + width - 1, hence the + 1. With width 100 and gap 8, items 40 and
        // 52 wide end exactly at 100 and share a row; a 53-wide second item wraps. A row's first
        // item never wraps.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + gap;
            rowHeight = 0;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + gap;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // y already includes the top margin, so only the bottom one is added.
    return y + rowHeight - rect.y() + m.bottom();
}

} // namespace vantorel
