/*
 * Supplies the timeline's hooks in two forms: inert ones, and a shared set that starts from them
 * and gets a working clip player. The shared set is built on first use and handed out by
 * reference, so a member assigned later is seen by whoever reads it through that reference.
 */
#include "screens/timeline/TimelineServices.h"

#include <QAction>
#include <QMenu>

#include "screens/clipplayer/ClipPlayerManager.h"
#include "services/AppLanguage.h"

namespace vantorel {

TimelineServices TimelineServices::standIns() {
    TimelineServices services;
    services.openClipsForMoments = [](const std::vector<std::string>&, const std::string&, NavigationState&) {};
    services.addToPlaylist = [](const Clip&, const std::string&, std::function<void()> finished) {
        // Runs at once, since no sheet opens whose closing could release the caller.
        if (finished) finished();
    };
    // The blueprints' layer menu replaces this once the application starts.
    services.fillLayerMenu = [](QMenu& menu, const std::string&, const MomentStore&) {
        menu.addAction(AppLanguage::string("No layers in this game"))->setEnabled(false);
    };
    return services;
}

TimelineServices& TimelineServices::shared() {
    static TimelineServices services = [] {
        TimelineServices s = standIns();
        s.openClipsForMoments = [](const std::vector<std::string>& ids, const std::string& startId, NavigationState& nav) {
            ClipPlayerManager::shared().openClipsForMoments(ids, startId, nav);
        };
        return s;
    }();
    return services;
}

} // namespace vantorel
