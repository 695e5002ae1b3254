#pragma once

#include <QLayout>
#include <QWidget>

namespace vantorel {

// Empties `layout` before it is filled again: its widgets go (later, so a widget may empty the
// layout it sits in) and nested layouts are emptied and deleted.
inline void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

} // namespace vantorel
