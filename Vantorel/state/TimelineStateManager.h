#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "records/Moment.h"
#include "services/Published.h"

namespace vantorel {

// The timeline's zoom, selected clip, filters and selected moments of one window. Each project
// window keeps its own, so one window adopting an analysis never clears another's selection.
class TimelineStateManager : public SessionObject {
    Q_OBJECT
public:
    using SessionObject::SessionObject;

    Published<double> zoomLevel{this, 0};
    Published<std::optional<std::string>> selectedClipId{this};
    Published<std::set<std::string>> activeMomentFilters{this};
    Published<std::set<std::string>> activeLayerFilters{this};
    Published<std::set<std::string>> referenceMomentFilters{this};
    Published<std::set<std::string>> referenceLayerFilters{this};
    Published<std::set<std::string>> selectedMomentIds{this};

    // Empties the four filter sets, each assignment announced.
    void clearFilters();
    // The moment or the layer filters hold a value.
    bool hasActiveFilters() const;
    // The reference filters hold a value; they switch the timeline's filtering on and narrow nothing.
    bool hasReferenceFilters() const;
    // What a window does when its analysis changes: filters, clip and moment selection emptied.
    void clearForAnalysisChange();
};

// Which rows (tracks) of a timeline are chosen, with the anchor of a range choice.
struct TimelineRowSelection {
    // Shift wins when both Shift and Ctrl are held.
    enum class Mode { plain, toggle, extend };

    std::set<std::string> rows;
    std::optional<std::string> anchor;
    std::optional<std::set<std::string>> momentsWhenChosen;

    // A click on a row label.
    void choose(const std::string& row, Mode mode, const std::vector<std::string>& orderedRows,
                const std::set<std::string>& momentsNow);

    bool operator==(const TimelineRowSelection&) const = default;
};

// The moments a moment command applies to: the listed selection, in list order, when the clicked
// moment is part of a multi-selection; else the clicked moment alone.
std::vector<Moment> chosenMoments(const Moment& clicked, const std::set<std::string>& selection,
                                  const std::vector<Moment>& inDisplayOrder);

} // namespace vantorel
