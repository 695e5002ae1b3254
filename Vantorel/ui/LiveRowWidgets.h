#pragma once

#include <functional>
#include <vector>

#include <QPersistentModelIndex>

class QAbstractItemView;
class QWidget;

namespace vantorel {

// Live widgets for the rows of a list that are in sight: `rowWidget` builds the one for a row, or
// brings `shown` (the widget there already) up to date and returns it; rows out of sight give
// theirs up, so a long list holds a screenful of widgets. `live` holds the rows that have one, from
// one call to the next; `placed` is told of each new widget before the view takes it.
void syncLiveRowWidgets(QAbstractItemView& view, std::vector<QPersistentModelIndex>& live,
                        const std::function<QWidget*(int row, QWidget* shown)>& rowWidget,
                        const std::function<void(QWidget*)>& placed = {});

} // namespace vantorel
