#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/Clip.h"

class QMenu;

namespace vantorel {

class MomentStore;
class NavigationState;

// What the timeline asks of subsystems above it. The application installs the real hooks at start;
// the stand-ins do nothing, for timelines made without the application (tests, benchmarks).
struct TimelineServices {
    // Opens the clip player on the moments' clips, positioned on `startId`.
    std::function<void(const std::vector<std::string>& momentIds, const std::string& startId, NavigationState&)>
        openClipsForMoments;
    // Shows the add-to-playlist sheet for the clip; `finished` runs when it closes.
    std::function<void(const Clip& clip, const std::string& projectId, std::function<void()> finished)> addToPlaylist;
    // Fills the "Edit Layers" submenu of one moment.
    std::function<void(QMenu& menu, const std::string& momentId, const MomentStore& moments)> fillLayerMenu;

    // The stand-ins above.
    static TimelineServices standIns();
    // The one set every timeline uses; the application assigns its members once they exist.
    static TimelineServices& shared();
};

} // namespace vantorel
