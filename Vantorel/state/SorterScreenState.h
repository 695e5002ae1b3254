#pragma once

#include <set>
#include <string>
#include <vector>

#include "records/Moment.h"
#include "services/Published.h"

namespace vantorel {

enum class SorterColumn { category, startTime, duration, notes };

// The per-window state of the sorter screen: its moments, selection, sort and search. A new moment
// anywhere makes its views redraw.
class SorterScreenState : public SessionObject {
    Q_OBJECT
public:
    explicit SorterScreenState(QObject* parent = nullptr);

    Published<bool> needsReload{this, false};
    Published<std::vector<Moment>> moments{this};
    Published<std::set<std::string>> selectedMomentIds{this};
    Published<SorterColumn> sortColumn{this, SorterColumn::startTime};
    Published<bool> sortAscending{this, true};
    Published<std::string> searchText{this};
};

} // namespace vantorel
