#pragma once

#include <map>
#include <string>
#include <vector>

#include <QString>

#include "engines/tagging/MomentStore.h"
#include "records/LayerButton.h"

class QMenu;

namespace vantorel {

// The "Edit Layers" menu of one moment: a submenu per layer group, a tick item per value the
// blueprint's layer buttons or the game's stored layers offer. Choosing an item adds that
// layer or takes the matching one (the oldest) off; every build reads the moments afresh.
struct LayerHierarchyMenu {
    static constexpr int kMaxValueDisplayLength = 48;
    static constexpr const char* kTagCreated = "TagCreated";

    std::string momentId;
    MomentStore moments;
    std::vector<LayerButton> blueprintLayers;
    int maxValueDisplayLength = kMaxValueDisplayLength;

    // Group title → values, both in code-point order.
    std::map<std::string, std::vector<std::string>> hierarchy() const;
    // The value, or its first characters (as the user counts them) and "…".
    static QString displayValue(const std::string& value, int maxLength);
    bool hasLayer(const std::string& type, const std::string& value) const;
    // Adds or removes the layer; true after a change, which is announced as "TagCreated". A
    // failure changes nothing and is told to the user.
    bool toggleLayer(const std::string& type, const std::string& value);
    // Fills `menu` (titled "Edit Layers" by the host) with the groups and their items.
    void fill(QMenu& menu) const;

    // The menu of a moment of the window whose moments store it is (the active window's when none
    // is given), with the layer buttons of that window's blueprint.
    static void fillForMoment(QMenu& menu, const std::string& momentId, const MomentStore* moments = nullptr);
    // Makes the timeline's moment menu offer this menu.
    static void installTimelineRoute();
};

} // namespace vantorel
